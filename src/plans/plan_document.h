#pragma once

#include "plans/plan_file.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// The fields of an item that are edited; its note follows its kind and its
// total its price and quantity.
enum class PlanField { Kind, Material, Price, Quantity };

// A plan being edited, whole: its name and file, its items, and whether it
// changed since it was last on the disk. Every change of the plan goes
// through it and marks it changed; the editor shows it; what it holds is
// saved here, never by a window going away.
class PlanDocument {
public:
    // From a plan list's entry text ("name\nPATH\n"): the items read from
    // the file (none when it cannot be read), each with the note of its kind
    // in `categories`, which give the notes of later kinds too and must
    // outlive the plan.
    PlanDocument(const std::string& entryText, const CCategoryTable& categories);
    PlanDocument(const std::string& entryText, CCategoryTable&& categories) = delete;

    const std::string& Name() const { return m_name; }
    const NativePath& Path() const { return m_path; }
    bool Dirty() const { return m_dirty; }
    // The name, with "(*)" while it has changes not saved.
    std::string Caption() const { return m_dirty ? m_name + "(*)" : m_name; }

    const std::vector<PlanItem>& Items() const { return m_items; }
    std::size_t Count() const { return m_items.size(); }
    const PlanItem& Item(std::size_t row) const { return m_items.at(row); }

    // The changes; a row that is not there changes nothing.
    void Rename(std::string name);
    // At the end, its price and quantity as given, its total (`ItemTotal`)
    // and note from them.
    void Add(PlanItem item);
    // A price or quantity is kept normalised, and the total follows it. An
    // edit is a change even when it leaves the text it found: the field was
    // edited.
    void Edit(std::size_t row, PlanField field, std::string_view text);
    void Remove(std::size_t row);
    void Move(std::size_t row, std::size_t to);
    // The row's numbers in their normal form (an empty price read as 0.00,
    // an empty quantity as 1) and its total from them: the same numbers
    // written out, not a change of the plan.
    void NormaliseNumbers(std::size_t row);

    // Writes the plan: clean only once it is on the disk; a plan that could
    // not be written keeps its mark (false).
    [[nodiscard]] bool Save();
    // The same when there is anything to save (true when there is not).
    [[nodiscard]] bool SaveIfChanged() { return !m_dirty || Save(); }

private:
    std::string noteOf(std::string_view kind) const;

    const CCategoryTable& m_categories;
    std::string m_name;
    NativePath m_path;
    std::vector<PlanItem> m_items;
    bool m_dirty = false;
};

} // namespace vantor
