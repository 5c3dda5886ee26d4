#include "cleaner/ui/clean_start_dialog.h"
#include "cleaner/ui/junk_scan_dialog.h"
#include "cleaner_fixture.h"
#include "common/file_io.h"
#include "core/charsets.h"
#include "gui/qt_text.h"
#include "support/pixels.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <filesystem>
#include <type_traits>

using namespace vantor;

class CleanStartDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsTheDrivesAndCleansDirectly();
    void closingWhileCleaningAsksToStop();
    void scanAndPromptOpensTheScanWindowOnTheSystemDrive();
    void theTickedDriveIsTheOneCleaned();
};

namespace {

// The "system drive" is the fixture's temporary folder: nothing outside it is walked.
struct Fixture : test::CleanerFixture {
    Fixture()
    {
        platform.volumes = {{dir.Native(), "/dev/sda2", "ext4", false}, {NativePath("/proc/"), "proc", "proc", false},
            {NativePath("/media/cd/"), "/dev/sr0", "iso9660", true}};
        test::WriteFile(dir / "home/.cache/app/a", "12345");
        test::WriteFile(dir / "home/docs/b.old", "123");
        test::WriteFile(dir / "home/docs/keep.txt", "keep");
    }
};

} // namespace

void CleanStartDialogTest::listsTheDrivesAndCleansDirectly()
{
    Fixture f;
    CCleanStartDlg dialog(f.rules, "about:blank", f.platform, f.prompter, f.dir.Native());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Vantor"));
    QCOMPARE(dialog.palette().color(QPalette::Window), QColor(225, 238, 243));
    QCOMPARE(dialog.Drives().rowCount(), 2);
    QVERIFY(dialog.Drives().IsTicked(0)); // the system drive is marked for cleaning
    QVERIFY(!dialog.Drives().IsTicked(1));
    static_assert(std::is_same_v<decltype(dialog.Drives()), CPlainView&>); // the plain style
    QVERIFY(!dialog.Drives().Options().rowNumbers); // column 1 shows the mount point
    QCOMPARE(dialog.Drives().CellText(0, 2), QString::fromUtf8("系统盘"));
    QCOMPARE(dialog.Drives().CellText(1, 2), QString::fromUtf8("光驱"));
    dialog.show();
    // With SCREENSHOT_DIR set, a picture of the window is saved there.
    if (const QByteArray shots = qgetenv("SCREENSHOT_DIR"); !shots.isEmpty()) {
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(500);
        dialog.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/clean_start.png"));
    }
    dialog.Button(1004)->click();
    QVERIFY(!dialog.Button(1004)->isEnabled());
    QTRY_VERIFY(!dialog.Running());
    // Only what the folder rules find goes without review; b.old, found by
    // its name alone, waits for the scan window.
    QCOMPARE(dialog.StatusText(),
        QString::fromUtf8("扫描结束 总共3个, 删除垃圾1个, 垃圾文件5字节(0M)，1 个文件需在扫描窗口中确认"));
    QVERIFY(!test::Exists(f.dir / "home/.cache/app/a"));
    QVERIFY(test::Exists(f.dir / "home/docs/b.old"));
    QVERIFY(test::Exists(f.dir / "home/docs/keep.txt"));
    QVERIFY(dialog.Button(1004)->isEnabled());
}

void CleanStartDialogTest::closingWhileCleaningAsksToStop()
{
    Fixture f;
    for (int i = 0; i < 5000; ++i)
        test::WriteFile(f.dir / ("home/docs/n" + std::to_string(i) + ".txt"), "n");
    CCleanStartDlg dialog(f.rules, "about:blank", f.platform, f.prompter, f.dir.Native());
    dialog.show();
    dialog.CleanDirectly();
    dialog.CleanDirectly();
    QCOMPARE(f.prompter.messages.back(), Gbk("己在扫描"));
    f.prompter.answer = false;
    dialog.close();
    QVERIFY(dialog.isVisible());
    QCOMPARE(f.prompter.questions.back(), Gbk("正在删除垃圾文件不能退出窗口\r\n你是否需要停止删除垃圾？"));
    f.prompter.answer = true;
    dialog.close();
    QVERIFY2(dialog.isVisible(), "yes stops the cleaning; the window stays until it has");
    QTRY_VERIFY(!dialog.Running());
    dialog.close();
    QVERIFY(!dialog.isVisible());
}

void CleanStartDialogTest::scanAndPromptOpensTheScanWindowOnTheSystemDrive()
{
    Fixture f;
    CCleanStartDlg dialog(f.rules, "about:blank", f.platform, f.prompter, f.dir.Native());
    dialog.show();
    QTimer::singleShot(200, &dialog, [&] {
        auto* scan = dialog.findChild<CJunkScanDlg*>();
        QVERIFY(scan != nullptr);
        scan->close();
    });
    dialog.Button(3)->click();
    QVERIFY2(!dialog.isVisible(), "the start window closes after the scan window");
}

// The box ticked in the table is the drive the cleaning takes, wherever the
// system drive is listed: the scan window opens on that row's mount point, and
// with no drive ticked neither way of cleaning starts.
void CleanStartDialogTest::theTickedDriveIsTheOneCleaned()
{
    const struct {
        const char* what;
        bool systemFirst;
        bool systemMounted; // false: no volume is mounted at the system root
        int ticked; // the row, or -1
    } cases[] = {
        {"system drive first", true, true, 0},
        {"system drive after the CD", false, true, 1},
        {"no system drive", true, false, -1},
    };
    for (const auto& c : cases) {
        Fixture f;
        // A mount point named in Chinese, whose GBK bytes would also read as
        // UTF-8 (小 is D0 A1 in GBK, "С" in UTF-8): shown as it is named.
        const NativePath drive = f.dir / "小/";
        const Volume system {drive, "/dev/sda2", "ext4", false};
        const Volume cd {NativePath("/media/cd/"), "/dev/sr0", "iso9660", true};
        f.platform.volumes = c.systemFirst ? std::vector<Volume> {system, cd} : std::vector<Volume> {cd, system};
        const NativePath systemRoot = c.systemMounted ? drive : NativePath("/nowhere/");
        CCleanStartDlg dialog(f.rules, "about:blank", f.platform, f.prompter, systemRoot);
        dialog.show();
        QVERIFY2(QTest::qWaitForWindowExposed(&dialog), c.what);
        CPlainView& drives = dialog.Drives();
        QCOMPARE(drives.rowCount(), 2);
        const QImage shot = drives.viewport()->grab().toImage();
        for (int row = 0; row < 2; ++row) {
            QVERIFY2(drives.IsTicked(row) == (row == c.ticked), c.what);
            // The tick is drawn where the row says, and only there.
            const QRect box(2, drives.rowViewportPosition(row) + 2, 13, 13);
            QVERIFY2((test::CountColour(shot, box, QColor(0, 128, 0)) > 3) == (row == c.ticked), c.what);
        }
        if (c.ticked < 0) {
            QVERIFY(dialog.ChosenRoot().empty());
            dialog.Button(1004)->click();
            QVERIFY2(!dialog.Running() && dialog.StatusText().isEmpty(), c.what);
            dialog.Button(3)->click();
            QVERIFY2(dialog.findChild<CJunkScanDlg*>() == nullptr && dialog.isVisible(), c.what);
            QVERIFY(test::Exists(f.dir / "home/.cache/app/a"));
            continue;
        }
        const QString root = drives.CellText(c.ticked, 1);
        QCOMPARE(root, QString::fromStdString(drive.Bytes()));
        QCOMPARE(root, QString::fromStdString(dialog.ChosenRoot().Display()));
        QString scanned;
        QTimer::singleShot(0, &dialog, [&] {
            auto* scan = dialog.findChild<CJunkScanDlg*>();
            QVERIFY(scan != nullptr);
            for (auto* edit : scan->findChildren<QLineEdit*>())
                if (edit->accessibleName() == QString::fromUtf8("需清理的硬盘"))
                    scanned = edit->text();
            scan->close();
        });
        dialog.Button(3)->click();
        QCOMPARE(scanned, QString::fromUtf8("需清理的硬盘:") + root);
    }
}

QTEST_MAIN(CleanStartDialogTest)
#include "clean_start_dialog_test.moc"
