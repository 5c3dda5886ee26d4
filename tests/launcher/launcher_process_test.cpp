// The real launcher in a scratch installation, against a site built and served
// by vantor-tool, with a recorder standing in for the main program.
#include "common/md5.h"
#include "common/web_downloader.h"
#include "support/child_process.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "vantor_tool/site.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include <sys/stat.h>

using namespace vantor;
using vantor::test::TempDir;

namespace fs = std::filesystem;

TEST(LauncherProcess, UpdatesAFreshInstallationAndStartsTheMainProgram)
{
    TempDir work;
    const std::string release = (work / "release").Bytes();
    fs::create_directories(release + "/files/data/game");
    fs::create_directories(release + "/www/pages");
    test::WriteFile(release + "/main.htm", "<html>\r\n[MAIN_URL_V3]\r\n{BASE}/pages/home.html\r\n");
    test::WriteFile(release + "/www/pages/home.html", "<html>home</html>");
    fs::copy_file(RECORD_ARGS_BIN, release + "/files/vantorhub");
    test::WriteFile(release + "/files/data/readme.txt", "read me\r\n");
    test::WriteFile(release + "/files/data/game/big.bin", test::PatternBytes(300000));

    const int port = test::TestServer::ClosedPort();
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    std::string error;
    ASSERT_EQ(tool::BuildSite({release, (work / "site").Bytes(), base, 100000, {}}, error), 3) << error;
    test::ChildProcess server({VANTOR_TOOL_BIN, "site", "serve", (work / "site").Bytes(), "--port",
        std::to_string(port), "--port-file", (work / "port").Bytes()});
    ASSERT_TRUE(test::WaitFor([&] { return test::Exists(work / "port"); }));

    const std::string install = (work / "install/").Bytes();
    fs::create_directories(install);
    fs::copy_file(VANTORGO_BIN, install + "vantorgo");
    test::WriteFile(install + "vantor.ini", "[UPDATE_SERVER]\r\n" + base + "\r\n[WEBSITE]\r\n" + base + "/site\r\n");

    test::ChildProcess launcher({install + "vantorgo"},
        {"QT_QPA_PLATFORM=offscreen", "RECORD_ARGS_FILE=" + (work / "started.txt").Bytes()}, "/");
    ASSERT_TRUE(launcher.Started());
    EXPECT_EQ(launcher.Wait(std::chrono::seconds(60)), 0);

    ASSERT_TRUE(test::WaitFor([&] { return test::ReadFile(work / "started.txt") == "run\n--\n"; }))
        << test::ReadFile(work / "started.txt");
    EXPECT_EQ(test::ReadFile(install + "data/main.htm"), test::ReadFile(work / "site/vantor/main.asp"));
    EXPECT_EQ(test::ReadFile(install + "vantorhub"), test::ReadFile(RECORD_ARGS_BIN));
    EXPECT_EQ(test::ReadFile(install + "data/readme.txt"), "read me\r\n");
    EXPECT_EQ(test::ReadFile(install + "data/game/big.bin"), test::PatternBytes(300000)) << "delivered zipped";
    EXPECT_FALSE(test::Exists(install + "data/data_tmp.dat"));
    struct stat st {};
    ::stat((install + "vantorhub").c_str(), &st);
    EXPECT_TRUE(st.st_mode & S_IXUSR);

    // The site's server takes no path with a control character (an encoded NUL
    // would cut the file name while ".html" chose the content type).
    CWebDownloader client;
    std::string body;
    EXPECT_EQ(client.DownloadToString(base + "/vantor/main.asp%00.html", body), DownloadResult::UrlNotOpened);
    EXPECT_EQ(client.HttpStatus(), 400);
}

namespace {

// An installation at `install` that holds the launcher, a recorder standing
// in for the main program (it writes its arguments to work/started.txt) and
// `settings`; the launcher started there, offscreen, from the root folder.
std::unique_ptr<test::ChildProcess> startLauncherIn(
    const TempDir& work, const std::string& install, const std::string& settings)
{
    fs::create_directories(install);
    fs::copy_file(VANTORGO_BIN, install + "vantorgo");
    fs::copy_file(RECORD_ARGS_BIN, install + "vantorhub");
    test::WriteFile(install + "vantor.ini", settings);
    return std::make_unique<test::ChildProcess>(std::vector<std::string> {install + "vantorgo"},
        std::vector<std::string> {"QT_QPA_PLATFORM=offscreen", "RECORD_ARGS_FILE=" + (work / "started.txt").Bytes()},
        "/");
}

} // namespace

TEST(LauncherProcess, GivesUpOnASilentServerAndStartsTheMainProgram)
{
    TempDir work;
    test::SilentServer silent;
    const std::string install = (work / "install/").Bytes();
    const auto launcher = startLauncherIn(work, install,
        "[UPDATE_SERVER]\r\n" + silent.Url("") + "\r\n[CONNECT_TIMEOUT]\r\n2\r\n[STALL_TIMEOUT]\r\n2\r\n");
    ASSERT_TRUE(launcher->Started());
    EXPECT_EQ(launcher->Wait(std::chrono::seconds(60)), 0) << "the splash window does not stay up for ever";
    EXPECT_TRUE(test::WaitFor([&] { return test::ReadFile(work / "started.txt") == "run\n--\n"; }));
    EXPECT_FALSE(test::Exists(install + "data/main.htm"));
}

// An installation folder the program's paths cannot name (a backslash, which
// they read as a separator; a byte that is not UTF-8) is refused: the
// launcher neither updates another folder nor starts anything; it says so
// and waits to be closed.
TEST(LauncherProcess, RefusesAFolderItsPathsCannotName)
{
    for (const std::string& name : {std::string("inst\\x/"), std::string("inst\xFF/")}) {
        TempDir work;
        test::TestServer server;
        const std::string install = (work / name).Bytes();
        const auto launcher = startLauncherIn(work, install, "[UPDATE_SERVER]\r\n" + server.Url("") + "\r\n");
        ASSERT_TRUE(launcher->Started());
        // It stays on its message; given time, it does nothing else.
        EXPECT_FALSE(launcher->Wait(std::chrono::seconds(3)).has_value()) << name;
        launcher->Signal(SIGKILL);
        EXPECT_TRUE(server.Requests().empty()) << name;
        // Nothing beside the installation, nothing in it but what was put there.
        std::set<std::string> made;
        for (const auto& entry : fs::recursive_directory_iterator(work.Path()))
            made.insert(entry.path().string());
        const std::string root = install.substr(0, install.size() - 1);
        EXPECT_EQ(
            made, (std::set<std::string> {root, install + "vantorgo", install + "vantorhub", install + "vantor.ini"}))
            << name;
    }
}
