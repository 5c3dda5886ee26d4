#pragma once

#include "core/platform.h"
#include "games/game_centre.h"
#include "games/resolver.h"
#include "games/ui/game_host.h"
#include "net/ui/transfer_dialog.h"
#include "shell/main_config.h"
#include "web/game_saves.h"
#include "web/player_server.h"

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace vantor {

class CGamePlayDlg;
class CMainFrame;

// The game centre's windows and what they share: the lists, the resolver, the
// player server, the main window. Lives as long as the main window and closes
// the play windows it opened when the main window closes.
class GameCentre final : public IGameHost {
public:
    GameCentre(GameCentreData& data, CMainFrame& frame, IPlatform& platform, IPrompter& prompter);
    ~GameCentre() override;
    GameCentre(const GameCentre&) = delete;
    GameCentre& operator=(const GameCentre&) = delete;

    // Puts the home panel and the favourites command into the main window.
    void Install();

    // The play windows that are open, oldest first.
    std::vector<CGamePlayDlg*> PlayWindows() const;
    void ClosePlayWindows();
    // The transfer window of a resolution under way (one at a time), or none.
    CTransferDialog* Resolving() const { return m_resolving.data(); }
    // A game page: the list of a personal list (shown again, refilled, when
    // it is open) or a search or category (a page of its own each time).
    void OpenGamePage(const std::string& urlTemplate, const std::string& keyword, const std::string& category,
        int width, const std::string& title);
    void OpenFavouritesPage();

    // IGameHost
    GameCentreData& Data() override { return m_data; }
    const MainConfig& Config() const override;
    IPrompter& Prompter() override { return m_prompter; }
    const GameResolver& Resolver() const { return m_resolver; }
    PlayerServer& Player() override { return m_player; }
    // The window at once for a game resolved before; for one to fetch, none
    // until its transfer window has fetched it.
    CGamePlayDlg* PlayGame(const std::string& name, const std::string& pageUrl) override;
    void OpenSearchPage(const std::string& keyword, const std::string& category) override;
    void RunItem(const GameItem& item) override;
    QWebEnginePage* OpenWindowAsTab() override;
    void AddToFavourites(
        QWidget* owner, const std::string& pageUrl, const std::string& name, const std::string& category) override;
    void AddCatalogueGameToFavourites(QWidget* owner, const std::string& pageUrl) override;
    void ClearData(QWidget* owner, const std::string& pageUrl) override;

    const InstallFolder& Folder() const;

private:
    // Runs a resolver's task and hands its outcome to `done`: at once, or
    // from its transfer window when its job ends or the user stops it.
    template <typename Outcome> void runTask(ResolverTask<Outcome> task, std::function<void(Outcome)> done);
    CGamePlayDlg* openGame(const std::string& name, const std::string& pageUrl, GameResolution resolved);
    void startProgramGame(const ProgramGameOutcome& prepared);
    void stopResolving();

    GameCentreData& m_data;
    CMainFrame& m_frame;
    IPlatform& m_platform;
    IPrompter& m_prompter;
    GameResolver m_resolver;
    QPointer<CTransferDialog> m_resolving;
    GameSaves m_saves;
    PlayerServer m_player;
    std::vector<QPointer<CGamePlayDlg>> m_playWindows;
};

} // namespace vantor
