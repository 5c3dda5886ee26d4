/*
 * Checks the arithmetic and text rules behind the main window, with no window opened. The layout
 * functions take rectangles and widths and return rectangles, so the tests compare exact edges.
 * The caption and listed-page tests feed in short strings, while the configuration test writes
 * small files to a temporary folder, builds a MainConfig from them and reads its getters. The
 * tests share no state, so their order does not matter.
 */
#include "core/charsets.h"
#include "shell/frame_layout.h"
#include "shell/main_config.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vantor;

TEST(BarLayout, PlacesEveryControl)
{
    const BarLayout l = ComputeBarLayout(1200, {0, 0, 1200, 75});
    EXPECT_EQ(l.toolButtons[0], (Rect {0, 0, 40, 46}));
    EXPECT_EQ(l.toolButtons[7], (Rect {280, 0, 320, 46}));
    // Placed from the right edge: 1200 - 200 = 1000. Its 6 pixels lead to the address column,
    // which ends at 1179, where the 21-wide go button begins.
    EXPECT_EQ(l.separator, (Rect {1000, 0, 1006, 46}));
    EXPECT_EQ(l.topRim, (Rect {1006, 0, 1179, 13}));
    EXPECT_EQ(l.addressBox, (Rect {1006, 13, 1179, 35}));
    // The column's three parts stack without a gap: 13 + 22 + 11 = 46, the height of the button
    // row.
    EXPECT_EQ(l.bottomRim, (Rect {1006, 35, 1179, 46}));
    EXPECT_EQ(l.goButton, (Rect {1179, 0, 1200, 46}));
    EXPECT_EQ(l.tabStrip, (Rect {0, 46, 1200, 75}));
    // 400 - 200 would give 200, inside the eight 40-wide buttons, so their end, 8 * 40 = 320,
    // wins.
    EXPECT_EQ(ComputeBarLayout(400, {0, 0, 400, 75}).separator.left, 320) << "never over the tool buttons";
}

TEST(PageLayout, PanelsKeepTheBrowserColumnAtTheRight)
{
    const Rect page {0, 0, 1000, 600};
    PageLayout l = ComputePageLayout(page, {620});
    EXPECT_EQ(l.panels[0], (Rect {0, 0, 380, 600}));
    EXPECT_EQ(l.browser, (Rect {380, 0, 1000, 600}));
    l = ComputePageLayout(page, {0});
    EXPECT_EQ(l.browser.Width(), 0);
    // An empty width list means no panel at all, unlike the {0} above, where one panel takes the
    // whole page.
    l = ComputePageLayout(page, {});
    EXPECT_EQ(l.browser, page);
    // A panel's minimum width wins over the browser column while the page
    // holds it; the spare width stays the browser's.
    struct Case {
        int pageWidth, browserWidth, minimum, panelRight;
    };
    // 1000 - 620 = 380 is below 448, so 448 wins; 1200 - 620 = 580 stands; a 300-wide page caps
    // the minimum at 300. A minimum of 0 does not clamp, so 1000 - 1200 stays -200.
    for (const Case& c : {Case {1000, 620, 448, 448}, Case {1200, 620, 448, 580}, Case {300, 620, 448, 300},
             Case {1000, 1200, 0, -200}}) {
        l = ComputePageLayout({0, 0, c.pageWidth, 600}, {c.browserWidth}, {c.minimum});
        EXPECT_EQ(l.panels[0], (Rect {0, 0, c.panelRight, 600})) << c.pageWidth << " " << c.minimum;
        EXPECT_EQ(l.browser, (Rect {c.panelRight, 0, c.pageWidth, 600}));
    }
    // The page overhangs the view by two pixels on each side, so 800 by 500 becomes 804 by 504.
    EXPECT_EQ(PageRectInView({0, 0, 800, 500}), (Rect {-2, -2, 802, 502}));
}

TEST(WindowCaption, MainPageAndOthers)
{
    EXPECT_EQ(WindowCaption(Gbk("主窗口")), Gbk("Vantor(主窗口)"));
    EXPECT_EQ(WindowCaption(Gbk("我的游戏收藏")), Gbk("我的游戏收藏 - Vantor"));
}

TEST(ListedPages, LineRules)
{
    struct Case {
        std::string line;
        bool taken;
        std::string title;
        std::string address;
    };
    // The title runs to the first star and the address to the second; text after that is ignored.
    // NONE gives an empty title, yet a title left empty refuses the line, as do a missing second
    // star and a blank address.
    const Case cases[] = {
        {"News*http://127.0.0.1/n*", true, "News", "http://127.0.0.1/n"},
        {"NONE*http://127.0.0.1/n*ignored", true, "", "http://127.0.0.1/n"},
        {"T*  http://127.0.0.1/x  *", true, "T", "http://127.0.0.1/x"},
        {"*http://127.0.0.1/x*", false, "", ""},
        {"T*http://127.0.0.1/x", false, "", ""},
        {"T*   *", false, "", ""},
    };
    for (const auto& c : cases) {
        ListedPage page;
        EXPECT_EQ(ParseListedPage(c.line, page), c.taken) << c.line;
        if (c.taken) {
            EXPECT_EQ(page.title, c.title) << c.line;
            EXPECT_EQ(page.address, c.address) << c.line;
        }
    }
}

TEST(MainConfig, DefaultsAndNumberRules)
{
    test::TempDir dir;
    test::WriteFile(dir / "s.ini", "[WEBSITE]\r\nhttp://127.0.0.1:1\r\n[DIRECTORY_SITE]\r\nhttp://127.0.0.1:2\r\n");
    std::filesystem::create_directory((dir / "data").Bytes());
    const MainConfig missing(Settings::Read(dir / "s.ini"), InstallFolder(dir / "none/"));
    EXPECT_EQ(missing.AddressPrompt(), Gbk("http://打开网址"));
    EXPECT_EQ(missing.MainPageAddress(), "about:blank");
    EXPECT_EQ(missing.HomePanelBrowserWidth(), 620);
    EXPECT_EQ(missing.HomeButtonWidth(), 140);
    EXPECT_EQ(missing.HomeButtonHeight(), 30);
    EXPECT_EQ(missing.PlanEditorBrowserWidth(), 300);
    EXPECT_EQ(missing.FavouritesBrowserWidth(), 0);
    EXPECT_EQ(missing.FavouritesAddress(), Gbk("about:我的游戏收藏"));
    EXPECT_EQ(missing.FavouritesTitle(), Gbk("我的游戏收藏"));
    EXPECT_EQ(missing.DefaultPageAddress(), "http://127.0.0.1:1/duza/main.asp?flagnew");
    EXPECT_EQ(missing.DirectoryAddress(), "http://127.0.0.1:2/?gc");
    EXPECT_EQ(missing.SuggestionAddress(), "http://127.0.0.1:1/club/addjy.asp?soft=Vantor");
    EXPECT_TRUE(missing.ListedPageLines().empty());
    EXPECT_EQ(missing.CategoryPageTemplate(), "about:***CLASS_ID***<!--***CLASS_U_ID***-->");
    EXPECT_EQ(missing.CategoryPageWidth(), 0);
    EXPECT_EQ(missing.SearchPageTemplate(), "about:search");
    EXPECT_EQ(missing.SearchPageWidth(), 0);
    EXPECT_EQ(
        missing.CleanerPageAddress(), std::string(settings::CleanerPageHost.defaultValue) + "/brisko_main.asp?brisko");
    EXPECT_EQ(missing.PlayPageTemplate(),
        std::string(settings::PlayPageHost.defaultValue)
            + "/gamecenter/playgame.asp?n=***NAME***&c=***CLASS***&u=***FLASH***&u=***GAME***");

    struct Case {
        const char* value;
        int home;
        int favourites;
    };
    // The two widths read the same text differently: 0 is a real width for the favourites but
    // falls back to 620 on the home panel. Negatives give 620 and 200, and "800px" counts by its
    // leading digits.
    for (const Case& c : {Case {"0", 620, 0}, Case {"-5", 620, 200}, Case {"800px", 800, 800}, Case {"150", 150, 150},
             Case {"-1", 620, 200}}) {
        test::WriteFile(dir / "data/main.htm",
            std::string("[MAIN_WND_WIDTH_V2]\r\n") + c.value + "\r\n[button_sc_width_v2]\r\n" + c.value
                + "\r\n[MAIN_URL_V3]\r\nhttp://127.0.0.1/m\r\n"
                + "[DEFAULT_NULL_URL]\r\nfile:///LOCAL_EXE_PATHdata/new.htm\r\n"
                + "[CLEAR_CONFIG_URL]\r\nhttp://127.0.0.1/clean.asp?x\r\n");
        const MainConfig config(Settings::Read(dir / "s.ini"), InstallFolder(dir.Native()));
        EXPECT_EQ(config.HomePanelBrowserWidth(), c.home) << c.value;
        EXPECT_EQ(config.FavouritesBrowserWidth(), c.favourites) << c.value;
        EXPECT_EQ(config.MainPageAddress(), "http://127.0.0.1/m");
        EXPECT_EQ(config.MainPageFirstAddress(), "about:blank");
        EXPECT_EQ(config.AddressPrompt(), Gbk("http://打开网址")) << "[MAIN_URL_rv3] is another key";
        // LOCAL_EXE_PATH is replaced by the install folder, which brings its own closing slash.
        EXPECT_EQ(config.DefaultPageAddress(), "file:///" + dir.Path() + "data/new.htm");
        EXPECT_EQ(config.CleanerPageAddress(), "http://127.0.0.1/clean.asp?x");
    }
}
