/*
 * Builds the main program around its window and takes it down again. The constructor only queues
 * the list loaders; Start runs them through the start sequence and, unless that refuses, creates
 * the frame, game centre, transfer runner and companion installer and ties menu commands to them.
 * Exit belongs after the event loop: it closes the window, releases those parts, ends background
 * jobs and refreshes the launcher.
 */
#include "hub/main_app.h"

#include "common/background_job.h"
#include "common/program_folder.h"
#include "companions/companion.h"
#include "games/ui/game_centre.h"
#include "hub/plans_page.h"
#include "hub/system_tools_page.h"
#include "net/ui/transfer_dialog.h"
#include "shell/main_config.h"
#include "shell/ui/main_frame.h"

#include <QWidget>

#include <iostream>

namespace vantor {

CMainApp::CMainApp(IPlatform& platform, IPrompter& prompter, InstallFolder folder)
    : m_platform(platform),
      m_prompter(prompter),
      m_folder(std::move(folder)),
      m_settings(Settings::ForInstallation(m_folder)),
      m_startup(platform, prompter)
{
    // These run later, inside Start, in this order; a refused start loads none of the lists.
    m_startup.AddLoader([this] { m_games.LoadCatalogue(m_settings, m_folder); });
    m_startup.AddLoader([this] { m_games.LoadPersonalLists(m_folder); });
    m_startup.AddLoader([this] { m_categories.Load(m_folder.Categories()); });
}

// Defined here because the header only forward-declares types held by unique_ptr, and deleting
// them needs the complete types.
CMainApp::~CMainApp() = default;

bool CMainApp::Start(const std::vector<std::string>& args, QSize screen)
{
    m_fonts = std::make_unique<SharedFonts>();
    m_placement = WindowPlacement::Default(screen.width(), screen.height());
    if (m_startup.Run(args, m_folder, m_settings.website) != StartupSequence::Outcome::Proceed)
        return false;
    auto frame = std::make_unique<CMainFrame>(m_placement, MainConfig(m_settings, m_folder), m_platform, m_prompter);
    frame->setFont(m_fonts->defaultFont);
    m_gameCentre = std::make_unique<GameCentre>(m_games, *frame, m_platform, m_prompter);
    m_gameCentre->Install();
    // The novel reader is a companion program, installed on first use.
    m_transfers = std::make_unique<DialogTransferRunner>(frame.get());
    // The unique_ptr is moved into m_mainWindow below, so the callbacks keep this plain pointer:
    // the move leaves the window at the same address, valid until Exit resets it.
    CMainFrame* shown = frame.get();
    m_companions = std::make_unique<CompanionInstaller>(m_settings, m_folder, ProgramFilesFolder(),
        CompanionInstaller::Services {m_platform, m_prompter, *m_transfers,
            [shown](const std::string& address) { shown->OpenPage(address, true); }});
    frame->SetCommand(Command::NovelReader, [this] { m_companions->RunCompanion(NovelReaderCompanion()); });
    frame->SetCommand(Command::SystemTools,
        [this, shown] { OpenSystemToolsPage(*shown, m_folder, m_platform, m_prompter, *m_companions); });
    frame->SetCommand(
        Command::BudgetPlans, [this, shown] { OpenPlansPage(*shown, m_folder, m_categories, m_prompter); });
    if (frame->OpenInitialPages() != TabResult::Done)
        std::cerr << "vantorhub: the main page could not be opened\n"; // the window shows without tabs
    frame->show();
    m_mainWindow = std::move(frame);
    return true;
}

void CMainApp::Exit()
{
    // Closing (rather than just deleting) lets the window store its placement.
    if (m_mainWindow)
        m_mainWindow->close();
    // The window goes before m_companions, which its commands use, and the installer goes before
    // the transfer runner it was handed.
    m_mainWindow.reset();
    m_gameCentre.reset();
    m_companions.reset();
    m_transfers.reset();
    // A transfer whose window was closed may still be ending: it is stopped
    // and waited for here, never left running past the program.
    StopBackgroundJobs();
    // A failure is only logged, so it does not change the program's exit code.
    if (RefreshLauncher(m_folder, ExecutableName("vantorgo")) == LauncherRefresh::Failed)
        std::cerr << "vantorhub: the delivered launcher could not be installed; it is tried again at the next exit\n";
}

} // namespace vantor
