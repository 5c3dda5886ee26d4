#pragma once

#include "shell/ui/main_frame.h"
#include "shell/ui/tab_strip.h"
#include "shell/ui/web_page.h"

namespace vantor {

// Selects the tab of the page that hosts a panel of type `Panel`: true when
// there is one (a page of each tool is enough).
template <typename Panel> bool SelectPageWith(CMainFrame& frame)
{
    TabSlots& tabs = frame.Strip().Tabs();
    for (int i = 0; i < tabs.Count(); ++i) {
        if (CWebPage* page = frame.PageAt(i); page != nullptr && page->PanelOf<Panel>() != nullptr) {
            tabs.SelectTab(i);
            return true;
        }
    }
    return false;
}

} // namespace vantor
