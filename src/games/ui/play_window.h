#pragma once

#include "games/centre_logic.h"
#include "games/resolver.h"

#include <QDialog>
#include <QWidget>

#include <string>

class QLabel;

namespace vantor {

class CSkinButton;
class CWebBrowser2;
class IGameHost;

// A resolved game in a window of its own: the game, a strip with the play
// page, and buttons to stay on top, add to the favourites and read the
// instructions. It remembers its placement in the game's data file and owns
// itself.
class CGamePlayDlg final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CGamePlayDlg)

public:
    explicit CGamePlayDlg(IGameHost& centre);
    ~CGamePlayDlg() override;

    // Shows a game the resolver found playable (its file is there), placed
    // where it was last, at the paths the resolution gives. The data file is
    // written with the placement: once as the window opens (for a game just
    // downloaded, the first time), once as it closes.
    void OpenGame(const std::string& name, const std::string& pageUrl, GameResolution resolved);
    void ToggleTopmost();
    void AddToFavourites();
    void ShowReadme();

    CWebBrowser2& GamePage() const { return *m_game; }
    CWebBrowser2& InfoStrip() const { return *m_info; }
    CSkinButton& TopmostButton() const { return *m_topmost; }
    const std::string& Category() const { return m_category; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void layoutWindow();
    void closePlayerMenu();
    void loadInfoStrip();
    void savePlacement();

    IGameHost& m_centre;
    GameDataFile m_data;
    NativePath m_dataPath;
    std::string m_name;
    std::string m_pageUrl;
    std::string m_category;
    CSkinButton* m_topmost;
    CSkinButton* m_favourite;
    CSkinButton* m_readme;
    CWebBrowser2* m_info;
    CWebBrowser2* m_game;
    bool m_saved = false;
    bool m_isTopmost = false;
    bool m_gameEnded = false; // its player ended, its saves written
};

// The game's instructions, normalised, in a small modal dialog.
class CGameReadmeDlg final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CGameReadmeDlg)

public:
    CGameReadmeDlg(const std::string& readme, const std::vector<std::string>& replacements, QWidget* parent);
    QString Text() const;

protected:
    // Enter closes it as its one button does (Escape, as any dialog).
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_text;
};

} // namespace vantor
