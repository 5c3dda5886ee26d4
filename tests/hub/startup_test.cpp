/*
 * Tests the decisions made before the main window opens. Table-driven cases cover the choice of
 * start word, browser engine flags and drawing mode, which depend only on the values passed in.
 * The fixture runs a whole start sequence against a recording platform and prompter, so a refusal
 * or a start is judged by the addresses, messages and loader calls left behind. The launcher
 * refresh is checked on real files in temporary folders, by both its result and what lies on disk
 * afterwards.
 */
#include "common/md5.h"
#include "core/charsets.h"
#include "hub/startup.h"
#include "support/fakes.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vantor;
using vantor::test::TempDir;

TEST(Startup, RunWordIsACaseSensitiveSubstringOfTheFirstPlainArgument)
{
    struct Case {
        std::vector<std::string> args;
        bool starts;
    };
    // "-run" and "/run" both contain "run", so they fail only because arguments with a leading
    // dash or slash are passed over. With {"-x", "run"} the search goes on to "run", but with
    // {"other", "run"} it stops at "other".
    const Case cases[] = {
        {{"run"}, true},
        {{"prerunning"}, true},
        {{}, false},
        {{"RUN"}, false},
        {{"-run"}, false},
        {{"/run"}, false},
        {{"-x", "run"}, true},
        {{"other", "run"}, false},
    };
    for (const auto& c : cases) {
        const bool starts = FirstPlainArgument(c.args).find("run") != std::string::npos;
        // back() on an empty vector is undefined, so the case without arguments prints a fixed
        // word instead.
        EXPECT_EQ(starts, c.starts) << (c.args.empty() ? "(none)" : c.args.back());
    }
}

TEST(Startup, BrowserEngineFlagsKeepTheEnvironmentsAndAddTheProgramsOwnOnce)
{
    struct Case {
        std::string environment;
        bool root;
        bool software;
        std::string flags;
    };
    // Flags are compared as one exact string, so their order and spacing count too. A flag is
    // already present only if the whole word matches: "--no-unsandboxed-zygote-x" does not stop
    // the real flag from being added.
    const Case cases[] = {
        {"", false, false, "--no-unsandboxed-zygote"},
        {"", true, false, "--no-sandbox --no-unsandboxed-zygote"},
        // An environment that names flags says how to run the engine, also as root.
        {"--disable-gpu", true, false, "--disable-gpu --no-unsandboxed-zygote"},
        {"--no-sandbox --disable-gpu", false, false, "--no-sandbox --disable-gpu --no-unsandboxed-zygote"},
        {"--no-unsandboxed-zygote --disable-gpu", false, false, "--no-unsandboxed-zygote --disable-gpu"},
        {"--no-unsandboxed-zygote-x", false, false, "--no-unsandboxed-zygote-x --no-unsandboxed-zygote"},
        // Drawing in software: no GPU process.
        {"", false, true, "--no-unsandboxed-zygote --disable-gpu"},
        {"", true, true, "--no-sandbox --no-unsandboxed-zygote --disable-gpu"},
        {"--disable-gpu --no-sandbox", true, true, "--disable-gpu --no-sandbox --no-unsandboxed-zygote"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrowserEngineFlags(c.environment, c.root, c.software), c.flags)
            << c.environment << (c.root ? " (root)" : "") << (c.software ? " (software)" : "");
}

TEST(Startup, DrawingInSoftwareWhereOpenGlIsEmulatedOrTheEnvironmentSaysSo)
{
    struct Case {
        bool emulatedOnly;
        std::string glIntegration, quickBackend, rhiBackend;
        bool software, leaveOpenGlOut;
    };
    // The display's answer decides only when all three strings are empty. leaveOpenGlOut is
    // expected only when drawing is in software and glIntegration is empty: quickBackend
    // "software" alone gives true, but together with "xcb_glx" it gives false.
    const Case cases[] = {
        {true, "", "", "", true, true},
        {false, "", "", "", false, false},
        // The environment's word holds, whatever the display.
        {false, "none", "", "", true, false},
        {true, "none", "software", "", true, false},
        {false, "", "software", "", true, true},
        {true, "xcb_glx", "software", "", true, false},
        {true, "xcb_glx", "", "", false, false},
        {true, "xcb_egl", "", "", false, false},
        {true, "", "openvg", "", false, false},
        {true, "", "", "vulkan", false, false},
    };
    for (const Case& c : cases) {
        // Reset for each case and set inside the callback, so it shows whether ChooseDrawing
        // called the probe at all, not just what it concluded.
        bool asked = false;
        const Drawing d = ChooseDrawing(
            [&] {
                asked = true;
                return c.emulatedOnly;
            },
            c.glIntegration, c.quickBackend, c.rhiBackend);
        // The display is asked only when the environment names no drawing.
        EXPECT_EQ(asked, c.glIntegration.empty() && c.quickBackend.empty() && c.rhiBackend.empty())
            << c.glIntegration << "/" << c.quickBackend << "/" << c.rhiBackend;
        EXPECT_EQ(d.software, c.software)
            << c.emulatedOnly << " " << c.glIntegration << "/" << c.quickBackend << "/" << c.rhiBackend;
        EXPECT_EQ(d.leaveOpenGlOut, c.leaveOpenGlOut)
            << c.emulatedOnly << " " << c.glIntegration << "/" << c.quickBackend << "/" << c.rhiBackend;
    }
}

class StartupTest : public ::testing::Test {
protected:
    TempDir dir;
    // Nothing depends on the current folder: it stays, and nothing goes in it.
    TempDir elsewhere;
    // Must be declared after elsewhere: members are built in order, so the folder exists when its
    // path is passed, and destroyed in reverse, so this guard goes before the folder does.
    test::ScopedCurrentFolder keep {elsewhere.Path()};
    test::RecordingPlatform platform {dir / "registry.ini"};
    test::RecordingPrompter prompter;
    StartupSequence startup {platform, prompter};
    std::vector<std::string> order;

    // Each loader only logs a label, so the log shows which loaders ran and in what sequence. The
    // test framework builds a new fixture per test, so it starts empty.
    void SetUp() override
    {
        startup.AddLoader([this] { order.push_back("extra lists"); });
        startup.AddLoader([this] { order.push_back("catalogue"); });
        startup.AddLoader([this] { order.push_back("recently played"); });
        startup.AddLoader([this] { order.push_back("favourites"); });
    }
};

TEST_F(StartupTest, WithoutRunTheWebsiteOpensAndTheMessageShows)
{
    // "RUN" differs from the accepted word only in case, which is enough for a refusal.
    EXPECT_EQ(startup.Run({"RUN"}, InstallFolder(dir.Native()), "http://127.0.0.1:9/site"),
        StartupSequence::Outcome::Refused);
    EXPECT_EQ(platform.openedUrls, (std::vector<std::string> {"http://127.0.0.1:9/site"}));
    // Must be fatal, because the next check indexes the first message.
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0],
        Gbk("文件出错, 请从官网下载原版游戏\n官网地址: http://127.0.0.1:9/site \n"
            "启动游戏时请运行 vantorgo"));
    EXPECT_TRUE(order.empty()) << "no list is loaded";
    EXPECT_TRUE(test::IsDirectory(dir / "data/game")) << "the folders exist either way";
}

TEST_F(StartupTest, WithRunTheListsLoadInOrder)
{
    EXPECT_EQ(startup.Run({"run"}, InstallFolder(dir.Native()), "http://127.0.0.1:9/site"),
        StartupSequence::Outcome::Proceed);
    // Comparing the whole vector also catches a loader that is skipped or runs twice.
    EXPECT_EQ(order, (std::vector<std::string> {"extra lists", "catalogue", "recently played", "favourites"}));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(platform.openedUrls.empty());
    EXPECT_TRUE(test::IsDirectory(dir / "data/game"));
    // current_path() gives no trailing slash, while the temporary folder's path is compared with
    // one, so it is appended here.
    EXPECT_EQ(std::filesystem::current_path().string() + "/", elsewhere.Path()) << "the current folder is left alone";
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
    EXPECT_EQ(startup.CommandArgument(), "run");
}

TEST(RefreshLauncher, CopiesOnlyADifferentDeliveredLauncher)
{
    struct Case {
        const char* name;
        const char* delivered; // nullptr: absent
        const char* installed; // nullptr: absent
        LauncherRefresh result;
    };
    const Case cases[] = {
        {"nothing delivered", nullptr, "old", LauncherRefresh::NoneDelivered},
        {"same launcher", "same", "same", LauncherRefresh::Current},
        {"new launcher", "new", "old", LauncherRefresh::Installed},
        {"installed launcher missing", "new", nullptr, LauncherRefresh::Installed},
    };
    for (const auto& c : cases) {
        // A new folder per case keeps one case's launcher from being found by the next.
        TempDir dir;
        std::filesystem::create_directory((dir / "data").Bytes());
        if (c.delivered)
            test::WriteFile(dir / "data/vantorgo", c.delivered);
        if (c.installed)
            test::WriteFile(dir / "vantorgo", c.installed);
        EXPECT_EQ(RefreshLauncher(InstallFolder(dir.Native()), "vantorgo"), c.result) << c.name;
        // Only Installed may change the file. "new launcher" must therefore end with "new" on
        // disk, while "nothing delivered" must still hold "old".
        const bool copies = c.result == LauncherRefresh::Installed;
        const char* expected = copies ? c.delivered : c.installed;
        if (expected)
            EXPECT_EQ(test::ReadFile(dir / "vantorgo"), expected) << c.name;
        else
            EXPECT_FALSE(test::Exists(dir / "vantorgo")) << c.name;
    }

    // A launcher that cannot be put in place is told apart, and what is there stays.
    TempDir dir;
    test::WriteFile(test::MadeFolder(dir / "data") + "/vantorgo", "new");
    // A folder now occupies the launcher's own path, so a file cannot be written or renamed onto
    // it. The inner folder keeps it from being empty, and its survival shows that nothing was
    // cleared away to make room.
    test::MadeFolder(dir / "vantorgo/in-the-way");
    EXPECT_EQ(RefreshLauncher(InstallFolder(dir.Native()), "vantorgo"), LauncherRefresh::Failed);
    EXPECT_TRUE(test::IsDirectory(dir / "vantorgo/in-the-way"));
}
