#pragma once

#include "filework/tick_rows.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <vector>

namespace vantor {

// The rows of a tick list: the list of a file tool window, as a table model,
// so 100 000 rows cost no widget each.
class CTickListModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CTickListModel)

public:
    enum Column : int { kMark = 0, kPath = 1, kSize = 2, kTime = 3, kColumnCount = 4 };

    explicit CTickListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Entries found by a walk, appended in one go as unticked rows.
    void AppendRows(std::vector<ListedEntry> entries);
    void Clear();
    // Drops the row of that id, wherever it is now.
    void RemoveRowById(std::uint64_t id);
    // The rows of `ids` that are still listed, in one pass over each run of
    // neighbouring rows.
    void RemoveRowsById(const std::vector<std::uint64_t>& ids);
    const TickRows& Rows() const { return m_rows; }
    const FileRow& Row(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    bool IsTicked(int row) const { return m_rows.IsTicked(static_cast<std::size_t>(row)); }

    void SelectAll();
    void SelectNone();
    void InvertSelection();
    void ToggleRow(int row);
    int CountTicked() const { return m_rows.CountTicked(); }

private:
    void marksChanged(int first, int last);

    TickRows m_rows;
};

// Draws the rows: the selected row white on blue, the others black on white,
// a blue line under each row and at the right of each column, a tick box
// before the mark, and the path elided in the middle so its file name shows.
class CTickListDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CTickListDelegate)

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The tick list: rows 16 pixels high, headers that do not sort. A click on a
// row's mark swaps it; a click anywhere on a row names its path. From the
// keyboard, the arrows move the current row and Space swaps its mark.
class CTickList final : public QTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CTickList)

public:
    static constexpr int kRowHeight = 16;

    explicit CTickList(QWidget* parent = nullptr);
    CTickListModel& Model() const { return *m_model; }

    // The click of the list at a point of its viewport: nothing beside the
    // rows; the mark swapped on column 0; the row's path named for any column.
    void ClickAt(const QPoint& viewportPoint);

Q_SIGNALS:
    // A row was clicked: its path as people read it, for the window's path box.
    void PathChosen(const QString& shownPath);
    // The same click, with the column it fell on.
    void CellClicked(int row, int column);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CTickListModel* m_model;
};

} // namespace vantor
