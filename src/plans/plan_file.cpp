/*
 * Turns plans into files and files into plans, reads the category table, and does the arithmetic
 * and the HTML report for them. CreatePlanFile writes one bare kind per category, LoadPlanItems
 * takes that form or the tabbed one, and PlanFileBytes writes the tabbed one, so a new plan
 * changes form at its first save. Prices, quantities and totals are kept as text and become
 * numbers just for a calculation or a normalised form. Plan texts stay GBK bytes from file to
 * report.
 */
#include "plans/plan_file.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "common/program_folder.h"
#include "core/charsets.h"
#include "core/section_file.h"
#include "core/text_utils.h"
#include "plans/report_template.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace vantor {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view skipBlanks(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return text.substr(i);
}

// Works byte by byte on GBK text. That cannot split a character, because the second byte of a GBK
// pair is 0x40 or above and the five characters replaced here are all below it. One pass also
// means the & of an inserted entity is not escaped again.
std::string htmlEscaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// The &nbsp; goes around htmlEscaped, which would turn it into visible text.
std::string cell(std::string_view text) { return text.empty() ? "&nbsp;" : htmlEscaped(text); }

// A plan file up to its first item: the name, an empty line, the items' begin marker.
std::string planHead(const std::string& name)
{
    return KeyLines(plan_file::Name.marker, name) + "\r\n" + MarkerLine(plan_file::ItemsBegin);
}

} // namespace

void CCategoryTable::Load(const NativePath& path)
{
    m_rows.clear();
    CSectionFile file;
    if (file.Load(path) != FileLoad::Loaded)
        return;
    for (const std::string& line : file.GetLines(category_ini::Rows)) {
        CFieldArray f;
        if (line.empty() || f.SplitKeepEmpty(line, '\t') < 1 || f[0].empty())
            continue;
        // A short row is accepted and its absent columns stay empty: a name and a flag alone give
        // an empty url and readme.
        m_rows.push_back({f[0], f.Count() > 1 ? f[1] : "", f.Count() > 2 ? f[2] : "", f.Count() > 3 ? f[3] : ""});
    }
}

std::vector<std::string> CCategoryTable::Names() const
{
    std::vector<std::string> names;
    for (const Row& r : m_rows)
        names.push_back(r.name);
    return names;
}

std::string CCategoryTable::LookupCategory(std::string_view name, std::string_view key) const
{
    for (const Row& r : m_rows) {
        if (r.name != name)
            continue;
        if (key == "readme")
            return r.readme;
        if (key == "flag")
            return r.flag;
        if (key == "url")
            return r.url;
        // An unknown key ends the search at the first matching row; later rows of the same name
        // are not tried.
        return {};
    }
    return {};
}

NativePath PlanEntry::Path() const
{
    CFieldArray f;
    return NativePath(f.SplitKeepEmpty(text, '\n') > 1 ? f[1] : std::string());
}

NativePath PlanFolder(const InstallFolder& folder) { return folder.PlanFolder(); }

std::string PlanFileName(const std::tm& t, int sequence)
{
    char name[64];
    // Every number is zero-padded to a fixed width, so that sorting the names as text sorts them
    // by time, which ListPlans relies on. The remainder keeps the sequence at six digits: 1000012
    // is written as 000012.
    std::snprintf(name, sizeof name, "task_%04d%02d%02d%02d%02d%02d%06d.ini", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
        t.tm_hour, t.tm_min, t.tm_sec, sequence % 1000000);
    return name;
}

NativePath CreatePlanFile(const InstallFolder& folder, const std::string& name, const CCategoryTable& categories,
    int& sequence, std::time_t now)
{
    CreateFolderPath(PlanFolder(folder));
    std::tm local {};
    localtime_r(&now, &local);
    std::vector<PlanItem> items;
    for (const std::string& kind : categories.Names())
        items.push_back({kind, {}, {}, {}, {}, {}});
    // A new plan's items are bare kinds of work (lines without tabs).
    std::string bytes = planHead(name);
    for (const PlanItem& item : items)
        bytes += item.kind + "\r\n";
    bytes += MarkerLine(plan_file::ItemsEnd);
    // The sequence has a million different endings, so this many tries covers each name possible
    // for this second once. The caller's counter moves on with each try, so its next call starts
    // past the names used here.
    for (int tries = 0; tries < 1000000; ++tries) {
        const NativePath path = PlanFolder(folder) / PlanFileName(local, sequence++);
        if (fs::KindOfLink(path) != fs::EntryKind::Missing)
            continue; // never over an existing plan
        // A failed write ends the search with an empty path; another name is tried just when the
        // first is taken.
        return WriteFileAtomic(path, bytes) ? path : NativePath();
    }
    return {};
}

std::vector<PlanEntry> ListPlans(const InstallFolder& folder)
{
    const NativePath plans = PlanFolder(folder);
    std::vector<std::string> names = fs::ListFolder(plans);
    std::erase_if(names, [](const std::string& n) { return !n.starts_with("task_") || !n.ends_with(".ini"); });
    std::sort(names.begin(), names.end());
    std::vector<PlanEntry> entries;
    for (const std::string& n : names) {
        const NativePath path = plans / n;
        CSectionFile file;
        (void)file.Load(path); // a plan that cannot be read is listed with an empty name, so it can be deleted
        std::string name = file.Get(plan_file::Name);
        // The text must keep this layout, since PlanEntry::Path and PlanDocument take the path
        // from its second line.
        entries.push_back({name, name + "\n" + path.Bytes() + "\n"});
    }
    return entries;
}

bool DeletePlanFile(const std::string& entryText)
{
    const NativePath path = PlanEntry {{}, entryText}.Path();
    if (path.empty() || fs::RemoveFile(path))
        return true;
    std::error_code error; // nothing there (not even a link or a folder): gone
    return !std::filesystem::exists(std::filesystem::symlink_status(path.Bytes(), error));
}

std::vector<PlanItem> LoadPlanItems(const NativePath& path, const CCategoryTable& categories)
{
    std::vector<PlanItem> items;
    CSectionFile file;
    if (file.Load(path) != FileLoad::Loaded)
        return items;
    CTextReader& reader = file.Reader();
    std::string skipped;
    if (reader.FindSection(plan_file::ItemsBegin, skipped) != TextRead::Read)
        return items;
    std::string line;
    // Reading stops at the end marker or when no more lines can be read, so a file cut short still
    // gives the items before the cut.
    while (reader.ReadRawLine(line) == TextRead::Read && line != plan_file::ItemsEnd) {
        CFieldArray f;
        const int n = f.SplitKeepEmpty(line, '\t');
        PlanItem item;
        // A line without a tab is a kind on its own, as CreatePlanFile writes it; its price,
        // quantity and total stay empty.
        if (n <= 1) {
            item.kind = line;
        } else {
            item.kind = f[0];
            item.material = f[1];
            item.price = n > 2 ? f[2] : "";
            item.quantity = n > 3 ? f[3] : "";
            item.total = n > 4 ? f[4] : "";
        }
        // Looked up on each load, so a changed readme in the category table shows up in old plans
        // too.
        item.note = categories.LookupCategory(item.kind, "readme");
        items.push_back(std::move(item));
    }
    return items;
}

std::string PlanFileBytes(const std::string& name, const std::vector<PlanItem>& items)
{
    std::string bytes = planHead(name);
    // The defaults written for an empty price and quantity are the values ItemTotal assumes for
    // them, so the total still fits after a reload. An item with nothing but the kind K becomes K,
    // tab, tab, 0, tab, 1, tab, tab. The total is written as it stands, not worked out again.
    for (const PlanItem& i : items)
        bytes += i.kind + "\t" + i.material + "\t" + (i.price.empty() ? "0" : i.price) + "\t"
            + (i.quantity.empty() ? "1" : i.quantity) + "\t" + i.total + "\t\r\n";
    return bytes + MarkerLine(plan_file::ItemsEnd);
}

bool SavePlan(const NativePath& path, const std::string& name, const std::vector<PlanItem>& items)
{
    CreateFolderPath(path);
    return WriteFileAtomic(path, PlanFileBytes(name, items));
}

double ReadNumber(std::string_view text)
{
    // As the C library reads a number (hexadecimal, "inf", overflow to an
    // infinity included), in its own "C" locale whatever the desktop's.
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string copy(text); // ends with a zero byte
    // In the "C" locale the decimal sign is a point: "12.50" gives 12.5 even on a desktop that
    // uses a comma, and "12,50" gives 12.
    return ::strtod_l(copy.c_str(), nullptr, cLocale);
}

int ReadInteger(std::string_view text)
{
    // Blanks and the sign are taken off by hand because from_chars skips no blanks and refuses a
    // plus sign.
    text = skipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // One sign only: "--5" and "+-5" read as nothing, as the C library reads them.
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return 0;
    long long value = 0;
    // Stops at the first character that is not a digit, so "3.7" gives 3.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec == std::errc::result_out_of_range)
        return negative ? INT32_MIN : INT32_MAX;
    if (r.ec != std::errc())
        return 0;
    // Numbers that fit 64 bits but not an int end at the nearest limit: "3000000000" gives
    // 2147483647. The negation cannot overflow, as value is not negative here.
    value = std::clamp<long long>(negative ? -value : value, INT32_MIN, INT32_MAX);
    return static_cast<int>(value);
}

std::string FormatAmount(double value)
{
    // The largest double has 309 digits before the point, so sign, point and two decimals fit
    // easily. to_chars ignores the locale, and an infinity comes out as "inf".
    char out[400];
    const auto r = std::to_chars(out, out + sizeof out, value, std::chars_format::fixed, 2);
    return r.ec == std::errc() ? std::string(out, r.ptr) : std::string("0.00");
}

std::string ItemTotal(std::string_view price, std::string_view quantity)
{
    const double p = price.empty() ? 0.0 : ReadNumber(price);
    // Empty means one piece, but text without a number means 0: a price of "12.50" gives "12.50"
    // with an empty quantity, "37.50" with "3" and "0.00" with "abc".
    const int q = quantity.empty() ? 1 : ReadInteger(quantity);
    return FormatAmount(p * q);
}

std::string NormalisePrice(std::string_view text) { return FormatAmount(ReadNumber(TrimBlanks(text))); }
std::string NormaliseQuantity(std::string_view text) { return std::to_string(ReadInteger(TrimBlanks(text))); }

std::string ReportHtml(const std::string& name, const std::vector<PlanItem>& items)
{
    std::string rows
        = Gbk("<tr class=trh><td height=22>内容</td><td>说明</td><td>单价</td><td>数量</td><td>合计</td></tr>");
    double sum = 0;
    for (const PlanItem& i : items) {
        // The sum adds the stored totals, not price times quantity, so it matches the column as
        // printed. Trimming first lets a total of mere blanks show as an empty cell.
        const std::string total(TrimBlanks(i.total));
        if (!total.empty())
            sum += ReadNumber(total);
        rows += "<tr class=tr><td height=22>" + cell(i.kind) + "</td><td>" + cell(i.material) + "</td><td>"
            + cell(i.price) + "</td><td>" + cell(i.quantity) + "</td><td>" + cell(total) + "</td></tr>";
    }
    rows += Gbk("<tr class=tr><td height=22>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>总计</td><td>")
        + FormatAmount(sum) + "</td></tr>";
    // One pass over the template: what is put in is never searched again.
    const std::string page = LoadReportTemplate();
    const std::string title = htmlEscaped(name);
    std::string out;
    for (std::size_t i = 0; i < page.size();) {
        // Near the end of the page compare sees just the bytes that remain, so a cut-off marker
        // does not match and is copied as it is. A plan named LIST stays a title, since the scan
        // moves over the template and not over the output.
        if (page.compare(i, 5, "TITLE") == 0) {
            out += title;
            i += 5;
        } else if (page.compare(i, 4, "LIST") == 0) {
            out += rows;
            i += 4;
        } else {
            out += page[i++];
        }
    }
    return out;
}

NativePath WriteReport(const InstallFolder& folder, const std::string& name, const std::vector<PlanItem>& items)
{
    // The path depends on the installation alone, so each report replaces the one before it.
    const NativePath path = folder.PlanReport();
    CreateFolderPath(path);
    return WriteFileAtomic(path, ReportHtml(name, items)) ? path : NativePath();
}

} // namespace vantor
