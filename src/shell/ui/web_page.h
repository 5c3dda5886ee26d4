#pragma once

#include "core/platform.h"
#include "shell/tab_slots.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantor {

class CWebBrowser2;

// A panel a page hosts at its left; it leaves `BrowserWidth` pixels at the
// right of the page to the browser. A panel whose title changes calls what
// the page gives it by `TellTitleChanges`, and the page shows the new title.
class IPagePanel {
public:
    virtual ~IPagePanel() = default;
    virtual QWidget* Widget() = 0;
    virtual int BrowserWidth() const = 0;
    // The width below which the panel's controls no longer fit: the browser
    // column gives way to it.
    virtual int MinimumWidth() const { return 0; }
    // A title that names the page, or empty.
    virtual std::string Title() const { return {}; }
    // Whether the title wins over the page's fixed title (a search panel's does).
    virtual bool TitleBeforeFixed() const { return false; }
    // What takes the keyboard when the page comes to the front (its search
    // box, its list); null: the panel's first control.
    virtual QWidget* FocusTarget() { return nullptr; }
    // What to call when the title changes (a panel whose title never does
    // ignores it).
    virtual void TellTitleChanges(std::function<void()> changed) { (void)changed; }
    // The page is closing (its tab, or the window): what the panel holds is
    // put away now, before the panel goes.
    virtual void PageClosing() {}
};

// One tab's page: a browser, optionally with panels at its left. The browser
// is made when the page is first shown or its browser first asked for: a page
// opened in the background holds only its address until then. The page knows
// nothing of the window that holds it: it tells it what happens by signals,
// and gets new pages for the windows a document opens from `openNewPage`.
class CWebPage final : public QWidget, public ITabPage {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CWebPage)

public:
    CWebPage(IPrompter& prompter, std::function<CWebPage*()> openNewPage, QWidget* parent);
    // A page deleted without being closed first tells its panels too.
    ~CWebPage() override;

    // The page's browser, made now if it was not yet.
    CWebBrowser2& Browser();
    bool HasBrowser() const { return m_browser != nullptr; }
    // Whether a widget is (a part of) the page's browser.
    bool IsInBrowser(const QWidget* w) const;
    // Where the browser goes once it is made (at once when it exists).
    void NavigateWhenShown(const std::string& address);

    // The main page: it cannot be closed, shows `address` and hosts `home`
    // (when there is one).
    void MakeMainPage(std::unique_ptr<IPagePanel> home, const std::string& address);
    // Hosts a panel; the page owns it from then on (as its child widget).
    template <typename T> T* AddPanel(std::unique_ptr<T> panel)
    {
        T* hosted = panel.release();
        hostPanel(hosted);
        return hosted;
    }
    const std::vector<IPagePanel*>& Panels() const { return m_panels; }
    // The first hosted panel of a type, or null.
    template <typename T> T* PanelOf() const
    {
        for (IPagePanel* p : m_panels)
            if (auto* t = dynamic_cast<T*>(p))
                return t;
        return nullptr;
    }
    std::string GetDisplayTitle() const;
    void LayoutPage();
    // Gives the keyboard to the page: its first panel's focus target, or the
    // browser of a page without panels.
    void TakeFocus();

    bool IsMain() const { return m_isMain; }
    void SetFixedTitle(const std::string& title) { m_fixedTitle = title; }
    const std::string& DocumentTitle() const { return m_documentTitle; }

public Q_SLOTS:
    // The page's title may have changed: TitleChanged tells the window.
    void RefreshTitle();

Q_SIGNALS:
    // The page's title changed (its document's, or a panel's); the window
    // shows it on the page's tab.
    void TitleChanged(vantor::CWebPage* page);
    // A document finished loading: the window lays itself out again.
    void DocumentLoaded();

public:
    // ITabPage
    [[nodiscard]] bool CanClose(bool tell) override;
    bool WindowExists() const override { return !m_destroyed; }
    void DestroyWindow() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onTitleChange(const std::string& title);

    void makeBrowser();
    void hostPanel(IPagePanel* panel);

    IPrompter& m_prompter;
    std::function<CWebPage*()> m_openNewPage;
    CWebBrowser2* m_browser = nullptr;
    std::string m_pendingAddress;
    std::vector<IPagePanel*> m_panels;
    bool m_closable = true;
    bool m_isMain = false;
    bool m_destroyed = false;
    std::string m_fixedTitle;
    std::string m_documentTitle = "about:blank";
};

} // namespace vantor
