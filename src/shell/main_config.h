#pragma once

#include "core/main_htm_keys.h"
#include "core/settings.h"

#include <string>
#include <vector>

namespace vantor {

// The keys of data/main.htm that the main window reads (declared with their
// defaults in core/main_htm_keys.h), each read afresh at every use. Addresses
// on the maker's sites take their hosts from the installation's settings,
// read once as the program started.
class MainConfig {
public:
    MainConfig(Settings settings, InstallFolder folder)
        : m_settings(std::move(settings)), m_folder(std::move(folder)), m_path(m_folder.MainHtm())
    {
    }

    std::string AddressPrompt() const; // [MAIN_URL_rv3]
    std::string MainPageFirstAddress() const; // [BUTTON_MAIN_WND]
    std::string MainPageAddress() const; // [MAIN_URL_V3]
    int HomePanelBrowserWidth() const; // [MAIN_WND_WIDTH_V2]
    int HomeButtonWidth() const; // [MAIN_WND_BUTTON_WIDTH]
    int HomeButtonHeight() const; // [MAIN_WND_BUTTON_HEIGHT]
    std::vector<std::string> ListedPageLines() const; // [NEW_URL_BEGIN]..[NEW_URL_END], at most 100
    // [DEFAULT_NULL_URL] with every LOCAL_EXE_PATH replaced by the installation folder.
    std::string DefaultPageAddress() const;
    int PlanEditorBrowserWidth() const; // [MODIFY_WND_WIDTH]
    std::string PlanEditorAddress() const; // [MODIFY_URL]
    std::string OnlineGamesAddress() const; // [BUTTON_ZX_URL_V2]
    std::string DirectoryAddress() const; // [BUTTON_WZ_URL_V2]
    std::string FavouritesAddress() const; // [BUTTON_SC_URL_V2]
    int FavouritesBrowserWidth() const; // [BUTTON_SC_WIDTH_V2]
    std::string FavouritesTitle() const; // [BUTTON_SC_TITLE_V2]
    std::string ShoppingAddress() const; // [BUTTON_BUY_URL_V2]
    std::string PicturesAddress() const; // [BUTTON_TK_URL_V2]
    std::string SuggestionAddress() const; // [BUTTON_JY_URL_V2]

    // The game centre's keys.
    std::string CategoryPageTemplate() const; // [FLASH_RIGHT_URL]
    int CategoryPageWidth() const; // [FLASH_RIGHT_WIDTH]
    std::string SearchPageTemplate() const; // [SEARCH_URL]
    int SearchPageWidth() const; // [SEARCH_WIDTH]
    std::vector<std::string> HomeItemLines() const; // [GAME_LIST_BEGIN]..[GAME_LIST_END], at most 100
    std::string PlayPageTemplate() const; // [PLAY_GAME_URL]
    // [CLEAR_CONFIG_URL], or the cleaner page on the setting's host; the start
    // window adds "_o", the scan window "_t".
    std::string CleanerPageAddress() const;
    std::vector<std::string> ReadmeReplacements() const; // [README_R_BEGIN]..[README_R_END], at most 50

    const Settings& InstallationSettings() const { return m_settings; }
    const InstallFolder& Folder() const { return m_folder; }

private:
    std::string text(const SettingKey<std::string>& key) const;
    std::string text(const SiteAddressKey& key) const;
    int width(const SettingKey<int>& key) const;
    int width(const ColumnWidthKey& key) const;
    std::vector<std::string> lines(const SettingList& list) const;

    Settings m_settings;
    InstallFolder m_folder;
    NativePath m_path;
};

} // namespace vantor
