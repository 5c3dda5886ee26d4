#pragma once

#include "plans/plan_file.h"

#include <string>
#include <vector>

namespace vantor {

// A plan being edited: its name and file, and whether its items changed
// since they were last on the disk. The editor shows it; what it holds is
// saved here, never by a window going away.
class PlanDocument {
public:
    // From a plan list's entry text ("name\nPATH\n").
    explicit PlanDocument(const std::string& entryText);

    const std::string& Name() const { return m_name; }
    const NativePath& Path() const { return m_path; }
    bool Dirty() const { return m_dirty; }
    // The name, with "(*)" while it has changes not saved.
    std::string Caption() const { return m_dirty ? m_name + "(*)" : m_name; }

    void MarkChanged(bool changed) { m_dirty = changed; }
    void Rename(std::string name) { m_name = std::move(name); }
    // Writes the plan with `items`: clean only once it is on the disk; a
    // plan that could not be written keeps its mark (false).
    [[nodiscard]] bool Save(const std::vector<PlanItem>& items);
    // The same when there is anything to save (true when there is not).
    [[nodiscard]] bool SaveIfChanged(const std::vector<PlanItem>& items) { return !m_dirty || Save(items); }

private:
    std::string m_name;
    NativePath m_path;
    bool m_dirty = false;
};

} // namespace vantor
