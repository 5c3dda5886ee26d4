#include "filework/ui/tick_list.h"

#include "gui/focus_frame.h"
#include "gui/list_look.h"
#include "gui/qt_text.h"
#include "gui/theme_fonts.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <functional>

namespace vantor {

namespace {

const QColor kSelectedBackground(51, 102, 153);
const QColor kLine(48, 96, 144);

} // namespace

int CTickListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CTickListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant CTickListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const FileRow& r = Row(index.row());
    // The tool tip tells names apart that read alike (GBK and UTF-8 forms
    // of one word): the escaped bytes, where they differ from what is shown.
    if (role == Qt::ToolTipRole && index.column() == kPath) {
        const std::string shown = r.entry.path.Display();
        const std::string escaped = EscapedName(r.entry.path.Bytes());
        return QString::fromStdString(escaped == shown ? shown : shown + "\n" + escaped);
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case kMark: return FromGbk(IsTicked(index.row()) ? TickedMark() : UntickedMark());
    case kPath: return QString::fromStdString(r.entry.path.Display());
    case kSize: return QString::fromStdString(SizeText(r.entry.status.size));
    case kTime: return QString::fromStdString(TimeText(r.entry.status.modified));
    default: return {};
    }
}

QVariant CTickListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const titles[kColumnCount] = {"是否选中", "文件路径", "文件大小", "修改时间"};
    return section >= 0 && section < kColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}

void CTickListModel::AppendRows(std::vector<ListedEntry> entries)
{
    // Qt needs a last row not below the first; an empty batch would give first - 1.
    if (entries.empty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(entries.size()) - 1);
    m_rows.Append(std::move(entries));
    endInsertRows();
}

void CTickListModel::Clear()
{
    beginResetModel();
    m_rows.Clear();
    endResetModel();
}

void CTickListModel::RemoveRowById(std::uint64_t id) { RemoveRowsById({id}); }

void CTickListModel::RemoveRowsById(const std::vector<std::uint64_t>& ids)
{
    std::vector<int> at;
    at.reserve(ids.size());
    // All ids become row numbers before anything is removed, because each removal shifts the rows
    // below it. Ids not found are dropped.
    for (std::uint64_t id : ids)
        if (const int row = m_rows.IndexOf(id); row >= 0)
            at.push_back(row);
    // Descending order keeps the rows still to be removed at their numbers. It also puts equal
    // rows side by side for unique, so an id given twice removes one row.
    std::sort(at.begin(), at.end(), std::greater<>());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    // From the last row up, one removal for each run of neighbours.
    for (std::size_t i = 0; i < at.size();) {
        // Rows 7, 6, 5, 2 take two turns: j stops at 3, so rows 5 to 7 go together, then row 2
        // alone.
        std::size_t j = i + 1;
        while (j < at.size() && at[j] == at[j - 1] - 1)
            ++j;
        const int first = at[j - 1];
        const int last = at[i];
        beginRemoveRows({}, first, last);
        m_rows.RemoveRange(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1));
        endRemoveRows();
        i = j;
    }
}

void CTickListModel::marksChanged(int first, int last)
{
    // An empty list arrives here as 0 to -1 and emits nothing.
    if (first <= last)
        Q_EMIT dataChanged(index(first, kMark), index(last, kMark), {Qt::DisplayRole});
}

void CTickListModel::SelectAll()
{
    m_rows.SelectAll();
    marksChanged(0, rowCount() - 1);
}

void CTickListModel::SelectNone()
{
    m_rows.SelectNone();
    marksChanged(0, rowCount() - 1);
}

void CTickListModel::InvertSelection()
{
    m_rows.InvertSelection();
    marksChanged(0, rowCount() - 1);
}

void CTickListModel::ToggleRow(int row)
{
    // Checked while still signed: a negative row would turn into a huge index in the cast below.
    if (row < 0 || row >= rowCount())
        return;
    m_rows.Toggle(static_cast<std::size_t>(row));
    marksChanged(row, row);
}

void CTickListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QRect r = option.rect;
    p->save();
    p->fillRect(r, selected ? kSelectedBackground : QColor(Qt::white));
    p->setPen(kLine);
    p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p->drawLine(r.right(), r.top(), r.right(), r.bottom());
    QRect text = r.adjusted(2, 0, -2, 0);
    const QString value = index.data().toString();
    if (index.column() == CTickListModel::kMark) {
        static const QPixmap empty = TickBoxPicture(false);
        static const QPixmap ticked = TickBoxPicture(true);
        const bool isTicked = value != FromGbk(UntickedMark());
        p->drawPixmap(r.left() + 2, r.top() + 2, isTicked ? ticked : empty);
        text.setLeft(r.left() + 2 + 14);
    }
    p->setFont(MakeFont(theme::kDefaultFont));
    p->setPen(selected ? QColor(Qt::white) : QColor(Qt::black));
    // A long path loses its middle, so the file name stays in view; other
    // texts end in an ellipsis, never in half a character.
    const Qt::TextElideMode elide = index.column() == CTickListModel::kPath ? Qt::ElideMiddle : Qt::ElideRight;
    p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        p->fontMetrics().elidedText(value, elide, text.width()));
    if (option.state & QStyle::State_HasFocus)
        DrawFocusRectangle(*p, r.adjusted(-1, -1, 0, 0));
    p->restore();
}

CTickList::CTickList(QWidget* parent) : QTableView(parent), m_model(new CTickListModel(this))
{
    setModel(m_model);
    setItemDelegate(new CTickListDelegate(this));
    static const int widths[CTickListModel::kColumnCount] = {60, 200, 80, 80};
    for (int c = 0; c < CTickListModel::kColumnCount; ++c)
        setColumnWidth(c, widths[c]);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionsClickable(true);
    // The last column (the time) takes the room left, so its text is not cut.
    horizontalHeader()->setStretchLastSection(false); // the last column keeps its 80 pixels
    setSortingEnabled(false); // a click on a header keeps the order of the rows
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    setShowGrid(false);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list; the arrows move inside it.
    setTabKeyNavigation(false);
    NameListByColumns(*this);
}

void CTickList::ClickAt(const QPoint& point)
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return;
    // The toggle comes before both signals, so a slot called directly from either one already
    // reads the new tick.
    if (index.column() == CTickListModel::kMark)
        m_model->ToggleRow(index.row());
    Q_EMIT PathChosen(QString::fromStdString(m_model->Row(index.row()).entry.path.Display()));
    Q_EMIT CellClicked(index.row(), index.column());
}

void CTickList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && currentIndex().isValid()) {
        m_model->ToggleRow(currentIndex().row());
        Q_EMIT PathChosen(QString::fromStdString(m_model->Row(currentIndex().row()).entry.path.Display()));
        return;
    }
    QTableView::keyPressEvent(event);
}

void CTickList::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so the selection has moved by the time the signals go out. The
    // event's position is in viewport coordinates, as indexAt expects.
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        ClickAt(event->position().toPoint());
}

} // namespace vantor
