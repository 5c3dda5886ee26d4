/*
 * Hosts one tab's browser with optional panels beside it, and puts off making the browser until
 * the page is shown or something asks for it. An address given earlier waits in a pending string,
 * which the browser's creation empties. Panels, resizing and browser creation lead to the same
 * layout pass, while title changes from a document or panel go out as one signal. Once the window
 * is destroyed, a flag stops showing or focusing the page from making a browser.
 */
#include "shell/ui/web_page.h"

#include "core/charsets.h"
#include "gui/dialog_keys.h"
#include "shell/frame_layout.h"
#include "web/web_browser.h"

#include <QKeyEvent>
#include <QPointer>

#include <utility>

namespace vantor {

CWebPage::CWebPage(IPrompter& prompter, std::function<CWebPage*()> openNewPage, QWidget* parent)
    : QWidget(parent), m_prompter(prompter), m_openNewPage(std::move(openNewPage))
{
}

CWebBrowser2& CWebPage::Browser()
{
    if (m_browser == nullptr)
        makeBrowser();
    return *m_browser;
}

void CWebPage::makeBrowser()
{
    m_browser = new CWebBrowser2(this);
    m_browser->setAccessibleName(QString::fromUtf8("网页"));
    connect(m_browser, &CWebBrowser2::TitleChange, this, &CWebPage::onTitleChange);
    connect(m_browser, &CWebBrowser2::DocumentComplete, this, &CWebPage::DocumentLoaded);
    // Asking the new page for its browser makes one at once, even if that page was never shown.
    // Without an opener or a new page the handler returns null.
    m_browser->Page()->SetNewWindowHandler([this]() -> QWebEnginePage* {
        CWebPage* page = m_openNewPage ? m_openNewPage() : nullptr;
        return page != nullptr ? page->Browser().page() : nullptr;
    });
    // Earlier layout passes skipped the browser because it was null, so it gets its geometry here,
    // before it is shown.
    LayoutPage();
    m_browser->show();
    if (!m_pendingAddress.empty())
        m_browser->Navigate(std::exchange(m_pendingAddress, {}));
}

bool CWebPage::IsInBrowser(const QWidget* w) const
{
    return m_browser != nullptr && (w == m_browser || m_browser->isAncestorOf(w));
}

void CWebPage::NavigateWhenShown(const std::string& address)
{
    if (m_browser != nullptr)
        m_browser->Navigate(address);
    else
        m_pendingAddress = address;
}

void CWebPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_browser == nullptr && !m_destroyed)
        makeBrowser();
}

void CWebPage::MakeMainPage(std::unique_ptr<IPagePanel> home, const std::string& address)
{
    m_closable = false;
    m_isMain = true;
    NavigateWhenShown(address);
    if (home != nullptr)
        AddPanel(std::move(home));
    m_fixedTitle = Gbk("主窗口");
    LayoutPage();
}

void CWebPage::hostPanel(IPagePanel* panel)
{
    m_panels.push_back(panel);
    QWidget* widget = panel->Widget();
    widget->setParent(this);
    // A panel that names the page tells it when its title changes.
    panel->TellTitleChanges([page = QPointer<CWebPage>(this)] {
        if (page)
            page->RefreshTitle();
    });
    // Reparenting hides a widget, so it has to be shown again.
    widget->show();
    LayoutPage();
}

void CWebPage::RefreshTitle() { Q_EMIT TitleChanged(this); }

// Tries the sources in falling priority. A panel that goes before the fixed title wins even if its
// title is empty; other panels count only when they have one. With the fixed title "主窗口" and an
// ordinary panel titled "A", the result is "主窗口".
std::string CWebPage::GetDisplayTitle() const
{
    for (const IPagePanel* panel : m_panels)
        if (panel->TitleBeforeFixed())
            return panel->Title();
    if (!m_fixedTitle.empty())
        return m_fixedTitle;
    for (const IPagePanel* panel : m_panels)
        if (!panel->Title().empty())
            return panel->Title();
    return m_documentTitle;
}

void CWebPage::LayoutPage()
{
    // Both lists follow the order of the panels, so index i means the same panel in the lists and
    // in the computed layout.
    std::vector<int> widths;
    std::vector<int> minimums;
    for (const IPagePanel* panel : m_panels) {
        widths.push_back(panel->BrowserWidth());
        minimums.push_back(panel->MinimumWidth());
    }
    const PageLayout l = ComputePageLayout({0, 0, width(), height()}, widths, minimums);
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        const Rect& r = l.panels[i];
        m_panels[i]->Widget()->setGeometry(r.left, r.top, r.Width(), r.Height());
    }
    if (m_browser != nullptr)
        m_browser->setGeometry(l.browser.left, l.browser.top, l.browser.Width(), l.browser.Height());
}

void CWebPage::TakeFocus()
{
    if (m_destroyed)
        return;
    if (m_panels.empty()) {
        Browser().setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* panel = m_panels.front()->Widget();
    // The focus chain is a ring: when no control fits, the search below comes back to the panel,
    // which then takes the focus itself.
    QWidget* target = m_panels.front()->FocusTarget();
    // Else the panel's first control in the order of the Tab key.
    for (QWidget* w = panel->nextInFocusChain(); target == nullptr && w != panel; w = w->nextInFocusChain())
        if (panel->isAncestorOf(w) && w->isVisibleTo(panel) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            target = w;
    (target != nullptr ? target : panel)->setFocus(Qt::OtherFocusReason);
}

CWebPage::~CWebPage()
{
    // The child widgets are deleted only later, by the base destructor, so the panels can still be
    // called here. After DestroyWindow they have already been told.
    if (!m_destroyed)
        for (IPagePanel* panel : m_panels)
            panel->PageClosing();
}

bool CWebPage::CanClose(bool tell)
{
    if (m_isMain) {
        if (tell)
            m_prompter.ShowMessage(Gbk("主窗口不能关闭"));
        return false;
    }
    return m_closable;
}

void CWebPage::DestroyWindow()
{
    m_destroyed = true;
    hide();
    // The panels are the page's child widgets: they go now, the page later.
    for (IPagePanel* panel : m_panels)
        panel->PageClosing();
    for (IPagePanel* panel : m_panels)
        delete panel->Widget();
    // The pointers dangle after the deletions; emptying the list keeps later layout and title
    // passes off them.
    m_panels.clear();
}

void CWebPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutPage();
}

void CWebPage::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape belong to the browser; they never close the page.
    if (SwallowEnterAndEscape(event))
        return;
    QWidget::keyPressEvent(event);
}

void CWebPage::onTitleChange(const std::string& title)
{
    m_documentTitle = title;
    Q_EMIT TitleChanged(this);
}

} // namespace vantor
