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
    void noticeClosesItselfAfterHalfASecond();

private:
    std::unique_ptr<test::TempDir> m_dir;
    std::unique_ptr<test::TestServer> m_server;
};

void TransferDialogTest::init()
{
    m_dir = std::make_unique<test::TempDir>();
    std::filesystem::create_directory(*m_dir / "data");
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
    QTimer::singleShot(0, &dialog, [&] { QCOMPARE(dialog.windowTitle(), QString::fromUtf8("读取游戏数据")); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.Outcome().text, std::string("hello world"));
    QVERIFY(!dialog.Outcome().stopped);
}

void TransferDialogTest::stopClosesAtOnceAndGivesNoText()
{
    CTransferDialog dialog({.mode = TransferMode::Text, .url = m_server->Url("/slow")});
    QElapsedTimer clock;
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
    QTest::qWait(300);
    QVERIFY(!test::Exists(*m_dir / "data/slow.txt"));
}

void TransferDialogTest::archiveModeInstallsOnlyWithTheRightDigest()
{
    const std::string payload = test::PatternBytes(20000);
    QVERIFY(test::MakeZip(*m_dir / "p.zip", {{.name = "prog.bin", .data = payload}}));
    m_server->PutFile("p.zip", test::ReadFile(*m_dir / "p.zip"));
    const std::string right = CMd5::HexOf(payload.data(), payload.size());
    test::WriteFile(*m_dir / "data/target.bin", "old");

    for (const std::string& digest : {std::string(32, '0'), right}) {
        CTransferDialog dialog({{}, TransferMode::Archive, m_server->Url("/files/p.zip"), digest,
            *m_dir / "data/target.bin", *m_dir / "data/"});
        dialog.exec();
        QCOMPARE(dialog.Outcome().mode, TransferMode::ArchiveDone);
        QCOMPARE(test::ReadFile(*m_dir / "data/target.bin"), digest == right ? payload : std::string("old"));
    }
    // The first two archives of this program run, left in data/.
    QVERIFY(test::Exists(*m_dir / "data/test_0.zip"));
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

void TransferDialogTest::noticeClosesItselfAfterHalfASecond()
{
    QPointer<CNoticePopup> popup = CNoticePopup::Show(nullptr, Gbk("加入收藏成功."));
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->size(), QSize(300, 40));
    QCOMPARE(popup->Text(), QString::fromUtf8("加入收藏成功."));
    QVERIFY(popup->windowFlags() & Qt::WindowStaysOnTopHint);
    QTest::keyClick(popup.data(), Qt::Key_Escape);
    QVERIFY(popup && popup->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(popup.isNull(), 3000);
}

QTEST_MAIN(TransferDialogTest)
#include "transfer_dialog_test.moc"
