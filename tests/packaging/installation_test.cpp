// The installed package: `cmake --install` into a temporary prefix, and the
// starter run by a user with a temporary home against a loopback update site,
// a recorder standing in for the main program the site delivers.
#include "support/child_process.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "vantor_tool/site.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

using namespace vantor;
using vantor::test::TempDir;

namespace fs = std::filesystem;

namespace {

// Needs a regular file that its owner and other users may execute, because an installed program is
// run by people who do not own it. stat() follows links, so a link to such a file passes too.
bool executable(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR) != 0
        && (st.st_mode & S_IXOTH) != 0;
}

// Returns the exit code, or -1 if the program did not start or gave no code within 120 seconds.
// Comparing with 0 therefore covers a missing tool as well as a failing one.
int run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {})
{
    test::ChildProcess child(argv, env, "/");
    if (!child.Started())
        return -1;
    return child.Wait(std::chrono::seconds(120)).value_or(-1);
}

class InstallationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_prefix = new TempDir();
        ASSERT_EQ(run({CMAKE_BIN, "--install", BUILD_DIR, "--prefix", s_prefix->Path()}), 0);
    }
    static void TearDownTestSuite()
    {
        delete s_prefix;
        s_prefix = nullptr;
    }
    static std::string prefix(const std::string& path) { return (*s_prefix / path).Bytes(); }

    static TempDir* s_prefix;
};

TempDir* InstallationTest::s_prefix = nullptr;

} // namespace

TEST_F(InstallationTest, EverythingLandsUnderThePrefix)
{
    // These must be executable, not merely present; the files in the next list need only exist.
    for (const char* program : {"bin/vantor", "bin/vantor-tool", "lib/vantor/vantorgo", "lib/vantor/vantorhub"})
        EXPECT_TRUE(executable(prefix(program))) << program;
    for (const char* file : {"lib/vantor/vantor.ini", "lib/vantor/player/ruffle/ruffle.js",
             "lib/vantor/player/ruffle/LICENSE_MIT", "share/applications/example.vantor.Vantor.desktop",
             "share/metainfo/example.vantor.Vantor.metainfo.xml", "share/doc/vantor/copyright",
             "share/doc/vantor/changelog.gz", "share/icons/hicolor/16x16/apps/example.vantor.Vantor.png",
             "share/icons/hicolor/256x256/apps/example.vantor.Vantor.png"})
        EXPECT_TRUE(test::Exists(prefix(file))) << file;
    // Walks the whole player folder, so a source map in any subfolder is noticed.
    for (const auto& entry : fs::recursive_directory_iterator(prefix("lib/vantor/player")))
        EXPECT_NE(entry.path().extension(), ".map") << entry.path();
    EXPECT_EQ(run({"/usr/bin/desktop-file-validate", prefix("share/applications/example.vantor.Vantor.desktop")}), 0);
    EXPECT_EQ(run({"/usr/bin/appstreamcli", "validate", "--no-net",
                  prefix("share/metainfo/example.vantor.Vantor.metainfo.xml")}),
        0);
    const std::string desktop = test::ReadFile(prefix("share/applications/example.vantor.Vantor.desktop"));
    // The newlines on both sides make this match the complete line: a full path or an added
    // argument after Exec= would fail.
    EXPECT_NE(desktop.find("\nExec=vantor\n"), std::string::npos);
    EXPECT_NE(desktop.find("\nCategories=Game;\n"), std::string::npos);
}

TEST_F(InstallationTest, TheStarterSeedsAFolderPerUserThatTheLauncherUpdates)
{
    TempDir work;
    // The update site delivers a recorder as the main program.
    const std::string release = (work / "release").Bytes();
    fs::create_directories(release + "/files");
    fs::create_directories(release + "/www");
    test::WriteFile(release + "/main.htm", "<html>\r\n");
    fs::copy_file(RECORD_ARGS_BIN, release + "/files/vantorhub");
    const int port = test::TestServer::ClosedPort();
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    std::string error;
    ASSERT_GE(tool::BuildSite({release, (work / "site").Bytes(), base, 100000, {}}, error), 1) << error;
    test::ChildProcess server({VANTOR_TOOL_BIN, "site", "serve", (work / "site").Bytes(), "--port",
        std::to_string(port), "--port-file", (work / "port").Bytes()});
    ASSERT_TRUE(test::WaitFor([&] { return test::Exists(work / "port"); }));

    const std::string home = (work / "home").Bytes();
    const std::string settings = (work / "etc-vantor.ini").Bytes();
    test::WriteFile(settings, "[UPDATE_SERVER]\r\n" + base + "\r\n[WEBSITE]\r\n" + base + "/site\r\n");
    const std::string started = (work / "started.txt").Bytes();
    // Every folder the starter and the launcher write to is the temporary home's.
    const std::vector<std::string> env {"HOME=" + home, "XDG_DATA_HOME=" + home + "/.local/share",
        "XDG_CONFIG_HOME=" + home + "/.config", "VANTOR_SYSTEM_SETTINGS=" + settings, "QT_QPA_PLATFORM=offscreen",
        "RECORD_ARGS_FILE=" + started};
    const std::string folder = home + "/.local/share/vantor/";

    ASSERT_EQ(run({prefix("bin/vantor")}, env), 0);
    ASSERT_TRUE(test::WaitFor([&] { return test::ReadFile(started) == "run\n--\n"; })) << test::ReadFile(started);
    EXPECT_EQ(test::ReadFile(folder + "vantorgo"), test::ReadFile(prefix("lib/vantor/vantorgo")));
    EXPECT_EQ(test::ReadFile(folder + "player/ruffle/ruffle.js"),
        test::ReadFile(prefix("lib/vantor/player/ruffle/ruffle.js")));
    EXPECT_EQ(test::ReadFile(folder + "vantor.ini"), test::ReadFile(settings)) << "the operator's settings";
    EXPECT_EQ(test::ReadFile(folder + "vantorhub"), test::ReadFile(RECORD_ARGS_BIN)) << "updated by the launcher";
    EXPECT_EQ(test::ReadFile(folder + "data/main.htm"), test::ReadFile(work / "site/vantor/main.asp"));

    // A newer package puts its programs in again; the user's data and settings stay.
    test::WriteFile(folder + ".package-version", "0.9\n");
    test::WriteFile(folder + "vantorgo", "an old launcher");
    test::WriteFile(folder + "vantor.ini", "[UPDATE_SERVER]\r\n" + base + "\r\n[MY_OWN]\r\nkept\r\n");
    test::WriteFile(folder + "data/mine.txt", "mine");
    fs::remove(started);
    ASSERT_EQ(run({prefix("bin/vantor")}, env), 0);
    ASSERT_TRUE(test::WaitFor([&] { return test::ReadFile(started) == "run\n--\n"; }));
    EXPECT_EQ(test::ReadFile(folder + "vantorgo"), test::ReadFile(prefix("lib/vantor/vantorgo")));
    EXPECT_NE(test::ReadFile(folder + "vantor.ini").find("[MY_OWN]"), std::string::npos);
    EXPECT_EQ(test::ReadFile(folder + "data/mine.txt"), "mine");
    EXPECT_NE(test::ReadFile(folder + ".package-version"), "0.9\n");

    // Another user, and no operator's settings: the package's own. (Only the
    // folder is prepared: those settings name the real update server.)
    const std::string other = (work / "other").Bytes();
    EXPECT_EQ(run({prefix("bin/vantor"), "--prepare-only"},
                  {"HOME=" + other, "XDG_DATA_HOME=" + other + "/data", "XDG_CONFIG_HOME=" + other + "/config",
                      "VANTOR_SYSTEM_SETTINGS=" + (work / "none.ini").Bytes()}),
        0);
    EXPECT_EQ(test::ReadFile(other + "/data/vantor/vantor.ini"), test::ReadFile(prefix("lib/vantor/vantor.ini")));
    EXPECT_TRUE(executable(other + "/data/vantor/vantorgo"));
    EXPECT_FALSE(test::Exists(other + "/data/vantor/data")) << "the launcher did not run";
}
