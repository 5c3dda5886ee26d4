#include "core/charsets.h"
#include "filetools/content_scanner.h"
#include "filetools/find_tool.h"
#include "filetools/leftovers.h"
#include "support/listed.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>

using namespace vantor;
using vantor::test::ReadFile;
using vantor::test::TempDir;
using vantor::test::WriteFile;

namespace {

// An entry as a walk hands it to its file test: its folder open, its
// status as read now unless one is given.
struct Walked {
    explicit Walked(const std::string& full, std::optional<fs::EntryStatus> given = {})
        : path(full),
          name(full.substr(full.rfind('/') + 1)),
          folder(fs::Folder::Open(NativePath(full.substr(0, full.rfind('/') + 1)))),
          info(given ? *given : folder.StatusOf(name))
    {
    }
    explicit Walked(const NativePath& full, std::optional<fs::EntryStatus> given = {}) : Walked(full.Bytes(), given) {}
    operator WalkedEntry() const { return {path, folder, name, info}; }

    std::string path, name;
    fs::Folder folder;
    fs::EntryStatus info;
};

int contains(CContentScanner& scanner, const std::string& path, std::string_view text, bool caseSensitive)
{
    const Walked at(path);
    return scanner.ContainsText(at.folder, at.name, at.info, text, caseSensitive);
}

std::vector<std::string> backupsOf(const TempDir& dir, const std::string& name)
{
    std::vector<std::string> out;
    for (const std::string& n : fs::ListFolder(dir.Native()))
        if (n.starts_with(name + ".") && n.ends_with(".bak"))
            out.push_back(n);
    return out;
}

} // namespace

TEST(FindSettings, FileBytesKeepSpacesAndReadBack)
{
    TempDir dir;
    FindSettings s {{"/w/"}, "htm, .txt", "  a b", false};
    ASSERT_TRUE(SaveFindSettings(dir / "f.ini", s));
    EXPECT_EQ(ReadFile(dir / "f.ini"),
        "\r\n[path_begin]\r\n/w/\r\n[path_end]\r\n\r\n"
        "\r\n[condition_ext]\r\nhtm, .txt\r\n"
        "\r\n[content]\r\nblank19010blank19010ablank19010b\r\n"
        "\r\n[check]\r\nno\r\n");
    const FindSettings back = ReadFindSettings(dir / "f.ini");
    EXPECT_EQ(back.content, "  a b");
    EXPECT_FALSE(back.caseSensitive);
    const CFindConditions c = LoadFindConditions(dir / "f.ini");
    EXPECT_EQ(c.searchText, "  a b") << "both leading spaces reach the list window";
    EXPECT_EQ(c.extensions, (std::vector<std::string> {"htm", "txt"}));
    EXPECT_FALSE(c.caseSensitive);

    ASSERT_TRUE(SaveFindSettings(dir / "e.ini", {{"/w/"}, "", "", true}));
    const std::string bytes = ReadFile(dir / "e.ini");
    EXPECT_NE(bytes.find("[condition_ext]\r\nNONE\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("[content]\r\nNONE19010\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("[check]\r\nyes\r\n"), std::string::npos);
    EXPECT_EQ(LoadFindConditions(dir / "e.ini").searchText, "");
    EXPECT_TRUE(LoadFindConditions(dir / "e.ini").caseSensitive);

    // Missing file: the setup window ticks case, the list window searches without.
    EXPECT_TRUE(ReadFindSettings(dir / "none.ini").caseSensitive);
    EXPECT_FALSE(LoadFindConditions(dir / "none.ini").caseSensitive);
}

TEST(ContentScanner, ContainsText)
{
    TempDir dir;
    CContentScanner scanner;
    const struct {
        std::string content, text;
        bool caseSensitive;
        int found;
    } cases[] = {
        {"xAByab", "ab", false, 1},
        {"xAByab", "AB", false, 1},
        {"xABy", "ab", true, 0},
        {"xAByab", "ab", true, 1},
        {std::string("no\0ab", 5), "ab", true, 0}, // the search ends at the first zero
        {std::string("ab\0ab", 5), "ab", true, 1},
        {"", "a", true, 0}, // empty files never match
        // A double-byte character whose trail byte is 'A': lowered in the
        // file, and in the text too, so it is found in its own file.
        {"x\xB0\x41y", "\xB0\x41", false, 1},
        {"x\xB0\x41y", "\xB0\x41", true, 1},
    };
    for (const auto& c : cases) {
        WriteFile(dir / "f", c.content);
        EXPECT_EQ(contains(scanner, (dir / "f").Bytes(), c.text, c.caseSensitive), c.found)
            << c.content << "/" << c.text;
    }
    EXPECT_EQ(contains(scanner, (dir / "missing").Bytes(), "a", true), 0);
}

TEST(ContentScanner, TwentyMebibytesAreSearchedOneMoreByteIsNot)
{
    TempDir dir;
    CContentScanner scanner;
    std::string big(static_cast<std::size_t>(CContentScanner::kMaxFileSize), 'x');
    big.replace(big.size() - 3, 3, "END");
    WriteFile(dir / "f", big);
    EXPECT_EQ(contains(scanner, (dir / "f").Bytes(), "END", true), 1);
    WriteFile(dir / "f", big + "y");
    EXPECT_EQ(contains(scanner, (dir / "f").Bytes(), "END", true), 0);
    EXPECT_EQ(scanner.ReplaceText(test::Listed(dir / "f"), "END", true, "Q"), ActResult::Failed);
    EXPECT_EQ(ReadFile(dir / "f").size(), big.size() + 1) << "a file over the limit is never changed";
    EXPECT_TRUE(backupsOf(dir, "f").empty());
}

// A large file is read in pieces, by several threads at once: a text
// across any 64 KiB boundary, at the file's ends or in a UTF-8 file by its
// GBK form is found all the same, and a text the file lacks is not.
TEST(ContentScanner, ALargeFileIsSearchedWholeWhateverItsPieces)
{
    TempDir dir;
    CContentScanner scanner;
    constexpr std::size_t kSize = 1024 * 1024 + 5;
    const std::string utf8Word = "中文"; // "\xD6\xD0\xCE\xC4" in GBK
    struct Case {
        std::size_t at;
        std::string put, text;
        bool caseSensitive;
        int found;
    };
    std::vector<Case> cases = {
        {0, "Needle", "Needle", true, 1},
        {kSize - 6, "Needle", "needle", false, 1},
        {kSize / 2 - 2, utf8Word, "\xD6\xD0\xCE\xC4", true, 1},
        {kSize - 6, "Needle", "Needles", true, 0},
        {kSize - 6, "Needle", "needle", true, 0},
    };
    for (std::size_t boundary = 64 * 1024; boundary < kSize; boundary += 64 * 1024) {
        cases.push_back({boundary - 3, "Needle", "nEEDLE", false, 1});
        cases.push_back({boundary - 2, utf8Word, "\xD6\xD0\xCE\xC4", true, 1});
    }
    for (const Case& c : cases) {
        std::string content(kSize, 'x');
        content.replace(c.at, c.put.size(), c.put);
        WriteFile(dir / "f", content);
        EXPECT_EQ(contains(scanner, (dir / "f").Bytes(), c.text, c.caseSensitive), c.found) << c.at << " " << c.text;
    }
}

TEST(ContentScanner, ReplaceText)
{
    TempDir dir;
    CContentScanner scanner;
    const struct {
        std::string content, text;
        bool caseSensitive;
        std::string replacement, result;
    } cases[] = {
        {"xAByab", "ab", false, "Q", "xQyQ"},
        {"xAByab", "ab", true, "Q", "xAByQ"},
        {"aaa", "aa", true, "b", "ba"}, // no overlap
        {"aXa", "x", false, "Yy", "aYya"}, // the replacement as typed
        {std::string("ab\0ab", 5), "ab", true, "c", std::string("c\0ab", 4)}, // after the zero: unchanged
        {"abab", "ab", true, "", ""},
        {"none here", "zz", true, "q", "none here"},
    };
    for (const auto& c : cases) {
        WriteFile(dir / "f", c.content);
        chmod((dir / "f").c_str(), 0640);
        // A file that no longer holds the text was changed since it was listed.
        EXPECT_EQ(scanner.ReplaceText(test::Listed(dir / "f"), c.text, c.caseSensitive, c.replacement),
            c.result == c.content ? ActResult::Changed : ActResult::Done)
            << c.content << "/" << c.text;
        EXPECT_EQ(ReadFile(dir / "f"), c.result) << c.content << "/" << c.text;
        EXPECT_EQ(fs::PermissionsOf(dir / "f"), 0640);
    }
    // Every rewrite made a backup of the content before it; a file that no
    // longer holds the text is left alone.
    EXPECT_EQ(backupsOf(dir, "f").size(), std::size(cases) - 1);

    // An empty search text changes nothing and makes no backup.
    TempDir other;
    WriteFile(other / "g", "abc");
    EXPECT_EQ(scanner.ReplaceText(test::Listed(other / "g"), "", true, "x"), ActResult::Done);
    EXPECT_EQ(ReadFile(other / "g"), "abc");
    EXPECT_TRUE(backupsOf(other, "g").empty());
}

TEST(ContentScanner, BackupsInOneSecondAreToldApartByTheCounter)
{
    TempDir dir;
    WriteFile(dir / "index.htm", "old text");
    CContentScanner scanner;
    ASSERT_EQ(scanner.ReplaceText(test::Listed(dir / "index.htm"), "old", true, "new"), ActResult::Done);
    ASSERT_EQ(scanner.ReplaceText(test::Listed(dir / "index.htm"), "new", true, "newer"), ActResult::Done);
    std::vector<std::string> backups = backupsOf(dir, "index.htm");
    ASSERT_EQ(backups.size(), 2U);
    std::sort(backups.begin(), backups.end(), [](const std::string& a, const std::string& b) {
        return std::stoi(a.substr(a.rfind('_') + 1)) < std::stoi(b.substr(b.rfind('_') + 1));
    });
    const std::regex shape(R"(index\.htm\.\d{14}_(\d+)\.bak)");
    std::smatch m1, m2;
    ASSERT_TRUE(std::regex_match(backups[0], m1, shape));
    ASSERT_TRUE(std::regex_match(backups[1], m2, shape));
    EXPECT_EQ(std::stoi(m2[1]), std::stoi(m1[1]) + 1);
    EXPECT_EQ(ReadFile(dir / backups[0]), "old text");
    EXPECT_EQ(ReadFile(dir / backups[1]), "new text");
    EXPECT_EQ(ReadFile(dir / "index.htm"), "newer text");
}

// (As a user the folder's bits hold for: root writes into any folder.)
TEST(ContentScanner, AFileThatCannotBeRewrittenKeepsItsContent)
{
    TempDir dir;
    EXPECT_TRUE(fs::MakeFolder(dir / "ro/", 0755));
    WriteFile(dir / "ro/f", "abc");
    EXPECT_TRUE(test::AsUnprivilegedUser(dir.Path(), [&] {
        chmod((dir / "ro").c_str(), 0555);
        CContentScanner scanner;
        const ActResult result = scanner.ReplaceText(test::Listed(dir / "ro/f"), "b", true, "x");
        chmod((dir / "ro").c_str(), 0755);
        return result != ActResult::Done;
    }));
    EXPECT_EQ(ReadFile(dir / "ro/f"), "abc");
}

// Two runs of the tool (two processes, so two counters starting at 1) in
// one second: the second backup never replaces the first.
TEST(ContentScanner, ABackupNameTakenIsNeverOverwritten)
{
    TempDir dir;
    WriteFile(dir / "f.txt", "one");
    CContentScanner scanner;
    // Every name the next backups could take exists already: a run before this one.
    const std::string next = MakeBackupName("f.txt");
    const int counter = std::stoi(next.substr(next.rfind('_') + 1));
    const std::string stem = next.substr(0, next.rfind('_') + 1);
    for (int n = counter + 1; n < counter + 4; ++n)
        WriteFile(dir / (stem + std::to_string(n) + ".bak"), "earlier original");
    ASSERT_EQ(scanner.ReplaceText(test::Listed(dir / "f.txt"), "one", true, "two"), ActResult::Done);
    EXPECT_EQ(ReadFile(dir / "f.txt"), "two");
    int earlier = 0;
    int mine = 0;
    for (const std::string& b : backupsOf(dir, "f.txt")) {
        earlier += ReadFile(dir / b) == "earlier original";
        mine += ReadFile(dir / b) == "one";
    }
    EXPECT_EQ(earlier, 3);
    EXPECT_EQ(mine, 1);
}

TEST(MatchesFind, ExtensionThenContentOfRegularFilesOnly)
{
    TempDir dir;
    WriteFile(dir / "a.htm", "hello");
    WriteFile(dir / "b.txt", "hello");
    CFindConditions c;
    c.extensions = {"htm"};
    c.searchText = "ell";
    c.caseSensitive = true;
    EXPECT_TRUE(c.MatchesFind(Walked(dir / "a.htm")));
    EXPECT_FALSE(c.MatchesFind(Walked(dir / "b.txt")));
    fs::EntryStatus link = Walked(dir / "a.htm").info;
    link.kind = fs::EntryKind::Link;
    EXPECT_FALSE(c.MatchesFind(Walked(dir / "a.htm", link))) << "a link is not opened";
    fs::EntryStatus other = link;
    other.kind = fs::EntryKind::Other;
    EXPECT_FALSE(c.MatchesFind(Walked(dir / "a.htm", other)));
    c.searchText.clear();
    EXPECT_TRUE(c.MatchesFind(Walked(dir / "x.htm", link)));
    EXPECT_FALSE(c.MatchesFind(Walked(dir / "x.htm", other)));
}

// The content is read through the folder the walk holds open, by name, and
// only from the entry the walk found: a folder swapped for a link to another
// tree meanwhile, a file swapped for a link, a pipe or another file, or a
// device, is never opened or read (an open of a pipe would wait for a writer,
// one of a device can act on the device).
TEST(MatchesFind, ReadsOnlyTheEntryTheWalkFoundThroughItsFolder)
{
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "tree").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "outside").c_str(), 0755), 0);
    WriteFile(dir / "tree/a.txt", "nothing here");
    WriteFile(dir / "outside/a.txt", "secret");
    WriteFile(dir / "outside/b.txt", "secret");
    CFindConditions c;
    c.searchText = "secret";
    c.caseSensitive = true;

    // The walk entered tree/; then tree/ became a link to outside/.
    const Walked entered(dir / "tree/a.txt");
    ASSERT_EQ(::rename((dir / "tree").c_str(), (dir / "tree.old").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "tree").c_str()), 0);
    EXPECT_FALSE(c.MatchesFind(entered)) << "read through the path, not the folder the walk holds";

    const struct {
        const char* what;
        std::function<void(const NativePath& at)> make;
    } swaps[] = {
        {"a link to a file holding the text",
            [&](const NativePath& at) { ASSERT_EQ(::symlink((dir / "outside/a.txt").c_str(), at.c_str()), 0); }},
        {"a pipe", [](const NativePath& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
        {"another file holding the text",
            [&](const NativePath& at) { ASSERT_EQ(::link((dir / "outside/b.txt").c_str(), at.c_str()), 0); }},
    };
    for (const auto& swap : swaps) {
        WriteFile(dir / "tree.old/f.txt", "plain");
        const Walked found(dir / "tree.old/f.txt");
        ASSERT_EQ(::unlink((dir / "tree.old/f.txt").c_str()), 0);
        swap.make(dir / "tree.old/f.txt");
        EXPECT_FALSE(c.MatchesFind(found)) << swap.what;
        ASSERT_EQ(::unlink((dir / "tree.old/f.txt").c_str()), 0);
    }
    // A pipe listed as a file (its status read wrongly) is only named, never
    // opened (an open of it, like one of a device, acts): the system tells
    // of every open of it.
    const NativePath pipe = dir / "tree.old/pipe.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, pipe.c_str(), IN_OPEN), 0);
    fs::EntryStatus asFile = Walked(pipe).info;
    asFile.kind = fs::EntryKind::File;
    EXPECT_FALSE(c.MatchesFind(Walked(pipe, asFile)));
    char events[256];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the pipe was opened";
    ::close(watch);
}

// A match starts and ends on characters of the file's own encoding: UTF-8
// when the file is UTF-8, else GBK. The replacement is written in that form.
TEST(ContentScanner, MatchesAreWholeCharactersOfTheFilesEncoding)
{
    TempDir dir;
    CContentScanner scanner;
    const struct {
        const char* why;
        std::string content, text; // text in GBK
        bool caseSensitive;
        std::string replacement; // GBK
        bool found;
        std::string result;
    } cases[] = {
        {"a GBK trail byte never starts a match", "\xD6\xD0\xCE\xC4", "\xD0\xCE", true, "X", false, "\xD6\xD0\xCE\xC4"},
        {"a GBK word in a GBK sentence", "\xCE\xD2\xC3\xC7\xCB\xB5\xD6\xD0\xCE\xC4\xA1\xA3", "\xD6\xD0\xCE\xC4", true,
            "\xD3\xA2\xCE\xC4", true, "\xCE\xD2\xC3\xC7\xCB\xB5\xD3\xA2\xCE\xC4\xA1\xA3"},
        {"lowering leaves trail bytes alone", "\xB0\x61", "\xB0\x41", false, "X", false, "\xB0\x61"},
        {"an ASCII text is no GBK trail byte", "\xB0\x41", "A", true, "X", false, "\xB0\x41"},
        {"ASCII after a GBK character",
            "\xB0\x41"
            "A",
            "a", false, "X", true, "\xB0\x41X"},
        {"a UTF-8 file: the text's UTF-8 form, the replacement too", "说中文。", "\xD6\xD0\xCE\xC4", true,
            "\xD3\xA2\xCE\xC4", true, "说英文。"},
        {"case folding in UTF-8", "Ab中", "aB", false, "x", true, "x中"},
    };
    for (const auto& c : cases) {
        WriteFile(dir / "f", c.content);
        EXPECT_EQ(contains(scanner, (dir / "f").Bytes(), c.text, c.caseSensitive), c.found ? 1 : 0) << c.why;
        EXPECT_EQ(scanner.ReplaceText(test::Listed(dir / "f"), c.text, c.caseSensitive, c.replacement),
            c.found ? ActResult::Done : ActResult::Changed)
            << c.why;
        EXPECT_EQ(ReadFile(dir / "f"), c.result) << c.why;
    }
}

// What a rewrite keeps and what it refuses.
TEST(ContentScanner, RewritesKeepOwnersAndLinksAndRefuseWhatTheyMayNotDo)
{
    TempDir dir;
    CContentScanner scanner;
    // Permission bits stay, the set-id and sticky bits do not.
    WriteFile(dir / "script", "old");
    ASSERT_EQ(chmod((dir / "script").c_str(), 06755), 0);
    ASSERT_EQ(scanner.ReplaceText(test::Listed(dir / "script"), "old", true, "new"), ActResult::Done);
    EXPECT_EQ(fs::PermissionsOf(dir / "script"), 0755);
    ASSERT_EQ(backupsOf(dir, "script").size(), 1U);
    EXPECT_EQ(fs::PermissionsOf(dir / backupsOf(dir, "script")[0]), 0755) << "nor does the backup keep them";
    EXPECT_EQ(ReadFile(dir / backupsOf(dir, "script")[0]), "old");

    // A file of more than one name is rewritten in place: both names see it.
    WriteFile(dir / "a.txt", "old text");
    ASSERT_EQ(link((dir / "a.txt").c_str(), (dir / "b.txt").c_str()), 0);
    ASSERT_EQ(scanner.ReplaceText(test::Listed(dir / "a.txt"), "old", true, "new"), ActResult::Done);
    EXPECT_EQ(ReadFile(dir / "b.txt"), "new text");
    EXPECT_EQ(backupsOf(dir, "a.txt").size(), 1U);

    // A name so long that no backup name fits: not changed, and said so.
    const std::string longName(250, 'n');
    WriteFile(dir / longName, "old");
    EXPECT_EQ(scanner.ReplaceText(test::Listed(dir / longName), "old", true, "new"), ActResult::Failed);
    EXPECT_EQ(ReadFile(dir / longName), "old");

    // A backup is never searched nor rewritten.
    WriteFile(dir / "c.txt.20260101120000_3.bak", "old");
    EXPECT_EQ(
        scanner.ReplaceText(test::Listed(dir / "c.txt.20260101120000_3.bak"), "old", true, "new"), ActResult::Failed);
    EXPECT_TRUE(IsBackupName("x.htm.20140308123137_1.bak"));
    EXPECT_FALSE(IsBackupName("x.htm.bak"));
    EXPECT_FALSE(IsBackupName("x.2014030812313_1.bak"));

    if (geteuid() != 0)
        return;
    // As root, another user's file keeps its owner and group.
    WriteFile(dir / "theirs", "old");
    ASSERT_EQ(chown((dir / "theirs").c_str(), 65534, 65534), 0);
    ASSERT_EQ(scanner.ReplaceText(test::Listed(dir / "theirs"), "old", true, "new"), ActResult::Done);
    struct stat st {};
    ASSERT_EQ(stat((dir / "theirs").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534U);
    EXPECT_EQ(st.st_gid, 65534U);

    // As another user, a file that user may not write is left alone, even
    // in a folder everybody may write.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    WriteFile(dir / "root-only", "old");
    ASSERT_EQ(chmod((dir / "root-only").c_str(), 0444), 0);
    const ListedEntry rootOnly = test::Listed(dir / "root-only");
    const pid_t child = fork();
    if (child == 0) {
        const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
        _exit(dropped && scanner.ReplaceText(rootOnly, "old", true, "new") == ActResult::Failed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFile(dir / "root-only"), "old");
    ASSERT_EQ(stat((dir / "root-only").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0U);
}

// A full disk: the backup may be written, the new file not; the file stays
// as it was and the act is a failure.
TEST(ContentScanner, AFullDiskLeavesTheFileAsItWas)
{
    TempDir dir;
    EXPECT_TRUE(fs::MakeFolder(dir / "small/", 0755));
    if (geteuid() != 0
        || std::system(("mount -t tmpfs -o size=64k vantor-test '" + (dir / "small").Bytes() + "' 2>/dev/null").c_str())
            != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    WriteFile(dir / "small/f.txt", std::string(20000, 'a'));
    WriteFile(dir / "small/filler", std::string(30000, 'f'));
    CContentScanner scanner;
    const ActResult result = scanner.ReplaceText(test::Listed(dir / "small/f.txt"), "a", true, "bb");
    const std::string after = ReadFile(dir / "small/f.txt");
    std::system(("umount '" + (dir / "small").Bytes() + "'").c_str());
    EXPECT_EQ(result, ActResult::Failed);
    EXPECT_EQ(after, std::string(20000, 'a'));
}

// A run writes the backups and new contents of many files, makes them
// durable together, and only then replaces the originals; a file changed in
// the meantime is left as it now is and counted.
TEST(ContentScanner, ARunReplacesTogetherAndCountsWhatChangedMeanwhile)
{
    TempDir dir;
    for (int i = 0; i < 150; ++i)
        WriteFile(dir / ("f" + std::to_string(i) + ".txt"), "old " + std::to_string(i));
    CContentScanner scanner;
    scanner.BeginRun();
    for (int i = 0; i < 150; ++i)
        ASSERT_EQ(scanner.ReplaceText(test::Listed(dir / ("f" + std::to_string(i) + ".txt")), "old", true, "new"),
            ActResult::Done);
    // A name that leaves no room for its backup's: reported done, then not
    // replaced, and named.
    const std::string longName(250, 'n');
    WriteFile(dir / longName, "old");
    ASSERT_EQ(scanner.ReplaceText(test::Listed(dir / longName), "old", true, "new"), ActResult::Done);
    // Saved over by another program after its replacement was written,
    // another edited in place, and one overwritten in place with as many
    // bytes (its size and modified second may stay, its status-change time
    // moves): every edit is kept, and the files count as changed, not failed.
    WriteFile(dir / "f149.txt.other", "theirs");
    std::filesystem::rename((dir / "f149.txt.other").Bytes(), (dir / "f149.txt").Bytes());
    std::ofstream((dir / "f148.txt").Bytes(), std::ios::app) << " and an edit";
    {
        const NativePath sameLength = dir / "f147.txt";
        const auto changed = [&] {
            struct stat st {};
            EXPECT_EQ(stat(sameLength.c_str(), &st), 0);
            return std::pair(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
        };
        // The status-change clock is coarse: written again until it moves.
        const auto before = changed();
        for (int attempt = 0; attempt < 2000 && changed() == before; ++attempt) {
            if (attempt > 0)
                usleep(1000);
            const int fd = open(sameLength.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(pwrite(fd, "OLD 147", 7, 0), 7);
            close(fd);
        }
        ASSERT_NE(changed(), before) << "the status-change time never moved";
    }
    const std::vector<CContentScanner::LateResult> late = scanner.FinishRun();
    ASSERT_EQ(late.size(), 4U);
    const std::pair<NativePath, ActResult> expected[]
        = {{dir / "f147.txt", ActResult::Changed}, {dir / "f148.txt", ActResult::Changed},
            {dir / "f149.txt", ActResult::Changed}, {dir / longName, ActResult::Failed}};
    for (std::size_t i = 0; i < late.size(); ++i) {
        EXPECT_EQ(late[i].entry.path, expected[i].first);
        EXPECT_EQ(late[i].result, expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(late[3].reason, Gbk("无法建立备份文件"));
    EXPECT_EQ(ReadFile(dir / longName), "old");
    std::filesystem::remove((dir / longName).Bytes());
    FileOpCounts counts {151, 0, 0, 0};
    CountLate(late, counts);
    EXPECT_EQ(counts.processed, 147);
    EXPECT_EQ(counts.changed, 3);
    EXPECT_EQ(counts.failed, 1);
    EXPECT_EQ(ReadFile(dir / "f147.txt"), "OLD 147");
    EXPECT_EQ(ReadFile(dir / "f148.txt"), "old 148 and an edit");
    for (int i = 0; i < 147; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        EXPECT_EQ(ReadFile(dir / name), "new " + std::to_string(i));
        const std::vector<std::string> backups = backupsOf(dir, name);
        ASSERT_EQ(backups.size(), 1U) << name;
        EXPECT_EQ(ReadFile(dir / backups[0]), "old " + std::to_string(i));
    }
    EXPECT_EQ(ReadFile(dir / "f149.txt"), "theirs");
    // Nothing else in the folder: no temporary file, and no backup for the
    // file left alone.
    EXPECT_EQ(fs::ListFolder(dir.Native()).size(), 150U + 147U);
}

// One file is one file: its other names, or a folder listed twice, do not
// replace the text again; a file of two names loses its set-id bits too.
TEST(ContentScanner, AFileOfManyNamesIsReplacedOnce)
{
    TempDir dir;
    WriteFile(dir / "a.txt", "hello s");
    ASSERT_EQ(link((dir / "a.txt").c_str(), (dir / "b.txt").c_str()), 0);
    ASSERT_EQ(chmod((dir / "a.txt").c_str(), 06755), 0);
    CContentScanner scanner;
    scanner.BeginRun();
    for (const char* name : {"a.txt", "b.txt", "a.txt"})
        EXPECT_EQ(scanner.ReplaceText(test::Listed(dir / name), "hello", true, "hellohello"), ActResult::Done) << name;
    EXPECT_TRUE(scanner.FinishRun().empty());
    EXPECT_EQ(ReadFile(dir / "b.txt"), "hellohello s");
    EXPECT_EQ(fs::PermissionsOf(dir / "a.txt"), 0755);
    const std::vector<std::string> backups = backupsOf(dir, "a.txt");
    ASSERT_EQ(backups.size(), 1U);
    EXPECT_EQ(ReadFile(dir / backups[0]), "hello s");
}

// Killed runs leave scratch files and backups of originals they never
// replaced; the next run that writes in the folder removes them, and only
// them, unless another run is writing there.
TEST(ContentScanner, ARunClearsWhatKilledRunsLeftInTheFoldersItWrites)
{
    TempDir dir;
    const std::string other = "\xC4\xE3.txt"; // not UTF-8
    const auto fill = [&] {
        WriteFile(dir / "a.txt", "old a");
        ASSERT_EQ(link((dir / "a.txt").c_str(), (dir / "a.txt.20250101000000_7.bak").c_str()), 0);
        WriteFile(dir / other, "old b");
        WriteFile(dir / (other + ".20250101000000_8.bak"), "old b");
        WriteFile(dir / "c.txt", "new c");
        WriteFile(dir / "c.txt.20250101000000_9.bak", "old c");
        WriteFile(dir / "gone.txt.20250101000000_10.bak", "old d");
        WriteFile(dir / ".vt-Ab12Cd", "new e");
        WriteFile(dir / ".vt-Ab12Cde", "not ours");
        WriteFile(dir / "z.txt", "old z");
    };
    fill();
    CContentScanner scanner;
    scanner.BeginRun();
    ASSERT_EQ(scanner.ReplaceText(test::Listed(dir / "z.txt"), "old", true, "new"), ActResult::Done);
    EXPECT_TRUE(scanner.FinishRun().empty());
    EXPECT_EQ(ReadFile(dir / "z.txt"), "new z");
    for (const char* gone : {"a.txt.20250101000000_7.bak", ".vt-Ab12Cd"})
        EXPECT_FALSE(test::Exists(dir / gone)) << gone;
    EXPECT_FALSE(test::Exists(dir / (other + ".20250101000000_8.bak"))) << "an identical copy";
    EXPECT_EQ(ReadFile(dir / "a.txt"), "old a");
    EXPECT_EQ(ReadFile(dir / other), "old b");
    // What differs from its original, or has none, is the only copy left.
    EXPECT_EQ(ReadFile(dir / "c.txt.20250101000000_9.bak"), "old c");
    EXPECT_EQ(ReadFile(dir / "gone.txt.20250101000000_10.bak"), "old d");
    EXPECT_EQ(ReadFile(dir / ".vt-Ab12Cde"), "not ours");
    ASSERT_EQ(backupsOf(dir, "z.txt").size(), 1U) << "the run's own backup stays";
    EXPECT_EQ(ReadFile(dir / backupsOf(dir, "z.txt")[0]), "old z");

    // While another run writes in the folder nothing is taken for a leftover.
    for (const std::string& n : fs::ListFolder(dir.Native()))
        std::filesystem::remove((dir / n).Bytes());
    fill();
    {
        const fs::Folder folder = fs::Folder::Open(dir.Native());
        const FolderWriteHold another(folder.Handle());
        ASSERT_EQ(scanner.ReplaceText(test::Listed(dir / "z.txt"), "old", true, "new"), ActResult::Done);
    }
    EXPECT_TRUE(test::Exists(dir / "a.txt.20250101000000_7.bak"));
    EXPECT_TRUE(test::Exists(dir / ".vt-Ab12Cd"));
    EXPECT_EQ(ReadFile(dir / "z.txt"), "new z");
}

// Rewriting in place on a full disk: the room is taken first, so the file
// is left whole.
TEST(ContentScanner, AFullDiskLeavesAManyNamedFileWhole)
{
    TempDir dir;
    EXPECT_TRUE(fs::MakeFolder(dir / "small/", 0755));
    if (geteuid() != 0
        || std::system(("mount -t tmpfs -o size=64k vantor-test '" + (dir / "small").Bytes() + "' 2>/dev/null").c_str())
            != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    std::string text;
    for (int i = 0; i < 1500; ++i)
        text += "hello\n";
    WriteFile(dir / "small/f.txt", text);
    ASSERT_EQ(link((dir / "small/f.txt").c_str(), (dir / "small/g.txt").c_str()), 0);
    WriteFile(dir / "small/filler", std::string(40000, 'f'));
    CContentScanner scanner;
    const ActResult result = scanner.ReplaceText(test::Listed(dir / "small/f.txt"), "hello", true, "RRRRRRRRRR");
    const std::string after = ReadFile(dir / "small/g.txt");
    std::system(("umount '" + (dir / "small").Bytes() + "'").c_str());
    EXPECT_EQ(result, ActResult::Failed);
    EXPECT_EQ(after, text);
}

// A run makes every new content and backup durable with one sync of the
// file system before any original is replaced, so a crash leaves each file
// old or new, never lost; a sync that fails replaces nothing.
TEST(ContentScanner, ARunSyncsBeforeItReplacesAnyOriginal)
{
    TempDir dir;
    const auto contents = [&] {
        std::string all;
        for (int i = 0; i < 3; ++i)
            all += ReadFile(dir / ("f" + std::to_string(i))) + ";";
        return all;
    };
    for (const bool syncs : {true, false}) {
        SCOPED_TRACE(syncs ? "the sync works" : "the sync fails");
        for (int i = 0; i < 3; ++i)
            WriteFile(dir / ("f" + std::to_string(i)), "old " + std::to_string(i));
        std::vector<std::string> atSync;
        const test::ScopedSyncHook hook([&](int) {
            atSync.push_back(contents());
            return syncs;
        });
        CContentScanner scanner;
        scanner.BeginRun();
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(scanner.ReplaceText(test::Listed(dir / ("f" + std::to_string(i))), "old", true, "new"),
                ActResult::Done);
        const std::vector<CContentScanner::LateResult> late = scanner.FinishRun();
        ASSERT_EQ(atSync.size(), 1U);
        EXPECT_EQ(atSync[0], "old 0;old 1;old 2;");
        EXPECT_EQ(contents(), syncs ? "new 0;new 1;new 2;" : "old 0;old 1;old 2;");
        EXPECT_EQ(late.size(), syncs ? 0U : 3U);
        for (int i = 0; i < 3; ++i)
            for (const std::string& backup : backupsOf(dir, "f" + std::to_string(i)))
                std::filesystem::remove((dir / backup).Bytes());
    }
}
