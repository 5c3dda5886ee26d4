#include "common/file_system.h"
#include "common/md5.h"
#include "common/release_signature.h"
#include "core/charsets.h"
#include "core/registry_store.h"
#include "core/settings.h"
#include "launcher/update_run.h"
#include "support/fakes.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "support/zip_maker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>

#include <sys/stat.h>

using namespace vantor;
using vantor::test::FailingRegistry;
using vantor::test::TempDir;
using vantor::test::TestServer;

namespace {

// Stands in for the splash window and keeps what a run reports, in order. Nothing clears the
// lists, so after several runs in one test they hold the reports of all of them.
class RecordingView final : public IUpdateView {
public:
    bool BarAlive() const override { return true; }
    bool LabelAlive() const override { return true; }
    void SetBarRange(std::int64_t total) override { ranges.push_back(total); }
    void SetBarPosition(std::int64_t) override {}
    void SetLabel(const std::string& text) override { labels.push_back(text); }
    void SetStatus(const std::string& text) override { statuses.push_back(text); }

    std::vector<std::int64_t> ranges;
    std::vector<std::string> labels;
    std::vector<std::string> statuses;
};

// Gives the digest in small hex letters, the form the launcher compares with; the same digest in
// capitals does not match.
std::string md5Of(const std::string& data) { return CMd5::HexOf(data.data(), data.size()); }

// An installation folder (never the current one) and an update server.
class UpdateRunTest : public ::testing::Test {
protected:
    UpdateReport update(const std::string& manifest)
    {
        server.SetManifest(manifest);
        return RunUpdate(InstallFolder(dir.Native()), "http://127.0.0.1:" + std::to_string(server.Port()), view);
    }
    std::string entry(const std::string& data, const std::string& path, const std::string& file)
    {
        server.PutFile(file, data);
        return md5Of(data) + " " + path + " " + server.Url("/files/" + file) + "\r\n";
    }
    static std::string listed(const std::string& entries)
    {
        return "<html>\r\n[FILE_LIST_BEGIN]\r\n" + entries + "[FILE_LIST_END]\r\n[HTML_END]\r\n";
    }
    bool leftovers() const
    {
        return test::Exists(dir / "data/data_tmp.dat")
            || (test::IsDirectory(dir / "data/update_tmp")
                && !std::filesystem::is_empty((dir / "data/update_tmp").Bytes()));
    }

    // GoogleTest builds a new fixture for each test, so no test sees the files, requests or
    // reports of another.
    TempDir dir;
    TestServer server;
    RecordingView view;
};

} // namespace

TEST_F(UpdateRunTest, BringsAFreshInstallationUpToDate)
{
    const std::string a = "alpha\r\n";
    const std::string b = test::PatternBytes(70000);
    // The second path names two folders that do not exist yet, and the comment line between the
    // entries must count as neither installed, failed nor skipped.
    const std::string manifest = listed(
        entry(a, "data\\a.txt", "a.txt") + "// a comment line\r\n" + entry(b, "data\\new\\deep\\b.bin", "b.bin"));
    const UpdateReport r = update(manifest);
    EXPECT_TRUE(r.manifestWritten);
    EXPECT_EQ(r.installed, 2);
    EXPECT_EQ(test::ReadFile(dir / "data/main.htm"), manifest) << "the reply is kept byte for byte";
    EXPECT_EQ(test::ReadFile(dir / "data/a.txt"), a);
    EXPECT_EQ(test::ReadFile(dir / "data/new/deep/b.bin"), b) << "missing folders are created";
    EXPECT_FALSE(leftovers());
    // The manifest is asked for before any file.
    EXPECT_EQ(server.Requests().front().target, "/vantor/main.asp?Ver=201");
    EXPECT_EQ(view.statuses.front(), Gbk("更新文件:") + "data\\a.txt ....");
    // One range for each download, in list order: "alpha" with its line break is 7 bytes, the
    // pattern 70000.
    EXPECT_EQ(view.ranges, (std::vector<std::int64_t> {7, 70000}));

    // The next start finds everything current and downloads nothing.
    const auto before = server.Requests().size();
    const UpdateReport again = update(manifest);
    EXPECT_EQ(again.current, 2);
    EXPECT_EQ(again.installed, 0);
    EXPECT_EQ(server.Requests().size(), before + 1) << "only the manifest";
}

// An installation whose folder is named in Latin-1 bytes: its files land in
// that very folder, and an entry named in GBK gets the file system's own name
// for it.
TEST_F(UpdateRunTest, AFolderNamedInLatin1TakesItsFilesAsNamed)
{
    const NativePath root = dir / "inst\xE9/";
    std::filesystem::create_directory(root.Bytes());
    const std::string manifest = listed(entry("zhong", "data\\\xD6\xD0.txt", "z.txt"));
    server.SetManifest(manifest);
    const UpdateReport r = RunUpdate(InstallFolder(root), "http://127.0.0.1:" + std::to_string(server.Port()), view);
    EXPECT_EQ(r.installed, 1);
    EXPECT_EQ(test::ReadFile(root / "data/\xE4\xB8\xAD.txt"), "zhong");
    EXPECT_EQ(test::ReadFile(root / "data/main.htm"), manifest);
    EXPECT_FALSE(test::Exists(dir / "data")) << "nothing beside the folder";
}

// Every new file is made durable with one sync before any installed file
// is replaced: a crash in between leaves each file old or whole and new.
TEST_F(UpdateRunTest, NewFilesAreDurableBeforeAnyInstalledOneIsReplaced)
{
    test::WriteFile(test::MadeFolder(dir / "data/") + "a.txt", "old a");
    test::WriteFile(dir / "data/b.txt", "old b");
    std::vector<std::string> atSync;
    const test::ScopedSyncHook hook([&](int) {
        atSync.push_back(test::ReadFile(dir / "data/a.txt") + ";" + test::ReadFile(dir / "data/b.txt"));
        return true;
    });
    const UpdateReport r
        = update(listed(entry("new a", "data\\a.txt", "a.txt") + entry("new b", "data\\b.txt", "b.txt")));
    EXPECT_EQ(r.installed, 2);
    ASSERT_EQ(atSync.size(), 1U);
    EXPECT_EQ(atSync[0], "old a;old b");
    EXPECT_EQ(test::ReadFile(dir / "data/a.txt"), "new a");
    EXPECT_EQ(test::ReadFile(dir / "data/b.txt"), "new b");
}

TEST_F(UpdateRunTest, RepliesThatAreNotAManifestChangeNothing)
{
    std::filesystem::create_directory((dir / "data").Bytes());
    const std::string old = "[OLD]\r\nkept\r\n";
    struct Case {
        const char* name;
        std::string reply;
        const char* reason; // what the launcher says on standard error
    };
    const std::string entries = entry("new", "data\\x.txt", "x.txt");
    const Case cases[] = {
        {"empty reply", "", "reply is empty"},
        {"no end marker", "<html>[FILE_LIST_BEGIN]\r\n" + entries + "[FILE_LIST_END]\r\n", "no [HTML_END]"},
        {"end marker only at the start", "[HTML_END]\r\n[FILE_LIST_BEGIN]\r\n" + entries + "[FILE_LIST_END]\r\n",
            "no [HTML_END]"},
    };
    for (const auto& c : cases) {
        test::WriteFile(dir / "data/main.htm", old);
        const UpdateReport r = update(c.reply);
        EXPECT_FALSE(r.manifestWritten) << c.name;
        EXPECT_NE(r.refusal.find(c.reason), std::string::npos) << c.name << ": " << r.refusal;
        EXPECT_EQ(test::ReadFile(dir / "data/main.htm"), old) << c.name;
        EXPECT_FALSE(test::Exists(dir / "data/x.txt")) << c.name;
    }

    test::WriteFile(dir / "data/main.htm", old);
    const int closed = TestServer::ClosedPort();
    const UpdateReport down
        = RunUpdate(InstallFolder(dir.Native()), "http://127.0.0.1:" + std::to_string(closed), view);
    EXPECT_FALSE(down.manifestWritten);
    EXPECT_EQ(test::ReadFile(dir / "data/main.htm"), old) << "server down";

    const UpdateReport noList = update("<html>no list</html>[HTML_END]");
    EXPECT_TRUE(noList.manifestWritten);
    EXPECT_EQ(noList.installed + noList.failed + noList.current, 0);

    // A reply that starts with the end marker and holds it again further on is whole.
    const std::string twice = "[HTML_END]\r\n[FILE_LIST_BEGIN]\r\n" + entries + "[FILE_LIST_END]\r\n[HTML_END]\r\n";
    const UpdateReport again = update(twice);
    EXPECT_TRUE(again.manifestWritten);
    EXPECT_EQ(test::ReadFile(dir / "data/main.htm"), twice);
    EXPECT_EQ(test::ReadFile(dir / "data/x.txt"), "new");
}

TEST_F(UpdateRunTest, BadDownloadsNeverReplaceTheInstalledFile)
{
    std::filesystem::create_directory((dir / "data").Bytes());
    test::WriteFile(dir / "data/keep.txt", "installed");
    const std::string good = "good content";
    server.PutFile("good.txt", good);
    const std::string url = server.Url("/files/good.txt");
    std::string upper = md5Of(good);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string cases[] = {
        md5Of("something else") + " data\\keep.txt " + url, // wrong digest
        upper + " data\\keep.txt " + url, // digest in capitals never matches
        md5Of(test::PatternBytes(100000)) + " data\\keep.txt " + server.Url("/cut"), // cut short
        md5Of("not found page") + " data\\keep.txt " + server.Url("/missing"), // an error page
        md5Of(good) + " data\\keep.txt http://127.0.0.1:" + std::to_string(TestServer::ClosedPort()) + "/x",
    };
    for (const auto& line : cases) {
        const UpdateReport r = update(listed(line + "\r\n"));
        EXPECT_EQ(r.failed, 1) << line;
        EXPECT_EQ(test::ReadFile(dir / "data/keep.txt"), "installed") << line;
        EXPECT_FALSE(leftovers()) << line;
    }
}

TEST_F(UpdateRunTest, ArchiveEntriesInstallTheirFirstFile)
{
    std::filesystem::create_directory((dir / "data").Bytes());
    const std::string payload = test::PatternBytes(50000);
    // The entry is named like an installed file in data/: unpacking must not touch it.
    test::WriteFile(dir / "data/gamelist.dat", "installed list");
    ASSERT_TRUE(test::MakeZip(dir / "pkg.zip", {{.name = "gamelist.dat", .data = payload}}));
    server.PutFile("pkg.zip", test::ReadFile(dir / "pkg.zip"));
    server.PutFile("pkgdv1", test::ReadFile(dir / "pkg.zip"));

    const UpdateReport wrong
        = update(listed(md5Of("x") + " data\\gamelist.dat " + server.Url("/files/pkg.zip") + "\r\n"));
    EXPECT_EQ(wrong.failed, 1);
    EXPECT_EQ(test::ReadFile(dir / "data/gamelist.dat"), "installed list");

    const UpdateReport r = update(listed(md5Of(payload) + " data\\gamelist.dat " + server.Url("/files/pkg.zip") + "\r\n"
        + md5Of(payload) + " data\\other.dat " + server.Url("/files/pkgdv1") + "\r\n"));
    EXPECT_EQ(r.installed, 2);
    EXPECT_EQ(test::ReadFile(dir / "data/gamelist.dat"), payload);
    EXPECT_EQ(test::ReadFile(dir / "data/other.dat"), payload) << "\"dv1\" in the address marks an archive too";
    EXPECT_FALSE(leftovers());
}

TEST_F(UpdateRunTest, AnArchiveEntryInAFolderInstallsToItsPlace)
{
    std::filesystem::create_directories((dir / "data/game").Bytes());
    ASSERT_TRUE(test::MakeZip(dir / "z.zip", {{.name = "game\\z.txt", .data = "zed"}}));
    server.PutFile("z.zip", test::ReadFile(dir / "z.zip"));
    const UpdateReport r = update(listed(md5Of("zed") + " data\\game\\z.txt " + server.Url("/files/z.zip") + "\r\n"));
    EXPECT_EQ(r.installed, 1);
    EXPECT_EQ(test::ReadFile(dir / "data/game/z.txt"), "zed");
    EXPECT_FALSE(test::Exists(dir / "data/update_tmp")) << "the private folder goes with what was in it";
}

TEST_F(UpdateRunTest, AKilledRunsLeftoversAreClearedAndNothingElse)
{
    std::filesystem::create_directories((dir / "data/update_tmp/game").Bytes());
    const std::vector<std::string> ours = {"data/.main.htm.tmp-a1B2c3", "data/.data_tmp.dat.tmp-xyzXYZ",
        "data/data_tmp.dat", "data/update_tmp/half.bin", "data/update_tmp/game/z.txt", "data/.a.txt.tmp-Q9w8e7"};
    const std::vector<std::string> theirs
        = {"data/.myfavo.ini.tmp-a1B2c3", "data/.a.txt.tmp-toolong1", "data/a.txt.tmp-a1B2c3", "data/notes.tmp"};
    for (const auto& name : ours)
        test::WriteFile(dir / name, "left");
    for (const auto& name : theirs)
        test::WriteFile(dir / name, "kept");
    const UpdateReport r = update(listed(entry("a", "data\\a.txt", "a.txt")));
    EXPECT_EQ(r.installed, 1);
    for (const auto& name : ours)
        EXPECT_FALSE(test::Exists(dir / name)) << name;
    for (const auto& name : theirs)
        EXPECT_EQ(test::ReadFile(dir / name), "kept") << name;

    // Also when every listed file is current and nothing is downloaded.
    test::WriteFile(dir / "data/.a.txt.tmp-Zz9Yy8", "left by a killed run");
    const UpdateReport current = update(listed(entry("a", "data\\a.txt", "a.txt")));
    EXPECT_EQ(current.current, 1);
    EXPECT_EQ(current.installed, 0);
    EXPECT_FALSE(test::Exists(dir / "data/.a.txt.tmp-Zz9Yy8"));

    // A run killed while it installed the release now installed left files
    // beside names the next release lists no more, and beside the trust
    // record: they go too. Beside a folder of the installation that is a
    // link, nothing is touched.
    TempDir elsewhere;
    std::filesystem::create_directory_symlink(elsewhere.Path(), (dir / "data/linked").Bytes());
    test::WriteFile(elsewhere / ".x.txt.tmp-abcDEF", "not the installation's");
    const std::string withOld = listed(entry("a", "data\\a.txt", "a.txt") + entry("o", "data\\game\\old.bin", "old.bin")
        + entry("x", "data\\linked\\x.txt", "x.txt"));
    update(withOld);
    const std::vector<std::string> killed
        = {"data/game/.old.bin.tmp-abcDEF", "data/.release_trust.txt.tmp-q1W2e3", "data/.a.txt.tmp-Aa1Bb2"};
    for (const auto& name : killed)
        test::WriteFile(dir / name, "left by a killed run");
    update(listed(entry("a2", "data\\a.txt", "a2.txt")));
    for (const auto& name : killed)
        EXPECT_FALSE(test::Exists(dir / name)) << name;
    EXPECT_EQ(test::ReadFile(elsewhere / ".x.txt.tmp-abcDEF"), "not the installation's");
    for (const auto& name : theirs)
        EXPECT_EQ(test::ReadFile(dir / name), "kept") << name;
}

TEST_F(UpdateRunTest, ListMarkersAndHostilePaths)
{
    const std::string a = "a";
    // Lower-case begin marker with text after it opens the list; an end marker
    // followed by a blank is no end marker.
    const std::string manifest = "x\r\n[file_list_begin] v2\r\n" + entry(a, "data\\a.txt", "a") + "[FILE_LIST_END] \r\n"
        + entry(a, "data\\b.txt", "b") + entry(a, "..\\escape.txt", "e") + entry(a, "/tmp/abs.txt", "f")
        + "[FILE_LIST_END]\r\n" + entry(a, "data\\after.txt", "c") + "[HTML_END]";
    const UpdateReport r = update(manifest);
    EXPECT_EQ(r.installed, 2);
    // The three are the end marker with a blank after it, which is read as an entry line and does
    // not parse, and the two paths that lead out of the installation. data\after.txt is not among
    // them, since reading stops at the real end marker before it.
    EXPECT_EQ(r.skipped, 3);
    EXPECT_TRUE(test::Exists(dir / "data/a.txt"));
    EXPECT_TRUE(test::Exists(dir / "data/b.txt"));
    EXPECT_FALSE(test::Exists(dir / "data/after.txt"));
    // Where the path would lead if its backslash were simply turned into a slash.
    EXPECT_FALSE(test::Exists(dir / "../escape.txt"));
}

// A folder of the installation that is a link to elsewhere never carries a
// listed file out of the installation: that entry fails, the others install.
TEST_F(UpdateRunTest, AFolderLinkNeverCarriesAFileOutOfTheInstallation)
{
    TempDir outside;
    std::filesystem::create_directories((dir / "data").Bytes());
    std::filesystem::create_directory_symlink(outside.Path(), (dir / "data/lnkdir").Bytes());
    const UpdateReport r = update(listed(entry("x", "data\\lnkdir\\x.txt", "x")
        + entry("y", "data\\lnkdir\\deeper\\y.txt", "y") + entry("z", "data\\z.txt", "z")));
    EXPECT_EQ(r.failed, 2);
    EXPECT_EQ(r.installed, 1);
    EXPECT_TRUE(std::filesystem::is_empty(outside.Path())) << "nothing written or made through the link";
    EXPECT_TRUE(test::Exists(dir / "data/z.txt"));
}

TEST_F(UpdateRunTest, ProgramsStayRunnableAndPermissionsAreKept)
{
    std::filesystem::create_directory((dir / "data").Bytes());
    const std::string script = "#!/bin/sh\necho v2\n";
    test::WriteFile(dir / "data/notes.txt", "old");
    ::chmod((dir / "data/notes.txt").c_str(), 0600);
    const UpdateReport r = update(listed(entry(script, "vantorhub", "hub") + entry("new", "data\\notes.txt", "n")));
    EXPECT_EQ(r.installed, 2);
    struct stat st {};
    ::stat((dir / "vantorhub").c_str(), &st);
    EXPECT_TRUE(st.st_mode & S_IXUSR) << "a program arrives runnable";
    ::stat((dir / "data/notes.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a replaced file keeps its permissions";
}

TEST(StartMainProgram, StartsWithRunOrTellsTheUser)
{
    TempDir dir;
    test::RecordingPlatform platform(dir / "registry.ini");
    test::RecordingPrompter prompter;
    EXPECT_FALSE(StartMainProgram(InstallFolder(dir.Native()), "http://127.0.0.1/site", platform, prompter));
    EXPECT_TRUE(platform.started.empty());
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(
        prompter.messages[0], Gbk("执行文件未找到,请从官网下载最新版本软件,谢谢 \r\n官网 ") + "http://127.0.0.1/site");

    test::WriteFile(dir / "vantorhub", "#!/bin/sh\n");
    EXPECT_TRUE(StartMainProgram(InstallFolder(dir.Native()), "http://127.0.0.1/site", platform, prompter));
    ASSERT_EQ(platform.started.size(), 1u);
    EXPECT_EQ(platform.started[0].program, (dir / "vantorhub").Bytes());
    EXPECT_EQ(platform.started[0].args, std::vector<std::string> {"run"});
    EXPECT_EQ(prompter.messages.size(), 1u);
}

// The worker's run reads the installation's settings once: the update
// server, the limits, the trust and the website come from that one reading.
TEST(UpdateWorker, ReadsTheSettingsFileOnce)
{
    TempDir dir;
    TestServer server;
    server.SetManifest("<html>\r\n[FILE_LIST_BEGIN]\r\n[FILE_LIST_END]\r\n[HTML_END]\r\n");
    test::WriteFile(dir / "vantor.ini",
        "[UPDATE_SERVER]\r\nhttp://127.0.0.1:" + std::to_string(server.Port())
            + "\r\n[WEBSITE]\r\nhttp://127.0.0.1/site\r\n[MIN_RELEASE_SERIAL]\r\n7\r\n[CONNECT_TIMEOUT]\r\n5\r\n");
    const test::ScopedEnv onlyThisFile(Settings::kPathVariable, dir / "vantor.ini");
    test::OpenWatch opens(dir / "vantor.ini");
    test::RecordingPlatform platform(dir / "registry.ini");
    test::RecordingPrompter prompter;
    RecordingView view;
    const UpdateReport report = UpdateWorker(InstallFolder(dir.Native()), view, platform, prompter);
    EXPECT_TRUE(report.manifestWritten) << report.refusal;
    ASSERT_EQ(prompter.messages.size(), 1u) << "no main program to start";
    EXPECT_TRUE(prompter.messages[0].ends_with("http://127.0.0.1/site")) << prompter.messages[0];
    EXPECT_EQ(opens.Opens(), 1);
}

// The installed files are digested ahead, in parallel; what a run does must
// still be what one file after another gives: in list order, and a path listed
// twice judged by what the earlier entry installed.
TEST_F(UpdateRunTest, DigestsAheadKeepTheOrderOfOneFileAfterAnother)
{
    std::string entries;
    std::vector<std::string> expected;
    std::filesystem::create_directories((dir / "data").Bytes());
    for (int i = 0; i < 40; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        const std::string data = "version 2 of " + name;
        test::WriteFile(dir / ("data/" + name), i % 3 == 0 ? data : "version 1");
        entries += entry(data, "data\\" + name, name);
        if (i % 3 != 0)
            expected.push_back(Gbk("更新文件:") + "data\\" + name + " ....");
    }
    // Installed as "new" by the first line; the second line names the old
    // content, so the file must be replaced again.
    test::WriteFile(dir / "data/twice.txt", "old");
    entries += entry("new", "data\\twice.txt", "new.txt") + entry("old", "data\\twice.txt", "old.txt");
    expected.push_back(Gbk("更新文件:") + "data\\twice.txt ....");
    expected.push_back(Gbk("更新文件:") + "data\\twice.txt ....");

    const UpdateReport r = update(listed(entries));
    EXPECT_EQ(view.statuses, expected);
    EXPECT_EQ(r.installed, 28);
    EXPECT_EQ(r.current, 14);
    EXPECT_EQ(test::ReadFile(dir / "data/twice.txt"), "old");
}

// The run's files come over the connection the manifest came over.
TEST_F(UpdateRunTest, TwentyFilesComeOverOneConnection)
{
    std::string entries;
    for (int i = 0; i < 20; ++i)
        entries += entry("file " + std::to_string(i), "data\\f" + std::to_string(i) + ".txt", std::to_string(i));
    const UpdateReport r = update(listed(entries));
    EXPECT_EQ(r.installed, 20);
    // One request for the manifest and one for each of the 20 files.
    EXPECT_EQ(server.Requests().size(), 21u);
    EXPECT_LE(server.Connections(), 2u) << "one, or two where the server closed one";
}

// A reply that is an error page is no manifest; one that came compressed is
// read as the text it holds.
TEST_F(UpdateRunTest, AnErrorStatusIsNoManifestAndACompressedOneIsItsText)
{
    std::filesystem::create_directories((dir / "data").Bytes());
    test::WriteFile(dir / "data/main.htm", "the previous manifest");
    const std::string manifest = listed(entry("from the error page", "data\\a.txt", "a.txt"));
    // A redirect without a Location is the last answer too, and no manifest.
    for (const int status : {500, 302, 300, 307}) {
        server.SetManifestStatus(status);
        const UpdateReport failed = update(manifest);
        EXPECT_FALSE(failed.manifestWritten) << status;
        EXPECT_NE(failed.refusal.find("HTTP status " + std::to_string(status)), std::string::npos) << failed.refusal;
        EXPECT_EQ(test::ReadFile(dir / "data/main.htm"), "the previous manifest") << status;
        EXPECT_FALSE(test::Exists(dir / "data/a.txt")) << status;
    }
    server.SetManifestStatus(200);
    // A zero byte hides the rest of its 10 KiB chunk as the text is read: a
    // reply that holds one is no text, and no manifest.
    const UpdateReport zero = update(std::string("<html>\0", 7) + std::string(10000, 'x') + "\r\n" + manifest);
    EXPECT_FALSE(zero.manifestWritten);
    EXPECT_NE(zero.refusal.find("zero byte"), std::string::npos) << zero.refusal;
    EXPECT_EQ(test::ReadFile(dir / "data/main.htm"), "the previous manifest");
    EXPECT_FALSE(test::Exists(dir / "data/a.txt"));

    server.SetManifestStatus(200);
    server.SetManifestGzip(true);
    const UpdateReport gzipped = update(manifest);
    EXPECT_TRUE(gzipped.manifestWritten) << gzipped.refusal;
    EXPECT_EQ(test::ReadFile(dir / "data/main.htm"), manifest) << "the decoded text";
    EXPECT_EQ(test::ReadFile(dir / "data/a.txt"), "from the error page");
    EXPECT_NE(server.Requests().front().acceptEncoding.find("gzip"), std::string::npos);

    // Decoded past the text cap (a small bomb): the cap is the reason, not
    // the encoding, and nothing changes.
    TransferLimits small;
    small.maxTextBytes = 4096;
    server.SetManifest("<html>" + std::string(200000, ' ') + manifest);
    const UpdateReport bomb
        = RunUpdate(InstallFolder(dir.Native()), "http://127.0.0.1:" + std::to_string(server.Port()), view, small);
    EXPECT_FALSE(bomb.manifestWritten);
    EXPECT_NE(bomb.refusal.find("[TEXT_SIZE_LIMIT]"), std::string::npos) << bomb.refusal;
    EXPECT_EQ(test::ReadFile(dir / "data/main.htm"), manifest);
}

// A server that promises much and sends little ends the run within its
// bound: the installed file is kept (the run's time is not asserted; the
// test's own timeout is the bound).
TEST_F(UpdateRunTest, ATricklingServerEndsTheRunAndKeepsTheFile)
{
    std::filesystem::create_directories((dir / "data").Bytes());
    test::WriteFile(dir / "data/a.txt", "installed");
    server.PutFile("b.txt", "b");
    server.PutFile("c.txt", "c");
    // After the first stall nothing more is fetched (each would stall as
    // long); what is current and what came before is kept or put in place.
    server.SetManifest(listed(entry("b", "data\\b.txt", "b.txt") + md5Of("x") + " data\\a.txt " + server.Url("/trickle")
        + "\r\n" + entry("c", "data\\c.txt", "c.txt")));
    TransferLimits limits;
    limits.stallTimeoutSeconds = 2; // below 1024 bytes a second for 2 seconds: ended
    const UpdateReport r
        = RunUpdate(InstallFolder(dir.Native()), "http://127.0.0.1:" + std::to_string(server.Port()), view, limits);
    EXPECT_EQ(r.installed, 1);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(r.notFetched, 1);
    EXPECT_NE(r.stopReason.find("a.txt stalled"), std::string::npos) << r.stopReason;
    EXPECT_NE(r.stopReason.find("[STALL_TIMEOUT] (2 seconds)"), std::string::npos) << r.stopReason;
    EXPECT_EQ(test::ReadFile(dir / "data/a.txt"), "installed");
    EXPECT_EQ(test::ReadFile(dir / "data/b.txt"), "b");
    EXPECT_FALSE(test::Exists(dir / "data/c.txt"));
    for (const auto& request : server.Requests())
        EXPECT_NE(request.path, "/files/c.txt") << "fetched after the stall";
    EXPECT_FALSE(leftovers());
}

// The splash window's close box stops the run: what came is put in place,
// nothing more is fetched, and the run ends as any other.
TEST_F(UpdateRunTest, ClosingTheWindowStopsTheRunCleanly)
{
    class ClosingView final : public IUpdateView {
    public:
        bool BarAlive() const override { return true; }
        bool LabelAlive() const override { return true; }
        void SetBarRange(std::int64_t) override {}
        void SetBarPosition(std::int64_t) override {}
        void SetLabel(const std::string&) override {}
        // The user closes the window as the second file begins.
        void SetStatus(const std::string& text) override
        {
            if (text.find("b.txt") != std::string::npos)
                closed.store(true);
        }
        const std::atomic<bool>* StopFlag() const override { return &closed; }
        std::atomic<bool> closed {false};
    };
    std::filesystem::create_directories((dir / "data").Bytes());
    server.SetManifest(listed(
        entry("a", "data\\a.txt", "a.txt") + entry("b", "data\\b.txt", "b.txt") + entry("c", "data\\c.txt", "c.txt")));
    ClosingView closing;
    const UpdateReport r
        = RunUpdate(InstallFolder(dir.Native()), "http://127.0.0.1:" + std::to_string(server.Port()), closing);
    EXPECT_EQ(test::ReadFile(dir / "data/a.txt"), "a");
    EXPECT_FALSE(test::Exists(dir / "data/b.txt"));
    EXPECT_FALSE(test::Exists(dir / "data/c.txt"));
    EXPECT_EQ(r.installed, 1);
    EXPECT_EQ(r.notFetched, 1);
    EXPECT_NE(r.stopReason.find("the window was closed"), std::string::npos) << r.stopReason;
    for (const auto& request : server.Requests())
        EXPECT_NE(request.path, "/files/c.txt") << "fetched after the window was closed";
    EXPECT_FALSE(leftovers());
}

// The whole run has a time: a server that keeps each transfer just above the
// slowest rate would otherwise hold the user for hours. The manifest that
// does not arrive in time is no manifest; files not reached in time are not
// fetched (the run's time is not asserted; the test's own timeout is the bound).
TEST_F(UpdateRunTest, TheRunEndsInItsTime)
{
    std::filesystem::create_directories((dir / "data").Bytes());
    server.PutFile("c.txt", "c");
    TransferLimits limits;
    limits.runSeconds = 1;
    server.SetManifest(
        listed(md5Of("x") + " data\\a.txt " + server.Url("/slow") + "\r\n" + entry("c", "data\\c.txt", "c.txt")));
    const UpdateReport r
        = RunUpdate(InstallFolder(dir.Native()), "http://127.0.0.1:" + std::to_string(server.Port()), view, limits);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(r.notFetched, 1);
    EXPECT_NE(r.stopReason.find("[UPDATE_TIME_LIMIT] (1 seconds)"), std::string::npos) << r.stopReason;
    EXPECT_FALSE(test::Exists(dir / "data/c.txt"));
    EXPECT_FALSE(leftovers());
}

// A file whose bytes are not the ones listed changes nothing on the disk:
// the installed file stays, and nothing is left beside it.
TEST_F(UpdateRunTest, AFileThatIsNotTheOneListedLeavesTheDiskAsItWas)
{
    std::filesystem::create_directories((dir / "data/game").Bytes());
    test::WriteFile(dir / "data/game/a.txt", "installed");
    server.PutFile("a.txt", "other bytes");
    TempDir zips;
    ASSERT_TRUE(test::MakeZip(zips / "a.zip", {{.name = "a.txt", .data = "other bytes"}}));
    server.PutFile("a.txt.zip", test::ReadFile(zips / "a.zip"));
    const auto tree = [&] {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
            files[e.path().string()] = e.is_regular_file() ? test::ReadFile(e.path().string()) : "(folder)";
        files.erase((dir / "data/main.htm").Bytes());
        return files;
    };
    for (const char* file : {"a.txt", "a.txt.zip"}) {
        const auto before = tree();
        const UpdateReport r = update(
            listed(md5Of("listed bytes") + " data\\game\\a.txt " + server.Url(std::string("/files/") + file) + "\r\n"));
        EXPECT_EQ(r.failed, 1) << file;
        EXPECT_EQ(tree(), before) << file;
    }
}

namespace {

// A release signed as `vantor-tool site build --sign` signs it.
class SignedUpdateTest : public UpdateRunTest {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories((dir / "data").Bytes());
        test::WriteFile(dir / "data/main.htm", "the previous manifest");
        test::WriteFile(dir / "data/a.txt", "version 1");
    }
    std::string signedEntry(const std::string& data, const std::string& path, const std::string& file)
    {
        server.PutFile(file, data);
        return md5Of(data) + " " + path + " " + server.Url("/files/" + file) + SignedFileFields(data) + "\r\n";
    }
    static std::string release(
        const std::string& entries, int serial, const SigningKeyPair& key, const std::string& extra = "")
    {
        std::string text = "<html>\r\n[RELEASE_SERIAL]\r\n" + std::to_string(serial) + "\r\n" + extra
            + "[FILE_LIST_BEGIN]\r\n" + entries + "[FILE_LIST_END]\r\n[HTML_END]\r\n";
        EXPECT_TRUE(SignText(text, key.privateKey));
        return text;
    }
    UpdateReport trustedUpdate(const std::string& manifest, const std::string& publicKey)
    {
        server.SetManifest(manifest);
        ReleaseTrust trust(publicKey, &registry);
        return RunUpdate(
            InstallFolder(dir.Native()), "http://127.0.0.1:" + std::to_string(server.Port()), view, {}, &trust);
    }
    // Nothing of a refused release reached the installation.
    void expectUntouched(const UpdateReport& r, const char* what)
    {
        EXPECT_FALSE(r.manifestWritten) << what;
        EXPECT_FALSE(r.refusal.empty()) << what;
        EXPECT_EQ(r.installed, 0) << what;
        EXPECT_EQ(test::ReadFile(dir / "data/main.htm"), "the previous manifest") << what;
        EXPECT_EQ(test::ReadFile(dir / "data/a.txt"), "version 1") << what;
    }

    const SigningKeyPair publisher = GenerateSigningKeys();
    // Kept in `dir`, a member of the base class, which is constructed before this store and
    // destroyed after it.
    RegistryStore registry {dir / "registry.txt"};
};

} // namespace

TEST_F(SignedUpdateTest, ASignedReleaseInstallsAndAReaderOfThreeFieldsStillDoes)
{
    const std::string manifest = release(signedEntry("version 2", "data\\a.txt", "a.txt"), 5, publisher);
    const UpdateReport r = trustedUpdate(manifest, publisher.publicKey);
    EXPECT_EQ(r.refusal, "");
    EXPECT_EQ(r.installed, 1);
    EXPECT_EQ(test::ReadFile(dir / "data/a.txt"), "version 2");
    EXPECT_EQ(test::ReadFile(dir / "data/main.htm"), manifest) << "kept whole, signature and all";

    // An installation without a key, and a launcher that reads three fields,
    // take the same release as before signatures existed.
    test::WriteFile(dir / "data/a.txt", "version 1");
    // update() passes no ReleaseTrust, so the signature is not checked and the additional fields
    // do not stop the entry from installing.
    const UpdateReport plain = update(manifest);
    EXPECT_EQ(plain.installed, 1);
    EXPECT_EQ(test::ReadFile(dir / "data/a.txt"), "version 2");
    // And an unsigned manifest is accepted where no key is configured.
    EXPECT_TRUE(update(listed(entry("version 3", "data\\a.txt", "a3.txt"))).manifestWritten);
}

TEST_F(SignedUpdateTest, WhatThePublisherDidNotSignIsRefused)
{
    const std::string good = release(signedEntry("version 2", "data\\a.txt", "a.txt"), 5, publisher);
    ASSERT_TRUE(trustedUpdate(good, publisher.publicKey).manifestWritten);
    test::WriteFile(dir / "data/main.htm", "the previous manifest");
    test::WriteFile(dir / "data/a.txt", "version 1");

    std::string changedUrl = good;
    changedUrl[changedUrl.find("/files/a.txt") + 7] = 'b'; // another file, same digests
    std::string changedEnd = good;
    changedEnd[changedEnd.find("[HTML_END]") - 3] ^= 1;
    const SigningKeyPair stranger = GenerateSigningKeys();
    const struct {
        const char* what;
        std::string manifest;
    } cases[] = {
        {"a changed byte in a file line", changedUrl},
        {"a changed byte near the end", changedEnd},
        {"no signature", good.substr(0, good.find("[SIGNATURE]"))},
        {"a signature by another key", release(signedEntry("version 2", "data\\a.txt", "a.txt"), 6, stranger)},
        {"bytes after the signature", good + "<script>evil()</script>\r\n"},
        {"a lower serial", release(signedEntry("version 2", "data\\a.txt", "a.txt"), 4, publisher)},
        {"no serial",
            [&] {
                std::string text = "<html>\r\n[FILE_LIST_BEGIN]\r\n[FILE_LIST_END]\r\n[HTML_END]\r\n";
                EXPECT_TRUE(SignText(text, publisher.privateKey));
                return text;
            }()},
    };
    for (const auto& c : cases)
        expectUntouched(trustedUpdate(c.manifest, publisher.publicKey), c.what);
}

TEST_F(SignedUpdateTest, AFileMustMatchItsSha256AndLengthAsWellAsItsMd5)
{
    server.PutFile("a.txt", "version 2");
    TempDir zips;
    ASSERT_TRUE(test::MakeZip(zips / "e.zip", {{.name = "e.txt", .data = "version 2"}}));
    server.PutFile("e.txt.zip", test::ReadFile(zips / "e.zip"));
    const std::string start = md5Of("version 2") + " data\\";
    const std::string url = " " + server.Url("/files/a.txt");
    const std::string lines[] = {
        start + "a.txt" + url + " sha256:" + Sha256Hex("something else") + " length:9\r\n",
        start + "b.txt" + url + "\r\n", // signed, but names neither
        start + "c.txt" + url + " sha256:" + Sha256Hex("version 2") + "\r\n", // no length
        start + "d.txt" + url + " sha256:" + Sha256Hex("version 2") + " length:8\r\n", // one byte short
        // An archive with no length: its unpacking would have no bound.
        start + "e.txt " + server.Url("/files/e.txt.zip") + " sha256:" + Sha256Hex("version 2") + "\r\n",
    };
    const UpdateReport r = trustedUpdate(
        release(lines[0] + lines[1] + lines[2] + lines[3] + lines[4], 1, publisher), publisher.publicKey);
    EXPECT_TRUE(r.manifestWritten);
    EXPECT_EQ(r.installed, 0);
    EXPECT_EQ(r.failed, 5);
    EXPECT_EQ(test::ReadFile(dir / "data/a.txt"), "version 1");
    for (const char* name : {"b.txt", "c.txt", "d.txt", "e.txt", "data_tmp.dat"})
        EXPECT_FALSE(test::Exists(dir / ("data/" + std::string(name)))) << name;
}

TEST_F(SignedUpdateTest, NeitherADownloadNorAnArchiveEntryGoesPastItsSignedLength)
{
    // The signed file is 1000 bytes; the server sends more under its address,
    // plainly and as an archive whose entry inflates to 20 MB.
    const std::string signedData = test::PatternBytes(1000);
    // Starts with the 1000 signed bytes and goes on for another 5 MiB.
    server.PutFile("long.bin", signedData + std::string(5 << 20, 'x'));
    TempDir zips;
    // 20 MiB of zero bytes make a small archive, so the excess appears only while the entry is
    // unpacked, not in the size of the download.
    ASSERT_TRUE(test::MakeZip(zips / "bomb.zip", {{.name = "bomb.bin", .data = std::string(20 << 20, '\0')}}));
    server.PutFile("bomb.bin.zip", test::ReadFile(zips / "bomb.zip"));
    // Both lines name a length of 1000 bytes. For the archive that is the length of the unpacked
    // file, like its digests.
    const std::string fields = SignedFileFields(signedData);
    const std::string entries = md5Of(signedData) + " data\\long.bin " + server.Url("/files/long.bin") + fields + "\r\n"
        + md5Of(signedData) + " data\\bomb.bin " + server.Url("/files/bomb.bin.zip") + fields + "\r\n";
    const UpdateReport r = trustedUpdate(release(entries, 1, publisher), publisher.publicKey);
    EXPECT_EQ(r.installed, 0);
    EXPECT_EQ(r.failed, 2);
    // Neither a part of the file nor the places used for downloading and unpacking may remain.
    for (const char* name : {"long.bin", "bomb.bin", "data_tmp.dat", "update_tmp"})
        EXPECT_FALSE(test::Exists(dir / ("data/" + std::string(name)))) << name;
}

TEST_F(SignedUpdateTest, AReleaseThatCannotBeRememberedChangesNothing)
{
    // A store that cannot be written: the release is refused, and neither
    // data/main.htm nor any file changes (an older release would otherwise
    // get in while the store is broken).
    FailingRegistry failing(registry);
    const std::string a2 = signedEntry("version 2", "data\\a.txt", "a.txt");
    server.SetManifest(release(a2, 3, publisher));
    ReleaseTrust trust(publisher.publicKey, &failing);
    const UpdateReport r
        = RunUpdate(InstallFolder(dir.Native()), "http://127.0.0.1:" + std::to_string(server.Port()), view, {}, &trust);
    EXPECT_NE(r.refusal.find("could not be recorded"), std::string::npos) << r.refusal;
    expectUntouched(r, "a store that cannot be written");

    // A manifest that cannot be put in place: refused with its reason; the
    // same release is taken at the next run.
    std::filesystem::remove((dir / "data/main.htm").Bytes());
    std::filesystem::create_directory((dir / "data/main.htm").Bytes());
    const std::string seven = release(a2, 7, publisher);
    const UpdateReport blocked = trustedUpdate(seven, publisher.publicKey);
    EXPECT_FALSE(blocked.manifestWritten);
    EXPECT_NE(blocked.refusal.find("data/main.htm"), std::string::npos) << blocked.refusal;
    EXPECT_EQ(blocked.installed, 0);
    std::filesystem::remove((dir / "data/main.htm").Bytes());
    const UpdateReport again = trustedUpdate(seven, publisher.publicKey);
    EXPECT_TRUE(again.manifestWritten) << again.refusal;
    EXPECT_EQ(test::ReadFile(dir / "data/a.txt"), "version 2");
}

TEST_F(SignedUpdateTest, ACompressedOrBinaryManifestIsRefusedWithItsReason)
{
    const std::string good = release(signedEntry("version 2", "data\\a.txt", "a.txt"), 5, publisher);
    server.SetManifestEncoding("gzip");
    const UpdateReport gzipped = trustedUpdate(good, publisher.publicKey);
    EXPECT_NE(gzipped.refusal.find("compressed"), std::string::npos) << gzipped.refusal;
    expectUntouched(gzipped, "served with Content-Encoding: gzip");
    // The header is gone again, so the two refusals that follow come from the bytes of the reply
    // itself.
    server.SetManifestEncoding("");
    // 1f 8b is how a gzip stream begins. The reply is recognised by these bytes although no header
    // announces any compression, and although a well signed release follows them.
    const UpdateReport binary = trustedUpdate("\x1f\x8b\x08\x01" + good, publisher.publicKey);
    EXPECT_NE(binary.refusal.find("compressed"), std::string::npos) << binary.refusal;
    // Control bytes that do not look like gzip get another reason. The end marker right behind
    // them and the complete release after it do not help.
    const UpdateReport control = trustedUpdate(std::string("\x01\x02 [HTML_END]") + good, publisher.publicKey);
    EXPECT_NE(control.refusal.find("not text"), std::string::npos) << control.refusal;
    expectUntouched(control, "control bytes");
}

// A run that finds the release it runs already writes nothing: not the
// manifest, not the registry store, not the record beside the installation.
TEST_F(SignedUpdateTest, ARunWithNothingNewWritesNothing)
{
    const std::string a2 = signedEntry("version 2", "data\\a.txt", "a.txt");
    const std::string manifest = release(a2, 5, publisher);
    server.SetManifest(manifest);
    const NativePath local = dir / InstallFolder::kTrustRecord;
    const auto run = [&] {
        ReleaseTrust trust(publisher.publicKey, &registry, dir.Native(), 0, local);
        return RunUpdate(
            InstallFolder(dir.Native()), "http://127.0.0.1:" + std::to_string(server.Port()), view, {}, &trust);
    };
    const UpdateReport first = run();
    ASSERT_TRUE(first.manifestWritten) << first.refusal;
    EXPECT_EQ(first.installed, 1);
    const auto status = [](const NativePath& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return std::make_pair(st.st_ino, st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1'000'000'000LL);
    };
    const auto manifestBefore = status(dir / "data/main.htm");
    const auto storeBefore = status(dir / "registry.txt");
    const auto localBefore = status(local);
    const UpdateReport second = run();
    EXPECT_TRUE(second.refusal.empty()) << second.refusal;
    EXPECT_FALSE(second.manifestWritten);
    EXPECT_EQ(second.current, 1);
    EXPECT_EQ(status(dir / "data/main.htm"), manifestBefore);
    EXPECT_EQ(status(dir / "registry.txt"), storeBefore);
    EXPECT_EQ(status(local), localBefore);
    // A lost store is written again by the next run, the manifest still not.
    std::filesystem::remove((dir / "registry.txt").Bytes());
    const UpdateReport third = run();
    EXPECT_TRUE(third.refusal.empty()) << third.refusal;
    EXPECT_TRUE(test::Exists(dir / "registry.txt"));
    EXPECT_EQ(status(dir / "data/main.htm"), manifestBefore);
}

TEST_F(SignedUpdateTest, AKeyIsRotatedByAReleaseThatNamesTheNext)
{
    const SigningKeyPair next = GenerateSigningKeys();
    // Every release here lists the same file, so what is accepted depends on serial, signature and
    // key alone.
    const std::string a2 = signedEntry("version 2", "data\\a.txt", "a.txt");
    // Signed by the key the installation knows, naming the next one.
    EXPECT_TRUE(
        trustedUpdate(release(a2, 1, publisher, "[NEXT_PUBLIC_KEY]\r\n" + next.publicKey + "\r\n"), publisher.publicKey)
            .manifestWritten);
    // Then signed by the next key: accepted, and from then on the old key is not.
    const UpdateReport byNext = trustedUpdate(release(a2, 2, next), publisher.publicKey);
    // The configured key is still the publisher's; the next one is known because the first release
    // was accepted and its key remembered.
    EXPECT_TRUE(byNext.manifestWritten) << byNext.refusal;
    // Two releases have been installed by now, so the starting texts are put back. This also
    // removes the manifests that came with the rotation, and the old key must stay refused without
    // them.
    test::WriteFile(dir / "data/main.htm", "the previous manifest");
    test::WriteFile(dir / "data/a.txt", "version 1");
    // Serial 3 is above the 2 already taken, so the key is the only ground for refusal.
    expectUntouched(trustedUpdate(release(a2, 3, publisher), publisher.publicKey), "the old key after the rotation");
    // A key nobody named never becomes trusted by being named in an unsigned text.
    const SigningKeyPair stranger = GenerateSigningKeys();
    // The stranger's signature does fit its text, and serial 4 is high enough; what is missing is
    // a signature by a key the installation already accepts.
    expectUntouched(trustedUpdate(release(a2, 4, stranger, "[NEXT_PUBLIC_KEY]\r\n" + stranger.publicKey + "\r\n"),
                        publisher.publicKey),
        "a stranger naming itself");
}

// A file system that cannot be made durable replaces none of the installed
// files: each is kept as it was and counted as not updated.
TEST_F(UpdateRunTest, NoFileIsReplacedWhereTheDiskCannotBeMadeDurable)
{
    test::WriteFile(test::MadeFolder(dir / "data/") + "a.txt", "old a");
    const test::ScopedSyncHook failing([](int) { return false; });
    const UpdateReport r = update(listed(entry("new a", "data\\a.txt", "a.txt")));
    EXPECT_EQ(r.installed, 0);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(test::ReadFile(dir / "data/a.txt"), "old a");
    for (const std::string& name : vantor::fs::ListFolder(dir / "data"))
        EXPECT_EQ(name.find(".a.txt.tmp-"), std::string::npos) << "no new file is left beside it: " << name;
}
