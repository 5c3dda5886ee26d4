/*
 * Presents a plan document as a table and passes each change on to it. The items live in the
 * document; only the ticks are kept here, in a vector that must have one entry per document row.
 * Appending, removing and moving therefore change both between Qt's begin and end calls, so that
 * views never see them out of step.
 */
#include "plans/ui/plan_item_model.h"

#include "gui/plain_view.h"
#include "gui/qt_text.h"

namespace vantor {

namespace {

// Gives a pointer into the item, or null for the tick and number columns, which hold no text of
// the plan; data() turns null into an empty string.
const std::string* fieldText(const PlanItem& item, int column)
{
    switch (column) {
    case CPlanItemModel::kKind: return &item.kind;
    case CPlanItemModel::kNote: return &item.note;
    case CPlanItemModel::kMaterial: return &item.material;
    case CPlanItemModel::kPrice: return &item.price;
    case CPlanItemModel::kQuantity: return &item.quantity;
    case CPlanItemModel::kTotal: return &item.total;
    default: return nullptr;
    }
}

} // namespace

CPlanItemModel::CPlanItemModel(PlanDocument& plan, QObject* parent)
    : QAbstractTableModel(parent), m_plan(plan), m_ticks(plan.Count(), false)
{
}

QVariant CPlanItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == kTickRole)
        return index.column() == kMark ? QVariant(IsTicked(index.row())) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    const std::string* text = fieldText(Item(index.row()), index.column());
    return text != nullptr ? QVariant(FromGbk(*text)) : QVariant(QString());
}

QVariant CPlanItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
        return {};
    static const char* const titles[kColumns]
        = {"选择", "序号", "装修内容", "查看", "材料/型号/说明", "单价", "数量", "总计"};
    return QString::fromUtf8(titles[section]);
}

bool CPlanItemModel::IsTicked(int row) const
{
    // A row outside the range counts as unticked, so callers need not check first.
    return row >= 0 && static_cast<std::size_t>(row) < m_ticks.size() && m_ticks[static_cast<std::size_t>(row)];
}

void CPlanItemModel::Append(const PlanItem& item)
{
    // Taken before the item is added, this is the index the new row will get: with three items,
    // row 3.
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_plan.Add(item);
    m_ticks.push_back(false);
    endInsertRows();
}

void CPlanItemModel::Edit(int row, PlanField field, const std::string& text)
{
    if (row < 0 || row >= rowCount())
        return;
    m_plan.Edit(static_cast<std::size_t>(row), field, text);
    // The whole stretch from kind to total is announced, because one edit can change other columns
    // too, such as the total after a new price.
    Q_EMIT dataChanged(index(row, kKind), index(row, kTotal));
}

void CPlanItemModel::NormaliseNumbers(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    m_plan.NormaliseNumbers(static_cast<std::size_t>(row));
    Q_EMIT dataChanged(index(row, kPrice), index(row, kTotal));
}

void CPlanItemModel::ToggleTick(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    m_ticks[static_cast<std::size_t>(row)] = !m_ticks[static_cast<std::size_t>(row)];
    Q_EMIT dataChanged(index(row, kMark), index(row, kMark), {kTickRole});
}

bool CPlanItemModel::RemoveTicked()
{
    bool any = false;
    // Runs from the bottom up so that a removal does not shift rows still to be visited. With rows
    // 1 and 3 ticked, 3 goes first and 1 keeps its index.
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (!m_ticks[static_cast<std::size_t>(row)])
            continue;
        beginRemoveRows({}, row, row);
        m_plan.Remove(static_cast<std::size_t>(row));
        m_ticks.erase(m_ticks.begin() + row);
        endRemoveRows();
        any = true;
    }
    return any;
}

void CPlanItemModel::Move(int row, int to)
{
    // A move onto itself must stop here, since Qt refuses such a beginMoveRows and endMoveRows may
    // not follow a refused one.
    if (row == to || row < 0 || to < 0 || row >= rowCount() || to >= rowCount())
        return;
    // Qt counts the destination before the move: one further when moving down.
    beginMoveRows({}, row, row, {}, to > row ? to + 1 : to);
    m_plan.Move(static_cast<std::size_t>(row), static_cast<std::size_t>(to));
    // Once the old entry is erased, `to` is the final index. Moving row 1 to 3 of four leaves
    // three ticks and inserts at their end, while Qt was given 4.
    m_ticks.erase(m_ticks.begin() + row);
    m_ticks.insert(m_ticks.begin() + to, false); // a moved row comes unticked, as it always has
    endMoveRows();
}

} // namespace vantor
