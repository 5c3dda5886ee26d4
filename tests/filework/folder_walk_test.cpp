/*
 * Builds real folder trees in temporary directories, walks them with ScanFolder and compares the
 * rows, status texts and counts that come out. A recording sink takes the rows and can raise the
 * stop flag from within the walk. The hooks in ScanRules serve both as filters and as fixed
 * moments at which a test alters the tree under the walk. Tests that depend on the machine's
 * mounts or on the right to mount skip themselves where these are lacking.
 */
#include "common/file_io.h"
#include "core/charsets.h"
#include "filework/folder_walk.h"
#include "support/listed.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <sys/stat.h>

using namespace vantor;
using vantor::test::TempDir;

namespace stdfs = std::filesystem;

namespace {

// Keeps whatever the walk reports, in order of arrival, and can end the walk from inside AddRow.
// That is how a test stops at an exact row without a second thread.
class Sink final : public IScanSink {
public:
    void AddRow(ListedEntry row) override
    {
        // Stored before the count is checked, so the row that triggers the stop is itself kept.
        rows.push_back(std::move(row));
        if (stopAfter > 0 && static_cast<int>(rows.size()) == stopAfter)
            stop->store(true);
    }
    void SetStatus(const std::string& text) override { statuses.push_back(text); }

    std::vector<ListedEntry> rows;
    std::vector<std::string> statuses;
    // Zero means no stop is raised. With a positive value, stop must be set first, because AddRow
    // dereferences it.
    int stopAfter = 0;
    // Not owned; it has to be the same flag that is passed to ScanFolder, or the walk would not
    // see it.
    std::atomic<bool>* stop = nullptr;
};

} // namespace

TEST(FolderWalk, RowsInEnumerationOrderDepthFirstWithProgressPerLevel)
{
    TempDir dir;
    for (int i = 0; i < 120; ++i)
        test::WriteFile(dir / ("f" + std::to_string(i) + ".txt"), "x");
    stdfs::create_directories((dir / "sub/deeper").Bytes());
    // The file s0 gets no bytes at all, so an empty file must be listed too.
    for (int i = 0; i < 10; ++i)
        test::WriteFile(dir / ("sub/s" + std::to_string(i)), std::string(i, 'y'));
    test::WriteFile(dir / "sub/deeper/d", "deep");

    Sink sink;
    ScanCounts counts;
    std::atomic<bool> stop {false};
    ScanFolder(dir.Native(), {}, sink, counts, stop);
    // 120 at the top, 10 in sub and 1 in sub/deeper make 131; the two folders are not counted.
    EXPECT_EQ(counts.filesSeen, 131);
    EXPECT_EQ(counts.filesListed, 131);

    // The same order as find's, which also walks in the folder's own order, depth first.
    std::vector<std::string> expected;
    // Both sides are compared unsorted, so this checks the order as well as the set of paths.
    std::istringstream found(test::CommandOutput("find '" + dir.Path() + "' -mindepth 1 -type f"));
    for (std::string line; std::getline(found, line);)
        expected.push_back(line);
    EXPECT_EQ(test::PathsOf(sink.rows), expected);

    // After the 51st and the 102nd file of the top level, never inside the sub-folders.
    ASSERT_EQ(sink.statuses.size(), 2u);
    // Both texts name the folder the walk began at, and the wording is compared as GBK bytes.
    for (const std::string& text : sink.statuses)
        EXPECT_TRUE(text.starts_with(Gbk("扫描文件 总共")) && text.ends_with(Gbk("个 ") + dir.Path())) << text;
    EXPECT_EQ(sink.rows[0].Root(), dir.Path());
}

TEST(FolderWalk, TheTestDecidesAndSizesAreSummed)
{
    TempDir dir;
    test::WriteFile(dir / "a.log", "12345");
    test::WriteFile(dir / "b.txt", "1");
    test::WriteFile(dir / "c.log", "123");
    Sink sink;
    ScanCounts counts;
    std::atomic<bool> stop {false};
    const ScanRules logs {[](const WalkedEntry& entry) {
        return entry.path.ends_with(".log") && entry.info.kind == vantor::fs::EntryKind::File;
    }};
    ScanFolder(dir.Native(), logs, sink, counts, stop);
    EXPECT_EQ(counts.filesSeen, 3);
    EXPECT_EQ(counts.filesListed, 2);
    // 5 bytes of a.log and 3 of c.log; the byte of b.txt is left out because its file was seen but
    // not listed.
    EXPECT_EQ(counts.bytes, 8);
}

// What cannot pass by its path alone is seen, counted for the progress,
// and never tested; a folder is entered whatever its path.
TEST(FolderWalk, WhatCannotPassByItsPathIsSeenUntested)
{
    TempDir dir;
    for (int i = 0; i < 60; ++i)
        test::WriteFile(dir / ("f" + std::to_string(i) + ".txt"), "x");
    test::WriteFile(dir / "a.log", "12345");
    stdfs::create_directories((dir / "sub.txt").Bytes());
    test::WriteFile(dir / "sub.txt/c.log", "123");
    // The link's target ends in .log but its own path does not, and its own path decides. The link
    // and the pipe are therefore seen without reaching the test.
    stdfs::create_symlink((dir / "a.log").Bytes(), (dir / "link.txt").Bytes());
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);

    Sink sink;
    ScanCounts counts;
    std::atomic<bool> stop {false};
    std::vector<std::string> tested;
    ScanRules logs {[&](const WalkedEntry& entry) {
        tested.push_back(entry.path);
        return entry.info.kind == vantor::fs::EntryKind::File;
    }};
    logs.mayPass = [](const std::string& path) { return path.ends_with(".log"); };
    ScanFolder(dir.Native(), logs, sink, counts, stop);
    // Files come in the folder's own order, which is not fixed, so the paths are sorted before
    // comparing.
    std::sort(tested.begin(), tested.end());
    EXPECT_EQ(tested, (std::vector<std::string> {(dir / "a.log").Bytes(), (dir / "sub.txt/c.log").Bytes()}));
    // 60 text files, a.log, c.log, the link and the pipe make 64; the folder sub.txt is not among
    // them. 63 of these lie at the top level, past the 51st but short of the 102nd, hence the
    // single status text below.
    EXPECT_EQ(counts.filesSeen, 64);
    EXPECT_EQ(counts.filesListed, 2);
    EXPECT_EQ(counts.bytes, 8);
    EXPECT_EQ(sink.statuses.size(), 1u) << "the 51st file of the top level";
}

TEST(FolderWalk, AStopEndsEveryLevelAndKeepsTheRows)
{
    TempDir dir;
    stdfs::create_directories((dir / "a/b").Bytes());
    for (int i = 0; i < 20; ++i)
        test::WriteFile(dir / ("a/b/f" + std::to_string(i)), "x");
    Sink sink;
    ScanCounts counts;
    std::atomic<bool> stop {false};
    sink.stop = &stop;
    sink.stopAfter = 5;
    ScanFolder(dir.Native(), {}, sink, counts, stop);
    // The flag goes up inside the fifth AddRow, and not one of the 15 remaining files may follow.
    EXPECT_EQ(sink.rows.size(), 5u);
    EXPECT_EQ(counts.filesListed, 5);
    // Three levels are open at the stop, the start folder, a and a/b, and each reports the exit
    // once.
    EXPECT_EQ(sink.statuses, std::vector<std::string>(3, Gbk("退出清理"))) << "each level on the way out";
}

TEST(FolderWalk, LinksAreEntriesNeverEntered)
{
    TempDir dir;
    TempDir outside;
    test::WriteFile(outside / "secret", "s");
    stdfs::create_directory((dir / "tree").Bytes());
    test::WriteFile(dir / "tree/file", "f");
    // Points back at the folder that holds it, so a walk that followed it would go round without
    // end.
    stdfs::create_directory_symlink((dir / "tree").Bytes(), (dir / "tree/loop").Bytes());
    stdfs::create_directory_symlink(outside.Path(), (dir / "tree/out").Bytes());
    stdfs::create_symlink((dir / "tree/file").Bytes(), (dir / "tree/link").Bytes());

    Sink sink;
    ScanCounts counts;
    std::atomic<bool> stop {false};
    std::vector<vantor::fs::EntryKind> kinds;
    // Lets everything through and notes the kind, which shows how the walk classed each entry and
    // not just that it was listed.
    const ScanRules all {[&](const WalkedEntry& entry) {
        kinds.push_back(entry.info.kind);
        return true;
    }};
    ScanFolder(dir / "tree", all, sink, counts, stop);
    std::vector<std::string> got = test::PathsOf(sink.rows);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got,
        (std::vector<std::string> {(dir / "tree/file").Bytes(), (dir / "tree/link").Bytes(),
            (dir / "tree/loop").Bytes(), (dir / "tree/out").Bytes()}))
        << "the loop ends, and nothing outside the tree is listed";
    // The loop, the link out of the tree and the link to a file count as links, whatever they
    // point to.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), vantor::fs::EntryKind::Link), 3);

    Sink none;
    ScanCounts zero;
    ScanFolder(dir / "missing", {}, none, zero, stop);
    EXPECT_TRUE(none.rows.empty()) << "a folder that cannot be read holds nothing";
}

TEST(FolderWalk, VirtualFileSystemsAreNeverEntered)
{
    // Asked of every folder before it is entered (a walk of "/" would meet them).
    for (const char* folder : {"/proc/", "/sys/", "/dev/", "/run/"})
        EXPECT_TRUE(IsVirtualFolder(folder)) << folder;
    // The name must be whole, stand directly below the root and have its closing slash:
    // /home/proc/ fails on place, /procx/ on the name and /run on the missing slash.
    for (const char* folder : {"/", "/usr/", "/home/proc/", "/procx/", "/run"})
        EXPECT_FALSE(IsVirtualFolder(folder)) << folder;
}

// A folder swapped for a link between reading its status and opening it
// (the hook runs in that window) is not entered: nothing outside is listed.
TEST(FolderWalk, AFolderSwappedForALinkIsNeverEntered)
{
    TempDir dir;
    TempDir victim;
    test::WriteFile(victim / "important.odt", "keep");
    stdfs::create_directories((dir / "tree/cache").Bytes());
    test::WriteFile(dir / "tree/cache/old.tmp", "junk");

    ScanRules rules;
    rules.enterFolder = [&](const std::string& folder) {
        // The hook is given folders with a closing slash, so the comparison needs one too; without
        // it the swap would not take place.
        if (folder == (dir / "tree/cache/").Bytes()) {
            // The real folder stays in the tree under a new name, so the walk may or may not come
            // across old.tmp again. That is why the check below forbids the victim's file and does
            // not expect an exact list.
            stdfs::rename((dir / "tree/cache").Bytes(), (dir / "tree/moved").Bytes());
            stdfs::create_directory_symlink(victim.Path(), (dir / "tree/cache").Bytes());
        }
        return true;
    };
    Sink sink;
    ScanCounts counts;
    std::atomic<bool> stop {false};
    ScanFolder(dir / "tree/", rules, sink, counts, stop);
    for (const std::string& p : test::PathsOf(sink.rows))
        EXPECT_EQ(p.find("important"), std::string::npos) << p;
}

// The same window, the folder renamed away and another real folder (named
// in no charset) renamed into its place: the folder opened is not the one
// whose status was read, so it is not entered.
TEST(FolderWalk, AFolderSwappedForAnotherFolderIsNeverEntered)
{
    TempDir dir;
    const std::string other = test::MadeFolder(dir / "other\xb6\xfe");
    test::WriteFile(other + "/important.odt", "keep");
    const NativePath cache = dir / "tree/cache\xff";
    stdfs::create_directories(cache.Bytes());
    test::WriteFile(cache.Bytes() + "/old.tmp", "junk");

    ScanRules rules;
    rules.enterFolder = [&](const std::string& folder) {
        if (folder == cache.Bytes() + "/") {
            // The old folder has to go first, because renaming a folder onto one that is not empty
            // fails. Both sit under the same temporary directory, so the second rename moves the
            // very folder and does not copy it.
            stdfs::rename(cache.Bytes(), (dir / "tree/moved").Bytes());
            stdfs::rename(other, cache.Bytes());
        }
        return true;
    };
    Sink sink;
    ScanCounts counts;
    std::atomic<bool> stop {false};
    ScanFolder(dir / "tree/", rules, sink, counts, stop);
    // Without this the test would also pass if the hook had not met the folder and nothing had
    // been swapped.
    ASSERT_TRUE(test::Exists(cache.Bytes() + "/important.odt")) << "the swap was made";
    for (const std::string& p : test::PathsOf(sink.rows))
        EXPECT_EQ(p.find("important"), std::string::npos) << p;
}

// A walk of "/" is never asked about the kernel's folders. Only those on the
// root's own file system and mount tell: the others are left out as mounts.
TEST(FolderWalk, AWalkOfTheRootIsNeverAskedAboutTheKernelsFolders)
{
    const vantor::fs::Folder root = vantor::fs::Folder::Open(NativePath("/"));
    ASSERT_TRUE(root.IsOpen());
    const EntryInfo rootStatus = root.Status();
    std::vector<std::string> onTheRoot;
    for (const char* name : {"proc", "sys", "dev", "run"}) {
        // Asks for the status by name relative to the opened root, to compare device and mount
        // with the root's own.
        const EntryInfo status = root.StatusOf(name);
        // A mount value of 0 on either side does not rule a folder out; the device alone then
        // decides. A folder with another device, or with a different nonzero mount, is left off
        // the list, since its absence from the questions would prove nothing about the name check.
        if (status.kind == vantor::fs::EntryKind::Folder && status.device == rootStatus.device
            && (rootStatus.mount == 0 || status.mount == 0 || status.mount == rootStatus.mount))
            onTheRoot.push_back("/" + std::string(name) + "/");
    }
    if (onTheRoot.empty())
        GTEST_SKIP() << "/proc, /sys, /dev and /run are all mounts of their own here";

    // Nothing is listed and no folder is entered: only "/" itself is read.
    std::vector<std::string> asked;
    ScanRules rules;
    // An empty rule would list files, so the test refuses each entry outright, and the hook below
    // refuses each folder.
    rules.fileTest = [](const WalkedEntry&) { return false; };
    rules.enterFolder = [&](const std::string& folder) {
        asked.push_back(folder);
        return false;
    };
    Sink sink;
    ScanCounts counts;
    std::atomic<bool> stop {false};
    ScanFolder(NativePath("/"), rules, sink, counts, stop);
    // Guards the loop below, which would pass trivially if the hook had not been called at all.
    EXPECT_FALSE(asked.empty()) << "the root's other folders are asked about";
    for (const std::string& folder : onTheRoot)
        EXPECT_EQ(std::count(asked.begin(), asked.end(), folder), 0) << folder;
}

// A mount below the root (another file system) is not entered, as find -xdev.
TEST(FolderWalk, AMountBelowTheRootIsNotEntered)
{
    TempDir dir;
    stdfs::create_directories((dir / "tree/mnt").Bytes());
    test::WriteFile(dir / "tree/own", "x");
    // Mounting usually needs root's rights, so a failure skips the test instead of failing it.
    if (std::system(("mount -t tmpfs -o size=1m vantor-test '" + (dir / "tree/mnt").Bytes() + "' 2>/dev/null").c_str())
        != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // Written after the mount, so the file lies on the tmpfs and not in the folder beneath it.
    test::WriteFile(dir / "tree/mnt/elsewhere", "y");
    // A bind mount of a folder of the same file system, and of a single file.
    TempDir outside;
    test::WriteFile(outside / "precious.tmp", "keep");
    stdfs::create_directories((dir / "tree/bound").Bytes());
    test::WriteFile(dir / "tree/file.tmp", "");
    // A bind mount within one file system keeps the same device number, so comparing devices
    // cannot reveal it. The flag is true only if both the folder and the single file were bound,
    // as the shell's && runs the second mount only after the first succeeds.
    const bool bound = std::system(("mount --bind '" + outside.Path() + "' '" + (dir / "tree/bound").Bytes()
                           + "' 2>/dev/null && mount --bind '" + (outside / "precious.tmp").Bytes() + "' '"
                           + (dir / "tree/file.tmp").Bytes() + "' 2>/dev/null")
                                       .c_str())
        == 0;
    Sink sink;
    ScanCounts counts;
    std::atomic<bool> stop {false};
    ScanFolder(dir / "tree/", {}, sink, counts, stop);
    // Undone right after the walk, before the temporary directories go out of scope. Results are
    // ignored because the bind mounts may not have been made.
    for (const char* mount : {"tree/file.tmp", "tree/bound", "tree/mnt"})
        std::system(("umount '" + (dir / mount).Bytes() + "' 2>/dev/null").c_str());
    std::vector<std::string> expected {(dir / "tree/own").Bytes()};
    // If the file could not be bound over, file.tmp is still an ordinary empty file of the tree
    // and has to be listed next to own.
    if (!bound)
        expected.push_back((dir / "tree/file.tmp").Bytes());
    std::vector<std::string> got = test::PathsOf(sink.rows);
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
}
