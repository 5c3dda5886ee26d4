// The main window with the real browser engine.
#include "core/charsets.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/skin_button.h"
#include "shell/ui/tab_strip.h"
#include "shell/ui/web_page.h"
#include "support/fakes.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "web/web_browser.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <filesystem>

using namespace vantor;

namespace {

// Runs a script in a page and waits for its result.
QVariant runScript(CWebPage& page, const QString& script)
{
    // The script's answer arrives through a callback, so the wait has to keep the event loop
    // running. After ten seconds without one the function warns and returns an invalid QVariant,
    // which reads as an empty string or 0.
    QVariant result;
    bool done = false;
    page.Browser().page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning("a page script did not answer");
    return result;
}

std::vector<std::string> captions(CMainFrame& frame)
{
    // Captions come out in tab order with the main page at index 0, so a comparison checks the
    // order as well as the texts.
    std::vector<std::string> out;
    for (int i = 0; i < frame.Strip().Tabs().Count(); ++i)
        out.push_back(frame.Strip().Tabs().Slot(i).caption);
    return out;
}

// A panel of the kind the program's tools put on pages: keyed by a name,
// with a title it changes and says so.
class NamedPanel final : public QWidget, public IPagePanel {
    Q_OBJECT

public:
    // m_title is copied from the member m_name, not from the parameter, which has been moved from
    // by then. This relies on m_name being declared before m_title.
    NamedPanel(std::string name, QWidget* parent) : QWidget(parent), m_name(std::move(name)), m_title(m_name) {}
    QWidget* Widget() override { return this; }
    int BrowserWidth() const override { return 0; }
    std::string Title() const override { return m_title; }
    const std::string& Name() const { return m_name; }
    void Rename(const std::string& title)
    {
        // The title is stored before the callback runs, so a listener that calls Title() gets the
        // new text. Until TellTitleChanges() has been called the function is empty, and calling it
        // would throw.
        m_title = title;
        if (m_titleChanged)
            m_titleChanged();
    }
    // Holds one listener; a second call replaces the first.
    void TellTitleChanges(std::function<void()> changed) override { m_titleChanged = std::move(changed); }
    void PageClosing() override
    {
        // Logs m_name, which Rename() leaves alone, so a renamed panel is still recorded under its
        // first name. The vector belongs to the test and must still exist when the page closes.
        if (closings != nullptr)
            closings->push_back(m_name);
    }
    std::vector<std::string>* closings = nullptr; // the panels told their page closes

private:
    std::string m_name;
    std::string m_title;
    std::function<void()> m_titleChanged;
};

} // namespace

// Drives a complete CMainFrame against a local test server. Qt Test runs the private slots as
// tests in the order declared, with init() before and cleanup() after each, so folder, server and
// platform are new every time. Most tests then call makeFrame() with the text of data/main.htm,
// act through commands, keys or tab slots, and compare the tabs and the window title. Results that
// depend on page loading are polled with the QTRY macros.
class MainFrameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void mainPageAndListedPagesInReverseOrder();
    void newWindowsOpenAsCurrentTabs();
    void backgroundTitleChangesStayInTheirTab();
    void pageScriptsSeeTheExternalObject();
    void aboutAddressesShowTheirText();
    void theMainPageCannotBeClosed();
    void tabListShowsEveryTab();
    void addressBoxKeys();
    void closingWritesThePlacementRecord();
    void frameIsPlacedOnTheScreen();
    void styleOneButtonIsCutFromItsBitmap();
    void menuAndAboutDialog();
    void menuAndTabsFromTheKeyboard();
    void toolButtonsOpenTheirPages();
    void configuredAddressesGoOutWithGbkEscapes();
    void aPanelPageOpenedTwiceIsShownNotDoubled();

private:
    // Takes the whole text of data/main.htm; an empty string leaves each setting at its default,
    // among them about:blank for the main page.
    std::unique_ptr<CMainFrame> makeFrame(const std::string& mainHtm);

    std::unique_ptr<test::TempDir> m_dir;
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<test::RecordingPlatform> m_platform;
    test::RecordingPrompter m_prompter;
    // Not reset by init(): a test that changes it leaves the new rectangle to the tests after it.
    WindowPlacement m_placement = WindowPlacement::Default(1280, 800);
};

void MainFrameTest::init()
{
    m_dir = std::make_unique<test::TempDir>();
    // Holds main.htm, written by makeFrame(), and gconfig.dat, written when the frame closes.
    std::filesystem::create_directory((*m_dir / "data").Bytes());
    m_server = std::make_unique<test::TestServer>();
    m_platform = std::make_unique<test::RecordingPlatform>(*m_dir / "registry.ini");
    // The prompter is a plain member that lives through all tests, so messages left from an
    // earlier one would spoil the counts.
    m_prompter.messages.clear();
    m_server->PutFile("titled.html", "<html><head><title>Titled page</title></head><body>t</body></html>");
    m_server->PutFile("opener.html", "<html><head><title>Opener</title></head><body>o</body></html>");
}

void MainFrameTest::cleanup()
{
    // Each test's frame is a local variable and is gone by now, so nothing in it still uses the
    // server or the folder.
    m_server.reset();
    m_dir.reset();
}

std::unique_ptr<CMainFrame> MainFrameTest::makeFrame(const std::string& mainHtm)
{
    // Both files have to be on disk before MainConfig is built from them below. The site address
    // points at the test server, so opening the home page stays local.
    test::WriteFile(*m_dir / "data/main.htm", mainHtm);
    test::WriteFile(*m_dir / "vantor.ini", "[WEBSITE]\r\n" + m_server->Url("/site") + "\r\n");
    auto frame = std::make_unique<CMainFrame>(m_placement,
        MainConfig(Settings::Read(*m_dir / "vantor.ini"), InstallFolder(m_dir->Native())), *m_platform, m_prompter);
    // qFail() records the failure but does not leave the function. The QFAIL macro would not
    // compile here, as it returns without a value.
    if (frame->OpenInitialPages() != TabResult::Done)
        QTest::qFail("the main page was not opened", __FILE__, __LINE__);
    frame->show();
    return frame;
}

void MainFrameTest::mainPageAndListedPagesInReverseOrder()
{
    // Only the first two lines are usable. The others fail on an empty title, a missing second
    // star and a blank address, so the main page and two listed pages make three tabs.
    const std::string lines = "One*" + m_server->Url("/files/titled.html") + "*\r\nNONE*" + m_server->Url("/hello")
        + "*\r\n*skipped*\r\nTwo*no second star\r\nThree*   *\r\n";
    auto frame = makeFrame("[MAIN_URL_V3]\r\n" + m_server->Url("/files/opener.html") + "\r\n[NEW_URL_BEGIN]\r\n" + lines
        + "[NEW_URL_END]\r\n");
    QTRY_COMPARE(frame->Strip().Tabs().Count(), 3);
    // The list names One first and /hello second, and the tabs show them the other way round. The
    // NONE line has no title, so its address serves as the caption.
    const std::vector<std::string> expected {Gbk("主窗口"), m_server->Url("/hello"), "One"};
    QCOMPARE(captions(*frame), expected);
    QCOMPARE(frame->Strip().Tabs().Current(), 0);
    QCOMPARE(frame->windowTitle(), QString::fromUtf8("Vantor(主窗口)"));
    QVERIFY(frame->PageAt(0)->IsMain());
    QTRY_COMPARE(frame->PageAt(0)->DocumentTitle(), std::string("Opener"));
    QCOMPARE(frame->Strip().Tabs().Slot(0).caption, Gbk("主窗口")); // "the fixed title wins"
    // The listed pages wait in the background without a browser until shown.
    QVERIFY(!frame->PageAt(1)->HasBrowser());
    QVERIFY(!frame->PageAt(2)->HasBrowser());
    QCOMPARE(frame->Strip().Tabs().SelectTab(2), TabResult::Done);
    // Makes the frame act on the new current tab; showing the page is what creates its browser.
    frame->OnTabChanged();
    QVERIFY(frame->PageAt(2)->HasBrowser());
    QTRY_COMPARE(frame->PageAt(2)->DocumentTitle(), std::string("Titled page"));
    // A title given in the list outlasts the document's own, "Titled page".
    QCOMPARE(frame->Strip().Tabs().Slot(2).caption, std::string("One"));
    QVERIFY(!frame->PageAt(1)->HasBrowser());
    QCOMPARE(frame->Strip().Tabs().Slot(1).caption, m_server->Url("/hello"));
    // A tab never shown closes like any other.
    QCOMPARE(frame->Strip().Tabs().CloseTab(1, false), TabResult::Done);
    QCOMPARE(frame->Strip().Tabs().Count(), 2);
    // Closing tab 1 moves the later tab down from index 2 to 1.
    QCOMPARE(frame->Strip().Tabs().Slot(1).caption, std::string("One"));
}

void MainFrameTest::newWindowsOpenAsCurrentTabs()
{
    auto frame = makeFrame("");
    CWebPage* opener = frame->OpenPage(m_server->Url("/files/opener.html"), true);
    QTRY_COMPARE(opener->DocumentTitle(), std::string("Opener"));
    // The closing "true" makes the script's value a plain boolean instead of the window object
    // that window.open returns.
    runScript(*opener,
        QStringLiteral("window.open('%1'); true;").arg(QString::fromStdString(m_server->Url("/files/titled.html"))));
    QTRY_COMPARE(frame->Strip().Tabs().Count(), 3);
    // The main page is 0 and the opener 1, so the new window lands at the end and becomes current.
    QCOMPARE(frame->Strip().Tabs().Current(), 2);
    QTRY_COMPARE(frame->Strip().Tabs().Slot(2).caption, std::string("Titled page"));
    QCOMPARE(frame->windowTitle(), QStringLiteral("Titled page - Vantor"));
}

void MainFrameTest::backgroundTitleChangesStayInTheirTab()
{
    auto frame = makeFrame("");
    CWebPage* background = frame->OpenPage(m_server->Url("/files/opener.html"), false);
    QVERIFY(!background->HasBrowser());
    background->Browser(); // asked for: made while the page stays in the background
    QTRY_COMPARE(background->DocumentTitle(), std::string("Opener"));
    runScript(*background, QStringLiteral("document.title = 'Changed'; true;"));
    // This tab was opened without a fixed title, so it follows the document. The window title
    // stays with tab 0, which is still current.
    QTRY_COMPARE(frame->Strip().Tabs().Slot(1).caption, std::string("Changed"));
    QCOMPARE(frame->windowTitle(), QString::fromUtf8("Vantor(主窗口)"));
}

void MainFrameTest::pageScriptsSeeTheExternalObject()
{
    auto frame = makeFrame("");
    CWebPage* page = frame->OpenPage(m_server->Url("/files/opener.html"), true);
    QTRY_COMPARE(page->DocumentTitle(), std::string("Opener"));
    QCOMPARE(runScript(*page, QStringLiteral("window.external.xxTest")).toString(), QStringLiteral("Wibble"));
    QCOMPARE(runScript(*page, QStringLiteral("window.external.xxyyzz")).toString(), QStringLiteral("Wibble"));
    // An unknown name throws, where an ordinary script object would just give undefined.
    QCOMPARE(
        runScript(*page, QStringLiteral("try { window.external.abc; 'no error' } catch (e) { e.name }")).toString(),
        QStringLiteral("ReferenceError"));
    // A script error shows no dialog; the page goes on.
    runScript(*page, QStringLiteral("setTimeout(function () { undefinedFunction(); }, 0); true;"));
    // The error above is raised from a timer, outside the script that runScript() waits for. A
    // correct sum afterwards shows that the page still runs scripts.
    QCOMPARE(runScript(*page, QStringLiteral("1 + 1")).toInt(), 2);
}

void MainFrameTest::aboutAddressesShowTheirText()
{
    auto frame = makeFrame("");
    CWebPage* page = frame->OpenPage(Gbk("about:我的游戏收藏"), true);
    // The body may not exist yet while the page loads; the script then answers with an empty
    // string and the comparison is tried again.
    QTRY_COMPARE(runScript(*page, QStringLiteral("document.body ? document.body.innerText : ''")).toString(),
        QString::fromUtf8("我的游戏收藏"));
    // The page has no title of its own, so the caption is the full address, prefix included.
    QTRY_COMPARE(frame->Strip().Tabs().Slot(1).caption, Gbk("about:我的游戏收藏"));
    CWebPage* blank = frame->OpenPage("about:blank", true);
    // about:blank is the exception to the rule above: it stays empty and does not show the word
    // "blank".
    QCOMPARE(runScript(*blank, QStringLiteral("document.body ? document.body.innerText : ''")).toString(), QString());
}

void MainFrameTest::theMainPageCannotBeClosed()
{
    auto frame = makeFrame("");
    TabSlots& tabs = frame->Strip().Tabs();
    QCOMPARE(tabs.CloseTab(0, false), TabResult::Refused);
    QCOMPARE(m_prompter.messages, std::vector<std::string> {Gbk("主窗口不能关闭")});
    frame->OnCommand(Command::CloseCurrentTab);
    // The command meets the same refusal, as the main page is the current tab, and adds a second
    // message.
    QCOMPARE(m_prompter.messages.size(), std::size_t(2));
    for (int i = 0; i < 3; ++i)
        frame->OpenPage("about:blank", true);
    QCOMPARE(tabs.Count(), 4);
    frame->OnCommand(Command::CloseAllTabs);
    // One main page and three blank ones make four tabs; closing all removes the three and keeps
    // the first.
    QCOMPARE(tabs.Count(), 1);
    QVERIFY(frame->PageAt(0)->IsMain());
    QCOMPARE(tabs.Current(), 0);
    QCOMPARE(m_prompter.messages.size(), std::size_t(2)); // "closing all says nothing"
}

void MainFrameTest::tabListShowsEveryTab()
{
    auto frame = makeFrame("");
    frame->OpenPage("about:blank", true);
    frame->OpenPage("about:blank", true);
    QCOMPARE(frame->Strip().Tabs().SelectTab(1), TabResult::Done);
    QStringList seen;
    // ShowTabList() does not return until the menu has closed, so the timer that reads and
    // operates the menu has to be set beforehand.
    QTimer::singleShot(300, this, [&] {
        QMenu* menu = frame->Strip().TabListMenu();
        for (QAction* a : menu->actions())
            seen << (a->isSeparator() ? QStringLiteral("-")
                                      : a->text() + (a->isChecked() ? QStringLiteral("*") : QString()));
        // Two commands and a separator come before the tabs, so tab n is entry n + 3, and entry 5
        // is tab 2.
        QAction* third = menu->actions().value(5);
        menu->setActiveAction(third);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    frame->Strip().ShowTabList();
    QCOMPARE(seen.size(), 6);
    QCOMPARE(seen.mid(0, 3),
        (QStringList {QString::fromUtf8("关闭当前页"), QString::fromUtf8("关闭所有页"), QStringLiteral("-")}));
    // Entry 4 is tab 1, selected before the menu opened, and so the one with the check mark.
    QVERIFY(seen[4].endsWith(u'*'));
    QCOMPARE(frame->Strip().Tabs().Current(), 2); // "choosing the third item selects tab 2"
}

void MainFrameTest::addressBoxKeys()
{
    auto frame = makeFrame("");
    QLineEdit& box = frame->AddressBox();
    QCOMPARE(box.text(), QString::fromUtf8("http://打开网址"));
    box.setText(QStringLiteral("about:blank"));
    // Puts the cursor at the start with nothing selected, so the selection checked next can only
    // come from Ctrl+A.
    box.setCursorPosition(0);
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(box.selectedText(), QStringLiteral("about:blank"));
    QTest::keyClick(&box, Qt::Key_Return);
    // Return opens the address in a new current tab; the main page keeps its own.
    QCOMPARE(frame->Strip().Tabs().Count(), 2);
    QCOMPARE(frame->Strip().Tabs().Current(), 1);
    QCOMPARE(frame->Strip().Tabs().Slot(1).caption, std::string("about:blank"));
}

// Also run under a real window manager on a 1280x800 screen (main_frame_wm_tests),
// where the window's frame and title bar are its own.
void MainFrameTest::frameIsPlacedOnTheScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Must be set before makeFrame(), which hands the placement to the frame's constructor.
    m_placement = WindowPlacement::Default(screen->size().width(), screen->size().height());
    auto frame = makeFrame("");
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    // The start's rectangle is the outer frame, title bar and all.
    const QRect wanted(
        m_placement.left, m_placement.top, m_placement.right - m_placement.left, m_placement.bottom - m_placement.top);
    // Polled, because a window manager may move and decorate the window some time after it is
    // first shown.
    QTRY_COMPARE(frame->frameGeometry(), wanted);
    QVERIFY(screen->availableGeometry().contains(frame->frameGeometry().topLeft()));
}

void MainFrameTest::closingWritesThePlacementRecord()
{
    auto frame = makeFrame("");
    frame->move(100, 50);
    frame->close();
    const std::string record = test::ReadFile(*m_dir / "data/gconfig.dat");
    // A failed comparison leaves the test, so a missing or short file stops here, before the bytes
    // at offset 16 are read.
    QCOMPARE(record.size(), std::size_t(516));
    QCOMPARE(std::string(record.data() + 16, 3), std::string("C:\\"));
}

void MainFrameTest::styleOneButtonIsCutFromItsBitmap()
{
    CSkinButton button(QStringLiteral("ok"));
    button.resize(80, 30);
    const QImage shot = button.grab().toImage();
    const QImage band(QStringLiteral(":/images/bitmaps/224.png"));
    // Without the bitmap the colours compared below would mean nothing.
    QVERIFY(!band.isNull());
    // The band starts at row 4 of the button, so button row 4 + n shows bitmap row n, and row 2 is
    // still background.
    QCOMPARE(shot.pixelColor(0, 2), QColor(240, 240, 240)); // "above the band"
    QCOMPARE(shot.pixelColor(0, 4 + 11), band.pixelColor(0, 11)); // "the left end"
    // The right part is aligned to the bitmap's right end: 300 - 80 = 220, so button column 79
    // shows column 299.
    QCOMPARE(shot.pixelColor(79, 4 + 11), band.pixelColor(299, 11)); // "the right end"
    // 45 + 220 = 265, so this column already belongs to the right part and the seam lies at or
    // before it.
    QCOMPARE(shot.pixelColor(45, 4 + 1), band.pixelColor(265, 1));
}

void MainFrameTest::menuAndTabsFromTheKeyboard()
{
    auto frame = makeFrame("");
    frame->activateWindow();
    // Key events go to the focus widget, and there is none until the window is active.
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    frame->AddressBox().setFocus();
    // F10, and Alt let go alone, open the main menu; Alt with another key does not.
    const struct {
        const char* keys;
        std::function<void(QWidget*)> press;
        bool opens;
    } cases[] = {
        {"F10", [](QWidget* w) { QTest::keyClick(w, Qt::Key_F10); }, true},
        {"Alt",
            [](QWidget* w) {
                QTest::keyPress(w, Qt::Key_Alt);
                QTest::keyRelease(w, Qt::Key_Alt);
            },
            true},
        {"Alt+A",
            [](QWidget* w) {
                // Another key arrives while Alt is down, so letting Alt go afterwards no longer
                // counts as Alt alone.
                QTest::keyPress(w, Qt::Key_Alt);
                QTest::keyClick(w, Qt::Key_A, Qt::AltModifier);
                QTest::keyRelease(w, Qt::Key_Alt);
            },
            false},
    };
    for (const auto& c : cases) {
        bool opened = false;
        QTimer closer;
        // Ticks repeatedly because the moment the menu opens is not known. Closing the menu from
        // here also ends any event loop it runs, so the test can go on.
        connect(&closer, &QTimer::timeout, this, [&] {
            // Opened from the keyboard, at its first item.
            if (QMenu* menu = frame->MainMenu();
                menu != nullptr && menu->isVisible() && menu->activeAction() == menu->actions().value(0)) {
                opened = true;
                menu->close();
            }
        });
        closer.start(20);
        // Sent to whatever has the focus, the way a real key press would arrive.
        c.press(QApplication::focusWidget());
        // The menu opens from the event loop (and is closed there).
        QCoreApplication::processEvents();
        if (c.opens)
            QTRY_VERIFY2(opened, c.keys);
        else
            QVERIFY2(!opened, c.keys);
    }

    // The current tab is one stop of the Tab key; Left and Right choose the
    // tab beside it, and the focus goes along.
    frame->OpenPage("about:blank", false);
    TabSlots& tabs = frame->Strip().Tabs();
    QCOMPARE(tabs.Current(), 0);
    CTabButton* first = frame->Strip().Button(0);
    QCOMPARE(first->focusPolicy(), Qt::TabFocus);
    // Just the current tab accepts the Tab key, so the strip is a single stop however many tabs
    // are open.
    QCOMPARE(frame->Strip().Button(1)->focusPolicy(), Qt::NoFocus);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Right);
    QCOMPARE(tabs.Current(), 1);
    QCOMPARE(QApplication::focusWidget(), frame->Strip().Button(1));
    // The focus policy moves with the current tab: the one left behind drops out of the Tab order.
    QCOMPARE(first->focusPolicy(), Qt::NoFocus);
    QTest::keyClick(frame->Strip().Button(1), Qt::Key_Left);
    QCOMPARE(tabs.Current(), 0);
    // Space on the new-page button opens a page.
    QTest::keyClick(frame->Strip().Button(TabSlots::kNewPageSlot), Qt::Key_Space);
    // The main page, the one opened in the background and this new one.
    QCOMPARE(tabs.Count(), 3);

    // Ctrl+Tab and Ctrl+PgDown go to the next tab, Ctrl+Shift+Tab and
    // Ctrl+PgUp to the one before, round the ends, from wherever the focus
    // is; the page shown takes the keyboard.
    frame->ShowPage(*frame->PageAt(0));
    // With three tabs, the steps go 0, 1, 2 and round to 0, then back round to 2 and 1, then
    // forward to 2 and 0. Both ends are crossed. Qt reports Shift+Tab as Key_Backtab, hence the
    // separate key.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int tab;
    } steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Tab, Qt::ControlModifier, 2},
        {Qt::Key_Tab, Qt::ControlModifier, 0},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 2},
        {Qt::Key_PageDown, Qt::ControlModifier, 0},
    };
    for (const auto& s : steps) {
        // Looked up again at every step, since each switch moves the focus into another page and
        // the next shortcut has to work from there.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus != nullptr);
        QTest::keyClick(focus, s.key, s.modifiers);
        QCOMPARE(tabs.Current(), s.tab);
        QVERIFY(frame->PageAt(s.tab)->isAncestorOf(QApplication::focusWidget()));
    }
    // Tab alone still goes through the window's controls.
    frame->AddressBox().setFocus();
    QTest::keyClick(&frame->AddressBox(), Qt::Key_Tab);
    // The last step above ended on tab 0, and a plain Tab must not change that.
    QCOMPARE(tabs.Current(), 0);
}

void MainFrameTest::menuAndAboutDialog()
{
    auto frame = makeFrame("");
    QStringList items;
    // As with the tab list, ClickSlot() returns after the menu has closed, so the timer is set
    // first and the list is complete when it is compared.
    QTimer::singleShot(300, this, [&] {
        for (QAction* a : frame->MainMenu()->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        frame->MainMenu()->close();
    });
    frame->Strip().ClickSlot(TabSlots::kMenuSlot);
    QCOMPARE(items,
        (QStringList {QString::fromUtf8("主窗口"), QString::fromUtf8("网址导航"), QString::fromUtf8("在线游戏"),
            QString::fromUtf8("图说天下"), QString::fromUtf8("搞笑视频"), QString::fromUtf8("购物精选"),
            QString::fromUtf8("小说阅读"), QString::fromUtf8("系统工具"), QString::fromUtf8("装修预算"),
            QStringLiteral("-"), QString::fromUtf8("意见建议"), QString::fromUtf8("关于软件")}));

    QString version;
    QString path;
    // Runs inside the dialog's modal loop; OnCommand() returns once accept() has closed the
    // dialog.
    QTimer::singleShot(300, this, [&] {
        auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(about != nullptr);
        QCOMPARE(about->windowTitle(), QString::fromUtf8("关于  Vantor"));
        // Copied into locals while the dialog is up, so the checks after it do not need its
        // widgets.
        version = about->findChild<QLabel*>(QStringLiteral("version"))->text();
        path = about->findChild<QPlainTextEdit*>(QStringLiteral("path"))->toPlainText();
        for (QPushButton* b : about->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8("软件主页"))
                b->click();
        QVERIFY(about->isVisible()); // the home page opens behind the dialog
        about->accept();
    });
    frame->OnCommand(Command::About);
    QCOMPARE(version, QString::fromUtf8("Vantor Ver1.06 正式版"));
    // Compares the end alone, because the folder in front depends on where the tests run.
    QVERIFY(path.endsWith(QStringLiteral("/vantorhub")));
    QCOMPARE(frame->Strip().Tabs().Count(), 2);
    // The address is the [WEBSITE] value written by makeFrame(), which shows that the button uses
    // the configured site.
    QCOMPARE(frame->Strip().Tabs().Slot(1).caption, m_server->Url("/site"));
}

void MainFrameTest::toolButtonsOpenTheirPages()
{
    test::WriteFile(*m_dir / "local.html", "<html><head><title>Local</title></head><body>l</body></html>");
    // The setting holds a bare file path with no scheme, and the page still loads, as its title
    // proves.
    auto frame = makeFrame("[BUTTON_WZ_URL_V2]\r\n" + (*m_dir / "local.html").Bytes() + "\r\n");
    frame->OnCommand(Command::Directory);
    QCOMPARE(frame->Strip().Tabs().Current(), 1);
    QTRY_COMPARE(frame->Strip().Tabs().Slot(1).caption, std::string("Local"));
    frame->OnCommand(Command::MainWindow);
    QCOMPARE(frame->Strip().Tabs().Current(), 0);
    // A second call while the main page is already shown adds no tab.
    frame->OnCommand(Command::MainWindow);
    QCOMPARE(frame->Strip().Tabs().Count(), 2);
    // Commands of other parts of the program run what they were given.
    int novels = 0;
    frame->OnCommand(Command::NovelReader); // nothing given yet: nothing happens
    frame->SetCommand(Command::NovelReader, [&novels] { ++novels; });
    frame->OnCommand(Command::NovelReader);
    // Two calls but one run: the call made before SetCommand() is dropped, not kept for later.
    QCOMPARE(novels, 1);
    QCOMPARE(frame->Strip().Tabs().Count(), 2);
}

void MainFrameTest::configuredAddressesGoOutWithGbkEscapes()
{
    // A configured address with Chinese text in its query, as data/main.htm holds it (GBK).
    auto frame = makeFrame("[BUTTON_WZ_URL_V2]\r\n" + m_server->Url("/hello?k=") + Gbk("中文") + "\r\n");
    frame->OnCommand(Command::Directory);
    // Gives the raw target of the matching request, escapes intact, or an empty string until it
    // has arrived. Checking the path and "k=" passes over other requests the browser may send.
    const auto asked = [&] {
        for (const auto& r : m_server->Requests())
            if (r.path == "/hello" && r.target.find("k=") != std::string::npos)
                return r.target;
        return std::string();
    };
    // Each GBK byte is escaped by itself: D6 D0 for the first character and CE C4 for the second.
    // UTF-8 would have sent six escapes, beginning with %E4.
    QTRY_COMPARE(asked(), std::string("/hello?k=%D6%D0%CE%C4"));
}

// A page of a panel kind: opened once, then shown; a title the panel changes
// reaches its tab and the caption as the panel tells it; closing its tab
// deletes the page and its panel at once.
void MainFrameTest::aPanelPageOpenedTwiceIsShownNotDoubled()
{
    auto frame = makeFrame("");
    int made = 0;
    // The second function looks for an open panel with this name; the first makes one when none
    // matches. The counter therefore tells a new panel from one shown again.
    const auto open = [&](const std::string& name) {
        return frame->OpenPanelPage<NamedPanel>(
            [&](CWebPage& page) {
                ++made;
                return std::make_unique<NamedPanel>(name, &page);
            },
            [&](const NamedPanel& panel) { return panel.Name() == name; });
    };
    NamedPanel* a = open("A");
    QVERIFY(a != nullptr);
    QCOMPARE(frame->Strip().Tabs().Count(), 2);
    QCOMPARE(frame->Strip().Tabs().Slot(1).caption, std::string("A"));
    QCOMPARE(frame->windowTitle(), QStringLiteral("A - Vantor"));
    NamedPanel* b = open("B");
    QCOMPARE(frame->Strip().Tabs().Count(), 3);
    QCOMPARE(frame->Strip().Tabs().Current(), 2);
    QCOMPARE(open("A"), a);
    // The third call made nothing: it returned the same pointer and switched back to tab 1.
    QCOMPARE(made, 2);
    QCOMPARE(frame->Strip().Tabs().Count(), 3);
    QCOMPARE(frame->Strip().Tabs().Current(), 1); // the open page is shown
    // Without a condition the answer here is A, which is both the earlier of the two panels in tab
    // order and the one shown.
    QCOMPARE(frame->FindPage<NamedPanel>(), a);
    QCOMPARE(frame->FindPage<NamedPanel>([](const NamedPanel& p) { return p.Name() == "B"; }), b);

    b->Rename("B renamed");
    // Compared without polling, since Rename() calls the listener directly and the tab has changed
    // by the time it returns.
    QCOMPARE(frame->Strip().Tabs().Slot(2).caption, std::string("B renamed"));
    // A page in the background changes its tab, not the caption.
    QCOMPARE(frame->windowTitle(), QStringLiteral("A - Vantor"));
    a->Rename("A renamed");
    QCOMPARE(frame->windowTitle(), QStringLiteral("A renamed - Vantor"));

    // Taken while the panel is alive: a QPointer turns null when its object is destroyed, whereas
    // b itself would be left dangling.
    QPointer<NamedPanel> closed = b;
    std::vector<std::string> closings;
    b->closings = &closings;
    QCOMPARE(frame->Strip().Tabs().CloseTab(2, false), TabResult::Done);
    // Null straight after the call, with no event loop in between, so the deletion is not
    // deferred.
    QVERIFY(closed.isNull());
    QCOMPARE(closings, std::vector<std::string> {"B"}); // told before it went
    // The search goes by name, which renaming did not change, so an empty result means that the
    // page is gone from the frame.
    QCOMPARE(frame->FindPage<NamedPanel>([](const NamedPanel& p) { return p.Name() == "B"; }), nullptr);
}

// Supplies main() with an application object and runs the slots. The moc file is included below
// because classes with Q_OBJECT are defined in this source file rather than in a header.
QTEST_MAIN(MainFrameTest)
#include "main_frame_test.moc"
