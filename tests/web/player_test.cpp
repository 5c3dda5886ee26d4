// The Flash player plays a generated game in the real browser engine, and its
// server answers nothing but the player and the games.
#include "common/web_downloader.h"
#include "support/test_support.h"
#include "swf/swf_writer.h"
#include "web/player_server.h"
#include "web/web_browser.h"

#include <QWebEngineProfile>
#include <QtTest>

using namespace vantor;

// Runs two independent Qt tests, each starting its own PlayerServer over a temporary games folder.
// The first writes a generated SWF, opens its play page in a browser view and judges success by
// the pixels grabbed from that view. The second fetches allowed and forbidden paths over plain
// HTTP and checks the return code, the status or the body.
class PlayerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void playsAGeneratedGame();
    void servesOnlyThePlayerAndTheGames();
};

void PlayerTest::playsAGeneratedGame()
{
    test::TempDir games;
    swf::Movie movie;
    movie.background = {200, 30, 160};
    movie.boxes = {{{250, 220, 40}, 60, 60, 10, 10, 300, 200}};
    movie.text = "player test";
    test::WriteFile(games / "g1.swf", swf::WriteSwf(movie));

    PlayerServer server;
    QVERIFY(server.Start(DefaultPlayerFolder(), games.Path()));
    CWebBrowser2 view;
    QVERIFY2(SharedBrowserProfile()->isOffTheRecord(), "browser tests leave nothing on disk");
    view.resize(550, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.Navigate(server.PlayPageUrl("g1.swf"));

    // The game's own background colour fills most of the view once it plays.
    const auto backgroundShare = [&] {
        const QImage shot = view.grab().toImage();
        int hits = 0;
        int total = 0;
        // One sample every 10 pixels is enough for a share: a 550 by 400 grab gives 55 * 40 = 2200
        // samples.
        for (int y = 0; y < shot.height(); y += 10) {
            for (int x = 0; x < shot.width(); x += 10) {
                const QColor c = shot.pixelColor(x, y);
                hits += std::abs(c.red() - 200) < 12 && std::abs(c.green() - 30) < 12 && std::abs(c.blue() - 160) < 12;
                ++total;
            }
        }
        // An empty grab gives 0.0 / 0, which is not a number and so never above 0.5; the caller
        // just tries again.
        return double(hits) / total;
    };
    // Events are processed between the tries, so loading and drawing go on; the 60 seconds are
    // only an upper limit.
    QTRY_VERIFY_WITH_TIMEOUT(backgroundShare() > 0.5, 60000);
}

void PlayerTest::servesOnlyThePlayerAndTheGames()
{
    test::TempDir games;
    test::WriteFile(games / "g.swf", "FWS");
    test::WriteFile(games.Path() + "../outside.txt", "secret");
    PlayerServer server;
    QVERIFY(server.Start(DefaultPlayerFolder(), games.Path()));
    CWebDownloader client;
    std::string body;
    QCOMPARE(client.DownloadToString(server.BaseUrl() + "/game/g.swf", body), 0);
    QCOMPARE(body, std::string("FWS"));
    QCOMPARE(client.DownloadToString(server.BaseUrl() + "/ruffle/ruffle.js", body), 0);
    QVERIFY(!body.empty());
    // Scheme, loopback address and colon take 17 characters, so the port runs from index 17 to the
    // next slash.
    const std::string wrongToken
        = "http://127.0.0.1:" + server.BaseUrl().substr(17, server.BaseUrl().find('/', 17) - 17)
        + "/0123456789abcdef0123456789abcdef/game/g.swf";
    client.DownloadToString(wrongToken, body);
    QCOMPARE(client.HttpStatus(), 404L);
    client.DownloadToString(server.BaseUrl() + "/game/../../outside.txt", body);
    // Looks at the body, not the status, so any answer passes that does not contain the outside
    // file's text.
    QVERIFY(body.find("secret") == std::string::npos);
    client.DownloadToString(server.PlayPageUrl("../outside.txt"), body);
    QCOMPARE(client.HttpStatus(), 404L);
    // An encoded NUL would cut the file name while ".html" chose the content type.
    for (const char* path : {"/game/g.swf%00.html", "/game/g.swf%0a", "/play%00?file=g.swf"}) {
        client.DownloadToString(server.BaseUrl() + path, body);
        QCOMPARE(client.HttpStatus(), 400L);
    }
}

QTEST_MAIN(PlayerTest)
#include "player_test.moc"
