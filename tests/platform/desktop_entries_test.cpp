#include "common/file_io.h"
#include "common/file_system.h"
#include "core/charsets.h"
#include "platform/linux/desktop_entries.h"
#include "platform/linux/system_settings.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

using namespace vantor;
using vantor::test::ReadFile;
using vantor::test::TempDir;
using vantor::test::WriteFile;

namespace {

// A home folder of its own with the XDG folders inside it.
struct Home {
    Home()
        : home("HOME", test::MadeFolder(dir / "home")),
          data("XDG_DATA_HOME", dir / "home/.local/share"),
          config("XDG_CONFIG_HOME", dir / "home/.config"),
          xdg(XdgFolders::FromEnvironment())
    {
        std::filesystem::create_directories((dir / "home/.config").Bytes());
    }
    TempDir dir;
    test::ScopedEnv home, data, config;
    XdgFolders xdg;
};

// desktop-file-validate's complaints about a file, or empty.
std::string validate(const std::string& path)
{
    // Without the tool the answer is empty, the same as for a valid file. A test that must tell
    // the two apart asks haveValidator.
    if (test::CommandOutput("command -v desktop-file-validate").empty())
        return {};
    return test::CommandOutput("desktop-file-validate '" + path + "' 2>&1");
}

bool haveValidator() { return !test::CommandOutput("command -v desktop-file-validate").empty(); }

} // namespace

TEST(DesktopEntries, ShortcutsOnTheDesktopAndInTheMenuAreValid)
{
    Home h;
    WriteFile(
        h.dir / "home/.config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
    const NativePath folder = h.dir / "Programs/Scrollnook 阅读器/";
    ASSERT_TRUE(desktop::WriteShortcuts(h.xdg,
        {"scrollnook", Gbk("Scrollnook小说阅读器"), folder, folder / "scrollnook.exe", folder / "uninstall.exe"}));
    const NativePath onDesktop = h.dir / "home/桌面/vantor-scrollnook.desktop";
    const NativePath inMenu = h.dir / "home/.local/share/applications/vantor-scrollnook.desktop";
    const NativePath uninstall = h.dir / "home/.local/share/applications/vantor-scrollnook-uninstall.desktop";
    for (const NativePath& file : {onDesktop, inMenu, uninstall}) {
        ASSERT_TRUE(test::Exists(file)) << file;
        EXPECT_EQ(validate(file.Bytes()), "") << file;
    }
    const std::string text = ReadFile(inMenu);
    EXPECT_NE(text.find("Name=Scrollnook小说阅读器\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Exec=\"" + h.dir.Path() + "Programs/Scrollnook 阅读器/scrollnook.exe\"\n"), std::string::npos)
        << text;
    EXPECT_NE(ReadFile(uninstall).find("uninstall.exe\"\n"), std::string::npos);
    EXPECT_NE(ReadFile(uninstall).find("卸载"), std::string::npos);
    EXPECT_NE(fs::PermissionsOf(onDesktop) & 0100, 0) << "a desktop launcher may be run";
    if (!haveValidator())
        GTEST_SKIP() << "desktop-file-validate is not installed";
}

TEST(DesktopEntries, ExecQuoting)
{
    const struct {
        const char* argument;
        const char* quoted;
    } cases[] = {
        {"/a b/c", "\"/a b/c\""},
        {"/x/\"q\"", "\"/x/\\\"q\\\"\""},
        {"/x/$HOME`", "\"/x/\\$HOME\\`\""},
        {"/x/100%", "\"/x/100%%\""},
        {"/x\\y", "\"/x\\\\y\""},
    };
    // The argument is put in double quotes, with a backslash before each quote, dollar sign,
    // backtick and backslash. A percent sign is doubled because a single one starts a field code
    // such as %u.
    for (const auto& c : cases)
        EXPECT_EQ(desktop::QuoteExec(c.argument), c.quoted) << c.argument;
    // A backslash is escaped once more as a string value of the file.
    EXPECT_NE(desktop::EntryText({"n", "", desktop::QuoteExec("/x\\y"), ""}).find("Exec=\"/x\\\\\\\\y\"\n"),
        std::string::npos);
}

TEST(DesktopEntries, BrowserBecomesTheDefaultAndOtherLinesStay)
{
    Home h;
    WriteFile(h.dir / "home/.config/mimeapps.list",
        "[Added Associations]\nimage/png=viewer.desktop;\n\n[Default Applications]\ntext/html=old.desktop\n"
        "image/png=viewer.desktop\nx-scheme-handler/mailto=mail.desktop\n");
    ASSERT_TRUE(desktop::WriteWebBrowser(h.xdg, "ferrow", Gbk("Ferrow浏览器"), h.dir / "p/ferrow.exe"));
    const std::string list = ReadFile(h.dir / "home/.config/mimeapps.list");
    EXPECT_NE(list.find("[Added Associations]\nimage/png=viewer.desktop;\n"), std::string::npos) << list;
    EXPECT_NE(list.find("image/png=viewer.desktop\n"), std::string::npos) << list;
    EXPECT_NE(list.find("x-scheme-handler/mailto=mail.desktop\n"), std::string::npos) << list;
    EXPECT_EQ(list.find("old.desktop"), std::string::npos) << list;
    for (const std::string& type : desktop::WebTypes())
        EXPECT_NE(list.find(type + "=vantor-ferrow-browser.desktop\n"), std::string::npos) << type;
    const NativePath handler = h.dir / "home/.local/share/applications/vantor-ferrow-browser.desktop";
    EXPECT_EQ(validate(handler.Bytes()), "");
    EXPECT_NE(ReadFile(handler).find(" %u\n"), std::string::npos);

    // No file yet: one with just the defaults.
    Home fresh;
    ASSERT_TRUE(desktop::WriteWebBrowser(fresh.xdg, "ferrow", "F", NativePath("/p/ferrow.exe")));
    EXPECT_TRUE(ReadFile(fresh.dir / "home/.config/mimeapps.list").starts_with("[Default Applications]\n"));
}

TEST(DesktopEntries, AutostartEntry)
{
    Home h;
    ASSERT_TRUE(desktop::WriteAutostart(h.xdg, "boxrun09", "boxtray", NativePath("/p/box/boxtray.exe")));
    const NativePath entry = h.dir / "home/.config/autostart/vantor-boxrun09.desktop";
    EXPECT_EQ(validate(entry.Bytes()), "");
    EXPECT_NE(ReadFile(entry).find("Exec=\"/p/box/boxtray.exe\"\n"), std::string::npos);
}

TEST(XdgFolders, DesktopFromUserDirs)
{
    Home h;
    EXPECT_EQ(h.xdg.Desktop(), h.dir / "home/Desktop/");
    WriteFile(h.dir / "home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/srv/desk\"\n");
    EXPECT_EQ(h.xdg.Desktop(), NativePath("/srv/desk/"));
}

// A home whose name is no UTF-8 (Latin-1 "café") keeps its bytes: its
// user-dirs.dirs is read, and the shortcut lands in its desktop folder.
TEST(XdgFolders, AHomeNamedInLatin1KeepsItsDesktop)
{
    TempDir dir;
    const std::string home = test::MadeFolder(dir / "caf\xE9/");
    const test::ScopedEnv homeVariable("HOME", home);
    const test::ScopedEnv data("XDG_DATA_HOME", home + ".local/share");
    const test::ScopedEnv config("XDG_CONFIG_HOME", home + ".config");
    std::filesystem::create_directories(home + ".config");
    WriteFile(home + ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    const XdgFolders xdg = XdgFolders::FromEnvironment();
    EXPECT_EQ(xdg.Desktop(), NativePath(home + "Bureau/"));
    ASSERT_TRUE(desktop::WriteShortcuts(
        xdg, {"game", Gbk("游戏"), NativePath("/p/"), NativePath("/p/game.exe"), NativePath("/p/uninstall.exe")}));
    EXPECT_TRUE(test::Exists(home + "Bureau/vantor-game.desktop"));
    EXPECT_TRUE(test::Exists(home + ".local/share/applications/vantor-game.desktop"));
}

TEST(SystemSettings, FastShutdownDropInsComeAndGo)
{
    TempDir dir;
    const linux_settings::ShutdownDropIns dropIns {dir / "user/", dir / "etc/"};
    // The first number is the stop timeout in seconds for the user's manager, the second the one
    // for the system's: 1s and 4s in the files below.
    ASSERT_TRUE(dropIns.MakeFast(1, 4));
    EXPECT_EQ(ReadFile(dropIns.UserFile()).find("[Manager]\nDefaultTimeoutStopSec=1s\n") != std::string::npos, true);
    EXPECT_NE(ReadFile(dropIns.SystemFile()).find("DefaultTimeoutStopSec=4s\n"), std::string::npos);
    EXPECT_EQ(dropIns.UserFile(), dir / "user/systemd/user.conf.d/vantor-fast-shutdown.conf");
    dropIns.Restore();
    EXPECT_FALSE(test::Exists(dropIns.UserFile()));
    EXPECT_FALSE(test::Exists(dropIns.SystemFile()));
    dropIns.Restore(); // nothing to remove: no harm
}

TEST(SystemSettings, RecentlyUsedListIsEmptiedNotRemoved)
{
    TempDir dir;
    WriteFile(dir / "recently-used.xbel",
        "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\"><bookmark href=\"file:///x\"/></xbel>\n");
    ASSERT_TRUE(linux_settings::ClearRecentlyUsed(dir.Native()));
    const std::string text = ReadFile(dir / "recently-used.xbel");
    EXPECT_EQ(text, linux_settings::EmptyRecentlyUsed());
    EXPECT_EQ(text.find("bookmark href"), std::string::npos);
    EXPECT_NE(text.find("<xbel version=\"1.0\""), std::string::npos);
    if (!test::CommandOutput("command -v xmllint").empty()) {
        EXPECT_EQ(test::CommandOutput("xmllint --noout '" + (dir / "recently-used.xbel").Bytes() + "' 2>&1"), "");
    }

    // A new list is the user's alone; a link in its place (to /dev/null, to
    // keep no list) is left as it is.
    TempDir fresh;
    ASSERT_TRUE(linux_settings::ClearRecentlyUsed(fresh / "share/"));
    EXPECT_EQ(fs::PermissionsOf(fresh / "share/recently-used.xbel"), 0600);
    TempDir linked;
    ASSERT_EQ(symlink("/dev/null", (linked / "recently-used.xbel").c_str()), 0);
    EXPECT_TRUE(linux_settings::ClearRecentlyUsed(linked.Native()));
    EXPECT_EQ(fs::KindOfLink(linked / "recently-used.xbel"), fs::EntryKind::Link);
}
