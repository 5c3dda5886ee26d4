#include "cleaner/ui/junk_scan_dialog.h"
#include "cleaner_fixture.h"
#include "common/file_io.h"
#include "core/charsets.h"
#include "filework/ui/tick_list.h"

#include <QPushButton>
#include <QtTest>

#include <filesystem>

using namespace vantor;

class JunkScanDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scanThenDeleteAndRecycle();
    void closingWhileScanningIsRefused();
    void windowAndCommandLineListTheSameRows();
};

namespace {

// The base creates the folders first, so these writes find them. Three files of 5 bytes and one of
// 1 make 4 junk files with 16 bytes, and keep.txt is the fifth file seen.
struct Fixture : test::CleanerFixture {
    Fixture()
    {
        for (int i = 0; i < 3; ++i)
            test::WriteFile(dir / ("home/.cache/app/c" + std::to_string(i)), "cache");
        test::WriteFile(dir / "home/docs/a.tmp", "t");
        test::WriteFile(dir / "home/docs/keep.txt", "keep");
    }
};

bool enabled(const CJunkScanDlg& d, int id) { return d.Button(id)->isEnabled(); }

} // namespace

void JunkScanDialogTest::scanThenDeleteAndRecycle()
{
    Fixture f;
    CJunkScanDlg dialog(f.rules, f.dir.Native(), "http://127.0.0.1:1/brisko_main.asp?brisko", f.platform, f.prompter);
    dialog.show();
    for (int id : {1012, 1067, 1051, 1053, 1013, 1014, 1003})
        QVERIFY2(!enabled(dialog, id), "only a walk is possible at first");
    // The theme's background; the button row fitted to 22 pixels; the tick
    // list's last column keeps its width.
    QCOMPARE(dialog.palette().color(QPalette::Window), QColor(225, 238, 243));
    for (int id : {1011, 1012, 1067, 1051, 1053, 1013, 1014, 1003})
        QCOMPARE(dialog.Button(id)->height(), 22);
    QCOMPARE(dialog.List().columnWidth(3), 80);
    QVERIFY(enabled(dialog, 1011));

    dialog.Button(1011)->click();
    QVERIFY(dialog.Busy());
    QVERIFY(!enabled(dialog, 1011));
    QTRY_VERIFY(!dialog.Busy());
    QCOMPARE(dialog.List().Model().rowCount(), 4);
    QVERIFY(dialog.StatusText().startsWith(QString::fromUtf8("扫描垃圾结束 总共5个, 垃圾4个, 垃圾文件16字节(0M)")));
    for (int id : {1011, 1067, 1051, 1053, 1013, 1014})
        QVERIFY(enabled(dialog, id));
    // With SCREENSHOT_DIR set, a picture of the listed junk is saved there.
    if (const QByteArray shots = qgetenv("SCREENSHOT_DIR"); !shots.isEmpty()) {
        dialog.List().Model().ToggleRow(1);
        dialog.List().selectRow(2);
        QTest::qWait(500);
        dialog.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/junk_scan.png"));
        dialog.List().Model().ToggleRow(1);
    }

    // Nothing ticked: the message, nothing deleted.
    dialog.Button(1013)->click();
    QCOMPARE(f.prompter.messages.back(), Gbk("请先选择需要删除的文件"));
    dialog.Button(1014)->click();
    QCOMPARE(f.prompter.messages.size(), std::size_t(2));

    // Tick two rows and delete them for good.
    dialog.List().Model().ToggleRow(0);
    dialog.List().Model().ToggleRow(3);
    const std::string first = dialog.List().Model().Row(0).entry.path.Bytes();
    const std::string last = dialog.List().Model().Row(3).entry.path.Bytes();
    dialog.Button(1013)->click();
    QTRY_VERIFY(!dialog.Busy());
    QCOMPARE(dialog.StatusText(), QString::fromUtf8("还有文件2个, 本次删除2个"));
    QVERIFY(!test::Exists(first) && !test::Exists(last));
    QCOMPARE(dialog.List().Model().rowCount(), 2);

    // The rest to the user's Trash (the fixture's own), each with its record.
    dialog.Button(1067)->click();
    dialog.Button(1014)->click();
    const NativePath trash = f.dir / "home/.local/share/Trash/";
    QCOMPARE(std::distance(std::filesystem::directory_iterator((trash / "files").Bytes()), {}), 2);
    QCOMPARE(std::distance(std::filesystem::directory_iterator((trash / "info").Bytes()), {}), 2);
    QCOMPARE(dialog.StatusText(), QString::fromUtf8("还有文件0个, 本次放入回收站2个"));
    QVERIFY(test::Exists(f.dir / "home/docs/keep.txt"));
}

void JunkScanDialogTest::closingWhileScanningIsRefused()
{
    Fixture f;
    for (int i = 0; i < 3000; ++i)
        test::WriteFile(f.dir / ("home/.cache/app/many" + std::to_string(i)), "x");
    CJunkScanDlg dialog(f.rules, f.dir.Native(), "about:blank", f.platform, f.prompter);
    dialog.show();
    dialog.StartScan();
    dialog.close();
    QVERIFY(dialog.isVisible());
    QCOMPARE(f.prompter.messages.back(), Gbk("请先停止当前工作再关闭窗口"));
    dialog.Button(1012)->click();
    QTRY_VERIFY(!dialog.Busy());
    dialog.close();
    QVERIFY(!dialog.isVisible());
}

// The same scan from the same roots in the same order: a home reached
// through a link included, and names that are not UTF-8.
void JunkScanDialogTest::windowAndCommandLineListTheSameRows()
{
    test::TempDir dir;
    std::filesystem::create_directories((dir / "real/.cache/app").Bytes());
    std::filesystem::create_directories((dir / "real/docs").Bytes());
    std::filesystem::create_directory_symlink((dir / "real").Bytes(), (dir / "home").Bytes());
    for (const char* name : {".cache/app/one", ".cache/app/bad\xff", "docs/x.tmp", "docs/line\nbreak.old", "docs/keep"})
        test::WriteFile(dir / (std::string("real/") + name), "x");
    const test::ScopedEnv home("HOME", dir / "home");
    const test::ScopedEnv data("XDG_DATA_HOME", dir / "home/.local/share");
    const test::ScopedEnv cache("XDG_CACHE_HOME", dir / "home/.cache");
    const test::ScopedEnv temp("VANTOR_JUNK_TEMP", dir / "tmp");
    const CJunkRules rules(JunkRoots::FromEnvironment(), fs::CurrentUser(), std::time(nullptr));
    test::RecordingPlatform platform(dir / "registry.ini");
    test::RecordingPrompter prompter;
    CJunkScanDlg dialog(rules, NativePath("/"), "about:blank", platform, prompter);
    dialog.StartScan();
    QTRY_VERIFY(!dialog.Busy());
    std::vector<std::string> window;
    for (const FileRow& row : dialog.List().Model().Rows().Rows())
        window.push_back(row.entry.path.Bytes());
    QCOMPARE(window.size(), std::size_t(4));

    const std::string out = test::CommandOutput(std::string(VANTOR_TOOL_BIN) + " junk list --null");
    std::vector<std::string> tool;
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = out.find('\0', at);
        const std::string row = out.substr(at, end - at);
        tool.push_back(row.substr(0, row.rfind('\t', row.rfind('\t') - 1)));
        at = end + 1;
    }
    QCOMPARE(tool, window);
}

QTEST_MAIN(JunkScanDialogTest)
#include "junk_scan_dialog_test.moc"
