/*
 * Shows a model as a table of fixed-height rows, one selectable at a time, with each cell painted
 * by a delegate. The view turns off Qt's own grid, sorting and editing; the delegate fills the
 * cell, draws its lines and then a tick box or text from the model's data. A click only emits
 * CellChosen and changes no tick here. Column widths wait in m_widths until setModel() supplies
 * the columns.
 */
#include "gui/plain_view.h"

#include "core/theme.h"
#include "gui/focus_frame.h"
#include "gui/list_look.h"
#include "gui/theme_fonts.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace vantor {

namespace {

const QColor kPlainSelected(51, 102, 153);
const QColor kPlainLine(49, 96, 144);

// The selected row white on blue, the others black on white; a tick box in
// column 0, row numbers in column 1, a link column.
class PlainDelegate final : public QStyledItemDelegate {
public:
    PlainDelegate(const PlainOptions& options, QObject* parent) : QStyledItemDelegate(parent), m_options(options) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QRect r = option.rect;
        p->save();
        // The fill covers the whole cell, so it has to come before the grid lines and the content.
        p->fillRect(r, selected ? kPlainSelected : QColor(Qt::white));
        DrawCellGrid(*p, r, kPlainLine);
        const QString value = index.data().toString();
        const int column = index.column();
        if (column == 0) {
            // Made at the first paint and then shared by all these delegates; a QPixmap cannot be
            // created before the application object exists.
            static const QPixmap empty = TickBoxPicture(false);
            static const QPixmap ticked = TickBoxPicture(true);
            p->drawPixmap(r.left() + 2, r.top() + 2, index.data(kTickRole).toBool() ? ticked : empty);
            p->restore();
            // Column 0 ends here, with its own restore() to match the save() above, so it shows
            // neither text nor a focus frame.
            return;
        }
        const bool link = column == m_options.linkColumn;
        p->setFont(MakeFont(link ? theme::kLinkFont : theme::kDefaultFont));
        if (link)
            p->setPen(selected ? QColor(Qt::white) : QColor(0, 0, 255));
        else
            p->setPen(selected ? QColor(Qt::white) : QColor(Qt::black));
        // Numbers follow the row's position, not the model's text: row 0 shows 00001 and row 41
        // shows 00042.
        const QString shown = column == 1 && m_options.rowNumbers
            ? QStringLiteral("%1").arg(index.row() + 1, 5, 10, QLatin1Char('0'))
            : value;
        DrawCellText(*p, r.adjusted(2, 0, -2, 0), shown);
        // Moving the left and top edges out by one makes up for the grid line at the right and
        // bottom: in a cell 20 wide the frame runs from x 1 to 17, one pixel clear of each side of
        // the area inside the lines.
        if (option.state & QStyle::State_HasFocus)
            DrawFocusRectangle(*p, r.adjusted(-1, -1, 0, 0));
        p->restore();
    }

private:
    PlainOptions m_options;
};

} // namespace

CPlainView::CPlainView(const std::vector<int>& columnWidths, const PlainOptions& options, QWidget* parent)
    : QTableView(parent), m_widths(columnWidths), m_options(options)
{
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionsClickable(false);
    setSortingEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list; the arrows move inside it.
    setTabKeyNavigation(false);
    setItemDelegate(new PlainDelegate(m_options, this));
    connect(this, &QAbstractItemView::clicked, this,
        [this](const QModelIndex& index) { Q_EMIT CellChosen(index.row(), index.column()); });
}

void CPlainView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    // The header has no sections to size before the model is set, so the widths are applied after
    // it, and again for each new model.
    for (std::size_t c = 0; c < m_widths.size(); ++c)
        setColumnWidth(static_cast<int>(c), m_widths[c]);
    NameListByColumns(*this);
}

QString CPlainView::CellText(int row, int column) const
{
    return model() != nullptr ? model()->index(row, column).data().toString() : QString();
}

bool CPlainView::IsTicked(int row) const
{
    return model() != nullptr && model()->index(row, 0).data(kTickRole).toBool();
}

int CPlainView::SelectedRow() const
{
    // There is no selection model until a model is set; that case and an empty selection both give
    // -1.
    if (selectionModel() == nullptr)
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

} // namespace vantor
