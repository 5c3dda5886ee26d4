/*
 * Shows a model's rows as a game list, working out each cell's place instead of storing it. Rows
 * have one fixed height, so painting, hit testing and scrolling turn rows into pixels, and back,
 * by arithmetic with that height and the scroll bar's value. The header holds the column widths
 * and positions. Its changes and a new model lead to updateGeometries, which sets the scroll
 * ranges the offsets depend on. Mouse clicks and the Space and Enter keys end in the same two
 * signals.
 */
#include "gui/styled_view.h"

#include "core/theme.h"
#include "gui/focus_frame.h"
#include "gui/list_look.h"
#include "gui/theme_fonts.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace vantor {

namespace {

// White with blue text, the selected row grey with brighter blue; grid lines
// at the bottom and right of every cell; the action columns (2 and on) in the
// link font with a wider left inset.
class GameListDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QRect r = option.rect;
        p->save();
        p->fillRect(r, selected ? QColor(233, 233, 233) : QColor(255, 255, 255));
        DrawCellGrid(*p, r, QColor(176, 176, 176));
        const bool action = index.column() >= 2;
        p->setFont(MakeFont(action ? theme::kLinkFont : theme::kDefaultFont));
        p->setPen(selected ? QColor(0, 0, 255) : QColor(51, 102, 153));
        DrawCellText(*p, r.adjusted(action ? 12 : 2, 0, -2, 0), index.data().toString());
        // Grown by a pixel up and left, the rectangle has its edges on grid lines: the neighbours'
        // above and to the left, the cell's own below and to the right.
        if (option.state & QStyle::State_HasFocus)
            DrawFocusRectangle(*p, r.adjusted(-1, -1, 0, 0));
        p->restore();
    }
};

} // namespace

CStyledView::CStyledView(const std::vector<int>& columnWidths, QWidget* parent)
    : QAbstractItemView(parent), m_header(new QHeaderView(Qt::Horizontal, this)), m_widths(columnWidths)
{
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setSectionsClickable(false);
    m_header->setSectionsMovable(false);
    m_header->setStretchLastSection(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Per pixel, the scroll bars' values are pixel offsets, which the row arithmetic below relies
    // on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new GameListDelegate(this));
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        updateGeometries();
        viewport()->update();
    });
    connect(this, &QAbstractItemView::clicked, this,
        [this](const QModelIndex& index) { Q_EMIT CellChosen(index.row(), index.column()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
        [this](const QModelIndex& index) { Q_EMIT CellDoubleClicked(index.row(), index.column()); });
}

void CStyledView::setModel(QAbstractItemModel* model)
{
    QAbstractItemView::setModel(model);
    // The header gets its sections from the model, so the widths can only be set after this.
    m_header->setModel(model);
    for (std::size_t c = 0; c < m_widths.size(); ++c)
        m_header->resizeSection(static_cast<int>(c), m_widths[c]);
    updateGeometries();
    NameListByColumns(*this);
}

int CStyledView::columnWidth(int column) const { return m_header->sectionSize(column); }

// A row out of range leaves the selection alone. Otherwise the row is selected whole, and column 0
// becomes the current cell, where the keys act next.
void CStyledView::selectRow(int row)
{
    if (model() == nullptr || row < 0 || row >= rowCount())
        return;
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

// In viewport coordinates: row 10 at a scroll offset of 50 has its top at 10 * 20 - 50 = 150. An
// index of another model gives an empty rectangle.
QRect CStyledView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model())
        return {};
    const int h = rowHeight(index.row());
    return {m_header->sectionViewportPosition(index.column()), index.row() * h - verticalOffset(),
        m_header->sectionSize(index.column()), h};
}

void CStyledView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const int h = rowHeight(index.row());
    const int top = index.row() * h;
    const int shown = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    switch (hint) {
    case PositionAtTop: bar->setValue(top); break;
    case PositionAtBottom: bar->setValue(top + h - shown); break;
    case PositionAtCenter: bar->setValue(top - (shown - h) / 2); break;
    // Moves the least that shows the row whole: at offset 100 with 200 pixels shown, row 3 gives
    // 60 and row 16 gives 320 + 20 - 200 = 140.
    case EnsureVisible:
        if (top < bar->value())
            bar->setValue(top);
        else if (top + h > bar->value() + shown)
            bar->setValue(top + h - shown);
        break;
    }
}

QModelIndex CStyledView::indexAt(const QPoint& point) const
{
    // Division rounds towards zero, so in an unscrolled list a point just above the viewport would
    // otherwise count as row 0.
    if (model() == nullptr || point.y() < 0)
        return {};
    const int row = (point.y() + verticalOffset()) / rowHeight(0);
    const int column = m_header->logicalIndexAt(point.x());
    if (row >= rowCount() || column < 0)
        return {};
    return model()->index(row, column);
}

// Only works out the target; the base class then moves the current cell and the selection. Up,
// Down and paging keep the column, and Left and Right stop at the ends of the row.
QModelIndex CStyledView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    if (model() == nullptr || rowCount() == 0)
        return {};
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    const int column = current.isValid() ? current.column() : 0;
    const int page = std::max(viewport()->height() / rowHeight(0), 1);
    int to = row;
    const int last = model()->columnCount() - 1;
    switch (action) {
    case MoveLeft: return model()->index(std::max(row, 0), std::max(column - 1, 0));
    case MoveRight: return model()->index(std::max(row, 0), std::min(column + 1, last));
    case MoveUp: to = row - 1; break;
    case MoveDown: to = row + 1; break;
    case MovePageUp: to = row - page; break;
    case MovePageDown: to = row + page; break;
    case MoveHome: to = 0; break;
    case MoveEnd: to = rowCount() - 1; break;
    default: break;
    }
    // Holds the move at the first or last row. The empty list was turned away above, as std::clamp
    // needs its low bound not above its high one.
    to = std::clamp(to, 0, rowCount() - 1);
    return model()->index(to, column);
}

void CStyledView::keyPressEvent(QKeyEvent* event)
{
    // The keyboard's click (Space) and double click (Enter) on the current cell.
    const QModelIndex current = currentIndex();
    const int key = event->key();
    if (current.isValid() && event->modifiers() == Qt::NoModifier
        && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        if (key == Qt::Key_Space)
            Q_EMIT CellChosen(current.row(), current.column());
        else
            Q_EMIT CellDoubleClicked(current.row(), current.column());
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

int CStyledView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int CStyledView::verticalOffset() const { return verticalScrollBar()->value(); }

// Only the rectangle's top left corner counts, and the whole row under it is taken, in keeping
// with single selection. Where no cell lies there, the selection stays.
void CStyledView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const QModelIndex from = indexAt(rect.topLeft());
    if (!from.isValid())
        return;
    const int last = model()->columnCount() - 1;
    selectionModel()->select(QItemSelection(model()->index(from.row(), 0), model()->index(from.row(), last)), command);
}

QRegion CStyledView::visualRegionForSelection(const QItemSelection& selection) const
{
    const auto [first, last] = rowsInSight();
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        // Cut to the rows in sight, so a long range costs one small rectangle; rows 2 to 4 at
        // offset 0 give y = 40 and height 60.
        const int top = std::max(range.top(), first);
        const int bottom = std::min(range.bottom(), last);
        if (top > bottom)
            continue;
        const int h = rowHeight(0);
        region += QRect(0, top * h - verticalOffset(), viewport()->width(), (bottom - top + 1) * h);
    }
    return region;
}

// Both ends are included: 200 pixels at offset 50 give rows 2 to 12. When the viewport ends
// exactly between two rows, the last may lie just below it, and paintEvent skips it. With no rows
// the last is -1, so a loop over the pair does not run.
std::pair<int, int> CStyledView::rowsInSight() const
{
    const int h = rowHeight(0);
    const int first = verticalOffset() / h;
    const int last = std::min((verticalOffset() + viewport()->height()) / h, rowCount() - 1);
    return {first, last};
}

void CStyledView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), QColor(255, 255, 255));
    if (model() == nullptr)
        return;
    const auto [first, last] = rowsInSight();
    const int columns = model()->columnCount();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = first; row <= last; ++row) {
        const bool selected = selectionModel() != nullptr && selectionModel()->isRowSelected(row, QModelIndex());
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model()->index(row, column);
            option.rect = visualRect(index);
            if (!option.rect.intersects(event->rect()))
                continue;
            // One option serves every cell, so each flag must be cleared as well as set, or it
            // would carry over to the next cell.
            option.state
                = selected ? (option.state | QStyle::State_Selected) : (option.state & ~QStyle::State_Selected);
            // The keyboard's cell shows where Space and Enter act.
            const bool focused = hasFocus() && index == currentIndex();
            option.state = focused ? (option.state | QStyle::State_HasFocus) : (option.state & ~QStyle::State_HasFocus);
            itemDelegateForIndex(index)->paint(&painter, option, index);
        }
    }
}

void CStyledView::updateGeometries()
{
    const int headerHeight = m_header->sizeHint().height();
    // The margin frees a strip above the viewport, where the header is placed by hand.
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect shown = viewport()->geometry();
    m_header->setGeometry(shown.left(), shown.top() - headerHeight, shown.width(), headerHeight);
    const int rows = rowCount();
    const int h = rowHeight(0);
    verticalScrollBar()->setSingleStep(h);
    verticalScrollBar()->setPageStep(shown.height());
    // 100 rows in 200 pixels give 0 to 1800; a list that fits gives 0, with nothing to scroll.
    verticalScrollBar()->setRange(0, std::max(rows * h - shown.height(), 0));
    horizontalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setPageStep(shown.width());
    horizontalScrollBar()->setRange(0, std::max(m_header->length() - shown.width(), 0));
    // After the ranges, since a shorter range can pull the horizontal value back.
    m_header->setOffset(horizontalOffset());
    QAbstractItemView::updateGeometries();
}

// Called once a bar has moved: the header follows sideways, the pixels already painted are
// shifted, and Qt repaints the strip laid bare.
void CStyledView::scrollContentsBy(int dx, int dy)
{
    m_header->setOffset(horizontalOffset());
    viewport()->scroll(dx, dy);
}

} // namespace vantor
