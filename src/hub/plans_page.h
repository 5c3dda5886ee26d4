#pragma once

#include "common/install_folder.h"
#include "core/platform.h"

#include <string>

namespace vantor {

class CCategoryTable;
class CMainFrame;
class CPlanEditPanel;

// The "装修预算" page: the main menu's item opens a page hosting the plan
// list, or shows the one already open.
void OpenPlansPage(
    CMainFrame& frame, const InstallFolder& folder, const CCategoryTable& categories, IPrompter& prompter);

// The plan editor of a plan entry on a page of its own: the editor at the
// left, the web view in the rightmost [MODIFY_WND_WIDTH] pixels showing
// [MODIFY_URL]. A plan already being edited is shown, never opened twice.
// The editor, or null when no tab is free.
CPlanEditPanel* OpenPlanEditor(CMainFrame& frame, const std::string& entryText, const InstallFolder& folder,
    const CCategoryTable& categories, IPrompter& prompter);

} // namespace vantor
