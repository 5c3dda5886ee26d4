/*
 * Implements a five-column table whose cells are painted entirely by its own delegate. AddRow
 * stores the displayed text as Unicode and, beside it under Qt::UserRole, the GBK bytes it was
 * given, so the row getters return exactly those bytes without converting back. The page URL has
 * no column of its own and travels with the play cell. A click on a cell is passed on as
 * CellChosen with a typed column.
 */
#include "games/ui/styled_list.h"

#include "core/theme.h"
#include "gui/qt_text.h"
#include "gui/theme_fonts.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace vantor {

namespace {

// Rows of the game-list style: white with blue text, the selected row grey
// with brighter blue; grid lines at the bottom and right of every cell; the
// action columns in the link font with a wider left inset.
class GameListDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Does not call the base class, so the usual focus frame and style highlight do not appear;
    // selection shows only through the colours chosen here.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QRect r = option.rect;
        p->fillRect(r, selected ? QColor(233, 233, 233) : QColor(255, 255, 255));
        p->setPen(QColor(176, 176, 176));
        p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p->drawLine(r.right(), r.top(), r.right(), r.bottom());
        const int column = index.column();
        // Relies on the column order: play, action and clear are the last three, so one comparison
        // covers them.
        const bool action = column >= static_cast<int>(CStyledList::Column::Play);
        p->setFont(MakeFont(action ? theme::kLinkFont : theme::kDefaultFont));
        p->setPen(selected ? QColor(0, 0, 255) : QColor(51, 102, 153));
        // An action cell 70 pixels wide leaves 70 - 12 - 2 = 56 for its text; a name cell of 400
        // leaves 396.
        const QRect text = r.adjusted(action ? 12 : 2, 0, -2, 0);
        // ElideNone returns the text whole, so a long name is cut off at the text rectangle and
        // does not end in dots.
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            p->fontMetrics().elidedText(index.data().toString(), Qt::ElideNone, text.width()));
    }
};

} // namespace

CStyledList::CStyledList(const QStringList& headers, const QString& actionText, QWidget* parent)
    : QTableWidget(0, kColumnCount, parent), m_actionText(actionText)
{
    setHorizontalHeaderLabels(headers);
    // One width for each column, 720 pixels together; a further column needs its entry here.
    const int widths[kColumnCount] = {80, 400, 100, 70, 70};
    for (int c = 0; c < kColumnCount; ++c)
        setColumnWidth(c, widths[c]);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The delegate draws the lines itself, so the view's own grid would add a second set.
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not take ownership of a delegate; the parent given here is what deletes it.
    setItemDelegate(new GameListDelegate(this));
    // The cast holds because the table's column numbers equal the enum's values, 0 to 4.
    connect(this, &QTableWidget::cellClicked, this,
        [this](int row, int column) { Q_EMIT CellChosen(row, static_cast<Column>(column)); });
}

void CStyledList::AddRow(const std::string& category, const std::string& name, const std::string& pageUrl)
{
    // Read before the insertion, the count is the new row's index: with three rows the new one is
    // row 3, at the end.
    const int row = rowCount();
    insertRow(row);
    auto* play = new QTableWidgetItem(QString::fromUtf8("打开游戏"));
    // The size is passed explicitly, so the bytes are stored whole even if they contain a zero.
    play->setData(Qt::UserRole, QByteArray(pageUrl.data(), static_cast<qsizetype>(pageUrl.size())));
    auto* cat = new QTableWidgetItem(FromGbk(category));
    cat->setData(Qt::UserRole, QByteArray(category.data(), static_cast<qsizetype>(category.size())));
    auto* nm = new QTableWidgetItem(FromGbk(name));
    nm->setData(Qt::UserRole, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
    // The table owns the items from here on. Sorting has to stay off meanwhile, or setting one
    // cell could move the row before the others are set.
    setItem(row, static_cast<int>(Column::Category), cat);
    setItem(row, static_cast<int>(Column::Name), nm);
    setItem(row, static_cast<int>(Column::Play), play);
    setItem(row, static_cast<int>(Column::Action), new QTableWidgetItem(m_actionText));
    setItem(row, static_cast<int>(Column::Clear), new QTableWidgetItem(QString::fromUtf8("清空")));
}

// A row or cell that does not exist has a null item and gives an empty string, so the getters
// accept a row past the end.
static std::string bytesOf(const QTableWidgetItem* item)
{
    if (item == nullptr)
        return {};
    const QByteArray b = item->data(Qt::UserRole).toByteArray();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

std::string CStyledList::Category(int row) const { return bytesOf(item(row, static_cast<int>(Column::Category))); }
std::string CStyledList::Name(int row) const { return bytesOf(item(row, static_cast<int>(Column::Name))); }
std::string CStyledList::PageUrl(int row) const { return bytesOf(item(row, static_cast<int>(Column::Play))); }

} // namespace vantor
