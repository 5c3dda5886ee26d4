/*
 * Runs the file operation dialog over rows of a tick list model, with callbacks that take the
 * place of real file work, and checks what was done, what is shown and which rows are left. The
 * callback runs on a worker thread while exec() keeps the event loop going on the test's thread,
 * so what both touch is locked or atomic. Timers queued before the dialog opens play the user:
 * they press keys, click or stop in the middle of the work.
 */
#include "core/charsets.h"
#include "filework/ui/file_op_dialog.h"
#include "filework/ui/tick_list.h"
#include "support/test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

using namespace vantor;

class FileOpDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void processesTheTickedRowsBottomUp();
    void stopEndsBeforeTheNextRowAndKeysDoNotClose();
    void aRowUntickedAfterTheStartIsKept();
    void theCountShownIsWhatIsDoneAndAStopHoldsAtOnce();
    void everyModeHasAChineseTitle();
};

namespace {

// The numbers in ticked count from 1 like the paths, while ToggleRow counts from 0: 4 toggles
// index 3, whose path is /f4. A number given twice would be toggled twice.
void fill(CTickListModel& model, int n, const std::vector<int>& ticked)
{
    std::vector<ListedEntry> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({NativePath("/f" + std::to_string(i)), 1, {}});
    model.AppendRows(rows);
    for (int i : ticked)
        model.ToggleRow(i - 1);
}

} // namespace

// Ticks /f2 and /f4 of five rows and expects /f4 first. Working upwards, dropping a finished row
// leaves the indexes of the rows above it unchanged.
void FileOpDialogTest::processesTheTickedRowsBottomUp()
{
    CTickListModel rows;
    fill(rows, 5, {2, 4});
    std::vector<std::string> done;
    std::mutex mutex;
    CFileOpDlg dialog(FileOpMode::DeleteFiles, rows, [&](const ListedEntry& e, JobControl&) {
        // Called on the worker's thread, hence the lock around the shared vector.
        const std::lock_guard lock(mutex);
        done.push_back(e.path.Bytes());
        return ActResult::Done;
    });
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dialog.findChild<QPushButton*>()->text(), QString::fromUtf8("停止删除"));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.Counts().processed, 2);
    QCOMPARE(done, (std::vector<std::string> {"/f4", "/f2"}));
    // The 5 is the length of the list at the start, not the number of ticked rows, and the 2 is
    // the second file handled. The text stays as it was for the last file, although three rows
    // remain by now.
    QCOMPARE(dialog.ProgressText(), QString::fromUtf8("删除文件(5/2): /f2"));
    QCOMPARE(rows.rowCount(), 3);
    // With /f4 and /f2 gone the list is /f1, /f3, /f5, so index 1 is /f3.
    QCOMPARE(rows.Row(1).entry.path.Bytes(), std::string("/f3"));
    QCOMPARE(FilesLeftText(rows.rowCount(), dialog.Counts().processed), Gbk("还有文件3个, 本次删除2个"));
}

// The callback holds the first row, /f4, until it is released, so the stop arrives while that row
// is in work. The row in work is completed and counted; the three above it are not begun.
void FileOpDialogTest::stopEndsBeforeTheNextRowAndKeysDoNotClose()
{
    CTickListModel rows;
    fill(rows, 4, {1, 2, 3, 4});
    std::mutex mutex;
    std::condition_variable wake;
    bool release = false;
    int calls = 0;
    CFileOpDlg dialog(FileOpMode::CopyFiles, rows, [&](const ListedEntry&, JobControl&) {
        std::unique_lock lock(mutex);
        ++calls;
        wake.wait(lock, [&] { return release; });
        return ActResult::Done;
    });
    QCOMPARE(dialog.findChild<QPushButton*>()->text(), QString::fromUtf8("停止复制"));
    QTimer::singleShot(200, &dialog, [&] {
        // Escape rejects an ordinary QDialog and Return presses its default button, so both are
        // tried before the real stop.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        dialog.findChild<QPushButton*>()->click();
        // The worker is still blocked here, so the text has to change on the click itself and not
        // when the work ends.
        QCOMPARE(dialog.ProgressText(), QString::fromUtf8("正在停止,请等候..."));
        // The flag is set under the mutex that guards the wait's predicate; otherwise the wake
        // could fall between the worker's check and its sleep and be lost.
        const std::lock_guard lock(mutex);
        release = true;
        wake.notify_all();
    });
    dialog.exec();
    QCOMPARE(calls, 1);
    QCOMPARE(dialog.Counts().processed, 1);
    QCOMPARE(rows.rowCount(), 3);
    QVERIFY2(rows.IsTicked(0) && rows.IsTicked(2), "the rows not reached keep their marks");
}

// The list stays clickable while the operation runs: a row unticked before
// the worker reaches it is kept.
void FileOpDialogTest::aRowUntickedAfterTheStartIsKept()
{
    CTickList list;
    list.resize(500, 200);
    fill(list.Model(), 3, {1, 2, 3});
    list.show();
    // The click below goes to a fixed point in the viewport, so the list has to be on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    std::mutex mutex;
    std::condition_variable wake;
    bool release = false;
    std::vector<std::string> done;
    QTimer::singleShot(200, &list, [&] {
        // The worker waits on the last row; the first is unticked by a click.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, 5));
        const std::lock_guard lock(mutex);
        release = true;
        wake.notify_all();
    });
    const FileOpCounts counts
        = RunFileOperation(&list, FileOpMode::DeleteFiles, list.Model(), [&](const ListedEntry& e, JobControl&) {
              std::unique_lock lock(mutex);
              // Once release is set it stays set, so just the first call waits and later rows pass
              // straight through.
              wake.wait(lock, [&] { return release; });
              done.push_back(e.path.Bytes());
              return ActResult::Done;
          });
    // /f3 was already in the callback when /f1 lost its mark, and /f2 was still ticked when its
    // turn came.
    QCOMPARE(done, (std::vector<std::string> {"/f3", "/f2"}));
    QCOMPARE(counts.processed, 2);
    QCOMPARE(list.Model().rowCount(), 1);
    QCOMPARE(list.Model().Row(0).entry.path.Bytes(), std::string("/f1"));
}

// Deleting 100 000 files and stopping after a second: the count the window
// shows is the files gone, at most what a tenth of a second deletes behind,
// and the stop ends the work within that time.
void FileOpDialogTest::theCountShownIsWhatIsDoneAndAStopHoldsAtOnce()
{
    constexpr int kFiles = 100000;
    test::TempDir dir;
    std::vector<ListedEntry> entries;
    entries.reserve(kFiles);
    for (int i = 0; i < kFiles; ++i) {
        const NativePath path = dir / ("f" + std::to_string(i));
        // O_EXCL makes the open fail on an existing name, so the entries stand for kFiles newly
        // made files.
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        entries.push_back({path, 0, {}});
    }
    CTickListModel rows;
    rows.AppendRows(std::move(entries));
    rows.SelectAll();
    std::atomic<int> gone {0};
    CFileOpDlg dialog(FileOpMode::DeleteFiles, rows, [&](const ListedEntry& e, JobControl&) {
        // Only a successful unlink raises gone, which makes it the true count that the dialog's
        // own figures are held against.
        if (::unlink(e.path.Bytes().c_str()) != 0)
            return ActResult::Failed;
        ++gone;
        return ActResult::Done;
    });
    int shown = -1;
    int goneAtStop = 0;
    QElapsedTimer clock;
    QTimer::singleShot(1000, &dialog, [&] {
        // "删除文件(100000/N): path": N is the file being deleted.
        const QString text = dialog.ProgressText();
        const int slash = text.indexOf(QLatin1Char('/'));
        // Finds the first slash and the first closing bracket, both ahead of the path. In
        // "删除文件(100000/4321): ..." they are at 11 and 16, so 16 - 11 - 1 = 4 characters are read,
        // giving 4321.
        shown = text.mid(slash + 1, text.indexOf(QLatin1Char(')')) - slash - 1).toInt();
        // Read just before Stop(), so whatever is deleted beyond this number counts as overrun.
        goneAtStop = gone.load();
        dialog.Stop();
    });
    clock.start();
    dialog.exec();
    const double perTenth = goneAtStop / (clock.elapsed() / 100.0);
    // 30000 files in 1000 ms would be 3000 per tenth of a second, and that is the slack. The floor
    // of 50 keeps a slow disk from making the limit too tight.
    const int slack = std::max(50, static_cast<int>(perTenth));
    qInfo("shown %d, gone at the stop %d, after %d, per tenth %f", shown, goneAtStop, gone.load(), perTenth);
    // The comparisons below mean something only if the stop fell in mid-run, so kFiles must be
    // enough to last beyond the timer's second.
    QVERIFY2(goneAtStop > 0 && goneAtStop < kFiles, "the stop came while files were being deleted");
    QVERIFY2(std::abs(shown - goneAtStop) <= slack,
        qPrintable(QStringLiteral("shown %1, gone %2, slack %3").arg(shown).arg(goneAtStop).arg(slack)));
    QVERIFY2(gone.load() - goneAtStop <= slack,
        qPrintable(QStringLiteral("gone after the stop: %1, slack %2").arg(gone.load() - goneAtStop).arg(slack)));
    // No slack once exec() has returned: the processed count and the rows left must match the
    // unlinks exactly.
    QCOMPARE(dialog.Counts().processed, gone.load());
    QCOMPARE(rows.rowCount(), kFiles - gone.load());
}

void FileOpDialogTest::everyModeHasAChineseTitle()
{
    // Without a caption of its own the desktop would name it after the program.
    CTickListModel rows;
    QSet<QString> titles;
    for (const FileOpMode mode : {FileOpMode::RecycleJunk, FileOpMode::DeleteFiles, FileOpMode::RecycleFiles,
             FileOpMode::CopyFiles, FileOpMode::ReplaceInFiles}) {
        CFileOpDlg dialog(mode, rows, [](const ListedEntry&, JobControl&) { return ActResult::Done; });
        const QString title = dialog.windowTitle();
        // U+4E00 begins the main block of Chinese characters; one character from there on is
        // enough.
        QVERIFY2(
            std::any_of(title.begin(), title.end(), [](QChar c) { return c.unicode() >= 0x4E00; }), qPrintable(title));
        titles << title;
    }
    QCOMPARE(titles.size(), 4); // recycling reads alike for both lists
}

// Supplies a main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(FileOpDialogTest)
#include "file_op_dialog_test.moc"
