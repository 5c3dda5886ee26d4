#include "platform/display_drawing.h"
#include "platform/system_platform.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/stat.h>

using namespace vantor;
using vantor::test::TempDir;

namespace {

std::string recorder() { return RECORD_ARGS_BIN; }

// Waits for a detached helper to write its record.
std::string waitForRecord(const std::string& path)
{
    // Waits up to 200 x 25 ms, about 5 seconds. The closing -- line shows that the record is
    // complete; after a timeout whatever was written is returned, so the failed comparison shows
    // it.
    for (int i = 0; i < 200; ++i) {
        const std::string text = test::ReadFile(path);
        if (text.ends_with("--\n"))
            return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return test::ReadFile(path);
}

class PlatformTest : public ::testing::Test {
protected:
    // Test mode moves Qt's standard folders under .qttest, away from the user's own settings.
    void SetUp() override { QStandardPaths::setTestModeEnabled(true); }

    TempDir dir;
    std::string record = (dir / "record.txt").Bytes();
    test::ScopedEnv recordEnv {"RECORD_ARGS_FILE", record};
};

} // namespace

TEST_F(PlatformTest, ClassifiesProgramFiles)
{
    test::WriteFile(dir / "script.sh", "#!/bin/sh\necho\n");
    ::chmod((dir / "script.sh").c_str(), 0755);
    test::WriteFile(dir / "game.exe", std::string("MZ\x90\0", 4));
    test::WriteFile(dir / "readme.txt", "hello");
    std::filesystem::copy_file(recorder(), (dir / "noexec").Bytes());
    ::chmod((dir / "noexec").c_str(), 0644);
    const std::pair<NativePath, ProgramKind> cases[] = {
        {NativePath(recorder()), ProgramKind::Native},
        {dir / "script.sh", ProgramKind::Native},
        {dir / "game.exe", ProgramKind::Windows},
        {dir / "readme.txt", ProgramKind::Document},
        {dir / "noexec", ProgramKind::Document},
        {dir / "missing", ProgramKind::Document},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(ClassifyProgramFile(path), kind) << path;
}

TEST_F(PlatformTest, OpenUrlHandsTheAddressToTheDesktop)
{
    // xdg-open is found on PATH; a recorder stands in for it.
    std::filesystem::create_directory((dir / "bin").Bytes());
    std::filesystem::create_symlink(recorder(), (dir / "bin/xdg-open").Bytes());
    const test::ScopedEnv path("PATH", (dir / "bin").Bytes() + ":" + std::getenv("PATH"));
    auto platform = CreateSystemPlatform();
    ASSERT_TRUE(platform->OpenUrl("http://127.0.0.1:8/\xD6\xD0"));
    EXPECT_EQ(waitForRecord(record), "http://127.0.0.1:8/\xE4\xB8\xAD\n--\n");
}

TEST_F(PlatformTest, StartsNativeProgramsDetachedWithTheirArguments)
{
    const NativePath program = dir / "\xE6\xB8\xB8\xE6\x88\x8F"; // a name in Chinese (游戏)
    std::filesystem::copy_file(recorder(), program.Bytes());
    auto platform = CreateSystemPlatform();
    // The program is named by its own bytes; the arguments are the program's text (GBK).
    ASSERT_TRUE(platform->StartProgram(program, {"orgZdwgNhedIhqeokRL", "\xD6\xD0"}, dir.Native()));
    EXPECT_EQ(waitForRecord(record), "orgZdwgNhedIhqeokRL\n\xE4\xB8\xAD\n--\n");
    // The GBK spelling of that name is another name, of no file.
    EXPECT_FALSE(platform->StartProgram(dir / "\xD3\xCE\xCF\xB7", {}, dir.Native()));
    EXPECT_FALSE(platform->StartProgram(dir / "missing", {}, NativePath()));
}

TEST_F(PlatformTest, WindowsProgramsNeedWine)
{
    if (!QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty())
        GTEST_SKIP() << "wine is installed here";
    test::WriteFile(dir / "game.exe", std::string("MZ\x90\0", 4));
    EXPECT_FALSE(CreateSystemPlatform()->StartProgram(dir / "game.exe", {}, NativePath()));
}

// The registry store is named by the config folder's own bytes, also when
// they are not UTF-8 (a home named in Latin-1): its text form would name
// another folder, outside the home.
TEST_F(PlatformTest, RegistryLivesInTheUsersConfigFolder)
{
    // The folder the environment names, not Qt's test folder.
    QStandardPaths::setTestModeEnabled(false);
    for (const std::string home : {"home", "h\xe9me"}) {
        const NativePath config = dir / (home + "/config/");
        std::filesystem::create_directories(config.Bytes());
        const test::ScopedEnv configHome("XDG_CONFIG_HOME", config);
        EXPECT_EQ(SystemRegistryPath(), config / "vantor/registry.ini") << EscapedName(home);
    }
    QStandardPaths::setTestModeEnabled(true);
}

TEST(PlatformVolumes, TheRootFileSystemIsAmongTheMountedVolumes)
{
    const auto platform = CreateSystemPlatform();
    const std::vector<Volume> volumes = platform->MountedVolumes();
    EXPECT_TRUE(
        std::any_of(volumes.begin(), volumes.end(), [](const Volume& v) { return v.mountPoint == NativePath("/"); }));
}

// A display draws with the hardware when its X server offers direct rendering
// or NVIDIA's GLX; otherwise its OpenGL is emulated (Xvfb, most VNC servers).
TEST(DisplayDrawingTest, TheServersExtensionsTell)
{
    struct Case {
        std::vector<std::string> extensions;
        DisplayDrawing drawing;
    };
    const Case cases[] = {
        {{"BIG-REQUESTS", "DRI3", "GLX", "RENDER"}, DisplayDrawing::Hardware},
        {{"DRI2", "GLX"}, DisplayDrawing::Hardware},
        {{"NV-CONTROL", "NV-GLX", "GLX"}, DisplayDrawing::Hardware},
        {{"BIG-REQUESTS", "GLX", "RANDR", "RENDER", "XTEST"}, DisplayDrawing::EmulatedOnly}, // Xvfb
        {{"DRI3X", "dri2"}, DisplayDrawing::EmulatedOnly}, // names are whole and exact
        {{}, DisplayDrawing::EmulatedOnly},
    };
    for (const Case& c : cases) {
        std::string named;
        for (const std::string& e : c.extensions)
            named += e + " ";
        EXPECT_EQ(DrawingOfX11Extensions(c.extensions), c.drawing) << named;
    }
}

// The display is asked only when the toolkit will open it through X11.
TEST(DisplayDrawingTest, OnlyAnX11DisplayIsAsked)
{
    {
        test::ScopedEnv x11("QT_QPA_PLATFORM", "xcb");
        if (DisplayProbe().Drawing() == DisplayDrawing::Unknown)
            GTEST_SKIP() << "needs an X display";
    }
    struct Case {
        const char* platform;
        const char* wayland;
        const char* session;
        bool asked;
    };
    const Case cases[] = {
        {"", "", "x11", true}, {"xcb", "", "", true}, {"offscreen", "", "", false},
        {"", "wayland-0", "wayland", false}, // the toolkit may take Wayland
        {"", "", "wayland", false}, {"xcb", "wayland-0", "wayland", true}, // told to take X11
    };
    for (const Case& c : cases) {
        test::ScopedEnv platform("QT_QPA_PLATFORM", c.platform);
        test::ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        test::ScopedEnv session("XDG_SESSION_TYPE", c.session);
        EXPECT_EQ(DisplayProbe().Drawing() != DisplayDrawing::Unknown, c.asked)
            << c.platform << " / " << c.wayland << " / " << c.session;
    }
    test::ScopedEnv x11("QT_QPA_PLATFORM", "xcb");
    test::ScopedEnv none("DISPLAY", ":987654");
    EXPECT_EQ(DisplayProbe().Drawing(), DisplayDrawing::Unknown) << "no server there";
}
