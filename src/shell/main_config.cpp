#include "shell/main_config.h"

#include "core/charsets.h"
#include "core/section_file.h"
#include "core/text_utils.h"

namespace vantor {

std::string MainConfig::value(const char* marker) const
{
    CSectionFile file;
    (void)file.Load(m_path); // no main.htm yet: every key takes its default
    return file.GetValue(marker);
}

std::string MainConfig::valueOr(const char* marker, const std::string& fallback) const
{
    std::string v = value(marker);
    return v.empty() ? fallback : v;
}

int MainConfig::widthOr(const char* marker, int fallback) const
{
    const int n = AtoiLike(value(marker));
    return n < 1 ? fallback : n;
}

std::string MainConfig::AddressPrompt() const { return valueOr("[MAIN_URL_rv3]", Gbk("http://打开网址")); }
std::string MainConfig::MainPageFirstAddress() const { return valueOr("[BUTTON_MAIN_WND]", "about:blank"); }
std::string MainConfig::MainPageAddress() const { return valueOr("[MAIN_URL_V3]", "about:blank"); }
int MainConfig::HomePanelBrowserWidth() const { return widthOr("[MAIN_WND_WIDTH_V2]", 620); }
int MainConfig::HomeButtonWidth() const { return widthOr("[MAIN_WND_BUTTON_WIDTH]", 140); }
int MainConfig::HomeButtonHeight() const { return widthOr("[MAIN_WND_BUTTON_HEIGHT]", 30); }

std::vector<std::string> MainConfig::list(const char* begin, const char* end, int max) const
{
    CSectionFile file;
    (void)file.Load(m_path); // no main.htm yet: the list is empty
    std::vector<std::string> lines;
    file.GetList(begin, end, lines, max);
    return lines;
}

int MainConfig::widthOrZero(const char* marker, int negative) const
{
    const int n = AtoiLike(value(marker));
    return n < 0 ? negative : n;
}

std::vector<std::string> MainConfig::ListedPageLines() const { return list("[NEW_URL_BEGIN]", "[NEW_URL_END]", 100); }

std::string MainConfig::DefaultPageAddress() const
{
    const std::string address
        = valueOr("[DEFAULT_NULL_URL]", m_settings.Get(settings::Website) + "/duza/main.asp?flagnew");
    return ReplaceAll(address, "LOCAL_EXE_PATH", m_folder.Root());
}

int MainConfig::PlanEditorBrowserWidth() const { return widthOr("[MODIFY_WND_WIDTH]", 300); }
std::string MainConfig::PlanEditorAddress() const { return valueOr("[MODIFY_URL]", "about:blank"); }
std::string MainConfig::OnlineGamesAddress() const
{
    return valueOr("[BUTTON_ZX_URL_V2]", m_settings.Get(settings::GameSite) + "/");
}
std::string MainConfig::DirectoryAddress() const
{
    return valueOr("[BUTTON_WZ_URL_V2]", m_settings.Get(settings::DirectorySite) + "/?gc");
}
std::string MainConfig::FavouritesAddress() const { return valueOr("[BUTTON_SC_URL_V2]", Gbk("about:我的游戏收藏")); }

int MainConfig::FavouritesBrowserWidth() const { return widthOrZero("[BUTTON_SC_WIDTH_V2]", 200); }

std::string MainConfig::FavouritesTitle() const { return valueOr("[BUTTON_SC_TITLE_V2]", Gbk("我的游戏收藏")); }
std::string MainConfig::ShoppingAddress() const
{
    return valueOr("[BUTTON_BUY_URL_V2]", m_settings.Get(settings::ShoppingSite) + "/?gc");
}
std::string MainConfig::PicturesAddress() const
{
    return valueOr("[BUTTON_TK_URL_V2]", m_settings.Get(settings::PictureSite) + "/?gc");
}
std::string MainConfig::SuggestionAddress() const
{
    return valueOr("[BUTTON_JY_URL_V2]", m_settings.Get(settings::Website) + "/club/addjy.asp?soft=Vantor");
}

std::string MainConfig::CategoryPageTemplate() const
{
    return valueOr("[FLASH_RIGHT_URL]", "about:***CLASS_ID***<!--***CLASS_U_ID***-->");
}
int MainConfig::CategoryPageWidth() const { return widthOrZero("[FLASH_RIGHT_WIDTH]", 100); }
std::string MainConfig::SearchPageTemplate() const { return valueOr("[SEARCH_URL]", "about:search"); }
int MainConfig::SearchPageWidth() const { return widthOrZero("[SEARCH_WIDTH]", 100); }
std::vector<std::string> MainConfig::HomeItemLines() const { return list("[GAME_LIST_BEGIN]", "[GAME_LIST_END]", 100); }

std::string MainConfig::CleanerPageAddress() const
{
    return valueOr("[CLEAR_CONFIG_URL]", m_settings.Get(settings::CleanerPageHost) + "/brisko_main.asp?brisko");
}

std::string MainConfig::PlayPageTemplate() const
{
    return valueOr("[PLAY_GAME_URL]",
        m_settings.Get(settings::PlayPageHost)
            + "/gamecenter/playgame.asp?n=***NAME***&c=***CLASS***&u=***FLASH***&u=***GAME***");
}

std::vector<std::string> MainConfig::ReadmeReplacements() const
{
    return list("[README_R_BEGIN]", "[README_R_END]", 50);
}

} // namespace vantor
