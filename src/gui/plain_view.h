#pragma once

#include <QTableView>

#include <vector>

namespace vantor {

// Where a plain list keeps a row's tick: a bool on the row's first cell.
inline constexpr int kTickRole = Qt::UserRole + 1;

// How the plain style draws its first columns. Column 0 shows only a tick
// box, ticked by the row's flag (kTickRole), and by default column 1 shows
// the 1-based row number ("%05d") in place of its text. A list whose column 1
// carries data of its own sets `rowNumbers` false.
struct PlainOptions {
    bool rowNumbers = true;
    int linkColumn = 3; // drawn in the link font
};

// The plain style of the tool windows' tables (the cleaner's drive table, the
// plan list and the plan editor) over a model: the model gives the texts and
// column titles, and each row's tick as a bool under kTickRole on its first
// column. Rows are 18 pixels high; headers never sort the rows; cells are
// read-only; one row is selected at a time; a click reports the cell under
// the pointer.
class CPlainView final : public QTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CPlainView)

public:
    static constexpr int kRowHeight = 18;

    CPlainView(const std::vector<int>& columnWidths, const PlainOptions& options, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    const PlainOptions& Options() const { return m_options; }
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
    PlainOptions m_options;
};

} // namespace vantor
