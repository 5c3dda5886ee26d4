/*
 * Keeps one plan in memory: edits come in as text, derived fields are worked out at once, and the
 * whole list goes back to the file through SavePlan. Methods that take a row check it before
 * touching m_items, and a change sets m_dirty, while NormaliseNumbers leaves that mark alone. An
 * item's note comes from the category table and its total from ItemTotal, so a caller cannot set
 * either directly.
 */
#include "plans/plan_document.h"

#include "core/text_utils.h"

namespace vantor {

PlanDocument::PlanDocument(const std::string& entryText, const CCategoryTable& categories) : m_categories(categories)
{
    CFieldArray fields;
    fields.SplitKeepEmpty(entryText, '\n');
    m_name = fields.Count() > 0 ? fields[0] : std::string();
    m_path = NativePath(fields.Count() > 1 ? fields[1] : std::string());
    m_items = LoadPlanItems(m_path, m_categories);
}

std::string PlanDocument::noteOf(std::string_view kind) const { return m_categories.LookupCategory(kind, "readme"); }

void PlanDocument::Rename(std::string name)
{
    m_name = std::move(name);
    m_dirty = true;
}

void PlanDocument::Add(PlanItem item)
{
    // Whatever the caller put in total and note is overwritten, so they agree with the item's own
    // price, quantity and kind.
    item.total = ItemTotal(item.price, item.quantity);
    item.note = noteOf(item.kind);
    m_items.push_back(std::move(item));
    m_dirty = true;
}

void PlanDocument::Edit(std::size_t row, PlanField field, std::string_view text)
{
    if (row >= m_items.size())
        return;
    PlanItem& item = m_items[row];
    switch (field) {
    case PlanField::Kind:
        item.kind = text;
        item.note = noteOf(item.kind);
        break;
    case PlanField::Material: item.material = text; break;
    case PlanField::Price:
        item.price = NormalisePrice(text);
        item.total = ItemTotal(item.price, item.quantity);
        break;
    case PlanField::Quantity:
        item.quantity = NormaliseQuantity(text);
        item.total = ItemTotal(item.price, item.quantity);
        break;
    }
    m_dirty = true;
}

void PlanDocument::Remove(std::size_t row)
{
    if (row >= m_items.size())
        return;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(row));
    m_dirty = true;
}

void PlanDocument::Move(std::size_t row, std::size_t to)
{
    if (row == to || row >= m_items.size() || to >= m_items.size())
        return;
    PlanItem moving = std::move(m_items[row]);
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(row));
    // With the row taken out, `to` is its final index: moving row 0 to 2 in A B C D leaves B C D,
    // then gives B C A D. For the last index the position is end(), which insert accepts.
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(to), std::move(moving));
    m_dirty = true;
}

void PlanDocument::NormaliseNumbers(std::size_t row)
{
    if (row >= m_items.size())
        return;
    PlanItem& item = m_items[row];
    item.price = NormalisePrice(item.price.empty() ? std::string_view("0.00") : std::string_view(item.price));
    // An empty quantity is replaced by 1 first, because NormaliseQuantity alone would turn it into
    // 0 and the total with it.
    item.quantity = NormaliseQuantity(item.quantity.empty() ? std::string_view("1") : std::string_view(item.quantity));
    item.total = ItemTotal(item.price, item.quantity);
}

bool PlanDocument::Save()
{
    const bool saved = SavePlan(m_path, m_name, m_items);
    // A failed write marks even a plan that was clean, so SaveIfChanged will try again.
    m_dirty = !saved;
    return saved;
}

} // namespace vantor
