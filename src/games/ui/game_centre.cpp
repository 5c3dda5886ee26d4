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

GameCentre::GameCentre(GameCentreData& data, CMainFrame& frame, IPlatform& platform, IPrompter& prompter)
    : m_data(data),
      m_frame(frame),
      m_platform(platform),
      m_prompter(prompter),
      m_transfers(&frame),
      m_resolver(PortalSettings::From(frame.Config().InstallationSettings()), frame.Config().Folder(), m_transfers,
          prompter, platform),
      m_saves(GameSaves::DefaultFolder())
{
    // A play window shows the player's own message when its server could not start.
    if (m_player.Start(DefaultPlayerFolder(), ToNativePath(Folder().GameData()), m_saves, m_saves.LastPort()))
        m_saves.RememberPort(m_player.Port());
    // The play windows go with the main window, so the process ends with it.
    QObject::connect(&frame, &CMainFrame::Closing, &frame, [this] { ClosePlayWindows(); });
}

GameCentre::~GameCentre() { ClosePlayWindows(); }

const MainConfig& GameCentre::Config() const { return m_frame.Config(); }

const InstallFolder& GameCentre::Folder() const { return m_frame.Config().Folder(); }

std::vector<CGamePlayDlg*> GameCentre::PlayWindows() const
{
    std::vector<CGamePlayDlg*> open;
    for (const QPointer<CGamePlayDlg>& window : m_playWindows)
        if (window)
            open.push_back(window.data());
    return open;
}

void GameCentre::ClosePlayWindows()
{
    // A closing window saves its placement and deletes itself.
    for (CGamePlayDlg* window : PlayWindows())
        window->close();
    m_playWindows.clear();
}

void GameCentre::Install()
{
    m_frame.SetHomePanelFactory([this](CWebPage&) -> std::unique_ptr<IPagePanel> {
        const MainConfig& c = m_frame.Config();
        return std::make_unique<CGameHomePanel>(
            *this, c.HomePanelBrowserWidth(), c.HomeButtonWidth(), c.HomeButtonHeight());
    });
    m_frame.SetCommand(Command::Favourites, [this] { OpenFavouritesPage(); });
}

CGamePlayDlg* GameCentre::PlayGame(const std::string& name, const std::string& pageUrl)
{
    std::optional<GameDataFile> game = m_resolver.ResolveGame(name, pageUrl);
    if (!game)
        return nullptr;
    std::erase_if(m_playWindows, [](const QPointer<CGamePlayDlg>& w) { return w.isNull(); });
    auto* window = new CGamePlayDlg(*this);
    m_playWindows.emplace_back(window);
    window->OpenGame(name, pageUrl, std::move(*game));
    return window;
}

void GameCentre::OpenGamePage(const std::string& urlTemplate, const std::string& keyword, const std::string& category,
    int width, const std::string& title)
{
    const std::string address = GamePageUrl(urlTemplate, keyword, category);
    const auto prepare = [&](CWebPage& page) {
        page.SetFixedTitle(title);
        page.Browser().Navigate(address);
    };
    if (category == Gbk("收藏游戏") || category == Gbk("最近玩过")) {
        CMyGamesPanel* panel = m_frame.OpenPanelPage<CMyGamesPanel>(
            [&](CWebPage& page) {
                prepare(page);
                return std::make_unique<CMyGamesPanel>(*this, width);
            },
            [&](const CMyGamesPanel& open) { return open.ListName() == category; });
        if (panel != nullptr)
            panel->Fill(keyword, category); // shown again: what the list holds now
        return;
    }
    if (CGameSearchPanel* panel = m_frame.NewPanelPage<CGameSearchPanel>([&](CWebPage& page) {
            prepare(page);
            return std::make_unique<CGameSearchPanel>(*this, width);
        }))
        panel->RunSearch(keyword, category);
}

void GameCentre::OpenFavouritesPage()
{
    const MainConfig& c = m_frame.Config();
    OpenGamePage(
        c.FavouritesAddress(), "search_key_none", Gbk("收藏游戏"), c.FavouritesBrowserWidth(), c.FavouritesTitle());
}

void GameCentre::OpenSearchPage(const std::string& keyword, const std::string& category)
{
    const MainConfig& c = m_frame.Config();
    OpenGamePage(c.SearchPageTemplate(), keyword, category, c.SearchPageWidth(), Gbk("游戏搜索"));
}

QWebEnginePage* GameCentre::OpenWindowAsTab()
{
    CWebPage* page = m_frame.OpenBlankPage();
    return page != nullptr ? page->Browser().page() : nullptr;
}

void GameCentre::RunItem(const GameItem& item)
{
    if (item.kind == "url") {
        m_frame.OpenPage(item.param2, true);
    } else if (item.kind == "exe") {
        (void)m_resolver.RunProgramGame(item.title, item.param1, item.param2, item.param3); // it reports its failures
    } else if (item.kind == "flash" || item.kind == "flash_search") {
        std::string category = item.param1;
        std::string keyword = "search_key_none";
        if (item.kind == "flash_search")
            SplitCategoryAndKeyword(item.param1, category, keyword);
        OpenGamePage(item.param2, keyword, category, AtoiLike(item.param3), item.param4);
    }
}

void GameCentre::AddToFavourites(
    QWidget* owner, const std::string& pageUrl, const std::string& name, const std::string& category)
{
    if (!m_data.favourites.MoveToEnd(pageUrl, name, category)) {
        ShowNotice(owner, Gbk("收藏夹无法保存,请检查程序文件夹是否可写."));
        return;
    }
    ShowNotice(owner, Gbk("加入收藏成功."));
}

void GameCentre::AddCatalogueGameToFavourites(QWidget* owner, const std::string& pageUrl)
{
    const GameRecord* record = m_data.catalogue.FindGame(pageUrl);
    if (record == nullptr) {
        ShowNotice(owner, Gbk("加入收藏失败!"));
        return;
    }
    AddToFavourites(owner, pageUrl, std::string(record->Name()), std::string(record->Category()));
}

void GameCentre::ClearData(QWidget* owner, const std::string& pageUrl)
{
    ShowNotice(owner, m_resolver.ClearGameData(pageUrl));
}

} // namespace vantor
