#include "games/personal_list.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace vantor;
using vantor::test::TempDir;

TEST(PersonalList, FileLayoutByteForByte)
{
    TempDir dir;
    // The first entry stops after its name and the second line is blank: two entries load, and
    // saving drops the blank line and writes four tabs in both entries.
    test::WriteFile(dir / "fav.ini", "7\tU1\tName1\r\n\r\n0\tU2\tName2\tCat2\t\r\n");
    CPersonalGameList list;
    EXPECT_EQ(list.LoadGames(dir / "fav.ini"), 2);
    EXPECT_EQ(list.Entry(0).mark, 7);
    EXPECT_EQ(list.Entry(0).category, "");
    EXPECT_EQ(list.Entry(1).category, "Cat2");
    EXPECT_TRUE(list.SaveGames());
    EXPECT_EQ(test::ReadFile(dir / "fav.ini"), "7\tU1\tName1\t\t\r\n0\tU2\tName2\tCat2\t\r\n");
}

TEST(PersonalList, MoveToEndKeepsOneEntryAndSkipsBlanks)
{
    TempDir dir;
    CPersonalGameList list;
    list.LoadGames(dir / "missing.ini");
    EXPECT_TRUE(list.MoveToEnd("U1", "One", "C"));
    EXPECT_TRUE(list.MoveToEnd("U2", "Two", "C"));
    EXPECT_TRUE(list.MoveToEnd("U1", "One", "C")); // already there: becomes the newest
    EXPECT_EQ(test::ReadFile(dir / "missing.ini"), "0\tU2\tTwo\tC\t\r\n0\tU1\tOne\tC\t\r\n");
    const auto listing = list.Listing();
    ASSERT_EQ(listing.size(), 2u);
    EXPECT_EQ(listing[0]->pageUrl, "U1");
    EXPECT_EQ(list.Count(), 3) << "the blank stays in memory";

    EXPECT_EQ(list.RemoveGame("U1"), CPersonalGameList::Removal::Removed);
    EXPECT_EQ(list.RemoveGame("U1"), CPersonalGameList::Removal::NotListed);
    EXPECT_TRUE(list.SaveGames());
    EXPECT_EQ(test::ReadFile(dir / "missing.ini"), "0\tU2\tTwo\tC\t\r\n");
    EXPECT_TRUE(list.MoveToEnd("U1", "One", "C"));
    EXPECT_EQ(list.Listing()[0]->pageUrl, "U1");

    const auto& kept = list.AddGame("U2", "Other name", "X");
    EXPECT_EQ(kept.name, "Two") << "an existing entry stands";

    // A list that cannot be written says so, even to root.
    test::WriteFile(dir / "file", "a file, not a folder");
    CPersonalGameList unwritable;
    unwritable.LoadGames(dir / "file/fav.ini");
    EXPECT_FALSE(unwritable.MoveToEnd("U1", "One", "C"));
    EXPECT_FALSE(unwritable.SaveGames());
}

TEST(PersonalList, LoneCarriageReturnLinesAllLoad)
{
    TempDir dir;
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += "0\tU" + std::to_string(i) + "\tN\tC\t\r";
    test::WriteFile(dir / "l.ini", text);
    CPersonalGameList list;
    EXPECT_EQ(list.LoadGames(dir / "l.ini"), 4000);
}
