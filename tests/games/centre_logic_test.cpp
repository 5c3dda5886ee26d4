/*
 * Checks the game centre's rules that need no window: where a play window is placed, what a game's
 * data file holds, how the readme is tidied, and how home items, their layout and page addresses
 * are worked out. Plain values go in and the results are compared with written-out ones; only the
 * data file test touches the disk.
 */
#include "core/charsets.h"
#include "games/centre_logic.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace vantor;

TEST(PlayWindow, PlacementCheck)
{
    struct Case {
        int w, h, l, t;
        bool kept;
    };
    // On this screen -8 is still accepted for left and top but -11 is not, and widths of 99 and
    // 1941 are refused while 1936 passes.
    const Case cases[] = {
        {0, 0, 0, 0, false}, // first play: nothing stored
        {1936, 1096, -8, -8, true}, // maximised on 1920 x 1080
        {800, 600, -11, 0, false},
        {800, 600, 0, -11, false},
        {99, 600, 0, 0, false},
        {1941, 600, 0, 0, false},
        {640, 480, 100, 100, true},
    };
    for (const auto& c : cases) {
        GameDataFile d;
        d.width = c.w;
        d.height = c.h;
        d.left = c.l;
        d.top = c.t;
        // One value out of range replaces all four: 780 x 500 in the middle, with left (1920 -
        // 780) / 2 = 570 and top (1080 - 500) / 2 = 290.
        CheckPlacement(d, 1920, 1080);
        if (c.kept)
            EXPECT_EQ((std::array {d.width, d.height, d.left, d.top}), (std::array {c.w, c.h, c.l, c.t}));
        else
            EXPECT_EQ((std::array {d.width, d.height, d.left, d.top}), (std::array {780, 500, 570, 290}));
    }
}

TEST(PlayWindow, GameDataFileRoundTrip)
{
    test::TempDir dir;
    GameDataFile d;
    d.flashUrl = "http://127.0.0.1/g.swf";
    d.width = 780;
    d.height = 500;
    d.left = -3;
    d.top = 7;
    EXPECT_EQ(d.Serialize(), "[FLASH_URL]\r\nhttp://127.0.0.1/g.swf\r\n[FLASH_README]\r\nNONE\r\n")
        << "a game no window has placed yet has the two keys of a freshly resolved game";
    // The flag alone decides whether the four placement keys are written; the sizes were set
    // before the first check too.
    d.placed = true;
    EXPECT_EQ(d.Serialize(),
        "[FLASH_URL]\r\nhttp://127.0.0.1/g.swf\r\n[WIDTH]\r\n780\r\n[HEIGHT]\r\n500\r\n[LEFT]\r\n-3\r\n"
        "[TOP]\r\n7\r\n[FLASH_README]\r\nNONE\r\n");
    test::WriteFile(dir / "g.ini", d.Serialize());
    const GameDataFile back = GameDataFile::Load(dir / "g.ini");
    EXPECT_TRUE(back.placed);
    EXPECT_EQ(back.Serialize(), d.Serialize());
    d.placed = false;
    test::WriteFile(dir / "r.ini", d.Serialize());
    // A file without placement keys loads as not placed, so the flag survives although it has no
    // key of its own.
    EXPECT_FALSE(GameDataFile::Load(dir / "r.ini").placed);
    EXPECT_EQ(GameDataFile::Load(dir / "missing.ini").readme, "NONE");
}

TEST(PlayWindow, WebPagesAndInfoStrip)
{
    EXPECT_TRUE(ShowsAsWebPage("http://h/game.htm"));
    EXPECT_TRUE(ShowsAsWebPage("http://h/game.html"));
    EXPECT_FALSE(ShowsAsWebPage(".htm"));
    EXPECT_FALSE(ShowsAsWebPage("http://h/game.swf"));
    // The category is escaped byte by byte in GBK, so its two characters become four codes.
    EXPECT_EQ(InfoStripUrl("x?n=***NAME***&c=***CLASS***&u=***FLASH***&u=***GAME***", "a b", Gbk("赛车"), "f/1", "p:2"),
        "x?n=a%20b&c=%C8%FC%B3%B5&u=f%2F1&u=p%3A2");
}

TEST(PlayWindow, ReadmeNormalisation)
{
    // The comment line and the empty line are dropped, and each line that is kept ends with CR LF.
    EXPECT_EQ(NormalizeReadme("first***BR***// comment***BR******BR***last", {}), "first\r\nlast\r\n");
    EXPECT_EQ(NormalizeReadme("NONE", {}), Gbk("无游戏操作说明信息") + "\r\n");
    EXPECT_EQ(NormalizeReadme("", {}), Gbk("无游戏操作说明信息") + "\r\n");
    // "K,V" replaces K, "and" without a comma removes the word and leaves two spaces, and ",x"
    // with nothing to look for changes nothing.
    EXPECT_EQ(NormalizeReadme("press K and K", {"K,V", "and", ",x"}), "press V  V\r\n");
}

TEST(HomePanel, ItemsFromCategoriesAndServerLines)
{
    CNameCounter categories;
    for (int i = 0; i < 70; ++i)
        categories.AddName("A");
    for (int i = 0; i < 50; ++i)
        categories.AddName("B");
    const auto items = HomeItems(categories, "about:***CLASS_ID***<!--***CLASS_U_ID***-->", 0,
        {"v2,News,url,5,,http://127.0.0.1/n,,", "v3,skipped,url,1,,,,", "v1,crlf,url,-1,,,,",
            "v2,Race,flash_search,2,A|race,http://127.0.0.1/r,150,Races"});
    // All games, A and B, then News, the line break and Race; the v3 line gives no item.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].title, Gbk("所有游戏(120款)"));
    EXPECT_EQ(items[0].param1, Gbk("所有"));
    // The first mark takes the name as it is, the second its escaped GBK bytes.
    EXPECT_EQ(items[0].param2, Gbk("about:所有<!--%CB%F9%D3%D0-->"));
    EXPECT_EQ(items[0].param4, Gbk("所有游戏"));
    EXPECT_EQ(items[1].title, Gbk("A游戏(70款)"));
    EXPECT_EQ(items[2].title, Gbk("B游戏(50款)"));
    EXPECT_EQ(items[3].icon, 141);
    EXPECT_EQ(items[0].icon, 227) << "-1 is the default icon";
    EXPECT_TRUE(items[4].IsLineBreak());
    EXPECT_EQ(items[5].icon, 139);
    EXPECT_EQ(HomeItems(categories, "", 0, std::vector<std::string>(200, "v2,x,url,1,,,,")).size(), 100u)
        << "never more buttons than the panel holds";
}

TEST(HomePanel, LayoutRowsAndBreaks)
{
    std::vector<GameItem> items(5);
    items[2].title = "crlf";
    const auto places = LayoutItems(items, 300, 140, 30);
    EXPECT_TRUE(places[0].visible);
    // Steps are the button size plus 3: 6 + 143 = 149 across and 57 + 33 down.
    EXPECT_EQ(places[0].x, 6);
    EXPECT_EQ(places[0].y, 57);
    EXPECT_EQ(places[1].x, 149);
    EXPECT_EQ(places[1].y, 57);
    EXPECT_FALSE(places[2].visible);
    EXPECT_EQ(places[3].y, 57 + 33) << "after the break a new row";
    EXPECT_EQ(places[4].y, 57 + 33);

    const auto wide = LayoutItems(std::vector<GameItem>(1), 100, 140, 30);
    EXPECT_EQ(wide[0].y, 57 + 33) << "a button wider than the panel leaves an empty row above it";
}

TEST(GamePages, ParametersAndAddresses)
{
    std::string category, keyword;
    SplitCategoryAndKeyword("A|race", category, keyword);
    EXPECT_EQ(category, "A");
    EXPECT_EQ(keyword, "race");
    // Without a category the keyword is dropped as well, and the values left from the call before
    // must be cleared.
    SplitCategoryAndKeyword("|race", category, keyword);
    EXPECT_EQ(category + keyword, "");
    EXPECT_EQ(GamePageUrl("s?k=***K_ID***&c=***C_ID***", "search_key_none", "a b"), "s?k=search%5Fkey%5Fnone&c=a%20b");
}
