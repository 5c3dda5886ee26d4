#include "plans/ui/plan_item_model.h"

#include "gui/plain_view.h"
#include "gui/qt_text.h"

namespace vantor {

std::string* CPlanItemModel::field(PlanItem& item, int column)
{
    return const_cast<std::string*>(field(static_cast<const PlanItem&>(item), column));
}

const std::string* CPlanItemModel::field(const PlanItem& item, int column)
{
    switch (column) {
    case kKind: return &item.kind;
    case kNote: return &item.note;
    case kMaterial: return &item.material;
    case kPrice: return &item.price;
    case kQuantity: return &item.quantity;
    case kTotal: return &item.total;
    default: return nullptr;
    }
}

QVariant CPlanItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    if (role == kTickRole)
        return index.column() == kMark ? QVariant(row.ticked) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    const std::string* text = field(row.item, index.column());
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

std::vector<PlanItem> CPlanItemModel::Items() const
{
    std::vector<PlanItem> items;
    items.reserve(m_rows.size());
    for (const Row& r : m_rows)
        items.push_back(r.item);
    return items;
}

void CPlanItemModel::Append(const PlanItem& item)
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_rows.push_back({false, item});
    endInsertRows();
}

void CPlanItemModel::SetItem(int row, const PlanItem& item)
{
    m_rows[static_cast<std::size_t>(row)].item = item;
    Q_EMIT dataChanged(index(row, kKind), index(row, kTotal));
}

void CPlanItemModel::SetField(int row, Column column, const std::string& text)
{
    std::string* target = field(m_rows[static_cast<std::size_t>(row)].item, column);
    if (target == nullptr || *target == text)
        return;
    *target = text;
    Q_EMIT dataChanged(index(row, column), index(row, column));
}

void CPlanItemModel::ToggleTick(int row)
{
    bool& ticked = m_rows[static_cast<std::size_t>(row)].ticked;
    ticked = !ticked;
    Q_EMIT dataChanged(index(row, kMark), index(row, kMark), {kTickRole});
}

bool CPlanItemModel::RemoveTicked()
{
    bool any = false;
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (!m_rows[static_cast<std::size_t>(row)].ticked)
            continue;
        beginRemoveRows({}, row, row);
        m_rows.erase(m_rows.begin() + row);
        endRemoveRows();
        any = true;
    }
    return any;
}

void CPlanItemModel::Move(int row, int to)
{
    if (row == to || row < 0 || to < 0 || row >= rowCount() || to >= rowCount())
        return;
    // Qt counts the destination before the move: one further when moving down.
    beginMoveRows({}, row, row, {}, to > row ? to + 1 : to);
    Row moving = std::move(m_rows[static_cast<std::size_t>(row)]);
    moving.ticked = false; // a moved row comes unticked, as it always has
    m_rows.erase(m_rows.begin() + row);
    m_rows.insert(m_rows.begin() + to, std::move(moving));
    endMoveRows();
}

} // namespace vantor
