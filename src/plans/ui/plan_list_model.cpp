/*
 * Holds the listed plans with their ticks and shows them as a table. Fill replaces the whole list;
 * the other changes touch one row and announce just that. Unlike the reading functions for Qt, the
 * row functions do no range check, so their callers must pass a listed row.
 */
#include "plans/ui/plan_list_model.h"

#include "gui/plain_view.h"
#include "gui/qt_text.h"

namespace vantor {

QVariant CPlanListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    if (role == kTickRole)
        return index.column() == kMark ? QVariant(row.ticked) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    // The view draws the row's number over this text.
    case kNumber: return QStringLiteral("000000");
    case kName: return FromGbk(row.plan.name);
    default: return QString(); // the tick column shows only its box
    }
}

QVariant CPlanListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
        return {};
    static const char* const titles[kColumns] = {"选择", "序号", "方案名称"};
    return QString::fromUtf8(titles[section]);
}

void CPlanListModel::Fill(std::vector<PlanEntry> plans)
{
    // Emptied, then filled: the rows the view showed leave with their selection.
    if (!m_rows.empty()) {
        // Qt's row ranges include both ends, so five rows are 0 to 4. An empty list would give 0
        // to -1, which is why both halves of this function are skipped when they have no rows.
        beginRemoveRows({}, 0, rowCount() - 1);
        m_rows.clear();
        endRemoveRows();
    }
    if (plans.empty())
        return;
    beginInsertRows({}, 0, static_cast<int>(plans.size()) - 1);
    for (PlanEntry& plan : plans)
        m_rows.push_back({false, std::move(plan)});
    endInsertRows();
}

void CPlanListModel::ToggleTick(int row)
{
    // A reference works here because each tick is a plain bool in its Row, not an element of a
    // std::vector<bool>.
    bool& ticked = m_rows[static_cast<std::size_t>(row)].ticked;
    ticked = !ticked;
    Q_EMIT dataChanged(index(row, kMark), index(row, kMark), {kTickRole});
}

void CPlanListModel::SetName(int row, const std::string& name)
{
    m_rows[static_cast<std::size_t>(row)].plan.name = name;
    Q_EMIT dataChanged(index(row, kName), index(row, kName));
}

void CPlanListModel::Drop(int row)
{
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

} // namespace vantor
