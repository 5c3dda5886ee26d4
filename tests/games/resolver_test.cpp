#include "common/file_io.h"
#include "common/md5.h"
#include "core/charsets.h"
#include "core/section_file.h"
#include "core/text_utils.h"
#include "games/resolver.h"
#include "support/fakes.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "support/zip_maker.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vantor;
using vantor::test::TempDir;
using vantor::test::TestServer;

namespace {

// The texts the user is told, as the program's GBK bytes.
const char* const kLoadError
    = "\xbc\xd3\xd4\xd8\xb3\xf6\xb4\xed,\xc7\xeb\xc9\xd4\xba\xf2\xd4\xd9\xca\xd4"; // 加载出错,请稍候再试
// 下载安装文件失败,可能是网络连接不正常.请稍候再试
const char* const kInstallError = "\xcf\xc2\xd4\xd8\xb0\xb2\xd7\xb0\xce\xc4\xbc\xfe\xca\xa7\xb0\xdc,"
                                  "\xbf\xc9\xc4\xdc\xca\xc7\xcd\xf8\xc2\xe7\xc1\xac\xbd\xd3\xb2\xbb\xd5\xfd"
                                  "\xb3\xa3.\xc7\xeb\xc9\xd4\xba\xf2\xd4\xd9\xca\xd4";

class ResolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories((dir / "data/game").Bytes());
        const std::string base = server.Url("");
        portals = {
            "porta.example", "portb.example", "portc.example/", "portd.example/", base + "/filesa", base + "/filesd"};
        server.PutPage("/game/a.swf", "FWS-a-game");
        server.PutPage("/game/c.swf", "FWS-c-game");
        server.PutPage("/filesd/d/d1.swf", "FWS-d-game");
        server.PutPage("/filesa/direct.swf", "FWS-direct");
    }
    GameResolver resolver() { return GameResolver(portals, InstallFolder(dir.Native()), platform); }
    std::string flashUrlOf(const std::string& pageUrl)
    {
        CSectionFile f;
        (void)f.Load(resolver().GameDataPath(pageUrl)); // no data file: no address
        return f.GetValue("[FLASH_URL]");
    }
    // Runs a task as its window would, on this thread: the captions of its
    // transfers are kept, and the transfer `stopAt` (1-based) is stopped by
    // the user as it begins. What a stop comes to in the window is the job's
    // own result as well.
    template <typename Outcome> Outcome run(ResolverTask<Outcome> task, int stopAt = 0)
    {
        captions.clear();
        if (task.now)
            return std::move(*task.now);
        captions.push_back(task.caption);
        typename ResolverTask<Outcome>::Job job(std::move(task.work));
        JobOutcome<Outcome> done = job.RunHere([&](DownloadNews&& news) {
            if (!news.caption)
                return;
            captions.push_back(*news.caption);
            if (static_cast<int>(captions.size()) - 1 == stopAt)
                job.Cancel();
        });
        if (done.end == JobEnd::Cancelled)
            EXPECT_EQ(task.stopped().message, done.result.message);
        return std::move(done.result);
    }
    GameResolution resolve(const std::string& pageUrl, int stopAt = 0)
    {
        return run(resolver().ResolveGame("n", pageUrl), stopAt);
    }
    // What the play window writes as it opens.
    static void remember(const GameResolution& resolved)
    {
        ASSERT_TRUE(WriteFileAtomic(resolved.dataPath, resolved.game.Serialize()));
    }
    std::vector<std::string> fetchedPaths() const
    {
        std::vector<std::string> paths;
        for (const TestServer::Request& r : server.Requests())
            paths.push_back(r.path);
        return paths;
    }

    TempDir dir;
    TestServer server;
    PortalSettings portals;
    test::RecordingPlatform platform {dir / "registry.ini"};
    // The window's caption as it opens, then the caption each transfer reports.
    std::vector<std::string> captions;
};

} // namespace

TEST_F(ResolverTest, PortalAPageWithReadme)
{
    server.PutPage("/porta.example/swf/g1.htm",
        "<html><ol class=\"play-step\"><li>Move\twith arrows</li>\r\n<li><b>Jump</b> with space</li>"
        "</ol><!-- box-bd --><script>var _gamepath = \""
            + server.Url("/game/a.swf") + "\";</script>");
    const std::string page = server.Url("/porta.example/flash/g1.htm");
    GameResolver r = resolver();
    const GameResolution game = resolve(page);
    ASSERT_EQ(game.what, GameResolved::Downloaded);
    EXPECT_TRUE(game.Playable());
    EXPECT_EQ(game.game.flashUrl, server.Url("/game/a.swf"));
    EXPECT_EQ(game.game.readme, "Move with arrows***BR***  Jump with space***BR***");
    EXPECT_FALSE(game.game.placed);
    EXPECT_EQ(game.dataPath, dir / ("data/game/" + HexName(page) + ".ini"));
    EXPECT_EQ(game.gameFile, r.GameFilePath(server.Url("/game/a.swf")));
    EXPECT_EQ(fetchedPaths(), (std::vector<std::string> {"/porta.example/swf/g1.htm", "/game/a.swf"}));
    EXPECT_EQ(captions,
        (std::vector<std::string> {
            "\xbb\xf1\xc8\xa1\xd3\xce\xcf\xb7\xd0\xc5\xcf\xa2...", // 获取游戏信息...: the window opens with it
            "\xbb\xf1\xc8\xa1\xd3\xce\xcf\xb7\xd0\xc5\xcf\xa2...",
            "\xca\xd7\xb4\xce\xca\xb9\xd3\xc3,\xbc\xd3\xd4\xd8\xd3\xce\xcf\xb7\xca\xfd\xbe\xdd...", // 首次使用,加载游戏数据...
        }));
    EXPECT_FALSE(test::Exists(game.dataPath)) << "the play window writes the data file, with its placement";
    EXPECT_EQ(test::ReadFile(game.gameFile), "FWS-a-game");
    EXPECT_EQ(server.Connections(), 1u) << "the page and the game file over one connection";

    // Resolved: known at once, nothing is fetched again.
    remember(game);
    const ResolverTask<GameResolution> known = r.ResolveGame("n", page);
    ASSERT_TRUE(known.now);
    EXPECT_EQ(known.now->what, GameResolved::Known);
    EXPECT_EQ(known.now->game.flashUrl, server.Url("/game/a.swf"));
    EXPECT_EQ(known.now->game.readme, game.game.readme);
    EXPECT_EQ(known.now->dataPath, game.dataPath);
    EXPECT_EQ(known.now->gameFile, game.gameFile);
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(ResolverTest, PortalsCAndDAndTheDirectFileServer)
{
    server.PutPage("/portc.example/c1_play.htm",
        "<p>x</p><script>var game_filename='" + server.Url("/game/c.swf") + "';</script>");
    server.PutPage("/portd.example/d1_play.htm", "<p>x</p><script>var game_filename='/d/d1.swf';</script>");
    GameResolution c = resolve(server.Url("/portc.example/c1.htm"));
    EXPECT_EQ(c.game.flashUrl, server.Url("/game/c.swf"));
    GameResolution d = resolve(server.Url("/portd.example/d1.htm"));
    EXPECT_EQ(d.game.flashUrl, server.Url("/filesd/d/d1.swf"));
    EXPECT_EQ(test::ReadFile(d.gameFile), "FWS-d-game");

    const std::size_t before = server.Requests().size();
    const GameResolution direct = resolve(server.Url("/filesa/direct.swf"));
    ASSERT_EQ(direct.what, GameResolved::Downloaded);
    EXPECT_EQ(direct.game.flashUrl, server.Url("/filesa/direct.swf"));
    EXPECT_EQ(direct.game.readme, "NONE");
    ASSERT_EQ(server.Requests().size(), before + 1) << "no page fetch";
    EXPECT_EQ(server.Requests().back().path, "/filesa/direct.swf");
    EXPECT_EQ(captions.front(), Gbk("首次使用,加载游戏数据...")) << "the window opens with the download's caption";
    EXPECT_EQ(captions.size(), 2u);
}

// Every failure is an outcome with the text the user is told; none records
// anything, none leaves a game file.
TEST_F(ResolverTest, FailuresComeWithTheirTexts)
{
    server.PutPage("/portb.example/b1_2.htm", "<html>no game here</html>");
    server.PutPage("/portc.example/cut_play.htm", "<p></p>var game_filename='" + server.Url("/cut") + "';");
    server.PutPage("/portc.example/err_play.htm", "<p></p>var game_filename='" + server.Url("/missing") + "';");
    server.PutPage("/portc.example/c1_play.htm", "<p></p>var game_filename='" + server.Url("/game/c.swf") + "';");
    server.PutPage("/portc.example/gone_play.htm", "<p></p>var game_filename='" + server.Url("/game/c.swf") + "';");
    // Resolved before, its file deleted since.
    const std::string gone = server.Url("/portc.example/gone.htm");
    const GameResolution resolved = resolve(gone);
    remember(resolved);
    std::filesystem::remove(resolved.gameFile.Bytes());
    const std::string goneData = test::ReadFile(resolved.dataPath);
    struct Case {
        const char* name;
        std::string page;
        int stopAt;
        GameResolved what;
    };
    const Case cases[] = {
        {"portal B gives no game file", server.Url("/portb.example/b1.htm"), 0, GameResolved::NoGameFile},
        {"a page answered with 404", server.Url("/portc.example/none.htm"), 0, GameResolved::NoGameFile},
        {"a portal not in the table", server.Url("/elsewhere/x.htm"), 0, GameResolved::NoGameFile},
        {"a game file cut short", server.Url("/portc.example/cut.htm"), 0, GameResolved::DownloadFailed},
        {"a game file answered with 404", server.Url("/portc.example/err.htm"), 0, GameResolved::DownloadFailed},
        {"the page fetch stopped", server.Url("/portc.example/c1.htm"), 1, GameResolved::Stopped},
        {"the game download stopped", server.Url("/portc.example/c1.htm"), 2, GameResolved::Stopped},
        {"the game file deleted since", gone, 0, GameResolved::FileGone},
    };
    for (const auto& c : cases) {
        const GameResolution r = resolve(c.page, c.stopAt);
        EXPECT_EQ(r.what, c.what) << c.name;
        EXPECT_EQ(r.message, kLoadError) << c.name;
        EXPECT_FALSE(r.Playable()) << c.name;
        if (c.page != gone)
            EXPECT_FALSE(test::Exists(resolver().GameDataPath(c.page))) << c.name;
    }
    EXPECT_EQ(test::ReadFile(resolved.dataPath), goneData) << "the data of a game resolved before stays";
    EXPECT_EQ(GameResolution::StoppedByUser().message, kLoadError);
    std::filesystem::remove(resolved.dataPath.Bytes());
    EXPECT_TRUE(std::filesystem::is_empty((dir / "data/game").Bytes())) << "no partial game file is left";
}

TEST_F(ResolverTest, ExtractFlashUrlRules)
{
    GameResolver r = resolver();
    std::string readme;
    // The address selects portal A's rules, under which the value follows the _gamepath marker and
    // needs at least six bytes. The x in front moves the marker to position 1.
    const std::string a = server.Url("/porta.example/swf/x.htm");
    EXPECT_EQ(r.ExtractFlashUrl("x_gamepath = \"12345\"", a, readme), "") << "5 bytes are too few";
    EXPECT_EQ(r.ExtractFlashUrl("x_gamepath = \"123456\"", a, readme), "123456");
    EXPECT_EQ(r.ExtractFlashUrl("_gamepath = \"123456\"", a, readme), "") << "a marker at position 0 is not found";
    // The texts above have no list of instructions, and NONE stands for a missing readme.
    EXPECT_EQ(readme, "NONE");
    // Each .htm in the address is changed, not just the last one.
    EXPECT_EQ(r.RewritePageUrl("http://h/portb.example/a.htm/b.htm"), "http://h/portb.example/a_2.htm/b_2.htm");
}

TEST_F(ResolverTest, ClearGameData)
{
    server.PutPage("/portc.example/c1_play.htm", "<p></p>var game_filename='" + server.Url("/game/c.swf") + "';");
    const std::string page = server.Url("/portc.example/c1.htm");
    GameResolver r = resolver();
    remember(resolve(page));
    EXPECT_EQ(r.ClearGameData(page), Gbk("清除游戏下载数据成功"));
    EXPECT_FALSE(test::Exists(r.GameFilePath(server.Url("/game/c.swf"))));
    EXPECT_FALSE(test::Exists(r.GameDataPath(page)));
    EXPECT_EQ(r.ClearGameData(page), Gbk("游戏数据不存在"));
}

TEST_F(ResolverTest, ProgramGames)
{
    const std::string program = "#!/bin/sh\necho game\n";
    const std::string md5 = CMd5::HexOf(program.data(), program.size());
    ASSERT_TRUE(test::MakeZip(dir / "g.zip", {{.name = "g.exe", .data = program}}));
    server.PutPage("/programs/g.zip", test::ReadFile(dir / "g.zip"));
    GameResolver r = resolver();

    ProgramGameOutcome prepared = run(r.PrepareProgramGame("G", "7", server.Url("/programs/g.zip"), md5));
    EXPECT_EQ(prepared.state, ProgramGameState::Installed);
    EXPECT_EQ(prepared.program, r.ProgramGamePath("7"));
    EXPECT_EQ(test::ReadFile(r.ProgramGamePath("7")), program);
    EXPECT_EQ(captions.front(), Gbk("下载 G 游戏文件"));
    EXPECT_TRUE(platform.started.empty()) << "started only when asked";
    ASSERT_TRUE(r.StartProgramGame(prepared));
    ASSERT_EQ(platform.started.size(), 1u);
    EXPECT_EQ(platform.started[0].args, std::vector<std::string> {"orgZdwgNhedIhqeokRL"});

    const ResolverTask<ProgramGameOutcome> current = r.PrepareProgramGame("G", "7", server.Url("/programs/g.zip"), md5);
    ASSERT_TRUE(current.now) << "a matching program starts without a download";
    EXPECT_EQ(current.now->state, ProgramGameState::Current);

    std::string upper = md5;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t before = server.Requests().size();
    EXPECT_TRUE(run(r.PrepareProgramGame("G", "7", server.Url("/programs/g.zip"), upper)).Startable());
    EXPECT_EQ(server.Requests().size(), before + 1) << "an uppercase digest never matches locally";

    // A download that installs nothing, or is stopped: the older program
    // there still starts; with none, the text the user is told.
    struct Case {
        const char* name;
        std::string id;
        std::string archive;
        int stopAt;
        ProgramGameState state;
        const char* message;
    };
    const Case cases[] = {
        {"no archive, no program", "8", "/programs/none.zip", 0, ProgramGameState::NotInstalled, kInstallError},
        {"stopped, no program", "8", "/programs/g.zip", 1, ProgramGameState::Stopped, kInstallError},
        {"no archive, an older program", "7", "/programs/none.zip", 0, ProgramGameState::NotInstalled, ""},
        {"stopped, an older program", "7", "/programs/g.zip", 1, ProgramGameState::Stopped, ""},
    };
    for (const auto& c : cases) {
        const ProgramGameOutcome o = run(r.PrepareProgramGame("G", c.id, server.Url(c.archive), "0"), c.stopAt);
        EXPECT_EQ(o.state, c.state) << c.name;
        EXPECT_EQ(o.message, c.message) << c.name;
        EXPECT_EQ(o.Startable(), *c.message == 0) << c.name;
    }
    platform.started.clear();
    EXPECT_FALSE(r.StartProgramGame(run(r.PrepareProgramGame("G", "8", server.Url("/programs/none.zip"), md5))));
    EXPECT_TRUE(platform.started.empty());

    // A program that is there but that the desktop does not start is no start.
    platform.startSucceeds = false;
    const ProgramGameOutcome there = run(r.PrepareProgramGame("G", "7", server.Url("/programs/g.zip"), md5));
    ASSERT_TRUE(there.Startable());
    EXPECT_FALSE(r.StartProgramGame(there));
}

TEST_F(ResolverTest, ProgramGameIdsNameOneFolderBelowTheData)
{
    // An id from the release's item lines names a folder and a program of
    // the data folder; one that would climb out of it (either separator,
    // the climb is taken twice) or hold no name fetches and starts nothing.
    const std::string program = "#!/bin/sh\necho game\n";
    const std::string md5 = CMd5::HexOf(program.data(), program.size());
    ASSERT_TRUE(test::MakeZip(dir / "g.zip", {{.name = "g.exe", .data = program}}));
    server.PutPage("/programs/g.zip", test::ReadFile(dir / "g.zip"));
    std::filesystem::create_directories((dir / "a/inst/data").Bytes());
    GameResolver r(portals, InstallFolder(dir / "a/inst"), platform);
    // "../../esc" would name a/inst/esc.exe, "../../../esc" esc.exe in the
    // folder that holds a/.
    // A lead byte before '/' hides the separator from a byte-by-byte look at
    // the text; as a path it is one all the same.
    const char* const ids[]
        = {"../../esc", "../../../esc", "..\\..\\..\\esc", "..", ".", "", "a/b", "e\x01sc", "\x81/..\x81/..\x81/esc"};
    for (const std::string id : ids) {
        const std::size_t before = server.Requests().size();
        const ProgramGameOutcome o = run(r.PrepareProgramGame("G", id, server.Url("/programs/g.zip"), md5));
        EXPECT_EQ(server.Requests().size(), before) << EscapedName(id);
        EXPECT_EQ(o.message, kInstallError) << EscapedName(id);
        EXPECT_FALSE(r.StartProgramGame(o)) << EscapedName(id);
        EXPECT_FALSE(test::Exists(dir / "esc.exe")) << EscapedName(id);
        EXPECT_FALSE(test::Exists(dir / "a/inst/esc.exe")) << EscapedName(id);
    }
    EXPECT_TRUE(platform.started.empty());
    // A plain id, GBK or not, is still a game's.
    const std::string gbkId = Gbk("游戏");
    EXPECT_TRUE(run(r.PrepareProgramGame("G", gbkId, server.Url("/programs/g.zip"), md5)).Startable());
    EXPECT_EQ(test::ReadFile(r.ProgramGamePath(gbkId)), program);
}
