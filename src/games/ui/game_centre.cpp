#include "games/ui/game_centre.h"

#include "common/file_io.h"
#include "core/charsets.h"
#include "core/section_file.h"
#include "core/text_utils.h"
#include "games/ui/panels.h"
#include "games/ui/play_window.h"
#include "net/ui/notice_popup.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/web_page.h"
#include "web/web_browser.h"

namespace vantor {

GameCentre::GameCentre(
    GameCentreData& data, CMainFrame& frame, IPlatform& platform, IPrompter& prompter, std::string programFolder)
    : m_data(data),
      m_frame(frame),
      m_platform(platform),
      m_prompter(prompter),
      m_programFolder(std::move(programFolder)),
      m_transfers(&frame),
      m_resolver(
          PortalSettings::From(frame.Config().InstallationSettings()), m_programFolder, m_transfers, prompter, platform)
{
    m_player.Start(DefaultPlayerFolder(), ToNativePath(m_programFolder + "data/game/"));
}

GameCentre::~GameCentre() = default;

const MainConfig& GameCentre::Config() const { return m_frame.Config(); }

void GameCentre::Install()
{
    m_frame.SetHomePanelFactory([this](CWebPage&) -> IPagePanel* {
        const MainConfig& c = m_frame.Config();
        return new CGameHomePanel(*this, c.HomePanelBrowserWidth(), c.HomeButtonWidth(), c.HomeButtonHeight());
    });
    m_frame.SetFavouritesCommand([this] { OpenFavouritesPage(); });
}

void GameCentre::PlayGame(const std::string& name, const std::string& pageUrl)
{
    if (m_resolver.ResolveGame(name, pageUrl) != 0)
        return;
    auto* window = new CGamePlayDlg(*this);
    window->OpenGame(name, pageUrl);
}

void GameCentre::OpenGamePage(CWebPage& page, const std::string& urlTemplate, const std::string& keyword,
    const std::string& category, int width, const std::string& title)
{
    page.Browser().Navigate(GamePageUrl(urlTemplate, keyword, category));
    if (category == Gbk("收藏游戏") || category == Gbk("最近玩过")) {
        CMyGamesPanel* panel = page.PanelOf<CMyGamesPanel>();
        if (panel == nullptr) {
            panel = new CMyGamesPanel(*this, width);
            page.AddPanel(panel);
        }
        panel->Fill(keyword, category);
    } else {
        CGameSearchPanel* panel = page.PanelOf<CGameSearchPanel>();
        if (panel == nullptr) {
            panel = new CGameSearchPanel(*this, width);
            page.AddPanel(panel);
        }
        panel->RunSearch(keyword, category);
    }
    page.SetFixedTitle(title);
    page.LayoutPage();
    m_frame.UpdateTitle();
}

void GameCentre::OpenFavouritesPage()
{
    CWebPage* page = m_frame.OpenPage("about:blank", true);
    if (page == nullptr)
        return;
    const MainConfig& c = m_frame.Config();
    OpenGamePage(*page, c.FavouritesAddress(), "search_key_none", Gbk("收藏游戏"), c.FavouritesBrowserWidth(),
        c.FavouritesTitle());
}

void GameCentre::OpenSearchPage(const std::string& keyword, const std::string& category)
{
    CWebPage* page = m_frame.OpenPage("about:blank", true);
    if (page == nullptr)
        return;
    const MainConfig& c = m_frame.Config();
    OpenGamePage(*page, c.SearchPageTemplate(), keyword, category, c.SearchPageWidth(), Gbk("游戏搜索"));
}

void GameCentre::RunItem(const GameItem& item)
{
    if (item.kind == "url") {
        m_frame.OpenPage(item.param2, true);
    } else if (item.kind == "exe") {
        m_resolver.RunProgramGame(item.title, item.param1, item.param2, item.param3);
    } else if (item.kind == "flash" || item.kind == "flash_search") {
        std::string category = item.param1;
        std::string keyword = "search_key_none";
        if (item.kind == "flash_search")
            SplitCategoryAndKeyword(item.param1, category, keyword);
        CWebPage* page = m_frame.OpenPage("about:blank", true);
        if (page != nullptr)
            OpenGamePage(*page, item.param2, keyword, category, AtoiLike(item.param3), item.param4);
    }
}

void GameCentre::AddToFavourites(
    QWidget* owner, const std::string& pageUrl, const std::string& name, const std::string& category)
{
    m_data.favourites.MoveToEnd(pageUrl, name, category);
    ShowNotice(owner, Gbk("加入收藏成功."));
}

void GameCentre::ClearData(QWidget* owner, const std::string& pageUrl)
{
    ShowNotice(owner, m_resolver.ClearGameData(pageUrl));
}

} // namespace vantor
