#pragma once

#include <QAbstractItemView>
#include <QHeaderView>

#include <utility>
#include <vector>

namespace vantor {

// The game-list style over a model of any size: nothing is kept or made per
// row (a list of a million games costs what one of ten does); the rows in
// sight are painted from the model's texts as they are shown, all 20 pixels
// high. Column titles come from the model; widths are set here. Headers never
// sort the rows. One row is selected at a time; the keys move it as in the
// other lists, Left and Right choose a cell of it, Space clicks that cell and
// Enter double-clicks it.
class CStyledView final : public QAbstractItemView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CStyledView)

public:
    static constexpr int kRowHeight = 20;

    CStyledView(const std::vector<int>& columnWidths, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    int rowCount() const { return model() != nullptr ? model()->rowCount() : 0; }
    int rowHeight(int) const { return kRowHeight; }
    int columnWidth(int column) const;
    QHeaderView* horizontalHeader() const { return m_header; }
    void selectRow(int row);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

Q_SIGNALS:
    // A click (or a double click) on a cell, with the column under the pointer.
    void CellChosen(int row, int column);
    void CellDoubleClicked(int row, int column);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The rows (first, last) that meet the viewport.
    std::pair<int, int> rowsInSight() const;

    QHeaderView* m_header;
    std::vector<int> m_widths;
};

} // namespace vantor
