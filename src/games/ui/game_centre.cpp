/*
 * Opens the game pages and play windows and carries out what the panels ask for through IGameHost.
 * A game goes from PlayGame to the resolver and on to openGame, at once or when a transfer window
 * calls back. m_resolving marks that wait and keeps a second resolution from starting;
 * m_playWindows tracks opened windows through pointers that turn null when a window is deleted.
 * Pages go through OpenGamePage, which picks the personal-list panel or the search panel by
 * category.
 */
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
      m_resolver(PortalSettings::From(frame.Config().InstallationSettings()), frame.Config().Folder(), platform),
      m_saves(GameSaves::DefaultFolder())
{
    // A play window shows the player's own message when its server could not start.
    if (m_player.Start(DefaultPlayerFolder(), Folder().GameData(), m_saves, m_saves.LastPort()))
        m_saves.RememberPort(m_player.Port());
    // The play windows go with the main window, so the process ends with it.
    // A resolution under way stops with it too.
    QObject::connect(&frame, &CMainFrame::Closing, &frame, [this] {
        stopResolving();
        ClosePlayWindows();
    });
}

GameCentre::~GameCentre()
{
    stopResolving();
    ClosePlayWindows();
}

void GameCentre::stopResolving()
{
    // Its job is stopped and left to end on its own; nobody is told.
    delete m_resolving.data();
}

// An outcome already in task.now reaches `done` before runTask returns. Otherwise a transfer
// window runs the work and calls back later, so `done` must own what it captures.
template <typename Outcome> void GameCentre::runTask(ResolverTask<Outcome> task, std::function<void(Outcome)> done)
{
    if (task.now) {
        done(std::move(*task.now));
        return;
    }
    m_resolving = CTransferDialog::Watch<Outcome>(
        std::move(task.caption), std::move(task.work),
        [this, stopped = std::move(task.stopped), done = std::move(done)](std::optional<Outcome> outcome) {
            // Cleared before `done` runs, so a game asked for from within `done` is not turned
            // away.
            m_resolving = nullptr;
            // Without an outcome the task's own stopped() supplies one, so `done` needs no case
            // for a stopped job.
            done(outcome ? std::move(*outcome) : stopped());
        },
        &m_frame);
}

const MainConfig& GameCentre::Config() const { return m_frame.Config(); }

const InstallFolder& GameCentre::Folder() const { return m_frame.Config().Folder(); }

std::vector<CGamePlayDlg*> GameCentre::PlayWindows() const
{
    // Windows deleted since the last openGame are still listed as null pointers, so they are
    // skipped here.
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
    // Forgotten at once, so the destructor's call after a Closing signal finds nothing left to
    // close.
    m_playWindows.clear();
}

void GameCentre::Install()
{
    // The sizes are read from the configuration when a panel is made, not when Install runs.
    m_frame.SetHomePanelFactory([this](CWebPage&) -> std::unique_ptr<IPagePanel> {
        const MainConfig& c = m_frame.Config();
        return std::make_unique<CGameHomePanel>(
            *this, c.HomePanelBrowserWidth(), c.HomeButtonWidth(), c.HomeButtonHeight());
    });
    m_frame.SetCommand(Command::Favourites, [this] { OpenFavouritesPage(); });
}

CGamePlayDlg* GameCentre::PlayGame(const std::string& name, const std::string& pageUrl)
{
    // A game asked for during a resolution is dropped, not queued.
    if (m_resolving)
        return nullptr;
    ResolverTask<GameResolution> task = m_resolver.ResolveGame(name, pageUrl);
    // Handled here and not by runTask, whose callback returns nothing and so could not hand the
    // new window to the caller.
    if (task.now)
        return openGame(name, pageUrl, std::move(*task.now));
    runTask<GameResolution>(std::move(task),
        [this, name, pageUrl](GameResolution resolved) { openGame(name, pageUrl, std::move(resolved)); });
    return nullptr;
}

CGamePlayDlg* GameCentre::openGame(const std::string& name, const std::string& pageUrl, GameResolution resolved)
{
    if (!resolved.Playable()) {
        m_prompter.ShowMessage(resolved.message);
        return nullptr;
    }
    // Drops the pointers of deleted windows, so the list does not grow with each game played; the
    // rest keep their opening order.
    std::erase_if(m_playWindows, [](const QPointer<CGamePlayDlg>& w) { return w.isNull(); });
    auto* window = new CGamePlayDlg(*this);
    m_playWindows.emplace_back(window);
    window->OpenGame(name, pageUrl, std::move(resolved));
    return window;
}

void GameCentre::startProgramGame(const ProgramGameOutcome& prepared)
{
    // A program that is not there is told to the user; one the desktop does
    // not start has been logged.
    if (!m_resolver.StartProgramGame(prepared) && !prepared.Startable())
        m_prompter.ShowMessage(prepared.message);
}

void GameCentre::OpenGamePage(const std::string& urlTemplate, const std::string& keyword, const std::string& category,
    int width, const std::string& title)
{
    const std::string address = GamePageUrl(urlTemplate, keyword, category);
    // Holds references to this call's arguments and locals, as do the lambdas below, so they must
    // run before this call returns.
    const auto prepare = [&](CWebPage& page) {
        page.SetFixedTitle(title);
        page.Browser().Navigate(address);
    };
    if (category == Gbk("收藏游戏") || category == Gbk("最近玩过")) {
        // An open page is matched by its list name, so favourites and recently played do not
        // replace each other; `width` counts only when a panel is made.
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

// The keyword serves the page address alone, as CMyGamesPanel::Fill ignores it.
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

// Each kind reads the params its own way: "url" has its address in param2, while the flash kinds
// hold the address template in param2, the width in param3 and the page title in param4. An
// unknown kind does nothing.
void GameCentre::RunItem(const GameItem& item)
{
    if (item.kind == "url") {
        m_frame.OpenPage(item.param2, true);
    } else if (item.kind == "exe") {
        if (!m_resolving)
            runTask<ProgramGameOutcome>(
                m_resolver.PrepareProgramGame(item.title, item.param1, item.param2, item.param3),
                [this](ProgramGameOutcome prepared) { startProgramGame(prepared); });
    } else if (item.kind == "flash" || item.kind == "flash_search") {
        // A "flash" item uses the whole of param1 as category; for "flash_search" it is split into
        // category and keyword.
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
    // The caller gives only the address; name and category come from the catalogue record, so the
    // favourite carries the catalogue's texts.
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
