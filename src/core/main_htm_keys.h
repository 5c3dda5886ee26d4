#pragma once

#include "core/setting_key.h"
#include "core/settings.h"

#include <string>
#include <string_view>

namespace vantor {

// A text whose default is an address on one of the installation's sites: the
// site's setting, then the path.
struct SiteAddressKey {
    std::string_view marker;
    std::string Settings::*site;
    std::string_view path;
};

// A width in pixels where an empty value gives 0 (and so does 0), a negative
// one the default.
struct ColumnWidthKey {
    std::string_view marker;
    int defaultValue;
};

// The keys of data/main.htm: the update server's manifest, written whole by
// the launcher and read by the main program at every lookup. Texts are GBK;
// a width (SettingKey<int>) that is not above 0 gives its default.
namespace main_htm {
// clang-format off
// The main window.
inline constexpr SettingKey<std::string> AddressPrompt {"[MAIN_URL_rv3]", "http://\xB4\xF2\xBF\xAA\xCD\xF8\xD6\xB7"}; // http://打开网址
inline constexpr SettingKey<std::string> MainPageFirstAddress {"[BUTTON_MAIN_WND]", "about:blank"};
inline constexpr SettingKey<std::string> MainPageAddress {"[MAIN_URL_V3]", "about:blank"};
inline constexpr SettingKey<int> HomePanelBrowserWidth {"[MAIN_WND_WIDTH_V2]", 620};
inline constexpr SettingKey<int> HomeButtonWidth {"[MAIN_WND_BUTTON_WIDTH]", 140};
inline constexpr SettingKey<int> HomeButtonHeight {"[MAIN_WND_BUTTON_HEIGHT]", 30};
inline constexpr SettingList ListedPages {"[NEW_URL_BEGIN]", "[NEW_URL_END]", 100};
inline constexpr SiteAddressKey DefaultPageAddress {"[DEFAULT_NULL_URL]", &Settings::website, "/duza/main.asp?flagnew"};
inline constexpr SettingKey<int> PlanEditorBrowserWidth {"[MODIFY_WND_WIDTH]", 300};
inline constexpr SettingKey<std::string> PlanEditorAddress {"[MODIFY_URL]", "about:blank"};
inline constexpr SiteAddressKey OnlineGamesAddress {"[BUTTON_ZX_URL_V2]", &Settings::gameSite, "/"};
inline constexpr SiteAddressKey DirectoryAddress {"[BUTTON_WZ_URL_V2]", &Settings::directorySite, "/?gc"};
inline constexpr SettingKey<std::string> FavouritesAddress {"[BUTTON_SC_URL_V2]", "about:\xCE\xD2\xB5\xC4\xD3\xCE\xCF\xB7\xCA\xD5\xB2\xD8"}; // about:我的游戏收藏
inline constexpr ColumnWidthKey FavouritesBrowserWidth {"[BUTTON_SC_WIDTH_V2]", 200};
inline constexpr SettingKey<std::string> FavouritesTitle {"[BUTTON_SC_TITLE_V2]", "\xCE\xD2\xB5\xC4\xD3\xCE\xCF\xB7\xCA\xD5\xB2\xD8"}; // 我的游戏收藏
inline constexpr SiteAddressKey ShoppingAddress {"[BUTTON_BUY_URL_V2]", &Settings::shoppingSite, "/?gc"};
inline constexpr SiteAddressKey PicturesAddress {"[BUTTON_TK_URL_V2]", &Settings::pictureSite, "/?gc"};
inline constexpr SiteAddressKey SuggestionAddress {"[BUTTON_JY_URL_V2]", &Settings::website, "/club/addjy.asp?soft=Vantor"};

// The game centre.
inline constexpr SettingKey<std::string> CategoryPageTemplate {"[FLASH_RIGHT_URL]", "about:***CLASS_ID***<!--***CLASS_U_ID***-->"};
inline constexpr ColumnWidthKey CategoryPageWidth {"[FLASH_RIGHT_WIDTH]", 100};
inline constexpr SettingKey<std::string> SearchPageTemplate {"[SEARCH_URL]", "about:search"};
inline constexpr ColumnWidthKey SearchPageWidth {"[SEARCH_WIDTH]", 100};
inline constexpr SettingList HomeItems {"[GAME_LIST_BEGIN]", "[GAME_LIST_END]", 100};
inline constexpr SiteAddressKey PlayPageTemplate {"[PLAY_GAME_URL]", &Settings::playPageHost, "/gamecenter/playgame.asp?n=***NAME***&c=***CLASS***&u=***FLASH***&u=***GAME***"};
inline constexpr SettingList ReadmeReplacements {"[README_R_BEGIN]", "[README_R_END]", 50};
// The extra game lists, one descriptor line each.
inline constexpr SettingList ExtraGameLists {"[GAME_D_LIST_BEGIN]", "[GAME_D_LIST_END]", 20};

// The system tools: the cleaner's page and the recommended-software strip.
inline constexpr SiteAddressKey CleanerPageAddress {"[CLEAR_CONFIG_URL]", &Settings::cleanerPageHost, "/brisko_main.asp?brisko"};
inline constexpr SettingList RecommendList {"[RECOMMEND_LIST_BEGIN]", "[RECOMMEND_LIST_END]", 100};

// The release: the launcher's file list (its first line starts with the
// begin marker), the end marker of a whole reply and, in a signed release,
// its serial and the key that signs the next ones.
inline constexpr std::string_view FileListBegin = "[FILE_LIST_BEGIN]";
inline constexpr std::string_view FileListEnd = "[FILE_LIST_END]";
inline constexpr std::string_view HtmlEnd = "[HTML_END]";
inline constexpr SettingKey<std::string> ReleaseSerial {"[RELEASE_SERIAL]", "", "a whole number; only signed releases carry one"};
inline constexpr SettingKey<std::string> NextPublicKey {"[NEXT_PUBLIC_KEY]", "", "the public key (base64) the next releases may be signed with"};
// clang-format on
} // namespace main_htm

} // namespace vantor
