#pragma once

#include "core/platform.h"
#include "games/game_centre.h"
#include "games/resolver.h"
#include "net/ui/transfer_dialog.h"
#include "shell/main_config.h"
#include "web/player_server.h"

#include <QPointer>

#include <string>
#include <vector>

class QWidget;

namespace vantor {

class CGamePlayDlg;
class CMainFrame;
class CWebPage;
class IPagePanel;

// The game centre's windows and what they share: the lists, the resolver, the
// player server, the main window. Lives as long as the main window and closes
// the play windows it opened when the main window closes.
class GameCentre {
public:
    GameCentre(GameCentreData& data, CMainFrame& frame, IPlatform& platform, IPrompter& prompter);
    ~GameCentre();
    GameCentre(const GameCentre&) = delete;
    GameCentre& operator=(const GameCentre&) = delete;

    // Puts the home panel and the favourites command into the main window.
    void Install();

    // Resolves a game and opens its play window; the window, or none.
    CGamePlayDlg* PlayGame(const std::string& name, const std::string& pageUrl);
    // The play windows that are open, oldest first.
    std::vector<CGamePlayDlg*> PlayWindows() const;
    void ClosePlayWindows();
    // Turns a freshly opened page into a game page.
    void OpenGamePage(CWebPage& page, const std::string& urlTemplate, const std::string& keyword,
        const std::string& category, int width, const std::string& title);
    void OpenFavouritesPage();
    // A search from the home panel: a new page that lists what was found.
    void OpenSearchPage(const std::string& keyword, const std::string& category);
    // An item button of the home panel was clicked.
    void RunItem(const struct GameItem& item);

    // Operations of the game lists, with their notices (owner: the panel).
    void AddToFavourites(
        QWidget* owner, const std::string& pageUrl, const std::string& name, const std::string& category);
    // The same for a game of the catalogue, found by its page address; a game
    // the catalogue does not hold gets the failure notice.
    void AddCatalogueGameToFavourites(QWidget* owner, const std::string& pageUrl);
    void ClearData(QWidget* owner, const std::string& pageUrl);

    GameCentreData& Data() { return m_data; }
    CMainFrame& Frame() { return m_frame; }
    IPrompter& Prompter() { return m_prompter; }
    GameResolver& Resolver() { return m_resolver; }
    PlayerServer& Player() { return m_player; }
    const MainConfig& Config() const;
    const InstallFolder& Folder() const;

private:
    GameCentreData& m_data;
    CMainFrame& m_frame;
    IPlatform& m_platform;
    IPrompter& m_prompter;
    DialogTransferRunner m_transfers;
    GameResolver m_resolver;
    PlayerServer m_player;
    std::vector<QPointer<CGamePlayDlg>> m_playWindows;
};

} // namespace vantor
