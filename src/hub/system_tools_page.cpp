#include "hub/system_tools_page.h"

#include "cleaner/junk_rules.h"
#include "cleaner/ui/clean_start_dialog.h"
#include "cleaner/ui/cleaner_panel.h"
#include "common/file_system.h"
#include "common/native_path.h"
#include "companions/companion.h"
#include "core/charsets.h"
#include "filetools/ui/batch_dialogs.h"
#include "filetools/ui/find_dialogs.h"
#include "shell/ui/main_frame.h"

#include <ctime>
#include <iostream>

namespace vantor {

void OpenSystemToolsPage(CMainFrame& frame, const InstallFolder& folder, IPlatform& platform, IPrompter& prompter,
    CompanionInstaller& companions)
{
    CMainFrame* owner = &frame;
    frame.OpenPanelPage<CCleanerPanel>([&](CWebPage& page) {
        CCleanerPanel::Actions actions;
        actions.openCleanStart = [owner, &platform, &prompter] {
            const JunkRoots roots = JunkRoots::FromEnvironment();
            std::cerr << roots.RefusedText("vantorhub");
            const CJunkRules rules(roots, fs::CurrentUser(), std::time(nullptr));
            CCleanStartDlg dialog(
                rules, owner->Config().CleanerPageAddress(), platform, prompter, NativePath("/"), owner);
            dialog.exec();
        };
        actions.openBatchSetup = [owner, folder, &platform, &prompter] {
            CBatchSetupDlg dialog(folder.BatchSettings(), platform, prompter, owner);
            dialog.exec();
        };
        actions.openFindSetup = [owner, folder, &platform, &prompter] {
            CFindSetupDlg dialog(folder.FindSettings(), platform, prompter, owner);
            dialog.exec();
        };
        actions.openFastShutdown = [owner, &platform, &prompter] {
            CFastShutdownDlg dialog(platform, prompter, owner);
            dialog.exec();
        };
        actions.showAbout = [owner] { owner->ShowAboutDialog(); };
        actions.runCompanion = [&companions](const Companion& c) { companions.RunCompanion(c); };
        page.SetFixedTitle(Gbk("系统工具"));
        return std::make_unique<CCleanerPanel>(folder, owner->Config().InstallationSettings().website,
            LoadRecommendList(folder.MainHtm()), platform, prompter, std::move(actions), &page);
    });
}

} // namespace vantor
