#include "common/file_io.h"
#include "core/charsets.h"
#include "plans/plan_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace vantor;
using vantor::test::ReadFile;
using vantor::test::TempDir;
using vantor::test::WriteFile;

namespace {

std::tm at(int year, int month, int day, int hour, int minute, int second)
{
    // tm counts years from 1900 and months from 0, so March 2014 is stored as 114 and 2.
    std::tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value makes mktime work out daylight saving itself; a fixed 0 could shift the
    // hour where summer time applies on that date.
    t.tm_isdst = -1;
    return t;
}

CCategoryTable someCategories()
{
    CCategoryTable t;
    // Columns are name, flag, address and note. The second row has a name only.
    t.SetRows({{Gbk("水电改造"), "URL", "http://127.0.0.1/water", Gbk("水管电线")}, {Gbk("地板"), "", "", ""}});
    return t;
}

} // namespace

TEST(PlanFile, NewPlanNameAndBytes)
{
    std::tm t = at(2014, 3, 8, 12, 31, 37);
    EXPECT_EQ(PlanFileName(t, 0), "task_20140308123137000000.ini");
    EXPECT_EQ(PlanFileName(t, 42), "task_20140308123137000042.ini");

    TempDir dir;
    const InstallFolder folder(dir.Native());
    int sequence = 0;
    const std::time_t when = std::mktime(&t);
    const NativePath path = CreatePlanFile(folder, Gbk("客厅"), CCategoryTable(), sequence, when);
    EXPECT_EQ(path, dir / "data/task/task_20140308123137000000.ini");
    EXPECT_EQ(ReadFile(path), "[TASK_NAME]\r\n" + Gbk("客厅") + "\r\n\r\n[CLASS_BEGIN]\r\n[CLASS_END]\r\n");
    // The same second again: the next number; an existing file is never overwritten.
    sequence = 0;
    const NativePath second = CreatePlanFile(folder, "B", someCategories(), sequence, when);
    EXPECT_EQ(second, dir / "data/task/task_20140308123137000001.ini");
    EXPECT_EQ(ReadFile(path), "[TASK_NAME]\r\n" + Gbk("客厅") + "\r\n\r\n[CLASS_BEGIN]\r\n[CLASS_END]\r\n");
    EXPECT_EQ(ReadFile(second),
        "[TASK_NAME]\r\nB\r\n\r\n[CLASS_BEGIN]\r\n" + Gbk("水电改造") + "\r\n" + Gbk("地板") + "\r\n[CLASS_END]\r\n");

    // Two plans listed, by file name, with their paths.
    const std::vector<PlanEntry> plans = ListPlans(folder);
    ASSERT_EQ(plans.size(), 2U);
    EXPECT_EQ(plans[0].name, Gbk("客厅"));
    EXPECT_EQ(plans[0].text, Gbk("客厅") + "\n" + path.Bytes() + "\n");
    EXPECT_EQ(plans[1].Path(), second);
    EXPECT_TRUE(DeletePlanFile(plans[0].text));
    EXPECT_EQ(ListPlans(folder).size(), 1U);
    EXPECT_TRUE(ListPlans(InstallFolder(dir / "none/")).empty());
}

TEST(PlanFile, ItemsRoundTripAndOddFiles)
{
    TempDir dir;
    const CCategoryTable categories = someCategories();
    // Fields are kind, note, material, price, quantity and total. The notes are left empty here
    // because they are not taken from the plan file.
    const std::vector<PlanItem> items
        = {{Gbk("地板"), "", Gbk("实木"), "", "", "0.00"}, {Gbk("水电改造"), "", " a b ", "12.5", "3", "37.50"}};
    ASSERT_TRUE(SavePlan(dir / "p.ini", "P", items));
    // The line holds kind, material, price, quantity and total, each followed by a tab. An empty
    // price is saved as 0 and an empty quantity as 1.
    EXPECT_NE(ReadFile(dir / "p.ini").find(Gbk("地板") + "\t" + Gbk("实木") + "\t0\t1\t0.00\t\r\n"), std::string::npos);
    const std::vector<PlanItem> back = LoadPlanItems(dir / "p.ini", categories);
    ASSERT_EQ(back.size(), 2U);
    EXPECT_EQ(back[0].price, "0");
    EXPECT_EQ(back[0].quantity, "1");
    EXPECT_EQ(back[1].material, " a b ") << "fields keep their spaces";
    // The note was looked up in the category table by the item's kind.
    EXPECT_EQ(back[1].note, Gbk("水管电线"));

    const struct {
        const char* what;
        std::string text;
        std::size_t items;
    } files[] = {
        {"a line without tabs", "[CLASS_BEGIN]\r\nwater\r\n[CLASS_END]\r\n", 1},
        {"no [CLASS_BEGIN]", "[TASK_NAME]\r\nx\r\n", 0},
        {"no [CLASS_END]", "[CLASS_BEGIN]\r\na\r\nb\tm\t1\t2\t2.00\t\r\n", 2},
        {"blank lines", "[CLASS_BEGIN]\r\n\r\na\r\n\r\n[CLASS_END]\r\nafter\r\n", 1},
    };
    // Without an end marker reading goes on to the end of the file, so the lines a and b give 2
    // items. In the last case blank lines are skipped and the text after the marker is ignored,
    // which leaves 1.
    for (const auto& f : files) {
        WriteFile(dir / "odd.ini", f.text);
        EXPECT_EQ(LoadPlanItems(dir / "odd.ini", categories).size(), f.items) << f.what;
    }
    WriteFile(dir / "odd.ini", "[CLASS_BEGIN]\r\nwater\r\n[CLASS_END]\r\n");
    const PlanItem bare = LoadPlanItems(dir / "odd.ini", categories)[0];
    EXPECT_EQ(bare.kind, "water");
    // A line without tabs fills the kind alone. The defaults 0 and 1 are put in when a plan is
    // saved, not when it is loaded.
    EXPECT_TRUE(bare.material.empty() && bare.price.empty() && bare.total.empty());
    EXPECT_TRUE(LoadPlanItems(dir / "missing.ini", categories).empty());
}

TEST(PlanNumbers, Cases)
{
    const struct {
        const char* price;
        const char* quantity;
        const char* total;
    } totals[] = {{"12.5", "3", "37.50"}, {"", "4", "0.00"}, {"1.005", "1", "1.00"}, {"2.5", "2.9", "5.00"},
        {"12abc", "2", "24.00"}, {"abc", "2", "0.00"}, {" 3", " 2x", "6.00"}, {"5", "", "5.00"},
        {"-1.5", "2", "-3.00"}};
    // The price is read as a decimal and the quantity as a whole number, each from its leading
    // part: 2.5 x 2.9 counts as 2.5 x 2 = 5.00. An empty quantity counts as 1, but unreadable text
    // counts as 0. 1.005 gives 1.00 because the nearest double lies just below it.
    for (const auto& t : totals)
        EXPECT_EQ(ItemTotal(t.price, t.quantity), t.total) << t.price << " x " << t.quantity;
    EXPECT_EQ(NormalisePrice(" 12.5 "), "12.50");
    EXPECT_EQ(NormalisePrice(""), "0.00");
    EXPECT_EQ(NormaliseQuantity("3.9"), "3");
    EXPECT_EQ(NormaliseQuantity("x"), "0");

    // Read as the C library reads numbers, whatever the desktop's locale.
    const struct {
        const char* text;
        const char* price;
        const char* quantity;
    } forms[] = {{"--5", "0.00", "0"}, {"+-5", "0.00", "0"}, {"-5", "-5.00", "-5"}, {"+5", "5.00", "5"},
        {"0x10", "16.00", "0"}, {"1e400", "inf", "1"}, {"-1e400", "-inf", "-1"}, {"1e-400", "0.00", "1"},
        {"  7.25 kg", "7.25", "7"}, {".5", "0.50", "0"}, {"99999999999", "99999999999.00", "2147483647"}};
    // 0x10 is 16 as a price but 0 as a quantity, whose reading is decimal and stops at the x.
    // Likewise 1e400 overflows to inf as a price and is 1 as a quantity. A quantity too large for
    // an int becomes 2147483647.
    for (const auto& f : forms) {
        EXPECT_EQ(NormalisePrice(f.text), f.price) << f.text;
        EXPECT_EQ(NormaliseQuantity(f.text), f.quantity) << f.text;
    }
    // Both locales write a decimal comma. Where neither is installed, the check is left out.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr) {
        EXPECT_EQ(NormalisePrice("12.5"), "12.50") << "a desktop that writes 12,5 changes nothing";
    }
    // The locale belongs to the whole process, so it must not leak into later tests.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(PlanCategories, LoadAndLookup)
{
    TempDir dir;
    WriteFile(dir / "category.ini",
        "[CATEGORY_BEGIN]\r\n" + Gbk("地板") + "\tURL\thttp://x/floor\t" + Gbk("实木复合") + "\r\n" + Gbk("墙面")
            + "\r\n[CATEGORY_END]\r\n");
    CCategoryTable t;
    t.Load(dir / "category.ini");
    EXPECT_EQ(t.Names(), (std::vector<std::string> {Gbk("地板"), Gbk("墙面")}));
    EXPECT_EQ(t.LookupCategory(Gbk("地板"), "url"), "http://x/floor");
    EXPECT_EQ(t.LookupCategory(Gbk("地板"), "flag"), "URL");
    EXPECT_EQ(t.LookupCategory(Gbk("地板"), "readme"), Gbk("实木复合"));
    EXPECT_EQ(t.LookupCategory(Gbk("墙面"), "readme"), "");
    EXPECT_EQ(t.LookupCategory("nothing", "readme"), "");
    // Loading a missing file empties the table; the earlier rows do not stay.
    t.Load(dir / "missing.ini");
    EXPECT_TRUE(t.Rows().empty());
}

TEST(PlanReport, Cases)
{
    const std::string empty = ReportHtml("P", {});
    EXPECT_NE(empty.find("<title>P " + Gbk("报表") + "</title>"), std::string::npos);
    EXPECT_NE(empty.find(Gbk("<td>合计</td></tr><tr class=tr><td height=22>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>"
                             "<td>总计</td><td>0.00</td></tr>\r\n</table>")),
        std::string::npos);

    const std::string one = ReportHtml("P", {{"k", "", "m", "12.50", "3", "37.50"}});
    EXPECT_NE(one.find("<tr class=tr><td height=22>k</td><td>m</td><td>12.50</td><td>3</td><td>37.50</td></tr>"),
        std::string::npos);
    EXPECT_NE(one.find(Gbk("<td>总计</td><td>37.50</td>")), std::string::npos);
    EXPECT_NE(ReportHtml("P", {{"k", "", "", "", "", ""}}).find("<td height=22>k</td><td>&nbsp;</td><td>&nbsp;</td>"),
        std::string::npos);

    // A plan named LIST keeps its name; markup in the texts stays text.
    const std::string list = ReportHtml("LIST", {});
    EXPECT_NE(list.find("<title>LIST " + Gbk("报表") + "</title>"), std::string::npos);
    EXPECT_NE(list.find("<b>LIST " + Gbk("报表") + "</b>"), std::string::npos);
    const std::string script = ReportHtml("<b>x", {{"<script>alert(1)</script>", "", "a&b", "", "", ""}});
    EXPECT_EQ(script.find("<script>"), std::string::npos);
    EXPECT_NE(script.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(script.find("<title>&lt;b&gt;x "), std::string::npos);
    EXPECT_NE(script.find("a&amp;b"), std::string::npos);

    TempDir dir;
    const NativePath path = WriteReport(InstallFolder(dir.Native()), "P", {});
    EXPECT_EQ(path, dir / "data/report.html");
    EXPECT_EQ(ReadFile(path), empty);
}
