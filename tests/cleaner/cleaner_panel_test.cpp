/*
 * Checks the cleaner panel on three levels: the layout functions against rectangles worked out by
 * hand, the panel's buttons and companion strip through simulated clicks, and the fast shutdown
 * dialog through the registry values it leaves. The tests that build a window hand it parts of a
 * Fixture, whose fakes and callbacks record what was opened, started or reported, and then compare
 * those records with the clicks made. Records pile up during a test, so the order of clicks
 * matters, and messages are cleared or popped between steps to keep later counts exact.
 */
#include "cleaner/ui/cleaner_panel.h"
#include "common/file_io.h"
#include "core/charsets.h"
#include "core/registry_key.h"
#include "support/fakes.h"
#include "support/test_support.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <filesystem>

using namespace vantor;

// Qt Test runs the private slots in declaration order. Those that build a window make a Fixture of
// their own, so no recorded click or registry value passes from one test to the next.
class CleanerPanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutAtTwoSizes();
    void stripLayout();
    void stripPressStartsTheSelectedCompanion();
    void buttonsReachTheirTools();
    void fastThenRestoreLeavesTheUsualValues();
};

namespace {

using Started = std::vector<std::vector<std::string>>;

struct Fixture {
    Fixture() : platform(dir / "registry.ini") { std::filesystem::create_directories((dir / "data").Bytes()); }

    // The callbacks capture this, so the fixture must stay in place and outlive the panel; the
    // tests see to that by declaring it before the panel. They only append, so the clicks can be
    // read back in order.
    CCleanerPanel::Actions actions()
    {
        CCleanerPanel::Actions a;
        a.openCleanStart = [this] { opened.push_back("clean"); };
        a.openBatchSetup = [this] { opened.push_back("batch"); };
        a.openFindSetup = [this] { opened.push_back("find"); };
        a.openFastShutdown = [this] { opened.push_back("shutdown"); };
        a.runCompanion = [this](const Companion& c) { companions.push_back({c.name, c.id, c.program}); };
        return a;
    }

    // Stays above platform: members are built in declaration order, and the constructor takes the
    // path of registry.ini from dir.
    test::TempDir dir;
    test::RecordingPlatform platform;
    test::RecordingPrompter prompter;
    std::vector<std::string> opened;
    // One row for each start: name, id and program.
    Started companions;
};

RecommendEntry entry(const char* caption) { return {{caption, caption, "x.exe"}, caption}; }

} // namespace

void CleanerPanelTest::layoutAtTwoSizes()
{
    const int strip = CRecommendStrip::kTotalHeight;
    const auto wide = CleanerPanelLayout(QSize(800, 600), strip);
    // The column: 160 wide, 22 high, 5 apart, 7 more before each group.
    QCOMPARE(wide.at(1011), QRect(10, 10, 160, 22));
    QCOMPARE(wide.at(1012).top(), 10 + 27);
    // Two rows of 27 (22 high and 5 apart) and one group gap: 10 + 54 + 7 = 71.
    QCOMPARE(wide.at(1010).top(), 10 + 2 * 27 + 7);
    QCOMPARE(wide.at(1003).top(), wide.at(1010).top() + 4 * 27);
    QCOMPARE(wide.at(1005).top(), wide.at(1003).top() + 27 + 7);
    QCOMPARE(wide.at(1009).top(), wide.at(1006).top() + 27 + 7);
    // 1001 centred right of the column, 10 down; the text box below it.
    QCOMPARE(wide.at(1001), QRect(180 + (610 - 180) / 2, 20, 180, 22));
    // The box begins 10 below button 1001 (20 + 22 + 10 = 52), ends 3 above the strip, and keeps
    // 10 free at the right: 180 + 610 = 790.
    QCOMPARE(wide.at(1021), QRect(180, 52, 610, 600 - strip - 3 - 52));
    QCOMPARE(wide.at(1014), QRect(0, 600 - strip, 790, strip - 5));

    // Narrow: the area right of the column is under 190 pixels, 1001 at its left.
    const auto narrow = CleanerPanelLayout(QSize(350, 600), strip);
    // Only 350 - 180 - 10 = 160 pixels remain for a button 180 wide. Centring would put it at 180
    // - 10 = 170, so its left edge is held at 180.
    QCOMPARE(narrow.at(1001).left(), 180);
    // Short: 1001 moves down by half the spare height only.
    const auto shortPanel = CleanerPanelLayout(QSize(800, strip + 3 + 10 + 30), strip);
    // Above the strip and its gap of 3 are 40 pixels, 30 below the top margin. The button takes 22
    // and leaves 8, so it moves down 4 instead of the usual 10.
    QCOMPARE(shortPanel.at(1001).top(), 10 + 4);
}

// Widths are passed in, so the expected rectangles do not depend on a font. Entries, widths and
// results share one index; a line break keeps its slot with an empty rectangle.
void CleanerPanelTest::stripLayout()
{
    const std::vector<RecommendEntry> entries = {entry("A"), {{}, Gbk("换行")}, entry("B"), entry("C")};
    const std::vector<int> widths = {60, 0, 70, 80};
    // Room for exactly two lines: they start at 18 and 39, and the second ends at 57. A third
    // would start at 60, the bottom edge itself.
    const QRect client(0, 0, 300, 18 + 2 * 18 + 3 + 3);
    const auto rects = LayOutStrip(entries, widths, client, 18);
    QCOMPARE(rects[0], QRect(9, 18, 60, 18));
    QVERIFY(rects[1].isEmpty());
    QCOMPARE(rects[2], QRect(9, 18 + 21, 70, 18)); // after the break, on the second line
    QCOMPARE(rects[3], QRect(9 + 70 + 5, 18 + 21, 80, 18));
    // An entry that does not fit the width starts a line that passes the bottom: hidden.
    const auto crowded = LayOutStrip({entry("A"), entry("B"), entry("C")}, {200, 80, 200}, client, 18);
    // B ends at 214 + 80 = 294, still inside 300. C no longer fits beside it and takes the second
    // line.
    QCOMPARE(crowded[1], QRect(9 + 205, 18, 80, 18));
    QVERIFY(!crowded[2].isEmpty());
    const auto full = LayOutStrip({entry("A"), entry("B"), entry("C"), entry("D")}, {200, 200, 200, 200}, client, 18);
    // At 200 wide, two entries never share a line, so A and B use up both lines, and C and D get
    // empty rectangles.
    QVERIFY(!full[1].isEmpty());
    QVERIFY(full[2].isEmpty());
    QVERIFY(full[3].isEmpty());
    // Too narrow: nothing is laid out.
    for (const QRect& r : LayOutStrip({entry("A")}, {20}, QRect(0, 0, 110, 80), 18))
        QVERIFY(r.isEmpty());
}

void CleanerPanelTest::stripPressStartsTheSelectedCompanion()
{
    Fixture f;
    CCleanerPanel panel(
        InstallFolder(f.dir.Native()), "http://w", DefaultRecommendList(), f.platform, f.prompter, f.actions());
    // Size and show come first, because the clicks below rely on the strip's laid-out rectangles.
    panel.resize(800, 600);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    CRecommendStrip& strip = panel.Strip();
    // The bottom right corner lies outside the entries: a press there must neither select nor
    // start anything.
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(strip.width() - 3, strip.height() - 2));
    QCOMPARE(strip.Selected(), -1);
    QVERIFY(f.companions.empty());
    const QRect first = strip.EntryRects()[0];
    QVERIFY(!first.isEmpty());
    QTest::mouseClick(&strip, Qt::LeftButton, {}, first.center());
    QCOMPARE(strip.Selected(), 0);
    QCOMPARE(f.companions, (Started {{Gbk("Ferrow浏览器"), "ferrow", "ferrow.exe"}}));
    // The built-in list breaks the line before the novel reader.
    QVERIFY(strip.EntryRects()[3].top() > first.top());
    QTest::mouseMove(&strip, first.center());
    // Hover follows from mouse events that may arrive later, so the check retries. The point (5,
    // 5) used next lies in the panel's margin, off the strip.
    QTRY_COMPARE(strip.Hovered(), 0);
    QTest::mouseMove(&panel, QPoint(5, 5));
    QTRY_COMPARE(strip.Hovered(), -1);
    if (const QByteArray shots = qgetenv("SCREENSHOT_DIR"); !shots.isEmpty())
        panel.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/system_tools.png"));
}

void CleanerPanelTest::buttonsReachTheirTools()
{
    Fixture f;
    const InstallFolder folder(f.dir.Native());
    CCleanerPanel panel(folder, "http://w", DefaultRecommendList(), f.platform, f.prompter, f.actions());
    QCOMPARE(panel.TextBox().isReadOnly(), true);
    QVERIFY(!panel.TextBox().toPlainText().isEmpty());
    // The panel is not shown in this test, so isVisible would be false for its other buttons too;
    // isHidden singles out a button that was hidden on purpose.
    QVERIFY(panel.Button(1004)->isHidden());
    for (int id : {1001, 1010, 1008, 1013, 1007})
        panel.Button(id)->click();
    // Buttons 1001 and 1010 both lead to the clean start window, hence "clean" twice.
    QCOMPARE(f.opened, (std::vector<std::string> {"clean", "clean", "batch", "find", "shutdown"}));
    panel.Button(1011)->click();
    panel.Button(1012)->click();
    QCOMPARE(f.companions,
        (Started {{Gbk("Ferrow浏览器"), "ferrow", "ferrow.exe"}, {Gbk("Pellam百宝箱"), "vaultkit", "boxrun.exe"}}));

    // Missing tool programs: their messages, nothing started.
    panel.Button(1002)->click();
    panel.Button(1006)->click();
    panel.Button(1009)->click();
    QCOMPARE(f.prompter.messages,
        (std::vector<std::string> {VersionMessage("http://w"), Gbk("请下载最新版本"), VersionMessage("http://w")}));
    QVERIFY(f.platform.started.empty());
    QVERIFY(f.prompter.messages[0].ends_with(Gbk("官网 ") + "http://w"));

    // Present: started with their parameters; the process manager after its warning.
    f.prompter.messages.clear();
    // Creating the files is what turns the same three clicks from messages into starts. Each path
    // is relative to the install folder, and its parent folder has to exist before the file is
    // written.
    for (const ToolProgram& t : {kChatSweep, kProcessManager, kWebTuner}) {
        std::filesystem::create_directories(std::filesystem::path(folder.Root().Bytes() + t.path).parent_path());
        test::WriteFile(folder.Root().Bytes() + t.path, "#!/bin/sh\n");
    }
    panel.Button(1002)->click();
    panel.Button(1006)->click();
    panel.Button(1009)->click();
    QCOMPARE(f.prompter.messages, std::vector<std::string> {ProcessManagerWarning()});
    // Starts are recorded in click order: index 0 is button 1002, 1 is 1006 and 2 is 1009.
    QCOMPARE(f.platform.started.size(), std::size_t {3});
    QCOMPARE(f.platform.started[0].program, folder.Root().Bytes() + "chatsweep/chatsweep.exe");
    QCOMPARE(f.platform.started[0].args, std::vector<std::string> {"from_sweepkit"});
    QVERIFY(f.platform.started[1].args.empty());
    QCOMPARE(f.platform.started[2].program, folder.Root().Bytes() + "procwatch/procwatch.exe");
    // There but not started by the desktop: the user is told.
    f.platform.startSucceeds = false;
    panel.Button(1002)->click();
    f.platform.startSucceeds = true;
    QCOMPARE(f.prompter.messages.back(), ToolNotStartedMessage());

    f.prompter.messages.clear();
    panel.Button(1003)->click();
    QCOMPARE(f.platform.recentCleared, 1);
    QCOMPARE(f.prompter.messages, std::vector<std::string> {Gbk("清除 \"我最近的文档\" 成功")});
    // A list that cannot be written is not reported emptied.
    f.platform.recentClearable = false;
    panel.Button(1003)->click();
    f.platform.recentClearable = true;
    QCOMPARE(f.prompter.messages.back(), Gbk("清除 \"我最近的文档\" 失败: 最近使用的文件列表无法写入"));
    // Drops the failure message and leaves the one for success, so the size of 1 checked below
    // proves that starting the disk tool adds no message.
    f.prompter.messages.pop_back();
    panel.Button(1005)->click();
    QCOMPARE(f.platform.diskToolStarts, 1);
    QCOMPARE(f.prompter.messages.size(), std::size_t {1});
    // Without a disk tool the user is told what is missing.
    f.platform.diskToolPresent = false;
    panel.Button(1005)->click();
    QCOMPARE(f.prompter.messages.back(), NoDiskToolMessage());
}

// Presses the dialog's buttons by object name, 1017 for fast and 1018 for restore, then reads the
// registry back through the fake platform.
void CleanerPanelTest::fastThenRestoreLeavesTheUsualValues()
{
    Fixture f;
    CFastShutdownDlg dialog(f.platform, f.prompter);
    dialog.show();
    // Room for its caption, not only for its buttons.
    QVERIFY(dialog.width() > dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 100);
    dialog.findChild<QPushButton*>(QStringLiteral("1017"))->click();
    const auto value = [&](RegistryRoot root, const char* key, const char* name) {
        CRegistryKey k(f.platform.Registry());
        k.SetRoot(root);
        return k.OpenKey(key, 0) ? k.ReadString(name, "<none>") : std::string("<none>");
    };
    QCOMPARE(value(RegistryRoot::CurrentUser, "Control Panel\\Desktop", "WaitToKillAppTimeout"), std::string("1000"));
    QCOMPARE(f.platform.fastShutdown, std::vector<bool> {true});
    dialog.findChild<QPushButton*>(QStringLiteral("1018"))->click();
    QCOMPARE(value(RegistryRoot::CurrentUser, "Control Panel\\Desktop", "WaitToKillAppTimeout"), std::string("30000"));
    QCOMPARE(value(RegistryRoot::CurrentUser, "Control Panel\\Desktop", "HungAppTimeout"), std::string("20000"));
    QCOMPARE(value(RegistryRoot::CurrentUser, "Control Panel\\Desktop", "AutoEndTasks"), std::string("0"));
    QCOMPARE(value(RegistryRoot::LocalMachine, "System\\CurrentControlSet\\Control", "WaitToKillServiceTimeout"),
        std::string("20000"));
    // The system setting is recorded once per click, beside the registry values: on for fast, off
    // for restore.
    QCOMPARE(f.platform.fastShutdown, (std::vector<bool> {true, false}));
    QCOMPARE(f.prompter.messages, (std::vector<std::string> {ShutdownMessage(true), ShutdownMessage(false)}));

    // A system setting that cannot be changed is not reported done.
    f.platform.shutdownSettable = false;
    dialog.findChild<QPushButton*>(QStringLiteral("1017"))->click();
    QCOMPARE(f.prompter.messages.back(), Gbk("优化快速关机失败: 系统的关机设置无法写入"));
}

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after it, or its
// meta-object would be undefined at link time.
QTEST_MAIN(CleanerPanelTest)
#include "cleaner_panel_test.moc"
