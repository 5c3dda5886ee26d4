#include "core/charsets.h"
#include "core/section_file.h"
#include "games/catalogue.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vantor;
using vantor::test::TempDir;

namespace {

const std::string kCatalogueKey = "k3v9q2m7x1p8w4z6";
const std::string kExtraKey = "r5t8y2u6i1o9p3a7s4d0f";

std::string scrambled(std::string text, const std::string& key)
{
    CTextReader::XorWithKey(text.data(), text.size(), key);
    return text;
}

struct Rec {
    std::string name, pageUrl, category, tag;
    bool operator==(const Rec&) const = default;
};

std::vector<Rec> records(const CGameList& list)
{
    std::vector<Rec> out;
    for (const auto& r : list.Records())
        out.push_back({std::string(r.name), std::string(r.pageUrl), std::string(r.category), std::string(r.tag)});
    return out;
}

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory(dir / "data"); }
    void load(const std::string& mainHtm, const std::string& catalogue)
    {
        test::WriteFile(dir / "data/main.htm", mainHtm);
        test::WriteFile(dir / "data/gamelist.dat", scrambled(catalogue, kCatalogueKey));
        games.Load(InstallFolder(dir.Path()), kCatalogueKey, kExtraKey);
    }

    TempDir dir;
    GameCatalogue games;
};

} // namespace

TEST_F(CatalogueTest, MainCatalogueFieldsAndSkippedLines)
{
    load("", "A\tG\tU\tfourth\r\nA\tG2\t\r\n\tNoCat\tU3\n\n\rX\tY\tZ\rshort\r\n");
    EXPECT_EQ(records(games.mainCatalogue),
        (std::vector<Rec> {{"G", "U", "A", ""}, {"NoCat", "U3", "", ""}, {"Y", "Z", "X", ""}}));
    EXPECT_EQ(games.categories.Total(), 3) << "the empty category counts in the total";
    EXPECT_EQ(games.categories.Size(), 2);
    EXPECT_EQ(games.categories.At(0).name, "A");
}

TEST_F(CatalogueTest, LoneCarriageReturnsDoNotOverflow)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "c\tname" + std::to_string(i) + "\turl" + std::to_string(i) + "\r";
    load("", text);
    ASSERT_EQ(games.mainCatalogue.Count(), 5000);
    EXPECT_EQ(games.mainCatalogue.Record(4999).pageUrl, "url4999");
}

TEST_F(CatalogueTest, ExtraListsInDescriptorOrderWithTheirKeys)
{
    test::WriteFile(dir / "data/list_p1.dat", scrambled("G\tU1\tB\tT1\r\nH\tU2\tB\r\n", kExtraKey));
    test::WriteFile(dir / "data/plain.dat", "P\tU3\tC\tT2\r\n");
    load("[GAME_D_LIST_BEGIN]\r\nv2,data/list_p1.dat,more\r\nV2,data/plain.dat\r\nv2,data/plain.dat\r\n"
         "v1,data/plain.dat\r\n[GAME_D_LIST_END]\r\n",
        "M\tmain\tU9\r\n");
    ASSERT_EQ(games.extraLists.Count(), 4);
    EXPECT_EQ(records(games.extraLists.List(0)), (std::vector<Rec> {{"G", "U1", "B", "T1"}, {"H", "U2", "B", ""}}));
    EXPECT_EQ(games.extraLists.List(0).Descriptor(), "v2,data/list_p1.dat,more");
    EXPECT_EQ(games.extraLists.List(1).Count(), 0) << "V2 is not v2";
    EXPECT_EQ(records(games.extraLists.List(2)), (std::vector<Rec> {{"P", "U3", "C", "T2"}}));
    EXPECT_EQ(games.extraLists.List(3).Count(), 0);
    // The extra lists' categories come first.
    EXPECT_EQ(games.categories.At(0).name, "B");
    EXPECT_EQ(games.categories.At(0).occurrences, 2);
    EXPECT_EQ(games.categories.At(2).name, "M");
    EXPECT_EQ(games.tags.Total(), 3);
    EXPECT_EQ(games.tags.Size(), 2);
}

TEST_F(CatalogueTest, FindGamePrecedence)
{
    test::WriteFile(dir / "data/one.dat", "first\tU\tc\r\nsecond\tU\tc\r\nonlyExtra\tE\tc\r\n");
    test::WriteFile(dir / "data/two.dat", "other\tU\tc\r\n");
    load("[GAME_D_LIST_BEGIN]\r\nv2,data/one.dat\r\nv2,data/two.dat\r\n[GAME_D_LIST_END]\r\n",
        "c\tmainFirst\tM\r\nc\tmainSecond\tM\r\nc\tmainU\tU\r\n");
    EXPECT_EQ(games.FindGame("U")->name, "second") << "later in its list, earlier list";
    EXPECT_EQ(games.FindGame("M")->name, "mainFirst");
    EXPECT_EQ(games.mainCatalogue.FindByPageUrl("M")->name, "mainFirst");
    EXPECT_EQ(games.FindGame("nowhere"), nullptr);
}

TEST_F(CatalogueTest, MissingFilesGiveEmptyLists)
{
    games.Load(InstallFolder(dir.Path()), kCatalogueKey, kExtraKey);
    EXPECT_EQ(games.mainCatalogue.Count(), 0);
    EXPECT_EQ(games.extraLists.Count(), 0);
    EXPECT_EQ(games.categories.Total(), 0);
}

TEST(NameCounter, KeepsTheFirstFiveHundredNames)
{
    CNameCounter counter;
    for (int i = 0; i < 600; ++i)
        counter.AddName("cat" + std::to_string(i));
    counter.AddName("cat0");
    counter.AddName("");
    EXPECT_EQ(counter.Size(), 500);
    EXPECT_EQ(counter.Total(), 602);
    EXPECT_EQ(counter.At(0).occurrences, 1) << "not counted once the set is full";
}
