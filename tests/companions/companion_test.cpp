#include "common/file_io.h"
#include "common/file_system.h"
#include "common/md5.h"
#include "common/release_signature.h"
#include "companions/companion.h"
#include "companions/package.h"
#include "core/charsets.h"
#include "core/registry_key.h"
#include "core/release_trust.h"
#include "core/text_utils.h"
#include "support/child_process.h"
#include "support/fakes.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "support/transfers.h"
#include "support/zip_maker.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vantor;
using vantor::test::Exists;
using vantor::test::ReadFile;
using vantor::test::TempDir;
using vantor::test::WriteFile;

namespace {

using Messages = std::vector<std::string>;

// A program folder and a programs folder, a setup service on loopback that
// offers one companion's package (a ZIP whose first entry is the package),
// the recording platform and prompter.
class CompanionFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories((dir / "hub/data").Bytes());
        WriteFile(dir / "hub/vantor.ini",
            "[SETUP_SERVICE]\r\n" + server.Url("") + "\r\n[WEBSITE]\r\nhttp://127.0.0.1:1/site\r\n");
    }

    // Publishes a companion whose install tree holds `files`.
    void publish(const std::string& id, const std::vector<std::pair<std::string, std::string>>& files,
        const std::string& localPath = "LOCAL_PATH\\data\\setup\\PKG.pak")
    {
        const NativePath tree = dir / ("tree-" + id + "/");
        for (const auto& [name, data] : files) {
            std::filesystem::create_directories(std::filesystem::path((tree / name).Bytes()).parent_path());
            WriteFile(tree / name, data);
        }
        std::string error;
        ASSERT_TRUE(BuildPackage(tree, dir / (id + ".pak"), error)) << error;
        packageBytes = ReadFile(dir / (id + ".pak"));
        ASSERT_TRUE(test::MakeZip(dir / (id + ".zip"), {{id + ".pak", packageBytes}}));
        server.PutFile(id + ".zip", ReadFile(dir / (id + ".zip")));
        digest.clear(); // FileDigest appends
        ASSERT_EQ(FileDigest(dir / (id + ".pak"), digest), 0);
        server.PutPage("/setup/getinfo.asp",
            "[FILE]\r\n" + digest + " " + ReplaceAll(localPath, "PKG", id) + " " + server.Url("/files/" + id + ".zip")
                + "\r\nEND_DIDIZO_INFO\r\n");
    }

    CompanionInstaller installer()
    {
        return CompanionInstaller(Settings::Read(dir / "hub/vantor.ini"), InstallFolder(dir / "hub/"), programs(),
            {platform, prompter, transfers, [this](const std::string& page) { opened.push_back(page); }});
    }
    NativePath programs() const { return dir / "programs/"; }
    // A companion's folder in the programs folder: `name` (UTF-8) as the
    // file system names it, and as the program's text (GBK) writes it in the
    // registry.
    NativePath companionFolder(const std::string& name) const { return programs() / (name + "/"); }
    std::string companionFolderText(const std::string& name) const { return Gbk(companionFolder(name).Bytes()); }
    std::string registryValue(const std::string& key, const std::string& name, RegistryRoot root)
    {
        CRegistryKey k(platform.Registry());
        k.SetRoot(root);
        return k.OpenKey(key, 0) ? k.ReadString(name, "<none>") : "<none>";
    }

    // Has to stay above platform, whose initializer uses it: members are constructed in the order
    // they are declared.
    TempDir dir;
    test::TestServer server;
    test::RecordingPlatform platform {dir / "registry.ini"};
    test::RecordingPrompter prompter;
    test::RecordingTransfers transfers;
    std::vector<std::string> opened;
    // Package and digest of the latest publish; tests put the bytes on disk themselves or build
    // their own replies from them.
    std::string packageBytes;
    std::string digest;
};

// The name is in GBK bytes, so paths built from it go through ToNativePath before the file system
// is asked.
const Companion kReader = NovelReaderCompanion();

} // namespace

TEST_F(CompanionFlow, InstalledCompanionStartsAtOnce)
{
    std::filesystem::create_directories((dir / "somewhere").Bytes());
    WriteFile(dir / "somewhere/scrollnook.exe", "#!/bin/sh\n");
    CRegistryKey key(platform.Registry());
    key.SetRoot(RegistryRoot::LocalMachine);
    ASSERT_TRUE(key.CreateKey("software\\orvane\\scrollnook"));
    ASSERT_TRUE(key.WriteString("path", (dir / "somewhere/").Bytes()));
    installer().RunCompanion(kReader);
    ASSERT_EQ(platform.started.size(), 1U);
    EXPECT_EQ(platform.started[0].program, (dir / "somewhere/scrollnook.exe").Bytes());
    EXPECT_TRUE(transfers.requests.empty());
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(CompanionFlow, MissingProgramIsInstalledRegisteredAndStarted)
{
    publish("scrollnook", {{"scrollnook.exe", "#!/bin/sh\necho reader\n"}, {"data/books.txt", "b"}});
    CRegistryKey key(platform.Registry());
    key.SetRoot(RegistryRoot::LocalMachine);
    ASSERT_TRUE(key.CreateKey("software\\orvane\\scrollnook"));
    ASSERT_TRUE(key.WriteString("path", (dir / "gone/").Bytes())); // recorded, but the program is not there
    installer().RunCompanion(kReader);

    ASSERT_EQ(transfers.requests.size(), 2U);
    EXPECT_EQ(transfers.requests[0].caption, Gbk("安装 - Scrollnook小说阅读器"));
    EXPECT_EQ(transfers.requests[0].mode, TransferMode::TextAlt);
    // The name goes out percent-encoded as GBK bytes.
    EXPECT_NE(transfers.requests[0].url.find("/setup/getinfo.asp?v=1&id=scrollnook&name=Scrollnook%D0%A1%CB%B5"),
        std::string::npos)
        << transfers.requests[0].url;
    EXPECT_EQ(transfers.requests[1].caption, Gbk("下载 Scrollnook小说阅读器 安装文件"));
    EXPECT_EQ(transfers.requests[1].mode, TransferMode::Archive);
    EXPECT_EQ(ReadFile(dir / "hub/data/setup/scrollnook.pak"), packageBytes) << "the package is kept";

    // The folder is named in the file system's bytes; the registry holds it as the program's text.
    const NativePath folder = companionFolder("Scrollnook小说阅读器");
    EXPECT_EQ(ReadFile(folder / "data/books.txt"), "b");
    EXPECT_EQ(prompter.messages,
        (Messages {Gbk("首次使用《Scrollnook小说阅读器》,系统将会做相关的参数设置."),
            Gbk("参数设置完成,启动《Scrollnook小说阅读器》")}));
    ASSERT_EQ(platform.shortcuts.size(), 1U);
    EXPECT_EQ(platform.shortcuts[0].key, "scrollnook");
    EXPECT_EQ(platform.shortcuts[0].folder, folder);
    EXPECT_EQ(platform.shortcuts[0].program, folder / "scrollnook.exe");
    EXPECT_EQ(platform.shortcuts[0].uninstaller, folder / "uninstall.exe");
    EXPECT_EQ(registryValue("software\\orvane\\scrollnook", "path", RegistryRoot::LocalMachine),
        companionFolderText("Scrollnook小说阅读器"));
    EXPECT_EQ(registryValue("software\\orvane\\scrollnook", "ver", RegistryRoot::LocalMachine), "1.00");
    ASSERT_EQ(platform.started.size(), 1U);
    EXPECT_EQ(platform.started[0].program, (folder / "scrollnook.exe").Bytes());
    EXPECT_TRUE(platform.browsers.empty());
    EXPECT_TRUE(platform.atLogon.empty());

    // Installed now: the next run starts it without asking the service.
    transfers.requests.clear();
    installer().RunCompanion(kReader);
    EXPECT_TRUE(transfers.requests.empty());
    EXPECT_EQ(platform.started.size(), 2U);
}

TEST_F(CompanionFlow, ReplyWithoutEndMarkerSendsTheUserToTheWebsite)
{
    server.PutPage("/setup/getinfo.asp", "[FILE]\r\nabc LOCAL_PATHx.pak http://127.0.0.1:1/x.zip\r\n");
    EXPECT_EQ(installer().InstallCompanion(kReader), CompanionResult::NotObtained);
    const std::string page = "http://127.0.0.1:1/site/scrollnook";
    EXPECT_EQ(prompter.messages, Messages {Gbk("请到Dovetal网官网去下载安装《Scrollnook小说阅读器》") + "\r\n" + page});
    EXPECT_EQ(opened, std::vector<std::string> {page});
    EXPECT_EQ(transfers.requests.size(), 1U);
}

TEST_F(CompanionFlow, ReplyNamingAFileOutsideTheProgramFoldersIsRefused)
{
    publish("scrollnook", {{"scrollnook.exe", "x"}}, "LOCAL_PATH..\\..\\PKG.pak");
    EXPECT_EQ(installer().InstallCompanion(kReader), CompanionResult::NotObtained);
    EXPECT_EQ(transfers.requests.size(), 1U) << "nothing downloaded";
    EXPECT_EQ(opened.size(), 1U);
}

TEST_F(CompanionFlow, ALinkOnTheWayToThePackageCarriesNothingOutOfTheFolders)
{
    // A folder of the reply's path that is a link (into the programs folder
    // or out of both) is never passed through: the file there is neither
    // read, removed nor replaced, and nothing is installed.
    const char* const ways[] = {"LOCAL_PATH\\data\\setup\\PKG.pak", "PROGRESS_PATHsetup/PKG.pak"};
    for (const std::string way : ways) {
        std::filesystem::remove_all((dir / "hub/data/setup").Bytes());
        std::filesystem::remove_all(programs().Bytes());
        std::filesystem::create_directories((dir / "outside").Bytes());
        std::filesystem::create_directories(programs().Bytes());
        WriteFile(dir / "outside/scrollnook.pak", "the user's");
        std::filesystem::create_directory_symlink((dir / "outside").Bytes(), (dir / "hub/data/setup").Bytes());
        std::filesystem::create_directory_symlink((dir / "outside").Bytes(), (programs() / "setup").Bytes());
        publish("scrollnook", {{"scrollnook.exe", "#!/bin/sh\n"}}, way);
        transfers.requests.clear();
        opened.clear();
        EXPECT_EQ(installer().InstallCompanion(kReader), CompanionResult::NotObtained) << way;
        EXPECT_EQ(ReadFile(dir / "outside/scrollnook.pak"), "the user's") << way;
        EXPECT_EQ(transfers.requests.size(), 1U) << way << ": nothing downloaded";
        EXPECT_EQ(opened.size(), 1U) << way;
        EXPECT_FALSE(Exists(companionFolder("Scrollnook小说阅读器"))) << way;
    }
    EXPECT_TRUE(platform.started.empty());
}

TEST_F(CompanionFlow, PackageWithTheRightDigestIsNotDownloadedAgain)
{
    publish("scrollnook", {{"scrollnook.exe", "#!/bin/sh\n"}});
    std::filesystem::create_directories((dir / "hub/data/setup").Bytes());
    WriteFile(dir / "hub/data/setup/scrollnook.pak", packageBytes);
    EXPECT_EQ(installer().InstallCompanion(kReader), CompanionResult::Done);
    EXPECT_EQ(transfers.requests.size(), 1U);
    EXPECT_TRUE(Exists(companionFolder("Scrollnook小说阅读器") / "scrollnook.exe"));

    // One with another digest is replaced by a download.
    WriteFile(dir / "hub/data/setup/scrollnook.pak", "stale");
    transfers.requests.clear();
    EXPECT_EQ(installer().InstallCompanion(kReader), CompanionResult::Done);
    EXPECT_EQ(transfers.requests.size(), 2U);
    EXPECT_EQ(ReadFile(dir / "hub/data/setup/scrollnook.pak"), packageBytes);
}

TEST_F(CompanionFlow, StoppedDownloadUnpacksNothing)
{
    publish("scrollnook", {{"scrollnook.exe", "#!/bin/sh\n"}});
    transfers.stopAt = 2;
    EXPECT_EQ(installer().InstallCompanion(kReader), CompanionResult::NotObtained);
    EXPECT_EQ(prompter.messages, Messages {Gbk("下载安装文件失败,可能是网络连接不正常.请稍候再试")});
    EXPECT_FALSE(Exists(programs()));
    EXPECT_TRUE(platform.started.empty());
}

TEST_F(CompanionFlow, PackageWithoutTheProgramEndsWithTheInstallFailure)
{
    publish("scrollnook", {{"other.exe", "x"}});
    EXPECT_EQ(installer().InstallCompanion(kReader), CompanionResult::Done);
    ASSERT_EQ(prompter.messages.size(), 2U);
    EXPECT_TRUE(prompter.messages[1].starts_with(Gbk("软件安装失败,可能是:") + "\r\n" + Gbk("  1.磁盘己满")));
    EXPECT_TRUE(platform.shortcuts.empty());
    EXPECT_TRUE(platform.started.empty());
}

TEST_F(CompanionFlow, BrowserBecomesTheWebHandler)
{
    // Asked first; "no" installs and starts it, and changes no default.
    publish("ferrow", {{"ferrow.exe", "#!/bin/sh\n"}});
    prompter.answer = false;
    EXPECT_EQ(installer().InstallCompanion(BrowserCompanion()), CompanionResult::Done);
    EXPECT_EQ(prompter.questions, Messages {Gbk("是否将《Ferrow浏览器》设为默认浏览器?")});
    EXPECT_TRUE(platform.browsers.empty());
    EXPECT_EQ(platform.started.size(), 1U);
    EXPECT_EQ(registryValue("http\\shell", "", RegistryRoot::ClassesRoot), "<none>");

    std::filesystem::remove_all(companionFolder("Ferrow浏览器").Bytes());
    std::filesystem::remove((dir / "hub/data/setup/ferrow.pak").Bytes());
    prompter.answer = true;
    EXPECT_EQ(installer().InstallCompanion(BrowserCompanion()), CompanionResult::Done);
    const std::string browser = companionFolderText("Ferrow浏览器") + "ferrow.exe";
    ASSERT_EQ(platform.browsers.size(), 1U);
    EXPECT_EQ(platform.browsers[0][2], (companionFolder("Ferrow浏览器") / "ferrow.exe").Bytes());
    const std::string verb = Gbk("Ferrow浏览器");
    for (const char* cls : {"http", "htmlfile", "mhtmlfile", "InternetShortcut"}) {
        EXPECT_EQ(registryValue(std::string(cls) + "\\shell\\" + verb + "\\command", "", RegistryRoot::ClassesRoot),
            "\"" + browser + "\" \"%1\"")
            << cls;
        EXPECT_EQ(registryValue(std::string(cls) + "\\shell", "", RegistryRoot::ClassesRoot), verb) << cls;
    }
}

TEST_F(CompanionFlow, TreasureBoxStartsItsTimerOrItsTrayAtLogon)
{
    publish("vaultkit", {{"boxrun.exe", "#!/bin/sh\n"}, {"boxtray.exe", "#!/bin/sh\n"}});
    const NativePath folder = companionFolder("Pellam百宝箱");
    const std::string folderText = companionFolderText("Pellam百宝箱");
    // Asked first; "no" installs and starts it without a start at login.
    prompter.answer = false;
    EXPECT_EQ(installer().InstallCompanion(TreasureBoxCompanion()), CompanionResult::Done);
    EXPECT_EQ(prompter.questions, Messages {Gbk("是否在开机时自动启动《Pellam百宝箱》?")});
    EXPECT_TRUE(platform.atLogon.empty());
    EXPECT_EQ(platform.started.size(), 1U);
    std::filesystem::remove_all(folder.Bytes());
    std::filesystem::remove((dir / "hub/data/setup/vaultkit.pak").Bytes());
    platform.started.clear();

    prompter.answer = true;
    EXPECT_EQ(installer().InstallCompanion(TreasureBoxCompanion()), CompanionResult::Done);
    ASSERT_EQ(platform.atLogon.size(), 1U);
    EXPECT_EQ(platform.atLogon[0][2], (folder / "boxtray.exe").Bytes());
    EXPECT_EQ(
        registryValue("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "boxrun09", RegistryRoot::LocalMachine),
        "\"" + folderText + "boxtray.exe\"");

    // With the timer program: its flag file, and the timer started.
    publish("vaultkit",
        {{"boxrun.exe", "#!/bin/sh\n"}, {"data/PelboxTimerRun.exe", "t"}, {"data/pelboxtimer.exe", "#!/bin/sh\n"},
            {"data/rcno.ini", "old"}});
    std::filesystem::remove_all(folder.Bytes());
    std::filesystem::remove((dir / "hub/data/setup/vaultkit.pak").Bytes());
    platform.atLogon.clear();
    platform.started.clear();
    EXPECT_EQ(installer().InstallCompanion(TreasureBoxCompanion()), CompanionResult::Done) << prompter.messages.back();
    EXPECT_TRUE(platform.atLogon.empty());
    EXPECT_FALSE(Exists(folder / "data/rcno.ini"));
    EXPECT_EQ(ReadFile(folder / "data/setupflag.txt"), folderText + "data/setupflag.txt");
    ASSERT_EQ(platform.started.size(), 2U);
    EXPECT_EQ(platform.started[0].program, (folder / "data/pelboxtimer.exe").Bytes());
    EXPECT_EQ(platform.started[0].folder, folder.Bytes());
    EXPECT_EQ(platform.started[0].args, std::vector<std::string> {"/ServerRun"});
    EXPECT_EQ(platform.started[1].program, (folder / "boxrun.exe").Bytes());
}

TEST(CompanionHomePage, ById)
{
    EXPECT_EQ(CompanionHomePage("http://w", "ferrow"), "http://w/ferrow");
    // The one id here whose page has another name. An id that is not known gets the bare website
    // address, without a slash.
    EXPECT_EQ(CompanionHomePage("http://w", "vaultkit"), "http://w/pelbox");
    EXPECT_EQ(CompanionHomePage("http://w", "sweepkit"), "http://w/sweepkit");
    EXPECT_EQ(CompanionHomePage("http://w", "other"), "http://w");
}

TEST(ProgramFilesFolder, UnderTheUsersDataFolder)
{
    TempDir dir;
    // Points the XDG data folder into the temporary one, so the result does not depend on the user
    // who runs the tests.
    const test::ScopedEnv data("XDG_DATA_HOME", dir / "share");
    EXPECT_EQ(ProgramFilesFolder(), dir / "share/vantor/programs/");
}

// The whole road: a release's companion folder published by `vantor-tool site
// build`, served by `vantor-tool site serve`, installed by the program.
TEST(CompanionSite, PublishedCompanionInstallsFromTheServedSite)
{
    TempDir work;
    std::filesystem::create_directories((work / "release/companions/scrollnook/data").Bytes());
    std::filesystem::create_directories((work / "release/files").Bytes());
    WriteFile(work / "release/main.htm", "<html>\r\n");
    WriteFile(work / "release/companions/scrollnook/scrollnook.exe", "#!/bin/sh\necho reader\n");
    WriteFile(work / "release/companions/scrollnook/data/books.txt", "b");
    const int port = test::TestServer::ClosedPort();
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    test::ChildProcess build(
        {VANTOR_TOOL_BIN, "site", "build", (work / "release").Bytes(), (work / "site").Bytes(), "--base", base});
    ASSERT_EQ(build.Wait(std::chrono::seconds(60)), 0);
    test::ChildProcess server({VANTOR_TOOL_BIN, "site", "serve", (work / "site").Bytes(), "--port",
        std::to_string(port), "--port-file", (work / "port").Bytes()});
    ASSERT_TRUE(test::WaitFor([&] { return test::Exists(work / "port"); }));

    std::filesystem::create_directories((work / "hub/data").Bytes());
    WriteFile(work / "hub/vantor.ini", "[SETUP_SERVICE]\r\n" + base + "\r\n[WEBSITE]\r\n" + base + "/site\r\n");
    test::RecordingPlatform platform(work / "registry.ini");
    test::RecordingPrompter prompter;
    test::RecordingTransfers transfers;
    std::vector<std::string> opened;
    CompanionInstaller installer(Settings::Read(work / "hub/vantor.ini"), InstallFolder(work / "hub/"),
        work / "programs/", {platform, prompter, transfers, [&](const std::string& page) { opened.push_back(page); }});
    installer.RunCompanion(NovelReaderCompanion());
    const NativePath folder = work / "programs/Scrollnook小说阅读器/";
    ASSERT_EQ(platform.started.size(), 1U) << (prompter.messages.empty() ? "" : prompter.messages.back());
    EXPECT_EQ(platform.started[0].program, (folder / "scrollnook.exe").Bytes());
    EXPECT_EQ(ReadFile(folder / "data/books.txt"), "b");
    EXPECT_NE(fs::PermissionsOf(folder / "scrollnook.exe") & 0100, 0);

    // An id the service does not know: the user is sent to the website.
    prompter.messages.clear();
    EXPECT_EQ(installer.InstallCompanion(BrowserCompanion()), CompanionResult::NotObtained);
    EXPECT_EQ(opened, std::vector<std::string> {base + "/site/ferrow"});
}

// With the publisher's key configured, a setup reply must be signed by it
// for the companion asked for, with a serial not below the one installed
// before, and the package must be the one it names (SHA-256 and length).
TEST_F(CompanionFlow, WithAKeyOnlyRepliesSignedForTheCompanionAndTheirPackagesInstall)
{
    const SigningKeyPair publisher = GenerateSigningKeys();
    WriteFile(dir / "hub/vantor.ini",
        "[SETUP_SERVICE]\r\n" + server.Url("") + "\r\n[WEBSITE]\r\nhttp://127.0.0.1:1/site\r\n"
            + "[UPDATE_PUBLIC_KEY]\r\n" + publisher.publicKey + "\r\n");
    publish("scrollnook", {{"scrollnook.exe", "#!/bin/sh\n"}});
    const std::string url = server.Url("/files/scrollnook.zip");
    const std::string fields = SignedFileFields(packageBytes);
    struct Reply {
        std::string id = "scrollnook";
        int serial = 5;
        std::string fields;
        const SigningKeyPair* key;
    };
    const auto text = [&](const Reply& r) {
        std::string t = "[ID]\r\n" + r.id + "\r\n[RELEASE_SERIAL]\r\n" + std::to_string(r.serial) + "\r\n[FILE]\r\n"
            + digest + " LOCAL_PATH\\data\\setup\\scrollnook.pak " + url + r.fields + "\r\nEND_DIDIZO_INFO\r\n";
        if (r.key != nullptr) {
            EXPECT_TRUE(SignText(t, r.key->privateKey));
        }
        return t;
    };
    const SigningKeyPair stranger = GenerateSigningKeys();
    const auto expectNothingInstalled = [&](const std::string& what, const std::string& reply) {
        server.PutPage("/setup/getinfo.asp", reply);
        EXPECT_NE(installer().InstallCompanion(kReader), CompanionResult::Done) << what;
        EXPECT_FALSE(Exists(companionFolder("Scrollnook小说阅读器") / "scrollnook.exe")) << what;
        EXPECT_FALSE(Exists(dir / "hub/data/setup/scrollnook.pak")) << what << ": no package is kept";
    };
    const std::pair<std::string, Reply> refused[] = {
        {"unsigned", {.fields = fields, .key = nullptr}},
        {"another key", {.fields = fields, .key = &stranger}},
        {"signed for another companion", {.id = "ferrow", .fields = fields, .key = &publisher}},
        {"another package", {.fields = SignedFileFields("something else"), .key = &publisher}},
        {"a package one byte longer",
            {.fields = " sha256:" + Sha256Hex(packageBytes) + " length:" + std::to_string(packageBytes.size() + 1),
                .key = &publisher}},
        {"no length", {.fields = " sha256:" + Sha256Hex(packageBytes), .key = &publisher}},
    };
    for (const auto& [what, r] : refused) {
        ::testing::internal::CaptureStderr();
        expectNothingInstalled(what, text(r));
        const std::string said = ::testing::internal::GetCapturedStderr();
        // Each refusal says why on standard error.
        EXPECT_NE(said.find("scrollnook"), std::string::npos) << what << ": " << said;
        if (what == "another package") {
            EXPECT_NE(said.find("its bytes are not the ones its setup reply names"), std::string::npos) << said;
        }
    }
    server.PutPage("/setup/getinfo.asp", text({.fields = fields, .key = &publisher}));
    EXPECT_EQ(installer().InstallCompanion(kReader), CompanionResult::Done);
    EXPECT_TRUE(Exists(companionFolder("Scrollnook小说阅读器") / "scrollnook.exe"));

    // An older signed reply of the same companion is not installed again.
    std::filesystem::remove_all(companionFolder("Scrollnook小说阅读器").Bytes());
    std::filesystem::remove((dir / "hub/data/setup/scrollnook.pak").Bytes());
    expectNothingInstalled("an older release", text({.serial = 4, .fields = fields, .key = &publisher}));

    // Nor is a companion never installed from a reply signed for a release
    // older than the one the installation runs: by its record, and by the
    // signed manifest it runs when the record is lost.
    const Reply another {.id = "ferrow", .serial = 10, .fields = fields, .key = &publisher};
    std::string manifest = "[RELEASE_SERIAL]\r\n11\r\n[HTML_END]\r\n";
    ASSERT_TRUE(SignText(manifest, publisher.privateKey));
    WriteFile(dir / "hub/data/main.htm", manifest);
    std::string why;
    EXPECT_FALSE(
        ReleaseTrust(publisher.publicKey, &platform.Registry()).CheckCompanion(text(another), "ferrow", why, manifest))
        << "the installed manifest is a floor";
    EXPECT_NE(why.find("older than release 11"), std::string::npos) << why;
    ReleaseTrust record(publisher.publicKey, &platform.Registry(), NativePath("/some/installation"));
    ASSERT_TRUE(record.Accept(manifest, why)) << why;
    EXPECT_FALSE(record.CheckCompanion(text(another), "ferrow", why)) << "the record is a floor";
    EXPECT_TRUE(
        record.CheckCompanion(text({.id = "ferrow", .serial = 11, .fields = fields, .key = &publisher}), "ferrow", why))
        << why;
    EXPECT_FALSE(
        ReleaseTrust(publisher.publicKey, &platform.Registry(), NativePath("/other"), 12)
            .CheckCompanion(text({.id = "ferrow", .serial = 11, .fields = fields, .key = &publisher}), "ferrow", why))
        << "the minimum serial is a floor";
    // And the installer takes its floor from the installation's manifest.
    server.PutPage("/setup/getinfo.asp", text({.serial = 10, .fields = fields, .key = &publisher}));
    EXPECT_NE(installer().InstallCompanion(kReader), CompanionResult::Done);
    EXPECT_FALSE(Exists(companionFolder("Scrollnook小说阅读器") / "scrollnook.exe"));
}
