// Every window of the main program from the keyboard: the Tab key reaches
// each control and leaves each again (Shift+Tab too), and each control has a
// name a screen reader can say.

#include "cleaner/junk_rules.h"
#include "cleaner/ui/clean_start_dialog.h"
#include "cleaner/ui/cleaner_panel.h"
#include "cleaner/ui/junk_scan_dialog.h"
#include "common/file_system.h"
#include "core/charsets.h"
#include "core/section_file.h"
#include "core/settings.h"
#include "filetools/ui/batch_dialogs.h"
#include "filetools/ui/find_dialogs.h"
#include "filetools/ui/folder_list.h"
#include "filework/ui/file_op_dialog.h"
#include "filework/ui/tick_list.h"
#include "games/ui/game_centre.h"
#include "games/ui/panels.h"
#include "games/ui/play_window.h"
#include "gui/qt_translations.h"
#include "hub/main_app.h"
#include "net/ui/transfer_dialog.h"
#include "plans/ui/plan_panels.h"
#include "shell/ui/main_frame.h"
#include "support/fakes.h"
#include "support/listed.h"
#include "support/test_server.h"
#include "support/test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

using namespace vantor;

class WindowWalkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void everyPageOfTheMainWindow();
    void everyToolWindowAndDialog();

private:
    std::unique_ptr<test::TempDir> m_dir;
    std::unique_ptr<test::RecordingPlatform> m_platform;
    test::RecordingPrompter m_prompter;
    std::unique_ptr<CMainApp> m_app;
};

namespace {

// A control: a widget of `window` the Tab key stops at. A widget that hands
// its focus on (a browser to its view) is no stop itself.
bool isStop(const QWidget* w, const QWidget* window)
{
    return w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
        && w->focusProxy() == nullptr;
}

// The widget a screen reader names for a stop without a name of its own:
// the one it is the focus of, or the browser whose page it shows.
QWidget* namedControl(QWidget* stop)
{
    for (QWidget* p = stop->parentWidget(); p != nullptr; p = p->parentWidget())
        if (p->focusProxy() == stop || p->inherits("QWebEngineView"))
            return p;
    return stop;
}

QString accessibleName(QWidget* w)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
    return i != nullptr ? i->text(QAccessible::Name) : QString();
}

QByteArray describe(const QWidget* w)
{
    return (QByteArray(w->metaObject()->className()) + " '" + w->objectName().toUtf8() + "' "
        + accessibleName(const_cast<QWidget*>(w)).toUtf8());
}

// Walks `window` with Tab, then with Shift+Tab, from its first control.
void walk(QWidget* window, const QByteArray& what)
{
    window->activateWindow();
    // A busy machine may take a while to hand the window the focus.
    QVERIFY2(QTest::qWaitForWindowActive(window, 30000),
        QByteArray(what + (window->isVisible() ? " (shown)" : " (hidden)")).constData());
    QList<QWidget*> stops;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (isStop(w, window))
            stops << w;
    QVERIFY2(!stops.isEmpty(), what.constData());
    for (QWidget* stop : stops)
        QVERIFY2(!accessibleName(stop).isEmpty() || !accessibleName(namedControl(stop)).isEmpty(),
            QByteArray(what + ": no name for " + describe(stop)).constData());
    for (const Qt::KeyboardModifiers direction : {Qt::NoModifier, Qt::ShiftModifier}) {
        stops.front()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), stops.front());
        QSet<QWidget*> seen {stops.front()};
        for (int press = 0; press < 2 * stops.size() + 4 && seen.size() < stops.size(); ++press) {
            QWidget* from = QApplication::focusWidget();
            QVERIFY2(from != nullptr, what.constData());
            QTest::keyClick(from, Qt::Key_Tab, direction);
            // A list or an editor that keeps the Tab key traps the keyboard.
            QTRY_VERIFY2(
                QApplication::focusWidget() != from, QByteArray(what + ": Tab stays in " + describe(from)).constData());
            seen.insert(QApplication::focusWidget());
        }
        for (QWidget* stop : stops)
            QVERIFY2(seen.contains(stop),
                QByteArray(
                    what + (direction == Qt::NoModifier ? ": Tab" : ": Shift+Tab") + " never reaches " + describe(stop))
                    .constData());
    }
}

// Walks the modal window `open` shows, then closes it.
void walkModal(const QByteArray& what, const std::function<void()>& open)
{
    bool walked = false;
    QTimer::singleShot(0, [&] {
        QWidget* shown = QApplication::activeModalWidget();
        if (shown == nullptr)
            return;
        walk(shown, what);
        walked = true;
        if (auto* dialog = qobject_cast<QDialog*>(shown))
            dialog->reject();
        else
            shown->close();
    });
    open();
    QVERIFY2(walked, QByteArray(what + ": no window was shown").constData());
}

} // namespace

void WindowWalkTest::initTestCase()
{
    // As the program does before its first window; where the system has no
    // translations Qt's texts stay English, which no check here reads.
    (void)LoadQtChineseTranslations(*QCoreApplication::instance());
}

void WindowWalkTest::init()
{
    m_dir = std::make_unique<test::TempDir>();
    std::filesystem::create_directories((*m_dir / "data/game").Bytes());
    std::string catalogue
        = Gbk("赛车\t极品赛车\thttp://127.0.0.1:9/a.htm\r\n休闲\t泡泡龙\thttp://127.0.0.1:9/b.htm\r\n");
    CTextReader::XorWithKey(catalogue.data(), catalogue.size(), settings::CatalogueKey.defaultValue);
    test::WriteFile(*m_dir / "data/gamelist.dat", catalogue);
    test::WriteFile(*m_dir / "data/main.htm",
        "[GAME_LIST_BEGIN]\r\nv2,News,url,5,,about:blank,,\r\n[GAME_LIST_END]\r\n"
        "");
    m_platform = std::make_unique<test::RecordingPlatform>(*m_dir / "registry.ini");
    m_app = std::make_unique<CMainApp>(*m_platform, m_prompter, InstallFolder(m_dir->Native()));
    QVERIFY(m_app->Start({"run"}, QSize(1280, 800)));
    QVERIFY(QTest::qWaitForWindowExposed(m_app->MainWindow()));
}

void WindowWalkTest::cleanup()
{
    if (m_app)
        m_app->Exit();
    m_app.reset();
    m_platform.reset();
    m_dir.reset();
}

void WindowWalkTest::everyPageOfTheMainWindow()
{
    auto* frame = static_cast<CMainFrame*>(m_app->MainWindow());
    const auto current = [frame] { return frame->CurrentPage(); };
    QTRY_VERIFY(current() != nullptr && current()->PanelOf<CGameHomePanel>() != nullptr);
    // The main page gives the keyboard to its search box.
    QTRY_COMPARE(
        QApplication::focusWidget(), static_cast<QWidget*>(&current()->PanelOf<CGameHomePanel>()->SearchBox()));
    walk(frame, "main page");
    if (QTest::currentTestFailed())
        return;

    const struct {
        const char* what;
        std::function<void()> open;
        // What the page gives the keyboard to when it opens; null: its first control.
        std::function<QWidget*()> focus;
    } pages[] = {
        // Lists with rows in them: a list that keeps the Tab key traps it there.
        {"search page",
            [&] {
                CGameHomePanel* home = current()->PanelOf<CGameHomePanel>();
                home->SearchBox().setText(QString::fromUtf8("极品"));
                home->Search();
            },
            [&] { return &current()->PanelOf<CGameSearchPanel>()->Games().List(); }},
        {"category page", [&] { frame->PageAt(0)->PanelOf<CGameHomePanel>()->Items()[1]->click(); },
            [&] { return &current()->PanelOf<CGameSearchPanel>()->Games().List(); }},
        {"all games page", [&] { frame->PageAt(0)->PanelOf<CGameHomePanel>()->Items()[0]->click(); }, {}},
        {"favourites page", [&] { frame->OnCommand(Command::Favourites); },
            [&] { return &current()->PanelOf<CMyGamesPanel>()->Games().List(); }},
        {"system tools page", [&] { frame->OnCommand(Command::SystemTools); }, {}},
        {"budget plans page",
            [&] {
                frame->OnCommand(Command::BudgetPlans);
                auto* list = current()->PanelOf<CPlanListPanel>();
                list->dialogs.name = [](CPlanNameDlg& d) {
                    d.NewName().setText(QStringLiteral("plan"));
                    d.Save();
                    return d.result() == QDialog::Accepted;
                };
                list->NewPlan();
            },
            {}},
        {"plan editor page",
            [&] {
                auto* list = current()->PanelOf<CPlanListPanel>();
                list->List().selectRow(0);
                list->EditPlan();
                auto* editor = current()->PanelOf<CPlanEditPanel>();
                editor->dialogs.item = [](CPlanItemDlg&) { return true; };
                editor->AddItem(false);
            },
            {}},
        {"web page", [&] { frame->OpenPage("about:blank", true); }, {}},
    };
    for (const auto& page : pages) {
        const CWebPage* before = current();
        page.open();
        QTRY_VERIFY2(current() != before, page.what);
        // The page takes the keyboard, never the address box.
        QTRY_VERIFY2(
            QApplication::focusWidget() != nullptr && current()->isAncestorOf(QApplication::focusWidget()), page.what);
        if (page.focus)
            QCOMPARE(QApplication::focusWidget(), page.focus());
        walk(frame, page.what);
        if (QTest::currentTestFailed())
            return;
    }
    walkModal("about dialog", [&] { frame->ShowAboutDialog(); });
}

void WindowWalkTest::everyToolWindowAndDialog()
{
    auto* frame = static_cast<CMainFrame*>(m_app->MainWindow());
    const NativePath batch = *m_dir / "data/batpath.ini";
    const NativePath find = *m_dir / "data/filefind.ini";
    test::WriteFile(batch, "[bat_path_begin]\r\n" + m_dir->Path() + "\r\n[bat_path_end]\r\n");
    test::WriteFile(find, "[path_begin]\r\n" + m_dir->Path() + "\r\n[path_end]\r\n[content]\r\npath\r\n");
    const CJunkRules rules(JunkRoots::FromEnvironment(), fs::CurrentUser(), std::time(nullptr));
    m_platform->volumes = {{NativePath("/"), "/dev/sda1", "ext4", false}, {m_dir->Native(), "/dev/sdb1", "ext4", true}};
    GameCentreData games;
    GameCentre centre(games, *frame, *m_platform, m_prompter);
    IPlatform& platform = *m_platform;
    test::SilentServer silent;
    CTickListModel busyRows;
    test::WriteFile(*m_dir / "row.txt", "");
    busyRows.AppendRows({test::Listed(*m_dir / "row.txt")});
    // Ticked, so the operation works on it until the window goes (an
    // unticked row is passed over: the operation would end and close the
    // window before it is walked).
    busyRows.ToggleRow(0);
    // A list window walked with the rows its scan finds.
    const auto scanned = [](CFileListWindow* window) {
        window->show();
        window->Button(1011)->click();
        (void)QTest::qWaitFor([window] { return !window->Busy(); });
        return window;
    };
    const struct {
        const char* what;
        std::function<QWidget*()> make;
        bool scans = false; // walked with the rows its scan lists
    } windows[] = {
        {"cleaning start window",
            [&] { return new CCleanStartDlg(rules, "about:blank", platform, m_prompter, NativePath("/"), frame); }},
        {"junk scan window",
            [&] { return new CJunkScanDlg(rules, m_dir->Native(), "about:blank", platform, m_prompter, frame); }},
        {"fast shutdown window", [&] { return new CFastShutdownDlg(platform, m_prompter, frame); }},
        {"batch setup window", [&] { return new CBatchSetupDlg(batch, platform, m_prompter, frame); }},
        {"batch list window", [&] { return scanned(new CBatchListDlg(batch, platform, m_prompter, frame)); }, true},
        {"overwrite prompt", [&] { return new COverwriteDlg(QStringLiteral("/tmp/a"), frame); }},
        {"find setup window", [&] { return new CFindSetupDlg(find, platform, m_prompter, frame); }},
        {"find list window", [&] { return scanned(new CFindListDlg(find, platform, m_prompter, frame)); }, true},
        {"add folder dialog", [&] { return new CAddFolderDlg(frame); }},
        {"plan name dialog",
            [&] { return new CPlanNameDlg(CPlanNameDlg::Mode::Rename, Gbk("旧"), m_prompter, frame); }},
        {"plan item dialog", [&] { return new CPlanItemDlg(PlanItem {}, {Gbk("水电")}, frame); }},
        {"play window", [&] { return new CGamePlayDlg(centre); }},
        {"readme dialog", [&] { return new CGameReadmeDlg("NONE", {}, frame); }},
        {"file operation window",
            [&] {
                // Busy with its one row until the window goes (a run that ended would close it).
                return new CFileOpDlg(
                    FileOpMode::DeleteFiles, busyRows,
                    [](const ListedEntry&, JobControl& job) {
                        while (!job.Cancelled())
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        return ActResult::Changed;
                    },
                    frame);
            }},
        {"transfer window",
            [&] {
                // Waiting on a server that never answers: the window stays until it goes.
                return new CTransferDialog(
                    TransferRequest {.mode = TransferMode::Text, .url = silent.Url("/page")}, frame);
            }},
    };
    for (const auto& window : windows) {
        std::unique_ptr<QWidget> shown(window.make());
        shown->setAttribute(Qt::WA_DeleteOnClose, false);
        shown->show();
        if (auto* list = shown->findChild<CTickList*>(); list != nullptr && window.scans)
            QVERIFY2(list->Model().rowCount() > 0, window.what);
        walk(shown.get(), window.what);
        if (QTest::currentTestFailed())
            return;
    }
    walkModal("folder chooser", [&] { (void)ChooseFolder(frame, QString::fromUtf8("请选择目录")); });
}

QTEST_MAIN(WindowWalkTest)
#include "window_walk_test.moc"
