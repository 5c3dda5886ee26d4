#include "core/charsets.h"
#include "filework/ui/file_op_dialog.h"
#include "filework/ui/tick_list.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <condition_variable>
#include <mutex>

using namespace vantor;

class FileOpDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void processesTheTickedRowsBottomUp();
    void stopEndsBeforeTheNextRowAndKeysDoNotClose();
};

namespace {

void fill(CTickListModel& model, int n, const std::vector<int>& ticked)
{
    std::vector<FileRow> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({std::find(ticked.begin(), ticked.end(), i) != ticked.end() ? TickedMark() : UntickedMark(),
            "/f" + std::to_string(i)});
    model.AppendRows(rows);
}

} // namespace

void FileOpDialogTest::processesTheTickedRowsBottomUp()
{
    CTickListModel rows;
    fill(rows, 5, {2, 4});
    std::vector<std::string> done;
    std::mutex mutex;
    CFileOpDlg dialog(FileOpMode::DeleteFiles, rows, [&](const std::string& path) {
        const std::lock_guard lock(mutex);
        done.push_back(path);
    });
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dialog.findChild<QPushButton*>()->text(), QString::fromUtf8("停止删除"));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.Processed(), 2);
    QCOMPARE(done, (std::vector<std::string> {"/f4", "/f2"}));
    QCOMPARE(dialog.ProgressText(), QString::fromUtf8("删除文件(5/2): /f2"));
    QCOMPARE(rows.rowCount(), 3);
    QCOMPARE(rows.Row(1).path, std::string("/f3"));
    QCOMPARE(FilesLeftText(rows.rowCount(), dialog.Processed()), Gbk("还有文件3个, 本次删除2个"));
}

void FileOpDialogTest::stopEndsBeforeTheNextRowAndKeysDoNotClose()
{
    CTickListModel rows;
    fill(rows, 4, {1, 2, 3, 4});
    std::mutex mutex;
    std::condition_variable wake;
    bool release = false;
    int calls = 0;
    CFileOpDlg dialog(FileOpMode::CopyFiles, rows, [&](const std::string&) {
        std::unique_lock lock(mutex);
        ++calls;
        wake.wait(lock, [&] { return release; });
    });
    QCOMPARE(dialog.findChild<QPushButton*>()->text(), QString::fromUtf8("停止复制"));
    QTimer::singleShot(200, &dialog, [&] {
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        dialog.findChild<QPushButton*>()->click();
        QCOMPARE(dialog.ProgressText(), QString::fromUtf8("正在停止,请等候..."));
        const std::lock_guard lock(mutex);
        release = true;
        wake.notify_all();
    });
    dialog.exec();
    QCOMPARE(calls, 1);
    QCOMPARE(dialog.Processed(), 1);
    QCOMPARE(rows.rowCount(), 3);
    QVERIFY2(IsTicked(rows.Row(0)) && IsTicked(rows.Row(2)), "the rows not reached keep their marks");
}

QTEST_MAIN(FileOpDialogTest)
#include "file_op_dialog_test.moc"
