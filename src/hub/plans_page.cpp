#include "hub/plans_page.h"

#include "core/charsets.h"
#include "hub/panel_pages.h"
#include "plans/ui/plan_panels.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/tab_strip.h"
#include "web/web_browser.h"

#include <QPointer>

namespace vantor {

void ShowPlanEditor(CWebPage& page, CMainFrame& frame, const std::string& entryText, const InstallFolder& folder,
    const CCategoryTable& categories, IPrompter& prompter)
{
    CMainFrame* owner = &frame;
    // The plan list that opened the editor, while it is there.
    QPointer<CPlanListPanel> list;
    for (int i = 0; i < frame.Strip().Tabs().Count() && list.isNull(); ++i)
        if (CWebPage* p = frame.PageAt(i))
            list = p->PanelOf<CPlanListPanel>();
    CPlanEditPanel::Hooks hooks;
    hooks.titleChanged = [owner] { owner->UpdateTitle(); };
    hooks.openPage = [owner](const std::string& address) { owner->OpenPage(address, true); };
    hooks.renamed = [list](const std::string& name) {
        if (list)
            list->ShowRenamed(name);
    };
    page.AddPanel(new CPlanEditPanel(entryText, frame.Config().PlanEditorBrowserWidth(), folder, categories, prompter,
        std::move(hooks), &page));
    page.Browser().Navigate(frame.Config().PlanEditorAddress());
    page.LayoutPage();
    frame.UpdateTitle();
}

void OpenPlansPage(CMainFrame& frame, const InstallFolder& folder, const CCategoryTable& categories, IPrompter& prompter)
{
    if (SelectPageWith<CPlanListPanel>(frame))
        return;
    CWebPage* page = frame.OpenPage("about:blank", true);
    if (page == nullptr)
        return;
    CMainFrame* owner = &frame;
    const auto openEditor = [owner, folder, &categories, &prompter](const std::string& entryText) {
        if (CWebPage* editorPage = owner->OpenPage("about:blank", true))
            ShowPlanEditor(*editorPage, *owner, entryText, folder, categories, prompter);
    };
    page->AddPanel(new CPlanListPanel(folder, categories, prompter, openEditor, page));
    page->LayoutPage();
    frame.UpdateTitle();
}

} // namespace vantor
