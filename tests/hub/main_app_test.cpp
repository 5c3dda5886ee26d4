#include "cleaner/ui/cleaner_panel.h"
#include "core/charsets.h"
#include "gui/plain_view.h"
#include "hub/main_app.h"
#include "plans/ui/plan_panels.h"
#include "platform/display_drawing.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/tab_strip.h"
#include "support/fakes.h"
#include "support/pixels.h"
#include "support/test_server.h"
#include "support/test_support.h"

#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <cstring>
#include <filesystem>

using namespace vantor;

class MainAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusedStartShowsTheMessageAndNoWindow();
    void startShowsTheWindowAndExitWritesThePlacement();
    void processStartsWithRunAndEndsCleanlyOnTerminate();
    void onAnEmulatedDisplayThePagesAreDrawnWithoutOpenGl();
};

void MainAppTest::refusedStartShowsTheMessageAndNoWindow()
{
    test::TempDir dir;
    test::RecordingPlatform platform(dir / "registry.ini");
    test::RecordingPrompter prompter;
    CMainApp app(platform, prompter, InstallFolder(dir.Native()));
    QVERIFY(!app.Start({"-run"}, QSize(1920, 1080)));
    QVERIFY(app.MainWindow() == nullptr);
    QCOMPARE(prompter.messages.size(), std::size_t(1));
    QVERIFY(prompter.messages[0].starts_with(Gbk("文件出错, 请从官网下载原版游戏\n")));
    QCOMPARE(platform.openedUrls.size(), std::size_t(1));
    QVERIFY(test::IsDirectory(dir / "data/game"));
}

void MainAppTest::startShowsTheWindowAndExitWritesThePlacement()
{
    test::TempDir dir;
    // The settings file holds a default: what the run shows is as without it.
    test::WriteFile(dir / "vantor.ini", "[CATALOGUE_KEY]\r\nk3v9q2m7x1p8w4z6\r\n");
    test::OpenWatch settingsOpens(dir / "vantor.ini");
    test::RecordingPlatform platform(dir / "registry.ini");
    test::RecordingPrompter prompter;
    CMainApp app(platform, prompter, InstallFolder(dir.Native()));
    QVERIFY(app.Start({"run"}, QSize(1920, 1080)));
    QWidget* window = app.MainWindow();
    QVERIFY(window != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The rectangle is the window's outer frame.
    QCOMPARE(window->frameGeometry(), QRect(360, 120, 1200, 800));
    QCOMPARE(window->font().pixelSize(), 12);

    // The main menu's "系统工具" opens the system tools' page once, then shows it.
    auto* frame = static_cast<CMainFrame*>(window);
    const int pages = frame->Strip().Tabs().Count();
    frame->OnCommand(Command::SystemTools);
    QCOMPARE(frame->Strip().Tabs().Count(), pages + 1);
    const int tools = frame->Strip().Tabs().Current();
    QVERIFY(frame->PageAt(tools)->PanelOf<CCleanerPanel>() != nullptr);
    QCOMPARE(frame->Strip().Tabs().Slot(tools).caption, Gbk("系统工具"));
    frame->OnCommand(Command::MainWindow);
    frame->OnCommand(Command::SystemTools);
    QCOMPARE(frame->Strip().Tabs().Count(), pages + 1);
    QCOMPARE(frame->Strip().Tabs().Current(), tools);

    // "装修预算": the plan list; a plan opened from it gets an editor page.
    frame->OnCommand(Command::BudgetPlans);
    const int plans = frame->Strip().Tabs().Current();
    auto* list = frame->PageAt(plans)->PanelOf<CPlanListPanel>();
    QVERIFY(list != nullptr);
    QCOMPARE(frame->Strip().Tabs().Slot(plans).caption, Gbk("装修预算"));
    list->dialogs.name = [](CPlanNameDlg& d) {
        d.Save();
        return d.result() == QDialog::Accepted;
    };
    list->NewPlan();
    list->List().selectRow(0);
    list->EditPlan();
    const int editor = frame->Strip().Tabs().Current();
    QVERIFY(editor != plans);
    QVERIFY(frame->PageAt(editor)->PanelOf<CPlanEditPanel>() != nullptr);
    QCOMPARE(frame->Strip().Tabs().Slot(editor).caption, Gbk("新任务"));
    // The same plan asked for again: its editor is shown, never a second one
    // (two editors of one file would each save over the other).
    const int tabs = frame->Strip().Tabs().Count();
    frame->OnCommand(Command::BudgetPlans);
    QCOMPARE(frame->Strip().Tabs().Current(), plans);
    list->List().selectRow(0);
    list->EditPlan();
    QCOMPARE(frame->Strip().Tabs().Count(), tabs);
    QCOMPARE(frame->Strip().Tabs().Current(), editor);

    window->move(100, 50);
    app.Exit();
    const std::string record = test::ReadFile(dir / "data/gconfig.dat");
    QCOMPARE(record.size(), std::size_t(516));
    const auto le32 = [&](std::size_t at) {
        std::int32_t v = 0;
        std::memcpy(&v, record.data() + at, 4);
        return v;
    };
    QCOMPARE(le32(0), 100);
    QCOMPARE(le32(4), 50);
    QVERIFY(le32(8) - le32(0) >= 1200);
    QCOMPARE(std::string(record.data() + 16, 3), std::string("C:\\"));
    // The start, the main window, the game centre, the companions and the
    // system tools' page all took the settings from one reading of the file.
    QCOMPARE(settingsOpens.Opens(), 1);
}

void MainAppTest::processStartsWithRunAndEndsCleanlyOnTerminate()
{
    // A scratch installation: the program, a delivered new launcher and an old one.
    test::TempDir dir;
    const NativePath program = dir / "vantorhub";
    std::filesystem::copy_file(qgetenv("VANTORHUB_BIN").toStdString(), program.Bytes());
    std::filesystem::create_directory((dir / "data").Bytes());
    test::WriteFile(dir / "data/vantorgo", "#!/bin/sh\necho new\n");
    test::WriteFile(dir / "vantorgo", "#!/bin/sh\necho old\n");

    QProcess hub;
    hub.setWorkingDirectory(QStringLiteral("/"));
    hub.start(QString::fromStdString(program.Bytes()), {QStringLiteral("run")});
    QVERIFY(hub.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(test::IsDirectory(dir / "data/game"), 10000);
    QTest::qWait(300);
    QCOMPARE(hub.state(), QProcess::Running);
    hub.terminate();
    QVERIFY(hub.waitForFinished(10000));
    QCOMPARE(hub.exitStatus(), QProcess::NormalExit);
    QCOMPARE(hub.exitCode(), 0);
    QCOMPARE(test::ReadFile(dir / "vantorgo"), std::string("#!/bin/sh\necho new\n"));
    QCOMPARE(test::ReadFile(dir / "data/gconfig.dat").size(), std::size_t(516));
}

void MainAppTest::onAnEmulatedDisplayThePagesAreDrawnWithoutOpenGl()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a virtual X display of its own (the test script runs it under one)");
    // A virtual X server offers no direct rendering: its OpenGL is emulated.
    QCOMPARE(DisplayProbe().Drawing(), DisplayDrawing::EmulatedOnly);

    test::TestServer server;
    const QColor page(0x1e, 0x7a, 0x4c);
    server.PutPage("/page.html", "<html><body style='margin:0;background:#1e7a4c'></body></html>");
    const std::string address = server.Url("/page.html");
    // As the program finds the display, and with software drawing named in
    // the environment in either of its two ways.
    for (const char* named : {"", "QT_XCB_GL_INTEGRATION", "QT_QUICK_BACKEND"}) {
        test::TempDir dir;
        const NativePath program = dir / "vantorhub";
        std::filesystem::copy_file(qgetenv("VANTORHUB_BIN").toStdString(), program.Bytes());
        std::filesystem::create_directory((dir / "data").Bytes());
        test::WriteFile(
            dir / "data/main.htm", "[BUTTON_MAIN_WND]\r\n" + address + "\r\n[MAIN_URL_V3]\r\n" + address + "\r\n");

        QProcess hub;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (std::strcmp(named, "QT_XCB_GL_INTEGRATION") == 0)
            environment.insert(QString::fromLatin1(named), QStringLiteral("none"));
        else if (*named != '\0')
            environment.insert(QString::fromLatin1(named), QStringLiteral("software"));
        hub.setProcessEnvironment(environment);
        hub.start(QString::fromStdString(program.Bytes()), {QStringLiteral("run")});
        QVERIFY(hub.waitForStarted());
        // The page is drawn on the screen.
        const auto pagePixels = [&] {
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            return test::CountColour(screen, screen.rect(), page);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(pagePixels() > 200 * 200, named, 30000);
        // Without OpenGL: no driver of it was loaded.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(hub.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        for (const char* driver : {"libGLX_mesa", "_dri.so", "libLLVM"})
            QVERIFY2(!mapped.contains(driver), (std::string(named) + ": " + driver).c_str());
        hub.terminate();
        QVERIFY(hub.waitForFinished(10000));
        QCOMPARE(hub.exitCode(), 0);
        // And nothing printed about the OpenGL it did without.
        const QByteArray printed = hub.readAllStandardError();
        for (const char* complaint : {"OpenGL", "graphics backend", "GL Type"})
            QVERIFY2(!printed.contains(complaint), printed.constData());
        QTRY_VERIFY(pagePixels() == 0); // gone before the next start
    }
}

QTEST_MAIN(MainAppTest)
#include "main_app_test.moc"
