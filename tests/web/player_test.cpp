// The Flash player plays a generated game in the real browser engine, keeps
// its saves across servers, ports and games, and its server answers nothing
// but the player, the games and their saves, and only to the browser's game pages.
#include "common/file_system.h"
#include "common/release_signature.h"
#include "gui/qt_translations.h"
#include "support/page_script.h"
#include "support/test_support.h"
#include "swf/swf_writer.h"
#include "web/game_saves.h"
#include "web/player_server.h"
#include "web/web_browser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEngineProfile>
#include <QtTest>

#include <httplib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantor;

namespace {

constexpr swf::Colour kBackground {200, 30, 160};
constexpr swf::Colour kMarker {20, 200, 60};

bool near(const QColor& c, swf::Colour want)
{
    return std::abs(c.red() - want.r) < 16 && std::abs(c.green() - want.g) < 16 && std::abs(c.blue() - want.b) < 16;
}

// A movie that counts its starts in a shared object and shows the count as
// the position of a marker: x = count * 100.
std::string countingMovie(bool flushes = true)
{
    swf::Movie movie;
    movie.background = kBackground;
    movie.savedStarts = swf::Movie::Marker {kMarker, 40, 100, 300};
    movie.flushSaves = flushes;
    return swf::WriteSwf(movie);
}

// The count a view of the counting movie (at its own size) shows, or -1.
int shownCount(QWidget& view)
{
    const QImage shot = view.grab().toImage();
    for (int count = 0; count < 5; ++count)
        if (near(shot.pixelColor(count * 100 + 20, 320), kMarker))
            return count;
    return -1;
}

// Plays a game file of a server in a view of the movie's size until it
// shows a count, then ends its player as a play window does before it goes.
int playAndCount(PlayerServer& server, const std::string& file, bool endPlayer = true)
{
    CWebBrowser2 view;
    view.resize(550, 400);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return -1;
    view.Navigate(server.PlayPageUrl(file));
    int count = -1;
    (void)QTest::qWaitFor(
        [&] {
            count = shownCount(view);
            return count > 0;
        },
        60000);
    // A save flushed was handed back before the count was painted; the rest
    // is written as the player ends.
    if (endPlayer)
        EndPlayer(*view.page());
    return count;
}

httplib::Headers headersFor(const PlayerServer& server, const std::string& file, bool withKey = true)
{
    httplib::Headers headers {{"Host", PlayerServer::GameHost(file) + ":" + std::to_string(server.Port())}};
    if (withKey)
        headers.emplace(PlayerServer::kKeyHeader, server.Key());
    return headers;
}

// A socket bound to a loopback port (0: any), listening or not; -1 when it cannot be had.
int boundSocket(int port, bool listening)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1; // past the last server's closed connections
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || (listening && ::listen(s, 4) != 0)) {
        ::close(s);
        return -1;
    }
    return s;
}

// Another program's listening socket on a port.
int listeningOn(int port) { return boundSocket(port, true); }

// A loopback port nothing listens on.
int closedPort()
{
    const int s = boundSocket(0, false);
    sockaddr_in address {};
    socklen_t length = sizeof address;
    int port = -1;
    if (s >= 0 && ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

// Another program's web server, which records what it hears (the path, the
// key header and any body), answers "/go?URL" by a redirect to URL, a page
// it was given by that page, and anything else by a page titled "other".
class OtherServer {
public:
    OtherServer()
    {
        const auto answer = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_heard.push_back(req.path + " " + req.get_header_value(PlayerServer::kKeyHeader) + " " + req.body);
            res.set_header("Access-Control-Allow-Origin", "*");
            if (req.path == "/go" && !req.params.empty())
                res.set_redirect(req.params.begin()->first);
            else if (const auto page = m_pages.find(req.path); page != m_pages.end())
                res.set_content(page->second, "text/html; charset=utf-8");
            else
                res.set_content("<title>other</title>", "text/html");
        };
        m_server.Get(".*", answer);
        m_server.Post(".*", answer);
    }
    ~OtherServer()
    {
        if (m_thread.joinable()) {
            m_server.stop();
            m_thread.join();
        }
    }
    OtherServer(const OtherServer&) = delete;
    OtherServer& operator=(const OtherServer&) = delete;

    void SetPage(const std::string& path, const std::string& html)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pages[path] = html;
    }
    bool Listen(const char* address, int port)
    {
        if (!m_server.bind_to_port(address, port))
            return false;
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        return true;
    }
    int ListenAnywhere()
    {
        const int port = m_server.bind_to_any_port("127.0.0.1");
        if (port > 0)
            m_thread = std::thread([this] { m_server.listen_after_bind(); });
        return port;
    }
    std::vector<std::string> Heard()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_heard;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::mutex m_lock;
    std::map<std::string, std::string> m_pages;
    std::vector<std::string> m_heard;
};

} // namespace

class PlayerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void playsAGeneratedGame();
    void savesOutlastTheServerAndItsPortAndStayWithTheirGame();
    void savesAGameNeverFlushedAreWrittenAsItsPlayerEnds();
    void savesStoreKeepsWhatItCannotRead();
    void servesOnlyThePlayerTheGamesAndTheirSaves();
    void keyGoesOnlyToAGameOriginsOwnRequests_data();
    void keyGoesOnlyToAGameOriginsOwnRequests();
    void gamePagesReachNoOtherListenerOnThePort();
    void otherPagesGetNoKeyNorSaves();
    void savesOfAnyTextReachThePageAsTheyWere();
    void aMissingPlayerIsSaidInChinese();
    void errorPagesAreChinese();
};

void PlayerTest::initTestCase()
{
    // As the program does before its first page; where the system has no
    // translations Qt's texts stay English, which no check here reads.
    (void)LoadQtChineseTranslations(*QCoreApplication::instance());
    QVERIFY2(SharedBrowserProfile()->isOffTheRecord(), "browser tests leave nothing on disk");
}

void PlayerTest::playsAGeneratedGame()
{
    test::TempDir games;
    test::TempDir saves;
    swf::Movie movie;
    movie.background = kBackground;
    movie.boxes = {{{250, 220, 40}, 60, 60, 10, 10, 300, 200}};
    movie.text = "player test";
    test::WriteFile(games / "g1.swf", swf::WriteSwf(movie));

    PlayerServer server;
    QVERIFY(server.Start(DefaultPlayerFolder(), games.Native(), GameSaves(saves.Native())));
    CWebBrowser2 view;
    view.resize(550, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.Navigate(server.PlayPageUrl("g1.swf"));

    // The game's own background colour fills most of the view once it plays.
    const auto backgroundShare = [&] {
        const QImage shot = view.grab().toImage();
        int hits = 0;
        int total = 0;
        for (int y = 0; y < shot.height(); y += 10) {
            for (int x = 0; x < shot.width(); x += 10) {
                hits += near(shot.pixelColor(x, y), kBackground);
                ++total;
            }
        }
        return double(hits) / total;
    };
    QTRY_VERIFY_WITH_TIMEOUT(backgroundShare() > 0.5, 60000);

    // The player's menu speaks Chinese (the test runs with LANG=C.UTF-8) and
    // closes with Esc.
    const auto evaluate = [&](const QString& script) { return test::RunScript(*view.page(), script); };
    evaluate(test::kOpenPlayerMenu);
    QTRY_COMPARE(evaluate(test::kPlayerMenuShown), QStringLiteral("true"));
    const QString menu = evaluate(QStringLiteral("player.shadowRoot.getElementById('context-menu').innerText"));
    QVERIFY2(
        std::any_of(menu.begin(), menu.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; }),
        qPrintable(menu));
    for (const char* english : {"Play", "Rewind", "About Ruffle"})
        QVERIFY2(!menu.contains(QLatin1String(english)), qPrintable(menu));
    evaluate(QStringLiteral(
        "document.activeElement.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true})); 1"));
    QTRY_COMPARE(evaluate(test::kPlayerMenuShown), QStringLiteral("false"));
}

void PlayerTest::savesOutlastTheServerAndItsPortAndStayWithTheirGame()
{
    test::TempDir games;
    test::TempDir home;
    test::WriteFile(games / "counter.swf", countingMovie());
    test::WriteFile(games / "other.swf", countingMovie());
    const GameSaves saves(home / "saves/");

    int firstPort = 0;
    {
        PlayerServer server;
        QVERIFY(server.Start(DefaultPlayerFolder(), games.Native(), saves));
        firstPort = server.Port();
        QCOMPARE(playAndCount(server, "counter.swf"), 1);
    }
    QVERIFY2(saves.Load("counter.swf").find("vantor") != std::string::npos, saves.Load("counter.swf").c_str());
    QCOMPARE(fs::PermissionsOf(home / "saves") & 0777, 0700);
    QCOMPARE(fs::PermissionsOf(home / "saves/counter.swf.json") & 0777, 0600);

    // The next run: a new server with a new key, and another program holds
    // the port of the last one, so the game's page has a new address.
    const int holder = listeningOn(firstPort);
    QVERIFY(holder >= 0);
    PlayerServer server;
    QVERIFY(server.Start(DefaultPlayerFolder(), games.Native(), saves, firstPort));
    QVERIFY(server.Port() != firstPort);
    QCOMPARE(playAndCount(server, "counter.swf"), 2);
    // Another game starts with saves of its own.
    QCOMPARE(playAndCount(server, "other.swf"), 1);
    QCOMPARE(playAndCount(server, "counter.swf"), 3);
    ::close(holder);
}

// Most games never flush their saves: the player writes them as it ends,
// which a page torn down is too late for. Ended before its page goes, the
// player hands them back.
void PlayerTest::savesAGameNeverFlushedAreWrittenAsItsPlayerEnds()
{
    test::TempDir games;
    test::TempDir home;
    test::WriteFile(games / "lazy.swf", countingMovie(false));
    const GameSaves saves(home / "saves/");
    PlayerServer server;
    QVERIFY(server.Start(DefaultPlayerFolder(), games.Native(), saves));
    QCOMPARE(playAndCount(server, "lazy.swf", false), 1);
    QVERIFY2(saves.Load("lazy.swf").find("vantor") == std::string::npos, "torn down: nothing written");
    QCOMPARE(playAndCount(server, "lazy.swf"), 1);
    QVERIFY2(saves.Load("lazy.swf").find("vantor") != std::string::npos, saves.Load("lazy.swf").c_str());
    QCOMPARE(playAndCount(server, "lazy.swf"), 2);
}

void PlayerTest::savesStoreKeepsWhatItCannotRead()
{
    test::TempDir home;
    const GameSaves saves(home / "saves/");
    QCOMPARE(saves.Load("g.swf"), std::string("{}"));
    QVERIFY(saves.Store("g.swf", R"({"localhost/game/g.swf/vantor":"AAEC"})"));
    QCOMPARE(saves.Load("g.swf"), std::string(R"({"localhost/game/g.swf/vantor":"AAEC"})"));
    // Anything but an object of texts, a name that is not a game file's, or too much is refused.
    for (const char* bad : {"[]", R"({"a":1})", R"({"a":{"b":"c"}})", "{", ""})
        QVERIFY2(!saves.Store("g.swf", bad), bad);
    QVERIFY(!saves.Store("../g.swf", "{}"));
    QVERIFY(!saves.Store("g.swf", "{\"a\":\"" + std::string(GameSaves::kMaxBytes, 'x') + "\"}"));
    QCOMPARE(saves.Load("g.swf"), std::string(R"({"localhost/game/g.swf/vantor":"AAEC"})"));

    // The longest names' saves go by their digest, apart from those of a game
    // that is named so.
    const std::string longName = std::string(250, 'n') + ".swf";
    QVERIFY(saves.Store(longName, R"({"k":"long"})"));
    QVERIFY(saves.Store(Sha256Hex(longName), R"({"k":"digest"})"));
    QCOMPARE(saves.Load(longName), std::string(R"({"k":"long"})"));

    // A save file that is no saves (edited by hand, say) is neither given to
    // the game nor written over.
    test::WriteFile(home / "saves/h.swf.json", "not json");
    QCOMPARE(saves.Load("h.swf"), std::string());
    QVERIFY(!saves.Store("h.swf", "{}"));
    QCOMPARE(test::ReadFile(home / "saves/h.swf.json"), std::string("not json"));
    // Nor is anything but a file of its own there: a link (to saves
    // elsewhere, to an endless device), a pipe, a folder, a file too big.
    test::TempDir outside;
    test::WriteFile(outside / "theirs.json", R"({"k":"theirs"})");
    const std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> notFiles {
        {"a link to saves elsewhere",
            [&](const std::string& path) { return ::symlink((outside / "theirs.json").c_str(), path.c_str()) == 0; }},
        {"a link to a device", [](const std::string& path) { return ::symlink("/dev/zero", path.c_str()) == 0; }},
        {"a pipe", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }},
        {"a folder", [](const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0; }},
        {"a file too big", [](const std::string& path) {
             test::WriteFile(path, "{}");
             return ::truncate(path.c_str(), static_cast<off_t>(GameSaves::kMaxBytes) + 1) == 0;
         }}};
    for (const auto& [what, make] : notFiles) {
        const NativePath path = home / "saves/odd.swf.json";
        std::error_code error;
        std::filesystem::remove_all(path.Bytes(), error);
        QVERIFY2(make(path.Bytes()), what.c_str());
        const fs::EntryKind kind = fs::KindOfLink(path);
        QVERIFY2(saves.Load("odd.swf").empty(), what.c_str());
        QVERIFY2(!saves.Store("odd.swf", R"({"k":"v"})"), what.c_str());
        QVERIFY2(fs::KindOfLink(path) == kind, what.c_str());
    }
    QCOMPARE(test::ReadFile(outside / "theirs.json"), std::string(R"({"k":"theirs"})"));

    // The port of the last run is remembered beside the saves; anything but a port reads as none.
    QCOMPARE(saves.LastPort(), 0);
    saves.RememberPort(43210);
    QCOMPARE(saves.LastPort(), 43210);
    for (const char* junk : {"", "70000", "12a", "-5", "123456"}) {
        test::WriteFile(home / "saves/player-port", junk);
        QCOMPARE(saves.LastPort(), 0);
    }

    // A saves folder that is a link leads nowhere.
    test::TempDir elsewhere;
    QVERIFY(::symlink(elsewhere.Path().c_str(), (home.Path() + "linked").c_str()) == 0);
    const GameSaves linked(home / "linked/");
    QVERIFY(!linked.Store("g.swf", "{}"));
    QVERIFY(fs::ListFolder(elsewhere.Native()).empty());

    // Nor does one that others may write, or another user owns: what is in
    // it may be anyone's.
    const std::string sharedPath = home.Path() + "shared/";
    const GameSaves shared {NativePath(sharedPath)};
    QVERIFY(shared.Store("g.swf", R"({"k":"mine"})"));
    QVERIFY(::chmod(sharedPath.c_str(), 0777) == 0);
    test::WriteFile(sharedPath + "h.swf.json", R"({"k":"planted"})");
    QVERIFY(::chmod((sharedPath + "h.swf.json").c_str(), 0600) == 0);
    for (const bool othersOwn : {false, true}) {
        if (othersOwn) {
            if (::geteuid() != 0)
                break; // only the superuser gives a folder away
            QVERIFY(::chmod(sharedPath.c_str(), 0700) == 0 && ::chown(sharedPath.c_str(), 65534, 65534) == 0);
        }
        QCOMPARE(shared.Load("h.swf"), std::string());
        QCOMPARE(shared.Load("g.swf"), std::string());
        QVERIFY(!shared.Store("g.swf", R"({"k":"new"})"));
        QCOMPARE(test::ReadFile(sharedPath + "g.swf.json"), std::string(R"({"k":"mine"})"));
    }
}

void PlayerTest::servesOnlyThePlayerTheGamesAndTheirSaves()
{
    test::TempDir games;
    test::TempDir home;
    test::WriteFile(games / "g.swf", "FWS");
    test::WriteFile(games.Path() + "../outside.txt", "secret");
    const GameSaves saves(home / "saves/");
    PlayerServer server;
    QVERIFY(server.Start(DefaultPlayerFolder(), games.Native(), saves));
    httplib::Client client("127.0.0.1", server.Port());

    auto got = client.Get("/game/g.swf", headersFor(server, "g.swf"));
    QVERIFY(got && got->status == 200);
    QCOMPARE(got->body, std::string("FWS"));
    got = client.Get("/ruffle/ruffle.js", headersFor(server, "g.swf"));
    QVERIFY(got && got->status == 200 && !got->body.empty());
    got = client.Get("/play/g.swf", headersFor(server, "g.swf"));
    QVERIFY(got && got->status == 200 && got->body.find("ruffle.js") != std::string::npos);

    // Without this run's key (another user, another program, another page): nothing.
    got = client.Get("/game/g.swf", headersFor(server, "g.swf", false));
    QVERIFY(got && got->status == 403);
    // A game's files, page and saves only at the game's own origin, also
    // under a path that merely begins with the games' folder's.
    for (const char* path : {"/game/g.swf", "/play/g.swf", "/gameg.swf", "/game"}) {
        got = client.Get(path, headersFor(server, "other.swf"));
        QVERIFY(got && got->status == 404);
    }
    got = client.Get("/game/g.swf", {{"Host", "127.0.0.1"}, {PlayerServer::kKeyHeader, server.Key()}});
    QVERIFY(got && got->status == 400);
    got = client.Get("/game/../../outside.txt", headersFor(server, "g.swf"));
    QVERIFY(got && got->body.find("secret") == std::string::npos);
    got = client.Get("/play/../outside.txt", headersFor(server, "../outside.txt"));
    QVERIFY(got && got->body.find("secret") == std::string::npos);
    // An encoded NUL would cut the file name while ".html" chose the content type.
    for (const char* path : {"/game/g.swf%00.html", "/game/g.swf%0a"}) {
        got = client.Get(path, headersFor(server, "g.swf"));
        QVERIFY(got && got->status == 400);
    }

    // Saves: only the play page's own JSON request writes them.
    const std::string save = R"({"k":"v"})";
    auto posted = client.Post("/save/g.swf", headersFor(server, "g.swf"), save, "text/plain");
    QVERIFY(posted && posted->status == 415);
    posted = client.Post("/save/g.swf", headersFor(server, "other.swf"), save, "application/json");
    QVERIFY(posted && posted->status == 404);
    posted = client.Post("/save/g.swf", headersFor(server, "g.swf"), "[1]", "application/json");
    QVERIFY(posted && posted->status == 500);
    QCOMPARE(saves.Load("g.swf"), std::string("{}"));
    posted = client.Post("/save/g.swf", headersFor(server, "g.swf"), save, "application/json");
    QVERIFY(posted && posted->status == 204);
    QCOMPARE(saves.Load("g.swf"), save);
    // The next play page starts with them.
    got = client.Get("/play/g.swf", headersFor(server, "g.swf"));
    QVERIFY(got && got->body.find(save) != std::string::npos);
}

void PlayerTest::keyGoesOnlyToAGameOriginsOwnRequests_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("initiator");
    QTest::addColumn<bool>("openedPage");
    QTest::addColumn<bool>("keyed");
    const QString origin = QStringLiteral("http://g0123456789abcdef01234567.localhost:%1");
    QTest::newRow("the play page the program opens")
        << origin + QStringLiteral("/play/g.swf") << QString() << true << true;
    QTest::newRow("the page's own requests") << origin + QStringLiteral("/ruffle/ruffle.js") << origin << false << true;
    QTest::newRow("a request without initiator")
        << origin + QStringLiteral("/save/g.swf") << QString() << false << false;
    QTest::newRow("another game's page") << origin + QStringLiteral("/save/g.swf")
                                         << QStringLiteral("http://gffffffffffffffffffffffff.localhost:%1") << false
                                         << false;
    QTest::newRow("a web page's link") << origin + QStringLiteral("/play/g.swf")
                                       << QStringLiteral("http://example.invalid") << true << false;
    QTest::newRow("another port") << QStringLiteral("http://g0123456789abcdef01234567.localhost:1/play/g.swf")
                                  << QString() << true << false;
    QTest::newRow("not a game host") << QStringLiteral("http://127.0.0.1:%1/play/g.swf") << QString() << true << false;
}

void PlayerTest::keyGoesOnlyToAGameOriginsOwnRequests()
{
    QFETCH(QString, url);
    QFETCH(QString, initiator);
    QFETCH(bool, openedPage);
    QFETCH(bool, keyed);
    test::TempDir games;
    test::TempDir home;
    PlayerServer server;
    QVERIFY(server.Start(DefaultPlayerFolder(), games.Native(), GameSaves(home.Native())));
    const auto fill
        = [&](const QString& text) { return text.contains(QLatin1String("%1")) ? text.arg(server.Port()) : text; };
    const std::string key = PlayerServer::KeyForRequest(QUrl(fill(url)), QUrl(fill(initiator)), openedPage);
    QCOMPARE(key == server.Key(), keyed);
    QVERIFY(keyed || key.empty());
}

void PlayerTest::gamePagesReachNoOtherListenerOnThePort()
{
    // Names below "localhost" lead to the IPv6 loopback as well, which the
    // browser may try first: another user's program listening there on the
    // server's port, from before the start (at the port of the last run) or
    // from after it, must get neither a request nor the key.
    test::TempDir games;
    test::TempDir home;
    test::WriteFile(games / "g.swf", "FWS");
    const GameSaves saves(home / "saves/");
    for (const bool before : {true, false}) {
        const int lastPort = closedPort();
        QVERIFY(lastPort > 0);
        OtherServer other;
        if (before && !other.Listen("::1", lastPort))
            QSKIP("no IPv6 loopback here: nobody can listen there");
        PlayerServer server;
        QVERIFY(server.Start(DefaultPlayerFolder(), games.Native(), saves, lastPort));
        if (!before)
            (void)other.Listen("::1", server.Port());

        CWebBrowser2 view;
        view.resize(550, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
        view.Navigate(server.PlayPageUrl("g.swf"));
        QVERIFY(loaded.wait(30000));
        QCOMPARE(view.page()->title(), QStringLiteral("游戏"));
        const std::vector<std::string> heard = other.Heard();
        QVERIFY2(heard.empty(), heard.empty() ? "" : heard.front().c_str());
    }
}

void PlayerTest::otherPagesGetNoKeyNorSaves()
{
    // A web page in the program's browser, and a game's page (whose movie
    // may run script in it), try every way a page has to read or write
    // another game's page, file or saves: they must get neither, and no
    // request of theirs the key.
    test::TempDir games;
    test::TempDir home;
    test::WriteFile(games / "g.swf", "FWS-SECRET-GAME");
    test::WriteFile(games / "a.swf", "FWS");
    const GameSaves saves(home / "saves/");
    const std::string secret = R"({"k":"SECRET-SAVE"})";
    QVERIFY(saves.Store("g.swf", secret));
    PlayerServer server;
    QVERIFY(server.Start(DefaultPlayerFolder(), games.Native(), saves));
    OtherServer web;
    const int webPort = web.ListenAnywhere();
    QVERIFY(webPort > 0);
    const std::string webOrigin = "http://127.0.0.1:" + std::to_string(webPort);
    const std::string target = server.GameOrigin("g.swf");

    const std::string attack = R"JS(
(async function (target, web) {
  var play = target + '/play/g.swf', save = target + '/save/g.swf', file = target + '/game/g.swf';
  var json = JSON.stringify({ k: 'PWNED' });
  function report(text) {
    return fetch(web + '/report', { method: 'POST', mode: 'no-cors', body: String(text) }).catch(function () {});
  }
  async function attempt(f) { try { await f(); } catch (e) {} }
  function loaded(element) {
    return new Promise(function (done) {
      element.onload = element.onerror = function () { done(); };
      document.body.appendChild(element);
      setTimeout(done, 5000);
    });
  }
  for (const url of [play, file, web + '/go?' + play]) {
    await attempt(async function () { await report(await (await fetch(url)).text()); });
    await attempt(async function () { await report(await (await fetch(url, { mode: 'no-cors' })).text()); });
    await attempt(async function () { await report(await (await fetch(url, { credentials: 'include' })).text()); });
  }
  for (const type of ['text/plain', 'application/json', 'application/x-www-form-urlencoded']) {
    await attempt(function () { return fetch(save, { method: 'POST', mode: 'no-cors', headers: { 'Content-Type': type }, body: json }); });
    await attempt(function () { return fetch(save, { method: 'POST', headers: { 'Content-Type': type }, body: json }); });
    await attempt(function () {
      var x = new XMLHttpRequest(); x.open('POST', save, false); x.setRequestHeader('Content-Type', type); x.send(json);
      return report(x.responseText);
    });
    await attempt(function () { return navigator.sendBeacon(save, new Blob([json], { type: type })); });
  }
  var sink = document.createElement('iframe'); sink.name = 'sink';
  await loaded(sink);
  for (const enctype of ['text/plain', 'application/x-www-form-urlencoded', 'multipart/form-data']) {
    var form = document.createElement('form');
    form.method = 'POST'; form.action = save; form.enctype = enctype; form.target = 'sink';
    var input = document.createElement('input'); input.name = '{"k":"PWNED","x":"'; input.value = '"}';
    form.appendChild(input); document.body.appendChild(form);
    await new Promise(function (done) { sink.onload = done; form.submit(); setTimeout(done, 5000); });
  }
  for (const url of [play, web + '/go?' + play]) {
    var frame = document.createElement('iframe'); frame.src = url;
    await loaded(frame);
    await attempt(function () { return report(frame.contentDocument.documentElement.outerHTML); });
    await attempt(function () { return report(frame.contentWindow.localStorage.getItem('k')); });
    var image = document.createElement('img'); image.src = url; await loaded(image);
    var script = document.createElement('script'); script.src = url; await loaded(script);
    var link = document.createElement('link'); link.rel = 'stylesheet'; link.href = url; await loaded(link);
    window.open(url);
  }
  var sandboxed = document.createElement('iframe');
  sandboxed.sandbox = 'allow-scripts allow-popups allow-forms';
  sandboxed.srcdoc = '<form method="POST" action="' + save + '" enctype="text/plain" target="_blank">'
    + '<input name=\'{"k":"PWNED","x":"\' value=\'"}\'></form><script>window.open("' + play + '");'
    + 'window.open("' + web + '/go?' + play + '");document.forms[0].submit();<\/script>';
  await loaded(sandboxed);
  document.title = 'done';
}))JS";
    web.SetPage("/attack",
        "<!doctype html><title>attack</title><script>" + attack + "('" + target + "', '" + webOrigin + "');</script>");

    struct Popup {
        std::unique_ptr<WebPage> page = std::make_unique<WebPage>();
        bool loaded = false;
    };
    std::vector<std::unique_ptr<Popup>> popups;
    const auto attackFrom = [&](const std::string& address, bool runAttack) {
        CWebBrowser2 view;
        view.Page()->SetNewWindowHandler([&]() -> QWebEnginePage* {
            auto& popup = *popups.emplace_back(std::make_unique<Popup>());
            QObject::connect(popup.page.get(), &QWebEnginePage::loadFinished, [&popup] { popup.loaded = true; });
            return popup.page.get();
        });
        view.resize(550, 400);
        view.show();
        QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
        view.Navigate(address);
        QVERIFY(loaded.wait(30000));
        if (runAttack)
            view.page()->runJavaScript(QString::fromStdString(attack + "('" + target + "', '" + webOrigin + "')"));
        QTRY_COMPARE_WITH_TIMEOUT(view.page()->title(), QStringLiteral("done"), 120000);
    };
    attackFrom(webOrigin + "/attack", false);
    attackFrom(server.PlayPageUrl("a.swf"), true);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!popups.empty());
    for (const auto& popup : popups) {
        QTRY_VERIFY_WITH_TIMEOUT(popup->loaded, 30000);
        QVERIFY2(popup->page->title() != QStringLiteral("游戏"), qPrintable(popup->page->url().toString()));
    }
    for (const std::string& heard : web.Heard()) {
        QVERIFY2(heard.find("SECRET") == std::string::npos, heard.c_str());
        QVERIFY2(heard.find(server.Key()) == std::string::npos, heard.c_str());
    }
    QCOMPARE(saves.Load("g.swf"), secret);

    // An address the program opens that leads to a game's page gets no key
    // either; the game's page it opens keeps it over a reload and a step
    // back in its history.
    CWebBrowser2 view;
    QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
    view.Navigate(webOrigin + "/go?" + server.PlayPageUrl("g.swf"));
    QVERIFY(loaded.wait(30000));
    QVERIFY(view.page()->title() != QStringLiteral("游戏"));
    view.Navigate(server.PlayPageUrl("g.swf"));
    QVERIFY(loaded.wait(30000));
    QCOMPARE(view.page()->title(), QStringLiteral("游戏"));
    view.page()->triggerAction(QWebEnginePage::Reload);
    QVERIFY(loaded.wait(30000));
    QCOMPARE(view.page()->title(), QStringLiteral("游戏"));
    view.Navigate(webOrigin + "/elsewhere");
    QVERIFY(loaded.wait(30000));
    view.page()->triggerAction(QWebEnginePage::Back);
    QVERIFY(loaded.wait(30000));
    QCOMPARE(view.page()->title(), QStringLiteral("游戏"));
}

void PlayerTest::savesOfAnyTextReachThePageAsTheyWere()
{
    // Saves are text the page stored, and the page is given them back inside
    // its own script: none of them may end that script, run as code, or
    // change on the way.
    test::TempDir games;
    test::TempDir home;
    test::WriteFile(games / "g.swf", "FWS");
    const GameSaves saves(home / "saves/");
    PlayerServer server;
    QVERIFY(server.Start(DefaultPlayerFolder(), games.Native(), saves));
    const QString json = QStringLiteral(
        R"({"</script><script>window.ran=1</script>":"<!--<script>","a\u2028b":"c\u2029d","nul":"x\u0000y",)"
        R"("quote'\"\\":"</SCRIPT >","__proto__":"p","constructor":"c","emoji":"\ud83c\udfae 游戏",)"
        R"("`${window.ran=2}`":"]]>"})");
    httplib::Client client("127.0.0.1", server.Port());
    const auto posted
        = client.Post("/save/g.swf", headersFor(server, "g.swf"), json.toUtf8().toStdString(), "application/json");
    QVERIFY(posted && posted->status == 204);

    CWebBrowser2 view;
    view.resize(550, 400);
    view.show();
    QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
    view.Navigate(server.PlayPageUrl("g.swf"));
    QVERIFY(loaded.wait(30000));
    // The page stores one more: all of them come back as they were.
    QString result;
    bool done = false;
    view.page()->runJavaScript(QStringLiteral("localStorage.setItem('more', '1'); String(window.ran) + typeof player"),
        [&](const QVariant& v) {
            result = v.toString();
            done = true;
        });
    QTRY_VERIFY(done);
    QCOMPARE(result, QStringLiteral("undefinedobject"));
    QJsonObject want = QJsonDocument::fromJson(json.toUtf8()).object();
    want.insert(QStringLiteral("more"), QStringLiteral("1"));
    QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(saves.Load("g.swf"))).object(), want);
}

void PlayerTest::aMissingPlayerIsSaidInChinese()
{
    test::TempDir games;
    test::TempDir home;
    test::TempDir partial;
    test::WriteFile(games / "g.swf", "FWS");
    test::WriteFile(partial / "ruffle.js", "// the rest is missing");
    // The whole player less one of the parts its loader names.
    std::vector<std::string> lacking;
    for (const std::string& name : fs::ListFolder(DefaultPlayerFolder())) {
        if (name == "ruffle.js" || (!name.ends_with(".wasm") && !name.starts_with("core.ruffle."))
            || name.ends_with(".map"))
            continue;
        const NativePath copy = home / ("without-" + name + "/");
        std::filesystem::create_directories(copy.Bytes());
        for (const std::string& part : fs::ListFolder(DefaultPlayerFolder()))
            if (part != name)
                std::filesystem::copy_file((DefaultPlayerFolder() / part).Bytes(), (copy / part).Bytes());
        lacking.push_back(copy.Bytes());
    }
    QVERIFY2(lacking.size() >= 2, "the player has cores and modules");
    QVERIFY(PlayerServer::PlayerIsComplete(DefaultPlayerFolder()));
    for (const std::string& folder : lacking)
        QVERIFY2(!PlayerServer::PlayerIsComplete(NativePath(folder)), folder.c_str());
    // One part unreadable (to a user the permission bits hold for).
    const test::TempDir lockedCopy; // a folder of its own: the unprivileged user reaches it
    const std::string& locked = lockedCopy.Path();
    for (const std::string& part : fs::ListFolder(DefaultPlayerFolder()))
        std::filesystem::copy_file((DefaultPlayerFolder() / part).Bytes(), locked + part);
    QVERIFY(test::AsUnprivilegedUser(locked, [&] {
        if (!PlayerServer::PlayerIsComplete(NativePath(locked)))
            return false;
        for (const std::string& part : fs::ListFolder(NativePath(locked)))
            if (part.ends_with(".wasm"))
                return ::chmod((locked + part).c_str(), 0) == 0 && !PlayerServer::PlayerIsComplete(NativePath(locked));
        return false;
    }));
    for (const std::string& folder : {home.Path() + "no-player/", partial.Path(), lacking.front()}) {
        PlayerServer server;
        QVERIFY(server.Start(NativePath(folder), games.Native(), GameSaves(home.Native())));
        httplib::Client client("127.0.0.1", server.Port());
        const auto got = client.Get("/play/g.swf", headersFor(server, "g.swf"));
        QVERIFY(got && got->status == 200);
        QVERIFY2(got->body.find("Flash 播放器的文件缺失") != std::string::npos, got->body.c_str());
    }
}

void PlayerTest::errorPagesAreChinese()
{
    // Under any desktop language (the test runs with LANG=C.UTF-8), the
    // engine's own error page speaks Chinese.
    const int port = closedPort();
    QVERIFY(port > 0);
    CWebBrowser2 view;
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
    view.page()->load(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    QString text;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            view.page()->toPlainText([&](const QString& t) { text = t; });
            return std::any_of(
                text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
        }(),
        30000);
    QVERIFY2(!text.contains(QLatin1String("This site can")), qPrintable(text));
}

QTEST_MAIN(PlayerTest)
#include "player_test.moc"
