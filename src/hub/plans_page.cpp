/*
 * Opens the plan list and the plan editor as panels on pages of the main frame. Both hand
 * OpenPanelPage a function that builds the panel. An entry opened in the list leads to
 * OpenPlanEditor, and the editor's rename hook reports back to that list.
 */
#include "hub/plans_page.h"

#include "plans/plan_file.h"
#include "plans/ui/plan_panels.h"
#include "shell/ui/main_frame.h"
#include "web/web_browser.h"

#include <QPointer>

namespace vantor {

CPlanEditPanel* OpenPlanEditor(CMainFrame& frame, const std::string& entryText, const InstallFolder& folder,
    const CCategoryTable& categories, IPrompter& prompter)
{
    // The path identifies the plan: the test at the end compares it with each open editor's, so
    // entry texts that give one path share an editor.
    const NativePath path = PlanEntry {{}, entryText}.Path();
    CMainFrame* owner = &frame;
    return frame.OpenPanelPage<CPlanEditPanel>(
        [&](CWebPage& page) {
            // The plan list that opened the editor, while it is there.
            QPointer<CPlanListPanel> list = owner->FindPage<CPlanListPanel>();
            // The list is held by QPointer, which turns null when the panel is destroyed; a later
            // rename then skips it.
            CPlanEditPanel::Hooks hooks;
            hooks.openPage = [owner](const std::string& address) { owner->OpenPage(address, true); };
            hooks.renamed = [list](const std::string& name) {
                if (list)
                    list->ShowRenamed(name);
            };
            page.Browser().Navigate(owner->Config().PlanEditorAddress());
            return std::make_unique<CPlanEditPanel>(entryText, owner->Config().PlanEditorBrowserWidth(), folder,
                categories, prompter, std::move(hooks), &page);
        },
        [&path](const CPlanEditPanel& open) { return open.PlanPath() == path; });
}

void OpenPlansPage(
    CMainFrame& frame, const InstallFolder& folder, const CCategoryTable& categories, IPrompter& prompter)
{
    CMainFrame* owner = &frame;
    frame.OpenPanelPage<CPlanListPanel>([&](CWebPage& page) {
        // The panel keeps this callback after the function returns: folder is copied, while
        // categories and prompter are references and must outlive the panel.
        const auto openEditor = [owner, folder, &categories, &prompter](const std::string& entryText) {
            OpenPlanEditor(*owner, entryText, folder, categories, prompter);
        };
        return std::make_unique<CPlanListPanel>(folder, categories, prompter, openEditor, &page);
    });
}

} // namespace vantor
