#include "plans/plan_document.h"

#include "core/text_utils.h"

namespace vantor {

PlanDocument::PlanDocument(const std::string& entryText)
{
    CFieldArray fields;
    fields.SplitKeepEmpty(entryText, '\n');
    m_name = fields.Count() > 0 ? fields[0] : std::string();
    m_path = NativePath(fields.Count() > 1 ? fields[1] : std::string());
}

bool PlanDocument::Save(const std::vector<PlanItem>& items)
{
    const bool saved = SavePlan(m_path, m_name, items);
    m_dirty = !saved;
    return saved;
}

} // namespace vantor
