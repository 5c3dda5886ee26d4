#include "common/md5.h"
#include "core/charsets.h"
#include "net/ui/notice_popup.h"
#include "net/ui/transfer_dialog.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "support/zip_maker.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <filesystem>

using namespace vantor;

class TransferDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void textTransferReturnsTheBody();
    void stopClosesAtOnceAndGivesNoText();
    void escapeStopsLikeTheButton();
    void archiveModeInstallsOnlyWithTheRightDigest();
    void fileModeShowsTheByteCounter();
    void aWatchedJobShowsEachStepAndGivesItsResult();
    void aWatchedJobStoppedOrLeftTellsItsOwnerOnce();
    void noticeClosesItselfAfterHalfASecond();

private:
    std::unique_ptr<test::TempDir> m_dir;
    std::unique_ptr<test::TestServer> m_server;
};

void TransferDialogTest::init()
{
    m_dir = std::make_unique<test::TempDir>();
    std::filesystem::create_directory((*m_dir / "data").Bytes());
    m_server = std::make_unique<test::TestServer>();
}

void TransferDialogTest::cleanup()
{
    m_server.reset();
    m_dir.reset();
}

void TransferDialogTest::textTransferReturnsTheBody()
{
    CTransferDialog dialog(
        {.caption = Gbk("读取游戏数据"), .mode = TransferMode::Text, .url = m_server->Url("/hello")});
    // A zero delay fires once exec() is processing events, so the title is read from the open
    // dialog.
    QTimer::singleShot(0, &dialog, [&] { QCOMPARE(dialog.windowTitle(), QString::fromUtf8("读取游戏数据")); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.Outcome().text, std::string("hello world"));
    QVERIFY(!dialog.Outcome().stopped);
}

void TransferDialogTest::stopClosesAtOnceAndGivesNoText()
{
    CTransferDialog dialog({.mode = TransferMode::Text, .url = m_server->Url("/slow")});
    QElapsedTimer clock;
    // The 300 ms let the slow transfer get under way. The clock starts just before the click, so
    // the later limit of 200 ms covers only the time from the click to the return of exec().
    QTimer::singleShot(300, &dialog, [&] {
        auto* stop = dialog.findChild<QPushButton*>();
        QVERIFY(stop != nullptr);
        clock.start();
        stop->click();
        QVERIFY(!stop->isEnabled());
        QCOMPARE(stop->text(), QString::fromUtf8("正在停止"));
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(clock.elapsed() < 200);
    QVERIFY(dialog.Outcome().stopped);
    QCOMPARE(dialog.Outcome().text, std::string());
}

void TransferDialogTest::escapeStopsLikeTheButton()
{
    CTransferDialog dialog(
        {.mode = TransferMode::File, .url = m_server->Url("/slow"), .destination = *m_dir / "data/slow.txt"});
    QTimer::singleShot(300, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    dialog.exec();
    QVERIFY(dialog.Outcome().stopped);
    // The dialog returns without proving that its transfer has finished, so this wait gives a late
    // write the chance to show up before the destination is checked.
    QTest::qWait(300);
    QVERIFY(!test::Exists(*m_dir / "data/slow.txt"));
}

void TransferDialogTest::archiveModeInstallsOnlyWithTheRightDigest()
{
    const std::string payload = test::PatternBytes(20000);
    QVERIFY(test::MakeZip(*m_dir / "p.zip", {{.name = "prog.bin", .data = payload}}));
    m_server->PutFile("p.zip", test::ReadFile(*m_dir / "p.zip"));
    // The digest is that of the unpacked entry, not of the zip around it.
    const std::string right = CMd5::HexOf(payload.data(), payload.size());
    test::WriteFile(*m_dir / "data/target.bin", "old");

    // The wrong digest goes first: the target must still hold "old" after it, and only the second
    // pass may replace it. Both passes end as ArchiveDone, so that mode alone does not say that
    // anything was installed.
    for (const std::string& digest : {std::string(32, '0'), right}) {
        CTransferDialog dialog({{}, TransferMode::Archive, m_server->Url("/files/p.zip"), digest,
            *m_dir / "data/target.bin", *m_dir / "data/"});
        dialog.exec();
        QCOMPARE(dialog.Outcome().mode, TransferMode::ArchiveDone);
        QCOMPARE(test::ReadFile(*m_dir / "data/target.bin"), digest == right ? payload : std::string("old"));
    }
    // The first two archives of this program run, left in data/.
    QVERIFY(test::Exists(*m_dir / "data/test_0.zip"));
    // The numbers count from the start of the program, so this holds only while no other test here
    // runs an archive transfer before this one.
    QVERIFY(test::Exists(*m_dir / "data/test_1.zip"));
    QVERIFY(!test::Exists(*m_dir / "data/prog.bin"));
}

void TransferDialogTest::fileModeShowsTheByteCounter()
{
    CTransferDialog dialog(
        {.mode = TransferMode::File, .url = m_server->Url("/bytes/100000"), .destination = *m_dir / "data/f.bin"});
    dialog.exec();
    QVERIFY(dialog.Outcome().downloadResult == DownloadResult::Ok);
    QCOMPARE(test::ReadFile(*m_dir / "data/f.bin"), test::PatternBytes(100000));
    const auto labels = dialog.findChildren<QLabel*>();
    QStringList texts;
    for (const QLabel* label : labels)
        texts << label->text();
    QVERIFY2(texts.contains(QString::fromUtf8("100000 / 100000 字节(100%)")), qPrintable(texts.join(u'|')));
}

// A job of two transfers in one window: it opens with the first caption,
// shows the second's when it begins, and hands the result over as it closes.
void TransferDialogTest::aWatchedJobShowsEachStepAndGivesItsResult()
{
    const std::string first = m_server->Url("/hello");
    const std::string second = m_server->Url("/bytes/5000");
    const NativePath file = *m_dir / "data/b.bin";
    QStringList titles;
    std::vector<std::optional<std::size_t>> told;
    QPointer<CTransferDialog> dialog = CTransferDialog::Watch<std::size_t>(
        Gbk("第一步"),
        [=](JobContext<DownloadNews>& job) {
            const TransferOutcome text
                = RunTransfer({.caption = Gbk("第一步"), .mode = TransferMode::Text, .url = first}, job);
            // The file's bytes, counted below, tell whether it came.
            (void)RunTransfer(
                {.caption = Gbk("第二步"), .mode = TransferMode::File, .url = second, .destination = file}, job);
            return text.text.size() + test::ReadFile(file).size();
        },
        [&](std::optional<std::size_t> result) {
            QVERIFY(dialog.isNull() || !dialog->isVisible());
            told.push_back(result);
        },
        nullptr);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QString::fromUtf8("第一步"));
    connect(dialog.data(), &QWidget::windowTitleChanged, dialog.data(), [&](const QString& t) { titles << t; });
    QTRY_COMPARE(told.size(), std::size_t(1));
    QCOMPARE(told[0], std::optional<std::size_t>(std::string("hello world").size() + 5000));
    QCOMPARE(titles.last(), QString::fromUtf8("第二步"));
    QTRY_VERIFY(dialog.isNull()); // it deletes itself
}

// A stop tells the owner at once, with nothing; a window deleted while its
// job runs tells nobody. Either way the job is left to end on its own.
void TransferDialogTest::aWatchedJobStoppedOrLeftTellsItsOwnerOnce()
{
    const std::string slow = m_server->Url("/slow");
    const auto work = [slow](JobContext<DownloadNews>& job) {
        return RunTransfer({.mode = TransferMode::Text, .url = slow}, job).stopped;
    };
    std::vector<std::optional<bool>> told;
    const auto tell = [&](std::optional<bool> result) { told.push_back(result); };

    QPointer<CTransferDialog> dialog = CTransferDialog::Watch<bool>(Gbk("读取"), work, tell, nullptr);
    auto* stop = dialog->findChild<QPushButton*>();
    QVERIFY(stop != nullptr);
    stop->click();
    QCOMPARE(told, std::vector<std::optional<bool>> {std::nullopt});
    QVERIFY(!dialog->isVisible());
    QTest::keyClick(dialog.data(), Qt::Key_Escape);
    QCOMPARE(told.size(), std::size_t(1));
    QTRY_VERIFY(dialog.isNull());

    told.clear();
    dialog = CTransferDialog::Watch<bool>(Gbk("读取"), work, tell, nullptr);
    delete dialog.data();
    QTest::qWait(100);
    QVERIFY(told.empty());
}

void TransferDialogTest::noticeClosesItselfAfterHalfASecond()
{
    // The QPointer turns null when the popup is deleted, which lets the test see that closing also
    // destroys it. A plain pointer would dangle.
    QPointer<CNoticePopup> popup = CNoticePopup::Show(nullptr, Gbk("加入收藏成功."));
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->size(), QSize(300, 40));
    QCOMPARE(popup->Text(), QString::fromUtf8("加入收藏成功."));
    QVERIFY(popup->windowFlags() & Qt::WindowStaysOnTopHint);
    // Escape must not dismiss the notice; only its own timing does.
    QTest::keyClick(popup.data(), Qt::Key_Escape);
    QVERIFY(popup && popup->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(popup.isNull(), 3000);
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TransferDialogTest)
#include "transfer_dialog_test.moc"
