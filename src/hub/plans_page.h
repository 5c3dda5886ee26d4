#pragma once

#include "common/install_folder.h"
#include "core/platform.h"

#include <string>

namespace vantor {

class CCategoryTable;
class CMainFrame;
class CWebPage;

// The "装修预算" page: the main menu's item opens a page hosting the plan
// list, or shows the one already open.
void OpenPlansPage(CMainFrame& frame, const InstallFolder& folder, const CCategoryTable& categories, IPrompter& prompter);

// Hosts the plan editor of a plan entry on a page: the editor at the left,
// the web view in the rightmost [MODIFY_WND_WIDTH] pixels showing [MODIFY_URL].
void ShowPlanEditor(CWebPage& page, CMainFrame& frame, const std::string& entryText, const InstallFolder& folder,
    const CCategoryTable& categories, IPrompter& prompter);

} // namespace vantor
