#include "core/charsets.h"
#include "core/text_utils.h"
#include "games/search.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace vantor;

namespace {

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory((dir / "data").Bytes());
        test::WriteFile(dir / "data/extra.dat",
            Gbk("美女换装\tE1\t换装\t女生\r\n赛车高手\tE2\t赛车\t男生\r\n美女赛车\tE3\t赛车\t\r\n"));
        test::WriteFile(dir / "data/main.htm", "[GAME_D_LIST_BEGIN]\r\nv2,data/extra.dat\r\n[GAME_D_LIST_END]\r\n");
        test::WriteFile(dir / "data/gamelist.dat",
            Gbk("换装\t公主换装\tM1\r\n赛车\t极品赛车\tM2\r\n\t无类游戏\tM3\r\n所有的游戏\t美女派对\tM4\r\n"));
        games.Load(InstallFolder(dir.Native()), "", "");
    }
    std::vector<std::string> urls(const SearchResult& r) const
    {
        std::vector<std::string> out;
        for (const GameRecord* row : r.rows)
            out.push_back(std::string(row->PageUrl()));
        return out;
    }

    test::TempDir dir;
    GameCatalogue games;
};

using Urls = std::vector<std::string>;

} // namespace

TEST_F(SearchTest, Table)
{
    struct Case {
        const char* name;
        std::string keyword;
        std::string category;
        std::string title;
        Urls rows;
        // Whether the search reports that nothing matched; an empty tag search leaves it false
        // although it has no rows either.
        bool notFound;
    };
    // With keyword 美女 and category 所有的游戏, the catalogue is searched whole and gives M4, while E1
    // and E3 drop out although their names match, because their categories are 换装 and 赛车. In a tag
    // search 女生 finds E1 through its last column.
    const Case cases[] = {
        {"all games: extra lists backwards, then the catalogue", "", Gbk("所有游戏"), Gbk("所有游戏列表"),
            {"E3", "E2", "E1", "M1", "M2", "M3", "M4"}, false},
        {"search_key_none is no keyword", "search_key_none", "", Gbk("所有游戏列表"),
            {"E3", "E2", "E1", "M1", "M2", "M3", "M4"}, false},
        {"one category", "", Gbk("赛车"), Gbk("赛车游戏列表"), {"E3", "E2", "M2"}, false},
        {"two words, three spaces, any order", Gbk("赛车   美女"), Gbk("所有"), Gbk("游戏搜索:所有|赛车   美女"),
            {"E3"}, false},
        {"the hint searches 美女", SearchHint(), Gbk("所有"), Gbk("游戏搜索:所有|美女"), {"E3", "E1", "M4"}, false},
        {"keyword with an empty category: only games without one", Gbk("无类"), "", Gbk("游戏搜索:|无类"), {"M3"},
            false},
        {"a category holding 所有: the catalogue takes all, the lists the exact name", Gbk("美女"), Gbk("所有的游戏"),
            Gbk("游戏搜索:所有的游戏|美女"), {"M4"}, false},
        {"nothing found", Gbk("不存在"), Gbk("所有"), Gbk("游戏搜索:所有|不存在"), {}, true},
        {"tag search ignores the category", Gbk("标签:女生"), Gbk("赛车"), Gbk("游戏标签:女生"), {"E1"}, false},
        {"tag search finds names too", Gbk("标签:赛车"), "", Gbk("游戏标签:赛车"), {"E3", "E2", "M2"}, false},
        {"empty tag search shows no message", Gbk("标签:无此标签"), "", Gbk("游戏标签:无此标签"), {}, false},
    };
    for (const auto& c : cases) {
        const SearchResult r = SearchGames(games, c.keyword, c.category);
        EXPECT_EQ(r.title, c.title) << c.name;
        EXPECT_EQ(urls(r), c.rows) << c.name;
        EXPECT_EQ(r.notFound, c.notFound) << c.name;
    }
    // The result carries the terms really used: the hint turns into 美女, and 所有游戏 is shortened to
    // 所有.
    EXPECT_EQ(SearchGames(games, SearchHint(), Gbk("所有游戏")).keyword, Gbk("美女"));
    EXPECT_EQ(SearchGames(games, "", Gbk("所有游戏")).category, Gbk("所有"));
}

TEST_F(SearchTest, LongNamesInTheCatalogueAreWalkedOnce)
{
    std::string name;
    for (int i = 0; i < 1'000'000; ++i)
        name += "\xB0\xA1";
    test::WriteFile(dir / "data/gamelist.dat", "c\t" + name + "\tLONG\r\nc\t" + name + "\xA1\xB0\tHIT\r\n");
    games.Load(InstallFolder(dir.Native()), "", "");
    EXPECT_EQ(urls(SearchGames(games, "\xA1\xB0", Gbk("所有游戏"))), Urls {"HIT"});
}

// A catalogue large enough to be loaded and searched in two parts: the words
// also stand in categories and page addresses, and across the edges of
// characters and fields; only whole characters of names count. Names of up
// to forty bytes: short ones and long ones are searched differently.
TEST_F(SearchTest, LargeCatalogueMatchesNamesOnly)
{
    // A lone lead byte inside a name pairs with the byte after it: the words
    // behind it lie across characters.
    const std::string vocabulary[] = {Gbk("美女"), Gbk("赛车"), Gbk("女赛"), Gbk("车美"), "ab", "\xC5\xAE", "\xB0"};
    std::mt19937 gen(5);
    std::string text;
    std::vector<std::pair<std::string, std::string>> lines; // name, page address
    while (text.size() < (std::size_t(3) << 19)) {
        auto word = [&] { return vocabulary[gen() % std::size(vocabulary)]; };
        std::string name = word() + word();
        if (gen() % 3 == 0)
            for (int more = 1 + static_cast<int>(gen() % 18); more > 0; --more)
                name += word();
        const std::string url = word() + std::to_string(lines.size());
        // A name ending in a lead byte makes the next field's first byte look
        // like the rest of a character.
        if (gen() % 7 == 0)
            name += "\xC3";
        text += word() + "\t" + name + "\t" + url + (gen() % 2 ? "\r\n" : "\n");
        lines.emplace_back(name, url);
    }
    test::WriteFile(dir / "data/gamelist.dat", text);
    test::WriteFile(dir / "data/main.htm", "");
    games.Load(InstallFolder(dir.Native()), "", "");
    ASSERT_GE(games.mainCatalogue.PartCount(), 2) << "large enough to be searched in parts";

    for (int parts = 2; parts <= CGameList::kMostParts; ++parts) {
        games.categories.Clear();
        games.mainCatalogue.LoadFile(
            dir.Native() / "data/gamelist.dat", "", CGameList::Layout::MainCatalogue, games.categories, nullptr, parts);
        ASSERT_EQ(games.mainCatalogue.PartCount(), parts);
        for (const std::string& keyword : {Gbk("美女"), Gbk("美女 赛车"), Gbk("女赛"), std::string("\xC5\xAE"),
                 std::string("b\xC3"), Gbk("车美 ab"), Gbk("女赛 车美")}) {
            Urls want;
            CFieldArray words;
            const int n = words.SplitSkipEmpty(keyword, ' ');
            for (const auto& [name, url] : lines) {
                bool all = true;
                for (int w = 0; w < n && all; ++w)
                    all = GbkContains(name, words[w]);
                if (all)
                    want.push_back(url);
            }
            EXPECT_EQ(urls(SearchGames(games, keyword, Gbk("所有"))), want)
                << keyword.size() << " bytes, " << parts << " parts";
        }
    }
}

// Whole lists and single games in any mix, read by position as the game list
// reads them when it paints a row.
TEST_F(SearchTest, GameRowsMixWholeListsAndSingleGames)
{
    const CGameList& main = games.mainCatalogue;
    const CGameList& extra = games.extraLists.List(0);
    GameRows rows;
    rows.AddList(main, false);
    rows.Add(&extra.Record(1));
    rows.Add(&main.Record(3));
    // True adds the list backwards, giving E3, E2, E1; with 4 + 1 + 1 + 3 + 0 + 1 rows the total
    // is ten.
    rows.AddList(extra, true);
    rows.AddList(CGameList(), false); // an empty list adds nothing
    rows.Add(&main.Record(0));
    const Urls expected = {"M1", "M2", "M3", "M4", "E2", "M4", "E3", "E2", "E1", "M1"};
    ASSERT_EQ(rows.size(), expected.size());
    Urls byPosition;
    // Reads from the last position to the first, so a lookup cannot lean on the one before it
    // having been lower; inserting at the front restores the order.
    for (std::size_t i = rows.size(); i-- > 0;)
        byPosition.insert(byPosition.begin(), std::string(rows[i]->PageUrl()));
    EXPECT_EQ(byPosition, expected);
    Urls inOrder;
    for (const GameRecord* row : rows)
        inOrder.push_back(std::string(row->PageUrl()));
    EXPECT_EQ(inOrder, expected);
    EXPECT_TRUE(GameRows().empty());
}

// A catalogue with no main list (missing or empty) is searched like any
// other: the extra lists' games, and nothing of the main list's.
TEST(SearchEmpty, NoMainListFindsTheExtraListsOnly)
{
    test::TempDir dir;
    std::filesystem::create_directory((dir / "data").Bytes());
    test::WriteFile(dir / "data/extra.dat", Gbk("美女换装\tE1\t换装\t女生\r\n"));
    test::WriteFile(dir / "data/main.htm", "[GAME_D_LIST_BEGIN]\r\nv2,data/extra.dat\r\n[GAME_D_LIST_END]\r\n");
    GameCatalogue games;
    games.Load(InstallFolder(dir.Native()), "", "");
    ASSERT_EQ(games.mainCatalogue.Count(), 0);
    const SearchResult r = SearchGames(games, Gbk("美女"), Gbk("所有游戏"));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0]->PageUrl(), "E1");
}
