#pragma once

#include "common/install_folder.h"
#include "core/placement.h"
#include "core/platform.h"
#include "core/settings.h"
#include "games/game_centre.h"
#include "gui/theme_fonts.h"
#include "hub/startup.h"
#include "plans/plan_file.h"

#include <QSize>

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace vantor {
class CompanionInstaller;
class DialogTransferRunner;
class GameCentre;
} // namespace vantor

namespace vantor {

// The main program as a process: what happens before the main window is shown
// and after it is gone. The installation's settings are read once, here, and
// passed to every part that uses them.
class CMainApp {
public:
    CMainApp(IPlatform& platform, IPrompter& prompter, InstallFolder folder);
    ~CMainApp();
    CMainApp(const CMainApp&) = delete;
    CMainApp& operator=(const CMainApp&) = delete;

    // Runs the start sequence; true when the main window was created and shown.
    [[nodiscard]] bool Start(const std::vector<std::string>& args, QSize screen);
    // The exit work after the event loop: the launcher refresh.
    void Exit();

    QWidget* MainWindow() const { return m_mainWindow.get(); }
    const WindowPlacement& Placement() const { return m_placement; }
    const SharedFonts& Fonts() const { return *m_fonts; }
    StartupSequence& Startup() { return m_startup; }
    const GameCentreData& GameData() const { return m_games; }

private:
    IPlatform& m_platform;
    IPrompter& m_prompter;
    InstallFolder m_folder;
    Settings m_settings;
    StartupSequence m_startup;
    GameCentreData m_games;
    std::unique_ptr<SharedFonts> m_fonts;
    WindowPlacement m_placement;
    std::unique_ptr<QWidget> m_mainWindow;
    std::unique_ptr<GameCentre> m_gameCentre;
    std::unique_ptr<DialogTransferRunner> m_transfers;
    std::unique_ptr<CompanionInstaller> m_companions;
    CCategoryTable m_categories;
};

} // namespace vantor
