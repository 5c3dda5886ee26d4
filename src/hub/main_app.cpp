#include "hub/main_app.h"

#include "common/program_folder.h"
#include "games/ui/game_centre.h"
#include "shell/main_config.h"
#include "shell/ui/main_frame.h"

#include <QWidget>

namespace vantor {

CMainApp::CMainApp(IPlatform& platform, IPrompter& prompter, std::string programFolder)
    : m_platform(platform),
      m_prompter(prompter),
      m_programFolder(std::move(programFolder)),
      m_startup(platform, prompter)
{
    m_startup.AddLoader([this] { m_games.LoadCatalogue(Settings::ForInstallation(m_programFolder)); });
    m_startup.AddLoader([this] { m_games.LoadPersonalLists(); });
}

CMainApp::~CMainApp() = default;

bool CMainApp::Start(const std::vector<std::string>& args, QSize screen)
{
    m_fonts = std::make_unique<SharedFonts>();
    m_placement = WindowPlacement::Default(screen.width(), screen.height());
    if (m_startup.Run(args, m_programFolder) != StartupSequence::Outcome::Proceed)
        return false;
    auto frame = std::make_unique<CMainFrame>(
        m_placement, MainConfig(Settings::ForInstallation(m_programFolder)), m_platform, m_prompter, m_programFolder);
    frame->setFont(m_fonts->defaultFont);
    m_gameCentre = std::make_unique<GameCentre>(m_games, *frame, m_platform, m_prompter, m_programFolder);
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
    RefreshLauncher(ExecutableName("vantorgo"));
}

} // namespace vantor
