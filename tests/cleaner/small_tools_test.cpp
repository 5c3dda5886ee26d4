/*
 * Checks which lines of a recommendation list become entries, through LoadRecommendList for a file
 * and ParseRecommendList for lines already split. A line is kept when it has exactly three plain
 * fields or is the line-break word; a bad line is dropped without spoiling its neighbours.
 */
#include "cleaner/small_tools.h"
#include "core/charsets.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace vantor;
using vantor::test::TempDir;
using vantor::test::WriteFile;

TEST(RecommendList, LinesOfDataMainHtm)
{
    TempDir dir;
    WriteFile(dir / "main.htm",
        "[RECOMMEND_LIST_BEGIN]\r\n" + Gbk("甲") + ",a,a.exe\r\n" + Gbk("换行")
            + "\r\nno,fields\r\n,b,b.exe\r\nc,c,c.exe,extra\r\nd,d,d.exe\r\n[RECOMMEND_LIST_END]\r\n");
    const std::vector<RecommendEntry> entries = LoadRecommendList(dir / "main.htm");
    // Of six lines three survive: "no,fields" has two fields, ",b,b.exe" an empty name and
    // "c,c,c.exe,extra" a fourth field.
    ASSERT_EQ(entries.size(), 3U) << "lines of another shape are left out";
    EXPECT_EQ(entries[0].companion.name, Gbk("甲"));
    EXPECT_EQ(entries[0].companion.program, "a.exe");
    EXPECT_EQ(entries[0].caption, Gbk("甲"));
    EXPECT_TRUE(entries[1].IsLineBreak());
    EXPECT_EQ(entries[2].companion.id, "d");

    // No list: the built-in one, the novel reader after a line break.
    const std::vector<RecommendEntry> builtIn = LoadRecommendList(dir / "missing.htm");
    ASSERT_EQ(builtIn.size(), 4U);
    EXPECT_EQ(builtIn[0].companion.id, BrowserCompanion().id);
    EXPECT_TRUE(builtIn[2].IsLineBreak());
    EXPECT_EQ(builtIn[3].companion.program, NovelReaderCompanion().program);
}

// Names, ids and programs from data/main.htm become path parts: a line
// whose parts are not plain names is left out.
TEST(RecommendList, PartsThatAreNotPlainNamesAreLeftOut)
{
    // Each line but the last has one bad part, so that no other check can hide a missing one. The
    // seventh pairs a character ending in 0x5C with a real backslash.
    const std::vector<std::string> lines = {"..\\..\\..\\ESCAPED,x,x.exe", "a,../b,b.exe", "c,c,sub/c.exe",
        "d%f,d,d.exe", "e,e,..", "f\tg,f,f.exe", Gbk("表") + "\\x,h,h.exe", Gbk("乙") + ",ok,ok.exe"};
    const std::vector<RecommendEntry> entries = ParseRecommendList(lines);
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].companion.id, "ok");
    EXPECT_TRUE(IsPlainName("\x95\x5C")) << "a GBK character whose second byte is 0x5C is no separator";
    EXPECT_FALSE(IsPlainName("."));
    EXPECT_FALSE(IsPlainName(""));
}
