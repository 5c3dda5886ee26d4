#pragma once

#include <string>

class QWebEnginePage;
class QWidget;

namespace vantor {

class CGamePlayDlg;
class IPrompter;
class MainConfig;
class PlayerServer;
struct GameCentreData;
struct GameItem;

// What the game centre's panels and play windows may ask of the centre that
// made them: its data and services, and the few acts they start. They know
// the centre by this alone.
class IGameHost {
public:
    virtual ~IGameHost() = default;

    virtual GameCentreData& Data() = 0;
    virtual const MainConfig& Config() const = 0;
    virtual IPrompter& Prompter() = 0;
    virtual PlayerServer& Player() = 0;

    // Resolves a game and opens its play window (a game to fetch, once its
    // transfer window has fetched it); the window when it opened at once, or
    // none.
    virtual CGamePlayDlg* PlayGame(const std::string& name, const std::string& pageUrl) = 0;
    // A search from the home panel: a new page that lists what was found.
    virtual void OpenSearchPage(const std::string& keyword, const std::string& category) = 0;
    // An item button of the home panel was clicked.
    virtual void RunItem(const GameItem& item) = 0;
    // A window a game's page asks for, as a new tab: its browser page, or none.
    virtual QWebEnginePage* OpenWindowAsTab() = 0;

    // Operations of the game lists, with their notices (owner: the panel).
    virtual void AddToFavourites(
        QWidget* owner, const std::string& pageUrl, const std::string& name, const std::string& category)
        = 0;
    // The same for a game of the catalogue, found by its page address; a game
    // the catalogue does not hold gets the failure notice.
    virtual void AddCatalogueGameToFavourites(QWidget* owner, const std::string& pageUrl) = 0;
    virtual void ClearData(QWidget* owner, const std::string& pageUrl) = 0;
};

} // namespace vantor
