// The road of one game through the demo's own site: the home panel's category
// item lists the games, a game is resolved on its portal page with the real
// transfer dialogs, downloaded, and played by the Flash player in its window.
// With SCREENSHOT_DIR set, pictures of the main window and the play window are
// saved there.
#include "common/file_io.h"
#include "core/charsets.h"
#include "core/section_file.h"
#include "games/resolver.h"
#include "games/ui/game_centre.h"
#include "games/ui/game_list_view.h"
#include "games/ui/panels.h"
#include "games/ui/play_window.h"
#include "net/ui/transfer_dialog.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/web_page.h"
#include "support/child_process.h"
#include "support/fakes.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "swf/swf_writer.h"
#include "vantor_tool/site.h"
#include "web/web_browser.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include <filesystem>

using namespace vantor;
namespace fs = std::filesystem;

class RoadOfOneGameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fromTheHomePanelToAPlayingGame();
};

void RoadOfOneGameTest::fromTheHomePanelToAPlayingGame()
{
    test::TempDir work;
    // The demo release with its generated games, built and served as the demo does.
    fs::copy(std::string(VANTOR_SOURCE_DIR) + "/demo/release", (work / "release").Bytes(), fs::copy_options::recursive);
    fs::create_directories((work / "release/www/game").Bytes());
    for (int n = 1; n <= 40; ++n) {
        swf::Movie m;
        m.background = {static_cast<std::uint8_t>(40 + n), 90, 160};
        m.boxes = {{{250, 200, 40}, 80, 80, 20, 60, 450, 200}};
        test::WriteFile(work / ("release/www/game/g" + std::to_string(n) + ".swf"), swf::WriteSwf(m));
    }
    const int port = test::TestServer::ClosedPort();
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    std::string error;
    QVERIFY(tool::BuildSite({(work / "release").Bytes(), (work / "site").Bytes(), base, -1,
                                {{"data/gamelist.dat", std::string(settings::CatalogueKey.defaultValue)},
                                    {"data/list_p1.dat", std::string(settings::ExtraListKey.defaultValue)}}},
                error)
        > 0);
    test::ChildProcess server({VANTOR_TOOL_BIN, "site", "serve", (work / "site").Bytes(), "--port",
        std::to_string(port), "--port-file", (work / "port").Bytes()});
    QVERIFY(test::WaitFor([&] { return test::Exists(work / "port"); }));

    // An installation as the launcher leaves it.
    const NativePath install = work / "install/";
    fs::create_directories((install / "data/game").Bytes());
    fs::copy((work / "site/files/data").Bytes(), (install / "data").Bytes(),
        fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file((work / "site/vantor/main.asp").Bytes(), (install / "data/main.htm").Bytes());
    test::WriteFile(
        install / "vantor.ini", "[PORTAL_D_FILE_SERVER]\r\n" + base + "\r\n[WEBSITE]\r\n" + base + "/site\r\n");

    test::RecordingPlatform platform(install / "registry.ini");
    test::RecordingPrompter prompter;
    WindowPlacement placement = WindowPlacement::Default(1280, 800);
    GameCentreData data;
    const Settings settings = Settings::Read(install / "vantor.ini");
    const InstallFolder folder(install);
    data.LoadCatalogue(settings, folder);
    data.LoadPersonalLists(folder);
    CMainFrame frame(placement, MainConfig(settings, folder), platform, prompter);
    GameCentre centre(data, frame, platform, prompter);
    centre.Install();
    QVERIFY(frame.OpenInitialPages() == TabResult::Done);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    // The home panel's first category item lists that category's games.
    auto* home = frame.PageAt(0)->PanelOf<CGameHomePanel>();
    QVERIFY(home != nullptr);
    QVERIFY(home->Items().size() > 7);
    QVERIFY(home->Items()[0]->text().startsWith(QString::fromUtf8("所有游戏(40款)")));
    home->Items()[0]->click();
    auto* search = frame.CurrentPage()->PanelOf<CGameSearchPanel>();
    QVERIFY(search != nullptr);
    QCOMPARE(search->Games().List().rowCount(), 40);

    // The first game of portal A in the list: "打开游戏" resolves and plays it.
    int row = -1;
    for (int r = 0; r < search->Games().List().rowCount() && row < 0; ++r)
        if (search->Games().PageUrl(r).find("porta.example") != std::string::npos)
            row = r;
    QVERIFY(row >= 0);
    const std::string pageUrl = search->Games().PageUrl(row);
    Q_EMIT search->Games().List().CellChosen(row, static_cast<int>(GameListColumn::Play));
    // The transfer window shows the page's fetch; the play window opens when it is done.
    QVERIFY(centre.Resolving() != nullptr && centre.Resolving()->isVisible());
    QCOMPARE(centre.Resolving()->windowTitle(), QString::fromUtf8("获取游戏信息..."));
    QTRY_COMPARE_WITH_TIMEOUT(centre.PlayWindows().size(), std::size_t(1), 30000);
    QVERIFY2(prompter.messages.empty(), prompter.messages.empty() ? "" : prompter.messages[0].c_str());
    QVERIFY(centre.Resolving() == nullptr);
    CGamePlayDlg* play = centre.PlayWindows().front();
    const GameDataFile recorded = GameDataFile::Load(centre.Resolver().GameDataPath(pageUrl));
    QVERIFY(recorded.flashUrl.find("/game/g") != std::string::npos);
    QCOMPARE(recorded.readme, Gbk("用方向键移动***BR***  按空格键跳跃***BR***"));
    QVERIFY(test::Exists(centre.Resolver().GameFilePath(recorded.flashUrl)));

    // The player shows the game: its background colour fills the page.
    const auto playing = [&] {
        const QImage shot = play->GamePage().grab().toImage();
        int hits = 0;
        for (int y = 0; y < shot.height(); y += 10)
            for (int x = 0; x < shot.width(); x += 10) {
                const QColor c = shot.pixelColor(x, y);
                hits += std::abs(c.green() - 90) < 10 && std::abs(c.blue() - 160) < 10;
            }
        return hits > (shot.width() / 10) * (shot.height() / 10) / 3;
    };
    QTRY_VERIFY_WITH_TIMEOUT(playing(), 60000);

    if (const QByteArray dir = qgetenv("SCREENSHOT_DIR"); !dir.isEmpty()) {
        QTest::qWait(1000);
        frame.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/game_centre.png"));
        play->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/play_window.png"));
    }
    play->close();
}

QTEST_MAIN(RoadOfOneGameTest)
#include "road_of_one_game_test.moc"
