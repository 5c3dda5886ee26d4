#include "core/text_utils.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <climits>

using namespace vantor;

namespace {

// Copies just the first Count() fields, so one vector comparison checks number and contents
// together.
std::vector<std::string> fields(const CFieldArray& a)
{
    std::vector<std::string> out;
    for (int i = 0; i < a.Count(); ++i)
        out.push_back(a[i]);
    return out;
}

using List = std::vector<std::string>;

} // namespace

TEST(Split, KeepEmpty)
{
    CFieldArray a;
    // A separator closes the field before it, and the rest after the last separator counts only if
    // it is not empty. So "a\tb\t" gives two fields, while "\t" gives one empty field.
    const std::pair<std::string, List> cases[] = {
        {"a\t\tc", {"a", "", "c"}},
        {"a\tb\t", {"a", "b"}},
        {"\ta", {"", "a"}},
        {"", {}},
        {"\t", {""}},
        {" a \t b ", {" a ", " b "}},
    };
    for (const auto& [text, expected] : cases) {
        a.SplitKeepEmpty(text, '\t');
        EXPECT_EQ(fields(a), expected) << text;
        EXPECT_EQ(a.Count(), static_cast<int>(expected.size()));
    }
}

TEST(Split, AtMostOneHundredFields)
{
    std::string line;
    for (int i = 0; i < 150; ++i)
        line += std::to_string(i) + "\t";
    CFieldArray a;
    // The line holds 0 to 149; the split keeps 0 to 99 and drops the rest without an error.
    EXPECT_EQ(a.SplitKeepEmpty(line, '\t'), 100);
    EXPECT_EQ(a[99], "99");
    EXPECT_EQ(a.SplitSkipEmpty(line, '\t'), 100);
    // A new split clears what the previous one left.
    EXPECT_EQ(a.SplitKeepEmpty("x", '\t'), 1);
    // Index 1 is past the count of 1 and must read as empty, not as the "1" of the earlier split.
    EXPECT_EQ(a[1], "");
}

TEST(Split, SkipEmpty)
{
    CFieldArray a;
    EXPECT_EQ(a.SplitSkipEmpty(",,a,,b,c,", ','), 3);
    EXPECT_EQ(fields(a), (List {"a", "b", "c"}));
    EXPECT_EQ(a.SplitSkipEmpty(",,,", ','), 0);
}

TEST(Split, Trimmed)
{
    CSplitList list;
    // Items are trimmed before the test for emptiness, so the third one, made of blanks alone, is
    // dropped.
    EXPECT_EQ(list.SplitTrimmed(" exe , dll,  ,\ttmp ,", ','), 3);
    EXPECT_EQ(list.Items(), (List {"exe", "dll", "tmp"}));
    EXPECT_EQ(list.SplitTrimmed("single", ','), 1);
    EXPECT_EQ(list.SplitTrimmed("", ','), 0);
}

TEST(Encodings, Table)
{
    struct Case {
        std::string text, url, strict, hex;
    };
    // In these rows the hex form equals the strict form without its percent signs. It cannot be
    // reversed: "a b" becomes "a20b", which is also what the plain text "a20b" would give.
    const Case cases[] = {
        {"a b", "a%20b", "a%20b", "a20b"},
        {"x@y#$+=", "x@y#$+=", "x%40y%23%24%2B%3D", "x40y23242B3D"},
        {"\xD6\xD0", "%D6%D0", "%D6%D0", "D6D0"},
        {"Letters09", "Letters09", "Letters09", "Letters09"},
        {"/", "%2F", "%2F", "2F"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlEncode(c.text), c.url) << c.text;
        EXPECT_EQ(UrlEncodeStrict(c.text), c.strict) << c.text;
        EXPECT_EQ(HexName(c.text), c.hex) << c.text;
    }
}

TEST(CutBytes, NeverSplitsACharacter)
{
    // Two bytes of the budget are kept for the dots: 10 - 2 leaves 8 letters.
    EXPECT_EQ(CutBytesWithDots("abcdefghijklmnopqrst", 10), "abcdefgh..");
    const std::string wide = "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4"; // 8 characters
    // 11 - 2 leaves 9 bytes, which ends inside the fifth character. That one is taken whole,
    // giving 10 bytes plus the dots, so the result can exceed the limit by one byte.
    EXPECT_EQ(CutBytesWithDots(wide, 11), wide.substr(0, 10) + "..");
    // CutBytes holds back the same two bytes although it adds no dots: 10 - 2 = 8.
    EXPECT_EQ(CutBytes(wide, 10), wide.substr(0, 8));
    // A two-byte character across the budget is taken whole.
    EXPECT_EQ(CutBytes("a\xD6\xD0\xCE\xC4xyz", 4), "a\xD6\xD0");
    EXPECT_EQ(CutBytesWithDots("short", 10), "short");
    EXPECT_EQ(CutBytesWithDots("exactly10!", 10), "exactly10!");
}

TEST(Numbers, ReadLikeAtoi)
{
    const std::pair<const char*, int> cases[] = {
        {"620", 620},
        {"  -5", -5},
        {"800px", 800},
        {"px", 0},
        {"", 0},
        {"+7", 7},
        {"99999999999", 2147483647},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(AtoiLike(text), value) << text;
}

// A whole number fills the whole text and stays within its bound.
TEST(Numbers, AWholeNumberIsTheWholeTextWithinItsBound)
{
    const struct {
        const char* text;
        long long max;
        bool whole;
        long long value;
    } cases[] = {
        {"0", 10, true, 0},
        {"10", 10, true, 10},
        {"11", 10, false, 11},
        {"-1", 10, false, -1},
        {"", 10, false, 0},
        {"7 ", 10, false, 7},
        {"7x", 10, false, 7},
        {"x", 10, false, 0},
        {"9007199254740992", 1LL << 53, true, 1LL << 53},
        {"9007199254740993", 1LL << 53, false, (1LL << 53) + 1},
        {"99999999999999999999", 1LL << 53, false, LLONG_MAX},
    };
    for (const auto& c : cases) {
        long long value = -7;
        EXPECT_EQ(ReadWholeNumber(c.text, c.max, value), c.whole) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ReplaceAll, ReplacesEveryOccurrenceOnce)
{
    EXPECT_EQ(ReplaceAll("file:///LOCAL_EXE_PATHdata/LOCAL_EXE_PATH", "LOCAL_EXE_PATH", "/opt/v/"),
        "file:////opt/v/data//opt/v/");
    // Inserted text is not searched again; otherwise replacing "a" by "aa" would never end.
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
}

TEST(CreateFolderChain, CreatesEachFolderAlongThePath)
{
    test::TempDir dir;
    CreateFolderChain(dir / "x/y/z.txt");
    EXPECT_TRUE(test::IsDirectory(dir / "x/y"));
    EXPECT_FALSE(test::Exists(dir / "x/y/z.txt"));
}

TEST(GbkContains, RespectsCharacterBoundaries)
{
    // 0xB0 0xA1 0xB0 0xA1 holds 0xA1 0xB0 at byte 1, which is not a character.
    EXPECT_FALSE(GbkContains("\xB0\xA1\xB0\xA1", "\xA1\xB0"));
    EXPECT_TRUE(GbkContains("\xB0\xA1\xB0\xA1", "\xB0\xA1"));
    EXPECT_TRUE(GbkContains("a\xB0\xA1\xA1\xB0", "\xA1\xB0")) << "a later real occurrence counts";
    EXPECT_TRUE(GbkContains("anything", ""));
    EXPECT_FALSE(GbkContains("Abc", "abc"));
}

// A long name of double-byte characters holds the word's bytes at every odd
// offset, none a character start: each candidate is checked without walking
// the name from its start again (that took hours at this length).
TEST(GbkContains, LongNamesAreWalkedOnce)
{
    std::string name;
    for (int i = 0; i < 1'000'000; ++i)
        name += "\xB0\xA1";
    EXPECT_FALSE(GbkContains(name, "\xA1\xB0"));
    // The added character starts at byte 2,000,000, an even offset, so it must be found after all
    // the false matches at odd offsets.
    EXPECT_TRUE(GbkContains(name + "\xA1\xB0", "\xA1\xB0"));
}
