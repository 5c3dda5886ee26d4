/*
 * Builds table lists whose cells are painted by two delegates, one per style. A list's constructor
 * sets its columns, the look both kinds share and the delegate; rows then come in as texts, and a
 * cell may carry raw bytes under Qt::UserRole beside what it shows. The view over a model reads
 * its texts at painting time and gets its widths after the model is set. Clicks leave as signals
 * with row and column numbers.
 */
#include "gui/styled_list.h"

#include "core/theme.h"
#include "gui/theme_fonts.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace vantor {

namespace {

const QColor kPlainSelected(51, 102, 153);
const QColor kPlainLine(49, 96, 144);
const QColor kBoxLine(48, 96, 144);

// ElideNone puts no dots in: text wider than the cell is cut off at the edge of the rectangle.
void drawCellText(QPainter* p, const QRect& r, const QString& text)
{
    p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        p->fontMetrics().elidedText(text, Qt::ElideNone, r.width()));
}

// Lines run along the inside of the bottom and right edges, so neighbouring cells share one line
// instead of drawing two. Call it after the background is filled, which would cover them.
void drawGrid(QPainter* p, const QRect& r, const QColor& line)
{
    p->setPen(line);
    p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p->drawLine(r.right(), r.top(), r.right(), r.bottom());
}

// Game-list style: white with blue text, the selected row grey with brighter
// blue; grid lines at the bottom and right of every cell; the action columns
// (2 and on) in the link font with a wider left inset.
class GameListDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QRect r = option.rect;
        p->save();
        p->fillRect(r, selected ? QColor(233, 233, 233) : QColor(255, 255, 255));
        drawGrid(p, r, QColor(176, 176, 176));
        const bool action = index.column() >= 2;
        p->setFont(MakeFont(action ? theme::kLinkFont : theme::kDefaultFont));
        p->setPen(selected ? QColor(0, 0, 255) : QColor(51, 102, 153));
        // A cell 100 pixels wide leaves 86 for an action's text (12 off the left, 2 off the right)
        // and 96 in the first two columns.
        drawCellText(p, r.adjusted(action ? 12 : 2, 0, -2, 0), index.data().toString());
        p->restore();
    }
};

// Plain style: the selected row white on blue, the others black on white;
// a tick box in column 0, row numbers in column 1, a link column.
class PlainDelegate final : public QStyledItemDelegate {
public:
    PlainDelegate(const CStyledList::PlainOptions& options, QObject* parent)
        : QStyledItemDelegate(parent), m_options(options)
    {
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QRect r = option.rect;
        p->save();
        p->fillRect(r, selected ? kPlainSelected : QColor(Qt::white));
        drawGrid(p, r, kPlainLine);
        const QString value = index.data().toString();
        const int column = index.column();
        if (column == 0) {
            // Made at the first paint and kept, since a QPixmap needs the GUI application to exist
            // and the two pictures do not change.
            static const QPixmap empty = TickBoxPicture(false);
            static const QPixmap ticked = TickBoxPicture(true);
            p->drawPixmap(r.left() + 2, r.top() + 2, value == m_options.tickedText ? ticked : empty);
            p->restore();
            return;
        }
        const bool link = column == m_options.linkColumn;
        p->setFont(MakeFont(link ? theme::kLinkFont : theme::kDefaultFont));
        if (link)
            p->setPen(selected ? QColor(Qt::white) : QColor(0, 0, 255));
        else
            p->setPen(selected ? QColor(Qt::white) : QColor(Qt::black));
        // Counts from the row's place, not from the cell's text: row 0 shows 00001. Five is a
        // minimum width, so row 99999 shows 100000 in full.
        const QString shown = column == 1 && m_options.rowNumbers
                                  ? QStringLiteral("%1").arg(index.row() + 1, 5, 10, QLatin1Char('0'))
                                  : value;
        drawCellText(p, r.adjusted(2, 0, -2, 0), shown);
        p->restore();
    }

private:
    CStyledList::PlainOptions m_options;
};

} // namespace

QPixmap TickBoxPicture(bool ticked)
{
    QPixmap box(13, 13);
    box.fill(Qt::white);
    QPainter p(&box);
    p.setPen(kBoxLine);
    // A one-pixel pen draws a 12 by 12 rectangle over 13 pixels each way, 0 to 12, so the frame
    // lies exactly on the picture's edge.
    p.drawRect(0, 0, 12, 12);
    if (ticked) {
        // Switched on after the frame, which stays sharp; only the slanted tick is smoothed.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawPolyline(QPolygonF({QPointF(3, 6.5), QPointF(5.5, 9), QPointF(10, 3.5)}));
    }
    return box;
}

CStyledList::CStyledList(Style style, const std::vector<ColumnSpec>& columns, QWidget* parent)
    : CStyledList(style, columns, PlainOptions{}, parent)
{
}

CStyledList::CStyledList(const std::vector<ColumnSpec>& columns, const PlainOptions& options, QWidget* parent)
    : CStyledList(Style::Plain, columns, options, parent)
{
}

namespace {

// What both kinds of list share: the header, the row height, whole-row
// single selection, no editing and no sorting.
void setUpLook(QTableView& view, CStyledList::Style style)
{
    view.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view.horizontalHeader()->setSectionsClickable(false);
    view.setSortingEnabled(false);
    // Hidden, the vertical header still sets the row height. The minimum is set too, so that a
    // larger one from the widget style cannot stand in the way.
    view.verticalHeader()->hide();
    view.verticalHeader()->setMinimumSectionSize(CStyledList::RowHeightOf(style));
    view.verticalHeader()->setDefaultSectionSize(CStyledList::RowHeightOf(style));
    // The delegates draw the grid lines themselves; Qt's grid would add a second set.
    view.setShowGrid(false);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
}

} // namespace

CStyledList::CStyledList(
    Style style, const std::vector<ColumnSpec>& columns, const PlainOptions& options, QWidget* parent)
    : QTableWidget(0, static_cast<int>(columns.size()), parent), m_style(style), m_options(options)
{
    for (int c = 0; c < columnCount(); ++c) {
        setHorizontalHeaderItem(c, new QTableWidgetItem(columns[static_cast<std::size_t>(c)].title));
        setColumnWidth(c, columns[static_cast<std::size_t>(c)].width);
    }
    setUpLook(*this, style);
    // A view does not own its delegate; the parent `this` frees it with the list.
    if (style == Style::Plain)
        setItemDelegate(new PlainDelegate(m_options, this));
    else
        setItemDelegate(new GameListDelegate(this));
    connect(this, &QTableWidget::cellClicked, this, &CStyledList::CellChosen);
}

CStyledView::CStyledView(const std::vector<int>& columnWidths, QWidget* parent)
    : QTableView(parent), m_widths(columnWidths)
{
    setUpLook(*this, CStyledList::Style::GameList);
    setItemDelegate(new GameListDelegate(this));
    connect(this, &QAbstractItemView::clicked, this,
        [this](const QModelIndex& index) { Q_EMIT CellChosen(index.row(), index.column()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
        [this](const QModelIndex& index) { Q_EMIT CellDoubleClicked(index.row(), index.column()); });
}

void CStyledView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    // Only with the model in does the header have columns to size. Columns beyond the given widths
    // keep Qt's default.
    for (std::size_t c = 0; c < m_widths.size(); ++c)
        setColumnWidth(static_cast<int>(c), m_widths[c]);
}

int CStyledList::AddRow(const QStringList& texts)
{
    const int row = rowCount();
    insertRow(row);
    // Every cell gets an item: with 4 columns and 2 texts, columns 2 and 3 are empty. Texts beyond
    // the last column are dropped.
    for (int c = 0; c < columnCount(); ++c)
        setItem(row, c, new QTableWidgetItem(c < texts.size() ? texts[c] : QString()));
    return row;
}

QString CStyledList::CellText(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell != nullptr ? cell->text() : QString();
}

void CStyledList::SetCellText(int row, int column, const QString& text)
{
    // Changing the existing item keeps the bytes stored with it; a new item would lose them.
    if (QTableWidgetItem* cell = item(row, column))
        cell->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

void CStyledList::SetCellBytes(int row, int column, const std::string& bytes)
{
    QTableWidgetItem* cell = item(row, column);
    if (cell == nullptr) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    // Copied with its length, so zero bytes inside survive.
    cell->setData(Qt::UserRole, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// Empty both for a cell with no item and for one that was given no bytes.
std::string CStyledList::CellBytes(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    if (cell == nullptr)
        return {};
    const QByteArray b = cell->data(Qt::UserRole).toByteArray();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

} // namespace vantor
