#pragma once

#include "common/install_folder.h"
#include "core/setting_key.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// The keys of data/category.ini: its rows, "name<TAB>flag<TAB>url<TAB>readme" (GBK).
namespace category_ini {
inline constexpr SettingList Rows {"[CATEGORY_BEGIN]", "[CATEGORY_END]", 1000};
} // namespace category_ini

// The keys of a plan file: the plan's name, then its items between two
// marker lines, one a line ("kind<TAB>material<TAB>price<TAB>quantity<TAB>total<TAB>",
// or the bare kind of a new plan; GBK).
namespace plan_file {
inline constexpr SettingKey<std::string> Name {"[TASK_NAME]"};
inline constexpr std::string_view ItemsBegin = "[CLASS_BEGIN]";
inline constexpr std::string_view ItemsEnd = "[CLASS_END]";
} // namespace plan_file

// The table of kinds of renovation work: name, flag, URL and readme of each
// row, from data/category.ini.
class CCategoryTable {
public:
    struct Row {
        std::string name;
        std::string flag;
        std::string url;
        std::string readme;
    };

    // Replaces the rows with those of a file; a missing file leaves none.
    void Load(const NativePath& path);
    void SetRows(std::vector<Row> rows) { m_rows = std::move(rows); }
    const std::vector<Row>& Rows() const { return m_rows; }
    std::vector<std::string> Names() const;
    // The first row whose name is exactly `name`: "readme", "flag" or "url"; else empty.
    std::string LookupCategory(std::string_view name, std::string_view key) const;

private:
    std::vector<Row> m_rows;
};

// One item of a plan (GBK texts); the note is the category's readme, never stored.
struct PlanItem {
    std::string kind;
    std::string note;
    std::string material;
    std::string price;
    std::string quantity;
    std::string total;
};

// A plan as the plan list shows it: its name, and the text "name\nPATH\n"
// whose path (the file system's bytes) identifies it.
struct PlanEntry {
    std::string name;
    std::string text;
    NativePath Path() const;
};

// The plans' folder of an installation: data/task/.
NativePath PlanFolder(const InstallFolder& folder);
// "task_YYYYMMDDhhmmss" + six-digit sequence + ".ini".
std::string PlanFileName(const std::tm& local, int sequence);

// Creates a plan file holding the name and one item per category. The
// sequence number (going up with each call) keeps names distinct; an
// existing file is never overwritten. The new file's path, or empty.
NativePath CreatePlanFile(const InstallFolder& folder, const std::string& name, const CCategoryTable& categories,
    int& sequence, std::time_t now = std::time(nullptr));
// The plans in data/task/, by file name (the order they were created).
std::vector<PlanEntry> ListPlans(const InstallFolder& folder);
// Deletes a plan's file; true when it is gone (also when it was not there,
// or the entry names no file).
[[nodiscard]] bool DeletePlanFile(const std::string& entryText);
std::vector<PlanItem> LoadPlanItems(const NativePath& path, const CCategoryTable& categories);
// The bytes of a plan file, and the file written atomically.
std::string PlanFileBytes(const std::string& name, const std::vector<PlanItem>& items);
[[nodiscard]] bool SavePlan(const NativePath& path, const std::string& name, const std::vector<PlanItem>& items);

// Numbers are read as the C library reads them in the "C" locale (leading
// blanks skipped, the longest valid prefix, 0 for none) and written with two
// decimals, whatever the user's locale.
double ReadNumber(std::string_view text);
int ReadInteger(std::string_view text);
std::string FormatAmount(double value);
std::string ItemTotal(std::string_view price, std::string_view quantity);
std::string NormalisePrice(std::string_view text);
std::string NormaliseQuantity(std::string_view text);

// The report of a plan: the built-in template with the title and the rows
// put in one pass; texts are HTML-escaped.
std::string ReportHtml(const std::string& name, const std::vector<PlanItem>& items);
// data/report.html written atomically; its path, or empty.
NativePath WriteReport(const InstallFolder& folder, const std::string& name, const std::vector<PlanItem>& items);

} // namespace vantor
