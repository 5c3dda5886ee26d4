#pragma once

#include "common/install_folder.h"
#include "core/platform.h"

namespace vantor {

class CMainFrame;
class CompanionInstaller;

// The "系统工具" page: the main menu's item opens a page hosting the system
// tools' panel, or shows the one already open.
void OpenSystemToolsPage(CMainFrame& frame, const InstallFolder& folder, IPlatform& platform, IPrompter& prompter,
    CompanionInstaller& companions);

} // namespace vantor
