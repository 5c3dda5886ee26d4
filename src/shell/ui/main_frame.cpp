#include "shell/ui/main_frame.h"

#include "common/program_folder.h"
#include "core/charsets.h"
#include "core/theme.h"
#include "gui/qt_text.h"
#include "gui/theme_fonts.h"
#include "gui/window_frame.h"
#include "shell/frame_layout.h"
#include "shell/ui/skin_button.h"
#include "shell/ui/tab_strip.h"
#include "shell/ui/web_page.h"
#include "web/web_browser.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vantor {

namespace {

const QColor kBarColour(226, 239, 243);
const QColor kRimColour(136, 171, 194);

// Goes through width and height because QRect counts its last column and row as inside: QRect(0,
// 0, 10, 5) has a right() of 9, not 10.
QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

} // namespace

CMainFrame::CMainFrame(
    WindowPlacement& placement, MainConfig config, IPlatform& platform, IPrompter& prompter, QWidget* parent)
    : QWidget(parent),
      m_placement(placement),
      m_config(std::move(config)),
      m_platform(platform),
      m_prompter(prompter),
      m_bar(new QWidget(this)),
      m_view(new CSimpleWebView(this))
{
    setWindowIcon(QIcon(QStringLiteral(":/images/app_icon.png")));
    createBar();
    m_ready = true;
    m_address->setText(FromGbk(m_config.AddressPrompt()));
    // F10 and Alt (pressed and let go alone) open the main menu, wherever
    // the focus is in this window.
    qApp->installEventFilter(this);
    // The placement's rectangle is the window's outer frame, kept where its
    // title bar can be reached.
    PlaceWindowFrame(*this, {placement.left, placement.top, placement.right, placement.bottom});
    RecalcLayout();
    QTimer::singleShot(kListedPagesDelayMs, this, &CMainFrame::OpenListedPages);
}

CMainFrame::~CMainFrame()
{
    qApp->removeEventFilter(this);
    destroyPages();
}

void CMainFrame::createBar()
{
    QPalette pal = m_bar->palette();
    pal.setColor(QPalette::Window, kBarColour);
    m_bar->setPalette(pal);
    m_bar->setAutoFillBackground(true);
    for (std::size_t k = 0; k < kToolButtons.size(); ++k) {
        const ToolButton& t = kToolButtons[k];
        auto* button = new CSkinButton(QString::fromUtf8(t.captionUtf8), m_bar);
        button->SetPicturesWithCaption(
            31, 31, t.bitmap, t.hoverBitmap, t.hoverBitmap, QString::fromUtf8(t.tooltipUtf8));
        connect(button, &QAbstractButton::clicked, this, [this, id = t.command] { OnCommand(id); });
        m_toolButtons[k] = button;
    }
    m_separator = new CSkinButton(QStringLiteral("L"), m_bar);
    m_separator->SetPictures(6, 31, 170, 170, 170, QString::fromUtf8("输入网址,打开网页"));
    m_separator->setFocusPolicy(Qt::NoFocus); // it only separates
    m_topRim = new CSkinButton(QStringLiteral("T"), m_bar);
    m_topRim->SetRim(CSkinButton::kUpperRim, kRimColour);
    m_bottomRim = new CSkinButton(QStringLiteral("B"), m_bar);
    m_bottomRim->SetRim(CSkinButton::kLowerRim, kRimColour);
    m_address = new QLineEdit(m_bar);
    m_address->setFont(MakeFont(theme::kLargeFont));
    m_address->setAccessibleName(QString::fromUtf8("网址"));
    m_address->setFrame(false);
    m_address->installEventFilter(this);
    m_go = new CSkinButton(QStringLiteral("GO"), m_bar);
    m_go->SetPictures(21, 31, 230, 229, 229, QString::fromUtf8("打开网页"));
    connect(m_go, &QAbstractButton::clicked, this, [this] { OnCommand(Command::Go); });
    m_strip = new CTabStrip(*this, m_bar);
    m_strip->SetMenuHandler([this] { ShowMainMenu(); });
    m_strip->SetCommandHandler([this](Command id) { OnCommand(id); });
}

// The downcast relies on the slots holding CWebPage objects, which is what both AddTab calls in
// this class pass. A null page stays null through the cast.
CWebPage* CMainFrame::PageAt(int index) const { return static_cast<CWebPage*>(m_strip->Tabs().PageAt(index)); }

CWebPage* CMainFrame::CurrentPage() const { return PageAt(m_strip->Tabs().Current()); }

void CMainFrame::ReleasePage(ITabPage* page)
{
    if (m_shownPage == page)
        m_shownPage = nullptr;
    delete static_cast<CWebPage*>(page);
}

int CMainFrame::PageCount() const { return m_strip->Tabs().Count(); }

// Does nothing when the page has no tab or the slots refuse the selection, so layout and title
// follow only a switch that took place.
void CMainFrame::ShowPage(CWebPage& page)
{
    const int index = m_strip->Tabs().IndexOfPage(&page);
    if (index < 0 || m_strip->Tabs().SelectTab(index) != TabResult::Done)
        return;
    RecalcLayout();
    UpdateTitle();
}

// Makes a page and asks for its tab right after the current one: with tab 2 current it passes
// position 3, and with no current tab it passes -1. Callers must expect null, which means that the
// window is closed, the slots are full or AddTab refused. The returned page belongs to the frame
// and lives until its tab is released.
CWebPage* CMainFrame::OpenPage(const std::string& address, bool activate)
{
    TabSlots& tabs = m_strip->Tabs();
    // No free slot: no page is made, so none is left without a tab.
    if (m_closed || tabs.Count() >= TabSlots::kMaxTabs)
        return nullptr;
    // A page opened in the background makes its browser when first shown.
    CWebPage* page = makePage();
    page->NavigateWhenShown(address);
    const int current = tabs.Current();
    if (tabs.AddTab(address, current >= 0 ? current + 1 : -1, activate, page) != TabResult::Done) {
        delete page; // not taken: no page is left without a tab
        return nullptr;
    }
    // An activated page gets its real size and becomes visible here; a background page stays
    // hidden at 1 x 1.
    RecalcLayout();
    return page;
}

// Works like OpenPage but gives the page no address to load, and always asks for it to be
// selected. makePage hands this method to each page as a callback, through which a page can obtain
// a further one.
CWebPage* CMainFrame::OpenBlankPage()
{
    TabSlots& tabs = m_strip->Tabs();
    if (m_closed || tabs.Count() >= TabSlots::kMaxTabs)
        return nullptr;
    CWebPage* page = makePage();
    const int current = tabs.Current();
    if (tabs.AddTab("about:blank", current >= 0 ? current + 1 : -1, true, page) != TabResult::Done) {
        delete page;
        return nullptr;
    }
    RecalcLayout();
    return page;
}

// The new page is a child of the view but has no tab yet, so the caller must either get it into
// the slots or delete it.
CWebPage* CMainFrame::makePage()
{
    auto* page = new CWebPage(
        m_prompter, [this] { return OpenBlankPage(); }, m_view);
    connect(page, &CWebPage::TitleChanged, this, &CMainFrame::onPageTitleChanged);
    connect(page, &CWebPage::DocumentLoaded, this, &CMainFrame::RecalcLayout);
    // Hidden until the layout shows it as the current page.
    page->setGeometry(0, 0, 1, 1);
    page->hide();
    return page;
}

// The signal may come from a background page, so the tab is looked up by page and not assumed to
// be the current one. The window caption is then refreshed from the current page, whichever page
// sent the signal.
void CMainFrame::onPageTitleChanged(CWebPage* page)
{
    const int index = m_strip->Tabs().IndexOfPage(page);
    if (index >= 0)
        m_strip->Tabs().SetTabText(index, page->GetDisplayTitle());
    UpdateTitle();
}

void CMainFrame::OpenDefaultPage() { OpenDefaultPageAndReturn(); }

CWebPage* CMainFrame::OpenDefaultPageAndReturn() { return OpenPage(m_config.DefaultPageAddress(), true); }

// Opens a new tab and leaves the current page as it is. The box holds Unicode text, which is
// converted to GBK for the narrow address string.
void CMainFrame::OpenAddressBoxUrl() { OpenPage(ToGbk(m_address->text()), true); }

// Selects the first page whose IsMain is true; when there is none, nothing changes and no page is
// opened.
void CMainFrame::ShowMainPage()
{
    TabSlots& tabs = m_strip->Tabs();
    for (int i = 0; i < tabs.Count(); ++i) {
        if (PageAt(i) != nullptr && PageAt(i)->IsMain()) {
            if (tabs.SelectTab(i) != TabResult::Done)
                return;
            RecalcLayout();
            UpdateTitle();
            return;
        }
    }
}

void CMainFrame::RecalcLayout()
{
    if (!m_ready)
        return;
    const int w = width();
    m_bar->setGeometry(0, 0, w, kBarHeight);
    const BarLayout l = ComputeBarLayout(w, {0, 0, w, kBarHeight});
    for (std::size_t k = 0; k < m_toolButtons.size(); ++k)
        m_toolButtons[k]->setGeometry(toQRect(l.toolButtons[k]));
    m_separator->setGeometry(toQRect(l.separator));
    m_topRim->setGeometry(toQRect(l.topRim));
    m_address->setGeometry(toQRect(l.addressBox));
    m_bottomRim->setGeometry(toQRect(l.bottomRim));
    m_go->setGeometry(toQRect(l.goButton));
    const QRect strip = toQRect(l.tabStrip);
    if (m_strip->geometry() != strip)
        m_strip->setGeometry(strip);
    m_strip->Tabs().LayoutTabs({0, 0, strip.width(), strip.height()});

    m_view->setGeometry(0, kBarHeight, w, std::max(height() - kBarHeight, 0));
    TabSlots& tabs = m_strip->Tabs();
    if (tabs.Current() < 0 || CurrentPage() == nullptr)
        return;
    const Rect pageRect = PageRectInView({0, 0, m_view->width(), m_view->height()});
    for (int i = 0; i < tabs.Count(); ++i) {
        CWebPage* page = PageAt(i);
        if (page == nullptr)
            continue;
        if (i == tabs.Current()) {
            page->setGeometry(toQRect(pageRect));
            page->LayoutPage();
            page->show();
            // A page that comes to the front takes the keyboard with it.
            if (m_shownPage != page) {
                m_shownPage = page;
                page->TakeFocus();
            }
        } else if (page->isVisible() || page->geometry() != QRect(0, 0, 1, 1)) {
            page->setGeometry(0, 0, 1, 1);
            page->hide();
        }
    }
}

// The strip calls this after SelectTab has succeeded, so the slots already name the new current
// tab and the layout brings up its page.
void CMainFrame::OnTabChanged()
{
    RecalcLayout();
    UpdateTitle();
}

// With no current page it returns early, and the window keeps its last caption.
void CMainFrame::UpdateTitle()
{
    const TabSlots& tabs = m_strip->Tabs();
    CWebPage* page = CurrentPage();
    if (tabs.Current() < 0 || page == nullptr)
        return;
    const std::string title = page->GetDisplayTitle();
    m_strip->Tabs().SetTabText(tabs.Current(), title);
    setWindowTitle(FromGbk(WindowCaption(title)));
}

TabResult CMainFrame::OpenInitialPages()
{
    CWebPage* page = OpenPage(m_config.MainPageFirstAddress(), true);
    if (page == nullptr)
        return TabResult::Refused;
    page->MakeMainPage(m_homePanelFactory ? m_homePanelFactory(*page) : nullptr, m_config.MainPageAddress());
    UpdateTitle();
    return TabResult::Done;
}

// Lines that ParseListedPage rejects are skipped, and the rest open in the background. Once the
// slots are full OpenPage returns null, so the remaining lines add nothing.
void CMainFrame::OpenListedPages()
{
    for (const std::string& line : m_config.ListedPageLines()) {
        ListedPage listed;
        if (!ParseListedPage(line, listed))
            continue;
        CWebPage* page = OpenPage(listed.address, false);
        if (page != nullptr && !listed.title.empty()) {
            // The tab was added with the address, so the listed title is also written to it
            // directly, without waiting for a title signal.
            page->SetFixedTitle(listed.title);
            m_strip->Tabs().SetTabText(m_strip->Tabs().IndexOfPage(page), listed.title);
        }
    }
    m_strip->update();
    UpdateTitle();
}

// The page commands open a new tab on each use, while MainWindow only selects the page that is
// already there.
void CMainFrame::OnCommand(Command id)
{
    switch (id) {
    case Command::MainWindow: ShowMainPage(); break;
    case Command::Directory: OpenPage(m_config.DirectoryAddress(), true); break;
    case Command::OnlineGames: OpenPage(m_config.OnlineGamesAddress(), true); break;
    case Command::Pictures: OpenPage(m_config.PicturesAddress(), true); break;
    case Command::Shopping: OpenPage(m_config.ShoppingAddress(), true); break;
    case Command::Suggestion: OpenPage(m_config.SuggestionAddress(), true); break;
    case Command::Favourites:
    case Command::NovelReader:
    case Command::SystemTools:
    case Command::BudgetPlans:
        // These four are supplied through SetCommand. A missing or empty entry is ignored, since
        // calling an empty std::function would throw.
        if (const auto it = m_commands.find(id); it != m_commands.end() && it->second)
            it->second();
        break;
    case Command::About: ShowAboutDialog(); break;
    // A page that may not close says why itself; the main page is kept by closing all.
    case Command::CloseCurrentTab: {
        [[maybe_unused]] const TabResult closed = m_strip->Tabs().CloseTab(m_strip->Tabs().Current(), false);
        break;
    }
    case Command::CloseAllTabs: {
        [[maybe_unused]] const TabResult closed = m_strip->Tabs().CloseAllTabs();
        break;
    }
    case Command::Go: OpenAddressBoxUrl(); break;
    }
}

// The menu is rebuilt on each showing, and the previous one is kept until then so that MainMenu
// can return it. The chosen command runs after exec has returned, when the menu is already closed.
void CMainFrame::ShowMainMenu()
{
    delete m_mainMenu;
    m_mainMenu = new QMenu(this);
    const std::pair<const char*, Command> items[] = {
        {"主窗口", Command::MainWindow},
        {"网址导航", Command::Directory},
        {"在线游戏", Command::OnlineGames},
        {"图说天下", Command::Pictures},
        {"搞笑视频", Command::Favourites},
        {"购物精选", Command::Shopping},
        {"小说阅读", Command::NovelReader},
        {"系统工具", Command::SystemTools},
        {"装修预算", Command::BudgetPlans},
        {nullptr, Command::Go}, // a separator
        {"意见建议", Command::Suggestion},
        {"关于软件", Command::About},
    };
    for (const auto& [text, command] : items) {
        // The text is tested first, so the Go value in the separator's row is never attached to an
        // action.
        if (text == nullptr) {
            m_mainMenu->addSeparator();
            continue;
        }
        m_mainMenu->addAction(QString::fromUtf8(text))->setData(static_cast<int>(command));
    }
    // exec returns null when the menu is dismissed without a choice.
    const QAction* chosen = m_mainMenu->exec(m_strip->MenuAnchor(m_mainMenu->sizeHint().width()));
    if (chosen != nullptr)
        OnCommand(static_cast<Command>(chosen->data().toInt()));
}

void CMainFrame::ShowAboutDialog()
{
    QDialog about(this);
    about.setWindowTitle(QString::fromUtf8("关于  Vantor"));
    about.setFont(QFont(QString::fromUtf8("宋体"), 9));
    auto* icon = new QLabel(&about);
    icon->setPixmap(
        QPixmap(QStringLiteral(":/images/app_icon.png")).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* version = new QLabel(QStringLiteral("Vantor Ver1.06") + QString::fromUtf8(" 正式版"), &about);
    version->setObjectName(QStringLiteral("version"));
    auto* path = new QPlainTextEdit(&about);
    path->setObjectName(QStringLiteral("path"));
    path->setReadOnly(true);
    path->setTabChangesFocus(true);
    path->setAccessibleName(QString::fromUtf8("程序路径"));
    path->setPlainText(QString::fromStdString((m_config.Folder().Root() / ExecutableName("vantorhub")).Display()));
    path->setMaximumHeight(48);
    auto* notices = new QLabel(QString::fromUtf8("Vantor 小游戏盒，免费网页小游戏随点随玩。\n"
                                                 "游戏版权归各游戏作者所有。\n"
                                                 "意见和建议请在“建议”页告诉我们。"),
        &about);
    auto* ok = new QPushButton(QString::fromUtf8("确定"), &about);
    auto* home = new QPushButton(QString::fromUtf8("软件主页"), &about);
    connect(ok, &QPushButton::clicked, &about, &QDialog::accept);
    ok->setDefault(true); // Enter closes the dialog, as Escape does
    // The home page opens in a tab behind the dialog, which stays open.
    connect(home, &QPushButton::clicked, this, [this] { OpenPage(m_config.InstallationSettings().website, true); });
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(version);
    texts->addWidget(path);
    texts->addWidget(notices);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(home);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(&about);
    layout->addLayout(top);
    layout->addLayout(buttons);
    about.resize(477, 290);
    about.exec();
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}

bool CMainFrame::focusNextPrevChild(bool next)
{
    // The controls the Tab key stops at, as they were made; a page's browser
    // may be made before the panel at its left, so a page's browser comes
    // after everything else of the page.
    QList<QWidget*> stops;
    QList<QWidget*> browser;
    const CWebPage* page = CurrentPage();
    int pageAt = -1;
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (w->window() != this || !w->isVisibleTo(this) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)
            || w->focusProxy() != nullptr)
            continue;
        if (page != nullptr && page->isAncestorOf(w)) {
            if (pageAt < 0)
                pageAt = static_cast<int>(stops.size());
            if (page->IsInBrowser(w)) {
                browser << w;
                continue;
            }
        }
        stops << w;
    }
    if (!browser.isEmpty()) {
        int after = pageAt < 0 ? static_cast<int>(stops.size()) : pageAt;
        while (after < stops.size() && page->isAncestorOf(stops[after]))
            ++after;
        for (QWidget* w : browser)
            stops.insert(after++, w);
    }
    const int at = stops.indexOf(QApplication::focusWidget());
    if (stops.isEmpty() || at < 0)
        return QWidget::focusNextPrevChild(next);
    const int count = static_cast<int>(stops.size());
    QWidget* to = stops[(at + (next ? 1 : count - 1)) % count];
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void CMainFrame::showMainMenuByKey()
{
    // Opened from the keyboard, the menu starts at its first item.
    QTimer::singleShot(0, this, [this] {
        if (m_mainMenu != nullptr && !m_mainMenu->actions().isEmpty())
            m_mainMenu->setActiveAction(m_mainMenu->actions().first());
    });
    ShowMainMenu();
}

bool CMainFrame::windowKey(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Alt was part of something else (Alt+Tab to another window).
    if (type == QEvent::WindowDeactivate && watched == this)
        m_altAlone = false;
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseButtonPress)
        return false;
    // A key event passes from the focus up to the window: it is seen once,
    // at the widget it was sent to.
    QWidget* focus = QApplication::focusWidget();
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this
        || (type != QEvent::MouseButtonPress && watched != (focus != nullptr ? focus : this)))
        return false;
    if (type == QEvent::MouseButtonPress) {
        m_altAlone = false;
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyPress) {
        m_altAlone = key->key() == Qt::Key_Alt && !key->isAutoRepeat();
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
            QTimer::singleShot(0, this, [this] { showMainMenuByKey(); });
            return true;
        }
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        int step = 0;
        if (modifiers == Qt::ControlModifier && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_PageDown))
            step = 1;
        else if ((modifiers == (Qt::ControlModifier | Qt::ShiftModifier)
                     && (key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Tab))
            || (modifiers == Qt::ControlModifier && key->key() == Qt::Key_PageUp))
            step = -1;
        if (step == 0)
            return false;
        stepTabAround(step);
        return true;
    }
    if (key->key() == Qt::Key_Alt && m_altAlone) {
        m_altAlone = false;
        QTimer::singleShot(0, this, [this] { showMainMenuByKey(); });
        return true;
    }
    return false;
}

void CMainFrame::stepTabAround(int step)
{
    TabSlots& tabs = m_strip->Tabs();
    const int count = tabs.Count();
    if (count < 2 || tabs.Current() < 0)
        return;
    if (CWebPage* page = PageAt((tabs.Current() + step + count) % count))
        ShowPage(*page); // the page shown takes the keyboard
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (windowKey(watched, event))
        return true;
    if (watched == m_address && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            OpenAddressBoxUrl();
            return true;
        }
        if (key->modifiers() & Qt::ControlModifier) {
            switch (key->key()) {
            case Qt::Key_A: m_address->selectAll(); return true;
            case Qt::Key_C: m_address->copy(); return true;
            case Qt::Key_V: m_address->paste(); return true;
            case Qt::Key_X: m_address->cut(); return true;
            default: break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Destroys the pages' windows but leaves the page objects and their tabs in place. The flag is set
// before the loop, so a page that asks for a new one while it is being destroyed gets null from
// OpenBlankPage.
void CMainFrame::destroyPages()
{
    if (m_closed)
        return;
    m_closed = true;
    TabSlots& tabs = m_strip->Tabs();
    for (int i = 0; i < tabs.Count(); ++i)
        if (PageAt(i) != nullptr && PageAt(i)->WindowExists())
            PageAt(i)->DestroyWindow();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        Q_EMIT Closing();
        destroyPages();
        const ScreenRect frame = WindowFrame(*this);
        m_placement.left = frame.left;
        m_placement.top = frame.top;
        m_placement.right = frame.right;
        m_placement.bottom = frame.bottom;
        // Never read back (every start computes its rectangle): a record that
        // cannot be written costs nothing.
        (void)WritePlacementRecord(m_placement, m_config.Folder().Placement());
    }
    event->accept();
}

} // namespace vantor
