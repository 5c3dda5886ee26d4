#include "common/file_io.h"
#include "common/md5.h"
#include "companions/companion.h"
#include "companions/package.h"
#include "core/charsets.h"
#include "gui/qt_text.h"
#include "gui/qt_translations.h"
#include "support/fakes.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "support/transfers.h"
#include "support/zip_maker.h"

#include <QMessageBox>
#include <QProcess>
#include <QtTest>

#include <filesystem>

using namespace vantor;

class CompanionWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void installConfirmationAndTheStartedCompanion();
};

namespace {

// Shows each message in a message box as the program does, and takes a
// picture of the first one when asked to.
class ShowingPrompter final : public IPrompter {
public:
    // An empty shot path means no picture is saved; the messages are still shown and recorded.
    explicit ShowingPrompter(QString shot) : m_shot(std::move(shot)) {}
    void ShowMessage(const std::string& text) override
    {
        messages.push_back(text);
        // The message arrives as GBK bytes and has to be converted before Qt can show it.
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Vantor"), FromGbk(text), QMessageBox::Ok);
        box.show();
        // The box is shown without exec(), so nobody has to click it. The wait runs the event loop
        // long enough for the box to be painted before grab().
        QTest::qWait(100);
        // The text was pushed above, so a size of 1 means this is the first message.
        if (messages.size() == 1 && !m_shot.isEmpty())
            box.grab().save(m_shot);
    }
    // Answers yes without recording the question, so messages counts only what ShowMessage
    // received.
    bool Ask(const std::string&) override { return true; }
    std::vector<std::string> messages;

private:
    QString m_shot;
};

} // namespace

void CompanionWindowTest::installConfirmationAndTheStartedCompanion()
{
    test::TempDir dir;
    const QString shots = qEnvironmentVariable("SCREENSHOT_DIR");
    // The pictures show Qt's buttons as the programs do, in Chinese.
    if (!shots.isEmpty())
        (void)LoadQtChineseTranslations(*QCoreApplication::instance()); // without them the picture shows English
    std::filesystem::create_directories((dir / "tree").Bytes());
    std::filesystem::copy_file(COMPANION_DEMO_BIN, (dir / "tree/scrollnook.exe").Bytes());
    std::string error;
    QVERIFY(BuildPackage(dir / "tree", dir / "p.pak", error));
    const std::string package = test::ReadFile(dir / "p.pak");
    QVERIFY(test::MakeZip(dir / "p.zip", {{"scrollnook.pak", package}}));
    test::TestServer server;
    server.PutFile("p.zip", test::ReadFile(dir / "p.zip"));
    std::string digest;
    QCOMPARE(FileDigest(dir / "p.pak", digest), 0);
    server.PutPage("/setup/getinfo.asp",
        "[FILE]\r\n" + digest + " LOCAL_PATH\\data\\setup\\scrollnook.pak " + server.Url("/files/p.zip")
            + "\r\nEND_DIDIZO_INFO\r\n");
    std::filesystem::create_directories((dir / "hub/data").Bytes());
    test::WriteFile(dir / "hub/vantor.ini", "[SETUP_SERVICE]\r\n" + server.Url("") + "\r\n");

    test::RecordingPlatform platform(dir / "registry.ini");
    ShowingPrompter prompter(shots.isEmpty() ? QString() : shots + QStringLiteral("/install_confirm.png"));
    test::RecordingTransfers transfers;
    CompanionInstaller installer(Settings::Read(dir / "hub/vantor.ini"), InstallFolder(dir / "hub/"), dir / "programs/",
        {platform, prompter, transfers, {}});
    installer.RunCompanion(NovelReaderCompanion());
    QCOMPARE(prompter.messages.size(), std::size_t {2});
    QCOMPARE(platform.started.size(), std::size_t {1});

    // The installed demo companion runs and draws its window.
    const QString picture = shots.isEmpty() ? QString::fromStdString((dir / "companion.png").Bytes())
                                            : shots + QStringLiteral("/companion.png");
    QProcess companion;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTOR_DEMO_SHOT"), picture);
    companion.setProcessEnvironment(env);
    companion.start(QString::fromStdString(platform.started[0].program), {});
    QVERIFY(companion.waitForFinished(30000));
    QCOMPARE(companion.exitCode(), 0);
    QVERIFY(QImage(picture).width() > 100);
}

QTEST_MAIN(CompanionWindowTest)
#include "companion_window_test.moc"
