#pragma once

#include "shell/tab_slots.h"

#include <QWidget>

#include <string>
#include <vector>

namespace vantor {

class CMainFrame;
class CWebBrowser2;

// A panel a page hosts at its left; it leaves `BrowserWidth` pixels at the
// right of the page to the browser.
class IPagePanel {
public:
    virtual ~IPagePanel() = default;
    virtual QWidget* Widget() = 0;
    virtual int BrowserWidth() const = 0;
    // A title that names the page, or empty.
    virtual std::string Title() const { return {}; }
    // Whether the title wins over the page's fixed title (a search panel's does).
    virtual bool TitleBeforeFixed() const { return false; }
};

// One tab's page: a browser, optionally with panels at its left. The browser
// is made when the page is first shown or its browser first asked for: a page
// opened in the background holds only its address until then.
class CWebPage final : public QWidget, public ITabPage {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CWebPage)

public:
    CWebPage(CMainFrame& frame, QWidget* parent);
    ~CWebPage() override;

    // The page's browser, made now if it was not yet.
    CWebBrowser2& Browser();
    bool HasBrowser() const { return m_browser != nullptr; }
    // Where the browser goes once it is made (at once when it exists).
    void NavigateWhenShown(const std::string& address);

    void MakeMainPage();
    // Hosts a panel; the page owns it from then on.
    void AddPanel(IPagePanel* panel);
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

    bool IsMain() const { return m_isMain; }
    void SetFixedTitle(const std::string& title) { m_fixedTitle = title; }
    const std::string& DocumentTitle() const { return m_documentTitle; }

Q_SIGNALS:
    // The document's title changed; the frame shows it on the page's tab.
    void TitleChanged(vantor::CWebPage* page);

public:
    // ITabPage
    bool CanClose(bool tell) override;
    bool WindowExists() const override { return !m_destroyed; }
    void DestroyWindow() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onTitleChange(const std::string& title);

    void makeBrowser();

    CMainFrame& m_frame;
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
