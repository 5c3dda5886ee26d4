#include "common/file_io.h"
#include "core/charsets.h"
#include "plans/plan_document.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace vantor;
using vantor::test::ReadFile;
using vantor::test::TempDir;
using vantor::test::WriteFile;

namespace {

CCategoryTable someCategories()
{
    CCategoryTable t;
    t.SetRows({{Gbk("地板"), "URL", "http://127.0.0.1:1/floor", Gbk("实木")}, {Gbk("墙面"), "", "", ""}});
    return t;
}

// An item whole on one line: kind|note|material|price|quantity|total.
std::string line(const PlanItem& i)
{
    return i.kind + "|" + i.note + "|" + i.material + "|" + i.price + "|" + i.quantity + "|" + i.total;
}

std::vector<std::string> lines(const PlanDocument& plan)
{
    std::vector<std::string> out;
    for (const PlanItem& i : plan.Items())
        out.push_back(line(i));
    return out;
}

struct PlanDocumentTest : testing::Test {
    // A plan "P" of two items: a whole one, and one with its kind alone.
    std::string twoItems()
    {
        WriteFile(path,
            "[TASK_NAME]\r\nP\r\n\r\n[CLASS_BEGIN]\r\n" + Gbk("地板") + "\tm\t12.5\t3\t37.50\t\r\n" + Gbk("墙面")
                + "\r\n[CLASS_END]\r\n");
        return "P\n" + path + "\n";
    }

    TempDir dir;
    const std::string path = (dir / "task_1.ini").Bytes();
    const CCategoryTable categories = someCategories();
    const std::string floor = Gbk("地板") + "|" + Gbk("实木") + "|m|12.5|3|37.50";
    const std::string wall = Gbk("墙面") + "|||||";
};

} // namespace

TEST_F(PlanDocumentTest, OpensWithTheFilesItemsAndTheEntrysName)
{
    const PlanDocument plan("LIST\n" + path + "\n", categories);
    EXPECT_TRUE(plan.Items().empty()) << "no file yet";
    EXPECT_FALSE(plan.Dirty());

    twoItems();
    const PlanDocument opened("LIST\n" + path + "\n", categories);
    EXPECT_EQ(lines(opened), (std::vector<std::string> {floor, wall})) << "notes from the kinds";
    EXPECT_EQ(opened.Name(), "LIST") << "the entry's name, not the file's";
    EXPECT_EQ(opened.Path(), NativePath(path));
    EXPECT_FALSE(opened.Dirty());
    EXPECT_EQ(opened.Caption(), "LIST");
}

// Each change of the plan, on the two items above: what the items become and
// whether the plan is marked changed.
TEST_F(PlanDocumentTest, ChangesAndTheirMark)
{
    const std::string wood = Gbk("地板") + "|" + Gbk("实木");
    const struct {
        const char* what;
        std::function<void(PlanDocument&)> change;
        std::vector<std::string> items;
        const char* caption;
    } cases[] = {
        {"add: numbers as given, the total and note from them",
            [](PlanDocument& p) {
                p.Add({Gbk("地板"), "old note", "oak", "2.5", "", "99"});
            },
            {floor, wall, wood + "|oak|2.5||2.50"}, "P(*)"},
        {"add of an unknown kind: no note",
            [](PlanDocument& p) {
                p.Add({"x", "old", "", "", "", ""});
            },
            {floor, wall, "x|||||0.00"}, "P(*)"},
        {"kind: its note follows", [](PlanDocument& p) { p.Edit(1, PlanField::Kind, Gbk("地板")); },
            {floor, wood + "||||"}, "P(*)"},
        {"kind with no note", [](PlanDocument& p) { p.Edit(0, PlanField::Kind, Gbk("墙面")); },
            {Gbk("墙面") + "||m|12.5|3|37.50", wall}, "P(*)"},
        {"material as typed, blanks kept", [](PlanDocument& p) { p.Edit(0, PlanField::Material, " a b "); },
            {wood + "| a b |12.5|3|37.50", wall}, "P(*)"},
        {"price normalised, the total follows", [](PlanDocument& p) { p.Edit(0, PlanField::Price, " 10"); },
            {wood + "|m|10.00|3|30.00", wall}, "P(*)"},
        {"quantity normalised, the total follows", [](PlanDocument& p) { p.Edit(0, PlanField::Quantity, "2.9"); },
            {wood + "|m|12.5|2|25.00", wall}, "P(*)"},
        {"an edit that leaves the text it found", [](PlanDocument& p) { p.Edit(0, PlanField::Material, "m"); },
            {floor, wall}, "P(*)"},
        {"remove", [](PlanDocument& p) { p.Remove(0); }, {wall}, "P(*)"},
        {"move down", [](PlanDocument& p) { p.Move(0, 1); }, {wall, floor}, "P(*)"},
        {"move up", [](PlanDocument& p) { p.Move(1, 0); }, {wall, floor}, "P(*)"},
        {"rename", [](PlanDocument& p) { p.Rename("N"); }, {floor, wall}, "N(*)"},
        {"numbers normalised: not a change", [](PlanDocument& p) { p.NormaliseNumbers(0); },
            {wood + "|m|12.50|3|37.50", wall}, "P"},
        {"empty numbers normalised as 0.00 and 1", [](PlanDocument& p) { p.NormaliseNumbers(1); },
            {floor, Gbk("墙面") + "|||0.00|1|0.00"}, "P"},
        {"rows that are not there",
            [](PlanDocument& p) {
                p.Edit(2, PlanField::Kind, "x");
                p.Remove(2);
                p.Move(0, 2);
                p.Move(2, 0);
                p.Move(1, 1);
                p.NormaliseNumbers(2);
            },
            {floor, wall}, "P"},
    };
    for (const auto& c : cases) {
        PlanDocument plan(twoItems(), categories);
        c.change(plan);
        EXPECT_EQ(lines(plan), c.items) << c.what;
        EXPECT_EQ(plan.Caption(), c.caption) << c.what;
        EXPECT_EQ(plan.Dirty(), std::string(c.caption).ends_with("(*)")) << c.what;
    }
}

// What the document holds is what its file gets, and it is clean only once
// the file is written; a plan that cannot be written keeps its changes marked
// and is saved when it can be.
TEST_F(PlanDocumentTest, SavedWholeAndCleanOnlyOnceWritten)
{
    const NativePath named = dir / "客厅.ini"; // the file system's bytes of a Chinese name
    PlanDocument plan(Gbk("客厅") + "\n" + named.Bytes() + "\n", categories);
    EXPECT_TRUE(plan.SaveIfChanged()) << "nothing to save";
    EXPECT_FALSE(test::Exists(named));
    plan.Add({Gbk("墙面"), "", "paint", "3", "4", ""});
    plan.Add({Gbk("地板"), "", "", "", "", ""});
    plan.Move(1, 0);
    plan.Edit(1, PlanField::Price, "2");
    plan.Rename("NEW");
    ASSERT_TRUE(plan.SaveIfChanged());
    EXPECT_FALSE(plan.Dirty());
    EXPECT_EQ(plan.Caption(), "NEW");
    EXPECT_EQ(ReadFile(named), PlanFileBytes("NEW", plan.Items()));
    const PlanDocument again("NEW\n" + named.Bytes() + "\n", categories);
    EXPECT_EQ(lines(again),
        (std::vector<std::string> {
            Gbk("地板") + "|" + Gbk("实木") + "||0|1|0.00", Gbk("墙面") + "||paint|2.00|4|8.00"}))
        << "an empty price is written as 0 and an empty quantity as 1";

    std::filesystem::create_directories((dir / "a-folder.ini").Bytes()); // no file can be written at its name
    PlanDocument nowhere("X\n" + (dir / "a-folder.ini").Bytes() + "\n", categories);
    nowhere.Add({"k", "", "", "", "", ""});
    EXPECT_FALSE(nowhere.SaveIfChanged());
    EXPECT_TRUE(nowhere.Dirty()) << "its changes stay marked";
    EXPECT_EQ(nowhere.Caption(), "X(*)");
    std::filesystem::remove((dir / "a-folder.ini").Bytes());
    EXPECT_TRUE(nowhere.SaveIfChanged());
    EXPECT_FALSE(nowhere.Dirty());
    EXPECT_EQ(ReadFile(dir / "a-folder.ini"), PlanFileBytes("X", nowhere.Items()));
}
