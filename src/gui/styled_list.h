#pragma once

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPixmap>
#include <QTableWidget>

#include <string>
#include <utility>
#include <vector>

namespace vantor {

// A square 13x13 tick box, empty or ticked: the mark of the tool lists.
QPixmap TickBoxPicture(bool ticked);

// What a screen reader calls a list: its columns' titles, in order.
void NameListByColumns(QAbstractItemView& view);

// Where a plain list keeps a row's tick: a bool on the row's first cell.
inline constexpr int kTickRole = Qt::UserRole + 1;

// An owner-drawn report list with a drawing style: the plain style of the
// tool windows' tables (the cleaner's drive table, the plan editor) or the
// game-list style of the game centre. Headers never sort the rows; cells are
// read-only; a click reports the cell under the pointer.
class CStyledList final : public QTableWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CStyledList)

public:
    // The drawing styles, numbered as the lists have always numbered them.
    enum class Style : int { Plain = 0, GameList = 3 };

    struct ColumnSpec {
        QString title;
        int width = 80;
    };

    // How the plain style draws its first columns. Column 0 shows only a tick
    // box, ticked by the row's flag (kTickRole), and by default column 1
    // shows the 1-based row number ("%05d") in place of its text. A list
    // whose column 1 carries data of its own sets `rowNumbers` false.
    struct PlainOptions {
        bool rowNumbers = true;
        int linkColumn = 3; // drawn in the link font
    };

    CStyledList(Style style, const std::vector<ColumnSpec>& columns, QWidget* parent = nullptr);
    CStyledList(const std::vector<ColumnSpec>& columns, const PlainOptions& options, QWidget* parent = nullptr);

    Style DrawingStyle() const { return m_style; }
    const PlainOptions& Options() const { return m_options; }
    // 18 pixels in the plain style, 20 in the game-list style.
    static int RowHeightOf(Style style) { return style == Style::Plain ? 18 : 20; }

    // Appends a row of cell texts (missing cells stay empty); returns its index.
    int AddRow(const QStringList& texts);
    QString CellText(int row, int column) const;
    void SetCellText(int row, int column, const QString& text);
    // Bytes a cell carries beside its text (a GBK name or address).
    void SetCellBytes(int row, int column, const std::string& bytes);
    std::string CellBytes(int row, int column) const;
    // The row's tick (plain style).
    void SetTicked(int row, bool ticked);
    bool IsTicked(int row) const;

Q_SIGNALS:
    // A click on a cell, with the column under the pointer.
    void CellChosen(int row, int column);

private:
    CStyledList(Style style, const std::vector<ColumnSpec>& columns, const PlainOptions& options, QWidget* parent);

    Style m_style;
    PlainOptions m_options;
};

// The plain style over a model: the model gives the texts and column titles,
// and each row's tick as a bool under kTickRole on its first column. One row
// is selected at a time; a click reports the cell under the pointer.
class CPlainView final : public QTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CPlainView)

public:
    CPlainView(
        const std::vector<int>& columnWidths, const CStyledList::PlainOptions& options, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    const CStyledList::PlainOptions& Options() const { return m_options; }
    int rowCount() const { return model() != nullptr ? model()->rowCount() : 0; }
    // The text a cell shows (the model's), and a row's tick.
    QString CellText(int row, int column) const;
    bool IsTicked(int row) const;
    // The selected row, or -1.
    int SelectedRow() const;

Q_SIGNALS:
    void CellChosen(int row, int column);

private:
    std::vector<int> m_widths;
    CStyledList::PlainOptions m_options;
};

// The game-list style over a model of any size: nothing is kept or made per
// row (a list of a million games costs what one of ten does); the rows in
// sight are painted from the model's texts as they are shown, all of one
// height. Column titles come from the model; widths are set here. One row is
// selected at a time; the keys move it as in the other lists, Left and Right
// choose a cell of it, Space clicks that cell and Enter double-clicks it.
class CStyledView final : public QAbstractItemView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CStyledView)

public:
    CStyledView(const std::vector<int>& columnWidths, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    int rowCount() const { return model() != nullptr ? model()->rowCount() : 0; }
    int rowHeight(int) const { return CStyledList::RowHeightOf(CStyledList::Style::GameList); }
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
