#include "common/md5.h"
#include "core/charsets.h"
#include "core/section_file.h"
#include "core/text_utils.h"
#include "games/resolver.h"
#include "support/fakes.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "support/transfers.h"
#include "support/zip_maker.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vantor;
using vantor::test::TempDir;
using vantor::test::TestServer;

namespace {

using Transfers = test::RecordingTransfers;

class ResolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "data/game");
        const std::string base = server.Url("");
        portals = {
            "porta.example", "portb.example", "portc.example/", "portd.example/", base + "/filesa", base + "/filesd"};
        server.PutPage("/game/a.swf", "FWS-a-game");
        server.PutPage("/game/c.swf", "FWS-c-game");
        server.PutPage("/filesd/d/d1.swf", "FWS-d-game");
        server.PutPage("/filesa/direct.swf", "FWS-direct");
    }
    GameResolver resolver() { return GameResolver(portals, InstallFolder(dir.Path()), transfers, prompter, platform); }
    std::string flashUrlOf(const std::string& pageUrl)
    {
        CSectionFile f;
        (void)f.Load(resolver().GameDataPath(pageUrl)); // no data file: no address
        return f.GetValue("[FLASH_URL]");
    }

    TempDir dir;
    TestServer server;
    PortalSettings portals;
    Transfers transfers;
    test::RecordingPrompter prompter;
    test::RecordingPlatform platform {dir / "registry.ini"};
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
    const std::optional<GameDataFile> game = r.ResolveGame("n", page);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->flashUrl, server.Url("/game/a.swf")) << "the record comes back in memory";
    EXPECT_EQ(game->readme, "Move with arrows***BR***  Jump with space***BR***");
    EXPECT_EQ(transfers.requests[0].url, server.Url("/porta.example/swf/g1.htm"));
    EXPECT_EQ(transfers.requests[0].caption, Gbk("获取游戏信息..."));
    EXPECT_EQ(transfers.requests[1].caption, Gbk("首次使用,加载游戏数据..."));
    EXPECT_EQ(test::ReadFile(dir / ("data/game/" + HexName(page) + ".ini")),
        "[FLASH_URL]\r\n" + server.Url("/game/a.swf")
            + "\r\n[FLASH_README]\r\n"
              "Move with arrows***BR***  Jump with space***BR***\r\n");
    EXPECT_EQ(test::ReadFile(r.GameFilePath(server.Url("/game/a.swf"))), "FWS-a-game");
    EXPECT_EQ(server.Connections(), 1u) << "the page and the game file over one connection";

    // Resolved: nothing is fetched again.
    ASSERT_TRUE(r.ResolveGame("n", page));
    EXPECT_EQ(transfers.requests.size(), 2u);

    // Resolved for good: a game file deleted since is reported, and the data stays.
    std::filesystem::remove(r.GameFilePath(server.Url("/game/a.swf")));
    EXPECT_FALSE(r.ResolveGame("n", page));
    EXPECT_EQ(prompter.messages, std::vector<std::string> {Gbk("加载出错,请稍候再试")});
    EXPECT_EQ(flashUrlOf(page), server.Url("/game/a.swf"));
    EXPECT_EQ(transfers.requests.size(), 2u);
}

TEST_F(ResolverTest, PortalsCAndDAndTheDirectFileServer)
{
    server.PutPage("/portc.example/c1_play.htm",
        "<p>x</p><script>var game_filename='" + server.Url("/game/c.swf") + "';</script>");
    server.PutPage("/portd.example/d1_play.htm", "<p>x</p><script>var game_filename='/d/d1.swf';</script>");
    GameResolver r = resolver();
    ASSERT_TRUE(r.ResolveGame("c", server.Url("/portc.example/c1.htm")));
    EXPECT_EQ(flashUrlOf(server.Url("/portc.example/c1.htm")), server.Url("/game/c.swf"));
    ASSERT_TRUE(r.ResolveGame("d", server.Url("/portd.example/d1.htm")));
    EXPECT_EQ(flashUrlOf(server.Url("/portd.example/d1.htm")), server.Url("/filesd/d/d1.swf"));

    const std::size_t before = transfers.requests.size();
    ASSERT_TRUE(r.ResolveGame("direct", server.Url("/filesa/direct.swf")));
    ASSERT_EQ(transfers.requests.size(), before + 1) << "no page fetch";
    EXPECT_EQ(transfers.requests.back().mode, TransferMode::File);
    EXPECT_EQ(flashUrlOf(server.Url("/filesa/direct.swf")), server.Url("/filesa/direct.swf"));
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(ResolverTest, FailuresAreReportedAndRecordNothing)
{
    server.PutPage("/portb.example/b1_2.htm", "<html>no game here</html>");
    server.PutPage("/portc.example/cut_play.htm", "<p></p>var game_filename='" + server.Url("/cut") + "';");
    server.PutPage("/portc.example/err_play.htm", "<p></p>var game_filename='" + server.Url("/missing") + "';");
    server.PutPage("/portc.example/c1_play.htm", "<p></p>var game_filename='" + server.Url("/game/c.swf") + "';");
    struct Case {
        const char* name;
        std::string page;
        int stopAt;
    };
    const Case cases[] = {
        {"portal B gives no game file", server.Url("/portb.example/b1.htm"), 0},
        {"a game file cut short", server.Url("/portc.example/cut.htm"), 0},
        {"a game file answered with 404", server.Url("/portc.example/err.htm"), 0},
        {"the page fetch stopped", server.Url("/portc.example/c1.htm"), 1},
        {"the game download stopped", server.Url("/portc.example/c1.htm"), 2},
        {"a portal not in the table", server.Url("/elsewhere/x.htm"), 0},
    };
    for (const auto& c : cases) {
        prompter.messages.clear();
        transfers.requests.clear();
        transfers.stopAt = c.stopAt;
        GameResolver r = resolver();
        EXPECT_FALSE(r.ResolveGame("n", c.page)) << c.name;
        EXPECT_EQ(prompter.messages, std::vector<std::string> {Gbk("加载出错,请稍候再试")}) << c.name;
        EXPECT_FALSE(test::Exists(r.GameDataPath(c.page))) << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir / "data/game")) << "no partial game file is left";
}

TEST_F(ResolverTest, ExtractFlashUrlRules)
{
    GameResolver r = resolver();
    std::string readme;
    const std::string a = server.Url("/porta.example/swf/x.htm");
    EXPECT_EQ(r.ExtractFlashUrl("x_gamepath = \"12345\"", a, readme), "") << "5 bytes are too few";
    EXPECT_EQ(r.ExtractFlashUrl("x_gamepath = \"123456\"", a, readme), "123456");
    EXPECT_EQ(r.ExtractFlashUrl("_gamepath = \"123456\"", a, readme), "") << "a marker at position 0 is not found";
    EXPECT_EQ(readme, "NONE");
    EXPECT_EQ(r.RewritePageUrl("http://h/portb.example/a.htm/b.htm"), "http://h/portb.example/a_2.htm/b_2.htm");
}

TEST_F(ResolverTest, ClearGameData)
{
    server.PutPage("/portc.example/c1_play.htm", "<p></p>var game_filename='" + server.Url("/game/c.swf") + "';");
    const std::string page = server.Url("/portc.example/c1.htm");
    GameResolver r = resolver();
    ASSERT_TRUE(r.ResolveGame("c", page));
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

    ASSERT_EQ(r.RunProgramGame("G", "7", server.Url("/programs/g.zip"), md5), GameResolver::ProgramStart::Started);
    EXPECT_EQ(test::ReadFile(r.ProgramGamePath("7")), program);
    ASSERT_EQ(platform.started.size(), 1u);
    EXPECT_EQ(platform.started[0].args, std::vector<std::string> {"orgZdwgNhedIhqeokRL"});
    EXPECT_EQ(transfers.requests.back().caption, Gbk("下载 G 游戏文件"));

    transfers.requests.clear();
    ASSERT_EQ(r.RunProgramGame("G", "7", server.Url("/programs/g.zip"), md5), GameResolver::ProgramStart::Started);
    EXPECT_TRUE(transfers.requests.empty()) << "a matching program starts without a download";

    std::string upper = md5;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_EQ(r.RunProgramGame("G", "7", server.Url("/programs/g.zip"), upper), GameResolver::ProgramStart::Started);
    EXPECT_EQ(transfers.requests.size(), 1u) << "an uppercase digest never matches locally";

    ASSERT_EQ(r.RunProgramGame("G", "8", server.Url("/programs/none.zip"), md5), GameResolver::ProgramStart::Failed);
    EXPECT_EQ(prompter.messages.back(), Gbk("下载安装文件失败,可能是网络连接不正常.请稍候再试"));

    // A program that is there but that the desktop does not start is no start.
    platform.startSucceeds = false;
    prompter.messages.clear();
    EXPECT_EQ(r.RunProgramGame("G", "7", server.Url("/programs/g.zip"), md5), GameResolver::ProgramStart::Failed);
    EXPECT_TRUE(prompter.messages.empty());
}
