// A plan file and data/category.ini as a user or a damaged disk leaves them:
// read, totalled, reported and written back. Parts are split at "\x01\x02":
// category.ini, then the plan file.
#include "fuzz_support.h"
#include "plans/plan_file.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantor;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string& scratch = fuzz::ScratchFolder();
    fuzz::WriteBytes(scratch + "category.ini", fuzz::TakePart(rest));
    fuzz::WriteBytes(scratch + "task_fuzz.ini", fuzz::TakePart(rest));
    CCategoryTable categories;
    categories.Load(NativePath(scratch + "category.ini"));
    for (const std::string& name : categories.Names()) {
        categories.LookupCategory(name, "readme");
        categories.LookupCategory(name, "url");
    }
    const std::vector<PlanItem> items = LoadPlanItems(NativePath(scratch + "task_fuzz.ini"), categories);
    for (const PlanItem& item : items) {
        ItemTotal(item.price, item.quantity);
        NormalisePrice(item.price);
        NormaliseQuantity(item.quantity);
    }
    ReportHtml("fuzz", items);
    // What is read is written back whole and read again alike.
    if (!SavePlan(NativePath(scratch + "task_again.ini"), "fuzz", items))
        __builtin_trap();
    if (LoadPlanItems(NativePath(scratch + "task_again.ini"), categories).size() != items.size())
        __builtin_trap();
    fuzz::RequireNothingBeside(scratch);
    return 0;
}
