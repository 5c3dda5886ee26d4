// The demo release publishes a catalogue the main program can read: the keys,
// the list formats and the portal pages fit together.
#include "core/charsets.h"
#include "core/section_file.h"
#include "games/game_centre.h"
#include "games/search.h"
#include "support/test_support.h"
#include "vantor_tool/site.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vantor;

TEST(DemoContent, CatalogueOfTheDemoSiteLoadsAndSearches)
{
    test::TempDir dir;
    std::string error;
    // Both lists are built with the default values of the program's own key settings, the same
    // constants the program is compiled with, so building and loading have to agree on them.
    tool::SiteOptions options {std::string(VANTOR_SOURCE_DIR) + "/demo/release", (dir / "site").Bytes(),
        "http://127.0.0.1:9", -1,
        {{"data/gamelist.dat", std::string(settings::CatalogueKey.defaultValue)},
            {"data/list_p1.dat", std::string(settings::ExtraListKey.defaultValue)}}};
    ASSERT_GT(tool::BuildSite(options, error), 0) << error;
    // Lays the published files out as an installation: the lists go to install/data, and the
    // served main.asp becomes main.htm beside them.
    std::filesystem::create_directories((dir / "install/data").Bytes());
    std::filesystem::copy(
        (dir / "site/files/data").Bytes(), (dir / "install/data").Bytes(), std::filesystem::copy_options::recursive);
    std::filesystem::copy_file((dir / "site/vantor/main.asp").Bytes(), (dir / "install/data/main.htm").Bytes());

    GameCentreData games;
    // Nothing here makes none.ini, so no settings file supplies other keys or list names.
    games.LoadCatalogue(Settings::Read(dir / "install/none.ini"), InstallFolder(dir / "install/"));
    EXPECT_GE(games.catalogue.mainCatalogue.Count(), 30);
    EXPECT_EQ(games.catalogue.extraLists.Count(), 2);
    EXPECT_GT(games.catalogue.tags.Size(), 1) << "the _p list carries tags";
    EXPECT_GE(games.catalogue.categories.Size(), 5);
    // The category's name means "all games". With no search text its rows must number exactly the
    // categories' total, so a dropped or doubled row shows.
    const SearchResult all = SearchGames(games.catalogue, "", Gbk("所有游戏"));
    EXPECT_EQ(static_cast<int>(all.rows.size()), games.catalogue.categories.Total());
    for (const GameRecord* row : all.rows)
        EXPECT_TRUE(row->PageUrl().starts_with("http://127.0.0.1:9/")) << row->PageUrl();
    // The text asks for a tag ("tag:girls") instead of a title, so this needs the tags loaded with
    // the lists.
    EXPECT_FALSE(SearchGames(games.catalogue, Gbk("标签:女生"), "").rows.empty());

    // Every portal page a catalogue game needs is on the site.
    CSectionFile manifest;
    ASSERT_EQ(manifest.Load(dir / "install/data/main.htm"), FileLoad::Loaded);
    std::vector<std::string> items;
    EXPECT_GE(manifest.GetList("[GAME_LIST_BEGIN]", "[GAME_LIST_END]", items, 100), 5);
    // Each portal host is a folder directly below the site, with its pages inside.
    EXPECT_TRUE(test::Exists(dir / "site/porta.example/swf/a1.htm"));
    EXPECT_TRUE(test::Exists(dir / "site/portc.example/c11_play.htm"));
    EXPECT_TRUE(test::Exists(dir / "site/portd.example/d21_play.htm"));
    EXPECT_TRUE(test::Exists(dir / "site/portb.example/b29_2.htm"));
    EXPECT_TRUE(test::Exists(dir / "site/programs/demo.zip"));
}
