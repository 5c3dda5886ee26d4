#include "hub/main_app.h"

#include "common/program_folder.h"
#include "games/ui/game_centre.h"
#include "shell/main_config.h"
#include "shell/ui/main_frame.h"

#include <QWidget>

namespace vantor {

CMainApp::CMainApp(IPlatform& platform, IPrompter& prompter, InstallFolder folder)
    : m_platform(platform), m_prompter(prompter), m_folder(std::move(folder)), m_startup(platform, prompter)
{
    m_startup.AddLoader([this] { m_games.LoadCatalogue(Settings::ForInstallation(m_folder), m_folder); });
    m_startup.AddLoader([this] { m_games.LoadPersonalLists(m_folder); });
}

CMainApp::~CMainApp() = default;

bool CMainApp::Start(const std::vector<std::string>& args, QSize screen)
{
    m_fonts = std::make_unique<SharedFonts>();
    m_placement = WindowPlacement::Default(screen.width(), screen.height());
    if (m_startup.Run(args, m_folder) != StartupSequence::Outcome::Proceed)
        return false;
    auto frame = std::make_unique<CMainFrame>(
        m_placement, MainConfig(Settings::ForInstallation(m_folder), m_folder), m_platform, m_prompter);
    frame->setFont(m_fonts->defaultFont);
    m_gameCentre = std::make_unique<GameCentre>(m_games, *frame, m_platform, m_prompter);
    m_gameCentre->Install();
    frame->OpenInitialPages();
    frame->show();
    m_mainWindow = std::move(frame);
    return true;
}

void CMainApp::Exit()
{
    // Closing (rather than just deleting) lets the window store its placement.
    if (m_mainWindow)
        m_mainWindow->close();
    m_mainWindow.reset();
    m_gameCentre.reset();
    RefreshLauncher(m_folder, ExecutableName("vantorgo"));
}

} // namespace vantor
