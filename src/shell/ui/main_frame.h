#pragma once

#include "core/placement.h"
#include "core/platform.h"
#include "shell/commands.h"
#include "shell/main_config.h"
#include "shell/tab_slots.h"
#include "shell/ui/web_page.h"

#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QLineEdit;
class QMenu;

namespace vantor {

class CSkinButton;
class CTabStrip;

// The view below the bar: the parent of every page; it draws nothing itself.
class CSimpleWebView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CSimpleWebView)

public:
    explicit CSimpleWebView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override {}
};

// The main window: a bar with eight tool buttons, the address box, the GO
// button and the tab strip, and below it the current tab's page.
class CMainFrame final : public QWidget, public ITabOwner {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CMainFrame)

public:
    static constexpr int kBarHeight = 75;
    static constexpr int kListedPagesDelayMs = 100;

    CMainFrame(WindowPlacement& placement, MainConfig config, IPlatform& platform, IPrompter& prompter,
        QWidget* parent = nullptr);
    ~CMainFrame() override;

    CWebPage* OpenPage(const std::string& address, bool activate);
    CWebPage* OpenBlankPage();
    void OpenDefaultPage() override;
    CWebPage* OpenDefaultPageAndReturn();
    void OpenAddressBoxUrl();
    void ShowMainPage();
    void RecalcLayout();
    void OnTabChanged() override;
    // A closed page is deleted at once (a child of the view, it would go with it).
    void ReleasePage(ITabPage* page) override;
    void UpdateTitle();
    [[nodiscard]] TabResult OpenInitialPages();
    void OpenListedPages();
    // Runs a command of the tool buttons, the menus and the GO button.
    void OnCommand(Command id);
    void ShowAboutDialog();
    // The main menu under the menu button (also F10 and Alt).
    void ShowMainMenu();

    // Pages that host a panel of the program's own (a tool, a list): the
    // frame owns them like every page, and only the frame touches the tabs.
    // FindPage: the panel of type P of an open page (the first one `which`
    // accepts, when given), or null.
    template <typename P> P* FindPage(const std::function<bool(const P&)>& which = {}) const
    {
        return findPanel<P>(which).first;
    }
    // Shows the page of the panel FindPage finds; when there is none, opens
    // a page, gives it the panel `make` builds for it and shows it. The
    // panel, or null when no tab is free.
    template <typename P>
    P* OpenPanelPage(
        const std::function<std::unique_ptr<P>(CWebPage&)>& make, const std::function<bool(const P&)>& which = {})
    {
        if (const auto [open, page] = findPanel<P>(which); open != nullptr) {
            ShowPage(*page);
            return open;
        }
        return NewPanelPage<P>(make);
    }
    // Always a new page with the panel `make` builds (a search of its own).
    template <typename P> P* NewPanelPage(const std::function<std::unique_ptr<P>(CWebPage&)>& make)
    {
        CWebPage* page = OpenPage("about:blank", true);
        if (page == nullptr)
            return nullptr;
        P* panel = page->AddPanel(make(*page));
        page->RefreshTitle();
        page->TakeFocus();
        return panel;
    }
    // Selects the tab of an open page.
    void ShowPage(CWebPage& page);
    int PageCount() const;

    CTabStrip& Strip() const { return *m_strip; }
    QLineEdit& AddressBox() const { return *m_address; }
    CSimpleWebView& View() const { return *m_view; }
    CWebPage* PageAt(int index) const;
    CWebPage* CurrentPage() const;
    const MainConfig& Config() const { return m_config; }
    IPrompter& Prompter() const { return m_prompter; }
    // The menu behind the menu button, as last shown (for tests).
    QMenu* MainMenu() const { return m_mainMenu; }

    // What other subsystems put into the shell: the main page's panel and the
    // favourites command. Without them the main page is all browser and the
    // command does nothing.
    using PanelFactory = std::function<std::unique_ptr<IPagePanel>(CWebPage& page)>;
    void SetHomePanelFactory(PanelFactory factory) { m_homePanelFactory = std::move(factory); }
    // What a command of another part of the program does (the favourites
    // page of the game centre, the companions' novel reader).
    void SetCommand(Command id, std::function<void()> command) { m_commands[id] = std::move(command); }

Q_SIGNALS:
    // The window is closing: windows that belong with it close too.
    void Closing();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab: the bar's controls, then the current page's panels,
    // then its browser, in the order they stand.
    bool focusNextPrevChild(bool next) override;

private:
    template <typename P> std::pair<P*, CWebPage*> findPanel(const std::function<bool(const P&)>& which) const
    {
        for (int i = 0; i < PageCount(); ++i)
            if (CWebPage* page = PageAt(i))
                for (IPagePanel* hosted : page->Panels())
                    if (auto* panel = dynamic_cast<P*>(hosted); panel != nullptr && (!which || which(*panel)))
                        return {panel, page};
        return {nullptr, nullptr};
    }
    void createBar();
    void destroyPages();
    CWebPage* makePage();
    void onPageTitleChanged(CWebPage* page);
    // The window's own keys, wherever the focus is: F10, or Alt pressed and
    // let go alone, open the main menu; Ctrl+Tab and Ctrl+PgDown show the
    // next tab, Ctrl+Shift+Tab and Ctrl+PgUp the one before (round the ends).
    bool windowKey(QObject* watched, QEvent* event);
    void showMainMenuByKey();
    void stepTabAround(int step);

    WindowPlacement& m_placement;
    MainConfig m_config;
    IPlatform& m_platform;
    IPrompter& m_prompter;
    QWidget* m_bar;
    std::array<CSkinButton*, 8> m_toolButtons {};
    CSkinButton* m_separator = nullptr;
    CSkinButton* m_topRim = nullptr;
    CSkinButton* m_bottomRim = nullptr;
    CSkinButton* m_go = nullptr;
    QLineEdit* m_address = nullptr;
    CTabStrip* m_strip = nullptr;
    CSimpleWebView* m_view;
    QMenu* m_mainMenu = nullptr;
    PanelFactory m_homePanelFactory;
    std::map<Command, std::function<void()>> m_commands;
    bool m_ready = false;
    bool m_closed = false;
    bool m_altAlone = false;
    // The page last brought to the front (it was given the focus).
    const CWebPage* m_shownPage = nullptr;
};

} // namespace vantor
