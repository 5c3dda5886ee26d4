/*
 * Checks which files count as junk, which folders a walk may enter, and which folders may serve as
 * roots at all. JunkRoots holds the folders, either fixed by rootsIn or read from the environment;
 * CJunkRules combines them with a user and a present time, and its rules then steer ScanFolder and
 * the deletion of listed rows. The table tests describe entries by path and EntryInfo, while the
 * scan and environment tests build real folders below a TempDir. Environment variables have to be
 * set before JunkRoots::FromEnvironment is called.
 */
#include "cleaner/junk_rules.h"
#include "common/file_io.h"
#include "common/file_system.h"
#include "core/charsets.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

using namespace vantor;
using vantor::test::TempDir;
using vantor::test::WriteFile;

namespace stdfs = std::filesystem;

namespace {

// A fixed present makes ages exact to the second: file(3600) is modified at 1'699'996'400.
constexpr std::int64_t kNow = 1'700'000'000;
// The user the rules are built for; kUser + 1 then stands for somebody else.
constexpr unsigned kUser = 1000;

// Every root of the rules inside a temporary folder: no test looks at the
// machine's own home or temporary folders.
JunkRoots rootsIn(const std::string& t)
{
    // The names are appended directly, so t must end with a slash: "/x/" gives "/x/home/".
    return {t + "home/", t + "home/.local/share/", t + "home/.cache/", {t + "tmp/", t + "vartmp/"}, {}};
}

// The defaults pass the age, owner and kind checks, so a table row needs to spell out just the
// property it is about.
EntryInfo file(std::int64_t age = 100 * 24 * 3600, unsigned owner = kUser,
    vantor::fs::EntryKind kind = vantor::fs::EntryKind::File)
{
    return {kind, 10, kNow - age, owner};
}

// A file some running program holds open (device 7, inode 42).
EntryInfo heldOpen()
{
    // Apart from the identity this is an ordinary old file, so a refusal can come from nothing but
    // the list of files in use.
    EntryInfo info = file();
    info.device = 7;
    info.inode = 42;
    return info;
}

// Unpacked from an archive an hour ago: an old modification time, a fresh change time.
EntryInfo unpacked(std::int64_t changedAge = 3600)
{
    // The modification time stays 100 days back, which leaves the change time as the one thing
    // that can hold the entry back.
    EntryInfo info = file();
    info.changed = kNow - changedAge;
    return info;
}

} // namespace

TEST(JunkRules, TheTable)
{
    const std::string t = "/x/";
    // In the temporary folders both the modification and the change time must lie at least 24
    // hours before kNow. The limit itself counts as old enough: 86400 seconds is junk, 86399 is
    // not. Files below the cache, the Trash or the home have no such wait.
    const CJunkRules rules(rootsIn(t), kUser, kNow);
    // The Trash hangs on the data folder and .thumbnails on the home. The trailing slash makes a
    // prefix end at a folder border, which is why Trashy does not match Trash.
    EXPECT_EQ(rules.Prefixes(),
        (std::vector<std::string> {
            t + "home/.local/share/Trash/", t + "home/.cache/", t + "home/.thumbnails/", t + "tmp/", t + "vartmp/"}));
    struct Case {
        std::string path;
        EntryInfo info;
        bool junk;
        const char* why;
    };
    // Spared application names are looked for in the first name below a cache or temporary folder,
    // without regard to letter case or a leading dot, and with variants such as fcitx5 or
    // IBus-Table. So .cache/ibus/x is kept, while .cache/ibusy/x and .cache/app/ibus/x are junk.
    // Lock files are kept at any depth of a temporary folder. The Trash knows none of these
    // exceptions, but the owner check still comes before every folder rule tried here.
    const Case cases[] = {
        {t + "home/.local/share/Trash/files/a.txt", file(), true, "the Trash"},
        {t + "home/.local/share/Trashy/a.txt", file(), false, "a prefix is a whole folder"},
        {t + "home/.cache/app/x", file(), true, "the cache folder"},
        {t + "home/.thumbnails/large/a.png", file(), true, "the thumbnail cache"},
        {t + "tmp/old.txt", file(), true, "a shared temporary file a day old"},
        {t + "tmp/fresh.txt", file(3600), false, "changed within 24 hours"},
        {t + "tmp/unpacked.txt", unpacked(), false, "an old time, but its status changed within 24 hours"},
        {t + "tmp/day.txt", file(24 * 3600), true, "written 24 hours ago"},
        {t + "tmp/nearly.txt", file(24 * 3600 - 1), false, "written a second less than 24 hours ago"},
        {t + "tmp/unpacked-day.txt", unpacked(24 * 3600), true, "its status changed 24 hours ago"},
        {t + "tmp/unpacked-nearly.txt", unpacked(24 * 3600 - 1), false,
            "its status changed a second less than 24 hours ago"},
        {t + "vartmp/x/old.txt", file(), true, "the other temporary folder"},
        {t + "home/work/a.tmp", file(0), true, "a junk suffix under home, whatever its age"},
        {t + "home/work/A.TMP", file(), true, "suffixes ignore letter case"},
        {t + "home/work/a.old", file(), true, ".old"},
        {t + "home/work/a._mp", file(), true, "._mp"},
        {t + "home/work/a.gid", file(), true, ".gid"},
        {t + "home/work/a.chk", file(), true, ".chk"},
        {t + "home/work/a.tmpx", file(), false, "the suffix ends the path"},
        {t + "home/work/a.txt", file(), false, "no rule"},
        {t + "srv/data/a.tmp", file(), false, "suffixes apply under home and the temporary folders only"},
        {t + "tmp/fresh.tmp", file(60), false, "a suffix in a temporary folder waits 24 hours too"},
        {t + "home/.cache/theirs", file(100 * 24 * 3600, kUser + 1), false, "another user's file"},
        {t + "home/.cache/sock", file(100 * 24 * 3600, kUser, vantor::fs::EntryKind::Other), false,
            "sockets, pipes, devices"},
        {t + "home/.cache/link", file(100 * 24 * 3600, kUser, vantor::fs::EntryKind::Link), true,
            "a link (removed, never followed)"},
        {"a.b", file(), false, "too short for a suffix"},
        // What lies in the rule folders yet is not junk.
        {t + "home/.cache/ibus/libpinyin/user_bigram.db", file(), false, "an input method's user dictionary"},
        {t + "home/.cache/ibus", file(), false, "an input method's file"},
        {t + "home/.cache/fcitx5/pinyin/user.dict", file(), false, "another input method, by its variant"},
        {t + "home/.cache/IBus-Table/x", file(), false, "in any letter case"},
        {t + "home/.cache/.mozc/user.db", file(), false, "with a leading dot"},
        {t + "home/.cache/ibusy/x", file(), true, "a name that only begins like one"},
        {t + "home/.cache/app/ibus/x", file(), true, "an input method's name deeper down"},
        {t + "home/.cache/keyring-Ab12/control", file(), false, "a keyring"},
        {t + "home/.cache/mozilla/firefox/p/cache2/x", file(), false, "a browser's cache is the browser's to clear"},
        {t + "home/.cache/google-chrome-beta/Default/Cache/x", file(), false, "another browser, by its variant"},
        {t + "home/.cache/chromium/Default/Cache/x", file(), false, "chromium"},
        {t + "tmp/ibus-user/x", file(), false, "an input method in a temporary folder"},
        {t + "tmp/keyring-Ab12/x", file(), false, "a keyring in a temporary folder"},
        {t + "tmp/.X0-lock", file(), false, "the display server's lock"},
        {t + "tmp/app.lock", file(), false, "a lock file"},
        {t + "vartmp/sub/db.lock", file(), false, "a lock file deeper down"},
        {t + "tmp/app.lock.old", file(), true, "a lock file's old copy"},
        {t + "tmp/.X11-unix/X0", file(100 * 24 * 3600, kUser, vantor::fs::EntryKind::Other), false,
            "a socket in a temporary folder"},
        {t + "home/.local/share/Trash/files/ibus/x", file(), true, "what the user threw away"},
        {t + "home/.local/share/Trash/files/app.lock", file(), true, "a lock file in the Trash"},
        {t + "tmp/server.log", heldOpen(), false, "held open by a running program"},
        {t + "home/.cache/app/held", heldOpen(), false, "held open, in the cache"},
        {t + "home/work/held.tmp", heldOpen(), false, "held open, found by its name"},
    };
    // Open files are recognised by device and inode, not by path, so a file is found whatever name
    // it was opened under.
    FilesInUse inUse;
    inUse.Add(7, 42);
    // The same list goes with every row; the three held entries would be junk by folder or suffix
    // without it.
    for (const Case& c : cases)
        EXPECT_EQ(rules.IsJunkFile(c.path, c.info, &inUse), c.junk) << c.why << ": " << c.path;
    // Inode numbers are unique within one device only, so 8 and 42 name another file than 7 and
    // 42.
    EntryInfo otherDevice = heldOpen();
    otherDevice.device = 8;
    EXPECT_TRUE(rules.IsJunkFile(t + "tmp/server.log", otherDevice, &inUse)) << "the same inode on another device";
    // The list is optional. Without it an open file is judged by its path, owner, kind and age
    // alone.
    EXPECT_TRUE(rules.IsJunkFile(t + "tmp/server.log", heldOpen())) << "no files in use given";
}

TEST(JunkRules, FoldersWhereNoRuleCanMatchAreLeftOut)
{
    const CJunkRules rules(rootsIn("/x/"), kUser, kNow);
    // "/" and "/x/" hold no junk themselves but lie on the way to the roots; refusing them would
    // cut off a walk that starts higher up. /x/home/docs/ qualifies through the suffix rules.
    for (const char* folder : {"/", "/x/", "/x/home/", "/x/home/docs/", "/x/home/.cache/a/", "/x/tmp/", "/x/vartmp/"})
        EXPECT_TRUE(rules.MayHoldJunk(folder)) << folder;
    // Names that merely begin like a root, such as homework and tmpx, are refused, and so are the
    // folders of spared applications, whose whole subtree is skipped.
    for (const char* folder : {"/usr/", "/x/srv/", "/x/homework/", "/x/tmpx/", "/x/home/.cache/ibus/",
             "/x/home/.cache/mozilla/", "/x/tmp/keyring-Ab12/", "/x/vartmp/fcitx/"})
        EXPECT_FALSE(rules.MayHoldJunk(folder)) << folder;
}

TEST(JunkRules, AScanListsTheRealPathsOfTheUsersJunk)
{
    TempDir dir;
    const JunkRoots roots = rootsIn(dir.Path());
    // Mixed letter case in the names shows that matching ignores case while the listed path keeps
    // it.
    for (const char* f : {"home/.cache/App/Data.BIN", "home/docs/Report.TMP", "home/docs/keep.txt",
             "home/.local/share/Trash/files/gone.txt", "tmp/old.txt", "srv/skip.tmp"}) {
        stdfs::create_directories(stdfs::path((dir / f).Bytes()).parent_path());
        test::WriteFile(dir / f, "12345");
    }
    stdfs::create_directories((dir / "vartmp").Bytes());
    const auto old = stdfs::file_time_type::clock::now() - std::chrono::hours(48);
    // This moves the modification time only. The system stamps the change time with the present at
    // the same moment, and that time cannot be set back from here.
    stdfs::last_write_time((dir / "tmp/old.txt").Bytes(), old);

    // Real files carry the real owner and real times, so the fixed kUser and kNow would not fit
    // them.
    const CJunkRules rules(roots, vantor::fs::CurrentUser(), std::time(nullptr));
    struct Sink final : IScanSink {
        void AddRow(ListedEntry row) override { rows.insert(row.path.Bytes()); }
        void SetStatus(const std::string&) override {}
        // A set makes the comparison independent of the order in which the walk meets the folders.
        std::set<std::string> rows;
    } sink;
    ScanCounts counts;
    const std::atomic<bool> stop {false};
    std::vector<std::string> entered;
    ScanRules scan = rules.AsScanRules();
    // The original check is copied out first: a wrapper calling scan.enterFolder would call itself
    // without end.
    const auto mayHold = scan.enterFolder;
    // Notes each folder the walk asks about, refused ones included, and passes the verdict of the
    // rules on unchanged.
    scan.enterFolder = [&](const std::string& folder) {
        entered.push_back(folder);
        return mayHold(folder);
    };
    // The walk starts above all the roots, so srv/ is offered beside home/ and tmp/ and the rules
    // have to turn it down.
    ScanFolder(dir.Native(), scan, sink, counts, stop);
    // tmp/old.txt has an old modification time but was just made: not yet.
    EXPECT_EQ(sink.rows,
        (std::set<std::string> {(dir / "home/.cache/App/Data.BIN").Bytes(), (dir / "home/docs/Report.TMP").Bytes(),
            (dir / "home/.local/share/Trash/files/gone.txt").Bytes()}))
        << "listed as they are named: letter case kept";
    // Bytes add up over the junk alone: three listed files of 5 bytes each.
    EXPECT_EQ(counts.bytes, 15);
    // Six files were made; the one below srv/ is not counted, while keep.txt and old.txt are seen
    // without being listed.
    EXPECT_EQ(counts.filesSeen, 5) << "srv/ is never entered";
    // Asked about exactly once and then refused, which is why its file is missing from the count.
    EXPECT_EQ(std::count(entered.begin(), entered.end(), (dir / "srv/").Bytes()), 1);
}

// In a temporary folder the walk lists none of what running programs use:
// a file held open, a pipe, a lock file; and an act reads the files in use
// again, so a file opened after the listing stays.
TEST(JunkRules, FilesInUseAndTheirKinAreLeftInTemporaryFolders)
{
    TempDir dir;
    const JunkRoots roots = rootsIn(dir.Path());
    stdfs::create_directories((dir / "tmp/app").Bytes());
    stdfs::create_directories((dir / "vartmp").Bytes());
    // The bytes C4 E3 in the last name are not valid UTF-8; the path has to come through listing
    // and deletion byte for byte.
    for (const char* f :
        {"tmp/held.txt", "tmp/free.txt", "tmp/later.txt", "tmp/app.lock", "tmp/.X0-lock", "tmp/app/\xC4\xE3.log"})
        test::WriteFile(dir / f, "12345");
    // The pipe has the right owner and is as old as the files around it, so its kind is what keeps
    // it off the list.
    ASSERT_EQ(::mkfifo((dir / "tmp/pipe").c_str(), 0600), 0);
    // The stream must stay open through the scan: the descriptor held by this very process is what
    // puts the file in use.
    std::ifstream held((dir / "tmp/held.txt").Bytes());
    ASSERT_TRUE(held.is_open());

    // Two days on, every file of the temporary folder is old enough.
    const CJunkRules rules(roots, vantor::fs::CurrentUser(), std::time(nullptr) + 2 * 24 * 3600);
    struct Sink final : IScanSink {
        void AddRow(ListedEntry row) override { rows.push_back(std::move(row)); }
        void SetStatus(const std::string&) override {}
        // Whole rows are kept here, not just paths, because DeleteListed takes the entry as it was
        // listed.
        std::vector<ListedEntry> rows;
    } sink;
    ScanCounts counts;
    const std::atomic<bool> stop {false};
    ScanFolder(dir / "tmp/", rules.AsScanRules(), sink, counts, stop);
    std::set<std::string> listed;
    for (const ListedEntry& row : sink.rows)
        listed.insert(row.path.Bytes());
    // later.txt is still closed at this point and therefore listed like any other old file.
    EXPECT_EQ(listed,
        (std::set<std::string> {
            (dir / "tmp/free.txt").Bytes(), (dir / "tmp/later.txt").Bytes(), (dir / "tmp/app/\xC4\xE3.log").Bytes()}));

    std::ifstream later((dir / "tmp/later.txt").Bytes());
    ASSERT_TRUE(later.is_open());
    // Taken after later.txt was opened. Taken before that, the check could rest on a state in
    // which the file was still free.
    const StillListed still = rules.StillJunk();
    for (const ListedEntry& row : sink.rows) {
        const bool inUse = row.path == dir / "tmp/later.txt";
        // The opened file reports Changed and stays on disk; the other two report Done and are
        // gone.
        EXPECT_EQ(DeleteListed(row, still), inUse ? ActResult::Changed : ActResult::Done) << row.path.Bytes();
        EXPECT_EQ(stdfs::exists(row.path.Bytes()), inUse) << row.path.Bytes();
    }
    // These were not listed, so no deletion was tried on them. symlink_status looks at the entry
    // itself and does not open it, which suits the pipe.
    for (const char* kept : {"tmp/held.txt", "tmp/app.lock", "tmp/.X0-lock", "tmp/pipe"})
        EXPECT_TRUE(stdfs::exists(stdfs::symlink_status((dir / kept).Bytes()))) << kept;
}

TEST(JunkRules, WalkRootsCoverEveryRuleOnce)
{
    // The five prefixes shrink to three roots: the Trash, the cache and the thumbnails lie below
    // /x/home/ and are reached from there. Walking them separately would list their files twice.
    const CJunkRules rules(rootsIn("/x/"), kUser, kNow);
    EXPECT_EQ(rules.WalkRoots(),
        (std::vector<NativePath> {NativePath("/x/home/"), NativePath("/x/tmp/"), NativePath("/x/vartmp/")}));
}

TEST(JunkRules, EndTextsShowTheTrueTotals)
{
    // The byte count is larger than 32 bits can hold, so a narrowed total would show at once.
    // 5368709120 / 1048576 gives the 5120M.
    EXPECT_EQ(
        JunkScanEndText(10, 3, 5'368'709'120), Gbk("扫描垃圾结束 总共10个, 垃圾3个, 垃圾文件5368709120字节(5120M)"));
    EXPECT_EQ(JunkScanStartText(), Gbk("开始扫描垃圾文件..."));
}

// Where the roots come from: HOME only when it is the user's own folder
// (set to anything else, nothing of a home is taken: never the account's
// real home in its place), XDG folders only when they are below the home or
// elsewhere, the user's own and outside the system's folders; "/", /home,
// /usr, /etc and folders above the home are never a root.
TEST(JunkRoots, FromTheAccountAndSaneXdgFolders)
{
    TempDir dir;
    stdfs::create_directories((dir / "home/.cache").Bytes());
    WriteFile(dir / "afile", "");
    stdfs::create_directories((dir / "theirs").Bytes());
    // Only root can hand a folder to another owner. For an ordinary user "theirs" stays the user's
    // own, so expectations about foreign folders depend on this flag.
    const bool root = ::geteuid() == 0;
    if (root)
        ASSERT_EQ(::chown((dir / "theirs").c_str(), 65534, 65534), 0);
    const std::string account = vantor::fs::AccountHome().Bytes();
    // Roots end with a slash, so the account's home is brought to that form before comparing; a
    // home of "/" is not doubled.
    const std::string accountHome = account.ends_with('/') ? account : account + "/";
    struct Case {
        const char* why;
        const char* home; // nullptr: unset
        const char* cache; // relative to the folder when it starts with '+'
        std::string expectedHome;
        std::string expectedCache;
    };
    const std::string h = (dir / "home/").Bytes();
    // An unfit XDG folder ends in one of two ways. A relative path, the home itself, a folder
    // above it or "/" gives way to the default .cache/ below the home. A system folder, a folder
    // at the top of the tree or the account's real home leaves the cache empty instead. "+other"
    // does not exist yet and is taken all the same.
    const Case cases[] = {
        {"the user's own home", "+home", nullptr, h, h + ".cache/"},
        {"HOME unset", nullptr, nullptr, accountHome, accountHome + ".cache/"},
        {"HOME relative", "home", nullptr, "", ""},
        {"HOME missing", "+nowhere", nullptr, "", ""},
        {"HOME a file", "+afile", nullptr, "", ""},
        {"HOME a system folder", "/opt", nullptr, "", ""},
        {"HOME another user's", "+theirs", nullptr, root ? "" : h, root ? "" : h + ".cache/"},
        {"XDG a system folder", "+home", "/srv", h, ""},
        {"XDG below a system folder", "+home", "/usr/local/games", h, ""},
        {"XDG another user's", "+home", "+theirs", h, root ? "" : (dir / "theirs/").Bytes()},
        {"HOME empty", "", nullptr, "", ""},
        {"XDG the account's own home", "+home", accountHome.c_str(), h, ""},
        {"XDG a folder at the top of the tree", "+home", "/mnt", h, ""},
        {"XDG relative", "+home", "cache", h, h + ".cache/"},
        {"XDG the home itself", "+home", "+home", h, h + ".cache/"},
        {"XDG above the home", "+home", "+", h, h + ".cache/"},
        {"XDG the root", "+home", "/", h, h + ".cache/"},
        {"XDG elsewhere", "+home", "+other", h, (dir / "other/").Bytes()},
    };
    // "+home" becomes the home below the temporary folder, and "+" alone the temporary folder
    // itself. An empty string is fine here, since v[0] is then the terminating zero.
    const auto value = [&](const char* v) { return v[0] == '+' ? (dir / (v + 1)).Bytes() : std::string(v); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The optional lets either branch construct the variable's guard and keeps it alive until
        // the end of the iteration, past the call that reads HOME.
        std::optional<test::ScopedEnv> home;
        if (c.home != nullptr)
            home.emplace("HOME", value(c.home));
        else
            home.emplace("HOME", "");
        // Unset and empty are different cases: without HOME the account's home is used, with an
        // empty HOME no home is taken.
        if (c.home == nullptr)
            ::unsetenv("HOME");
        const test::ScopedEnv cache("XDG_CACHE_HOME", c.cache != nullptr ? value(c.cache) : "");
        const JunkRoots roots = JunkRoots::FromEnvironment();
        if (!vantor::fs::IsOwnFolder(NativePath(accountHome)) && c.expectedHome == accountHome)
            continue; // an account without a home of its own: nothing more to say
        // "/" is not accepted as a home even when the account names it, so the expected value
        // turns empty.
        EXPECT_EQ(roots.home, c.expectedHome == "/" ? std::string() : c.expectedHome);
        EXPECT_EQ(roots.cacheHome, c.expectedCache);
        if (c.expectedHome.empty() || c.expectedCache.empty())
            EXPECT_NE(roots.RefusedText("t"), "") << "a folder refused is named";
    }

    // A Trash not made yet is judged where it would be made: in another
    // user's folder, or through a link into the system's folders, it is not.
    {
        const test::ScopedEnv home("HOME", dir / "home");
        const test::ScopedEnv cache("XDG_CACHE_HOME", "");
        stdfs::create_directory_symlink("/srv", (dir / "to-srv").Bytes());
        for (const std::string& data : {(dir / "theirs").Bytes(), (dir / "to-srv").Bytes()}) {
            const test::ScopedEnv dataHome("XDG_DATA_HOME", data);
            const JunkRoots roots = JunkRoots::FromEnvironment();
            // The link into /srv is refused for everybody; "theirs" can be tested only when its
            // owner was really changed.
            if (data == (dir / "to-srv").Bytes() || root)
                EXPECT_EQ(roots.dataHome, "") << data;
        }
        // The Trash prefix would be /mnt/Trash/, which is no longer at the top of the tree, but
        // the data folder it hangs on is refused already.
        for (const std::string& data : {std::string("/mnt"), accountHome}) {
            const test::ScopedEnv dataHome("XDG_DATA_HOME", data);
            EXPECT_EQ(JunkRoots::FromEnvironment().dataHome, "") << data << ": its Trash would lie one deeper";
        }
        // Neither not-yet nor share exists. The nearest existing folder above them is the home,
        // which belongs to the user, so the path is accepted.
        const test::ScopedEnv dataHome("XDG_DATA_HOME", dir / "home/not-yet/share");
        EXPECT_EQ(JunkRoots::FromEnvironment().dataHome, (dir / "home/not-yet/share/").Bytes())
            << "below the user's own";
    }

    // A folder on the way that another user owns, or that everyone may write
    // without the sticky bit, could be swapped for a link: not taken. Sticky
    // (as /tmp) it may be.
    {
        const test::ScopedEnv home("HOME", dir / "home");
        stdfs::create_directories((dir / "open/cache").Bytes());
        stdfs::create_directories((dir / "sticky/cache").Bytes());
        stdfs::create_directories((dir / "theirs/mine").Bytes());
        // The mode is set explicitly because create_directories is subject to the umask, which
        // would normally take the write bits away.
        ASSERT_EQ(::chmod((dir / "open").c_str(), 0777), 0);
        ASSERT_EQ(::chmod((dir / "sticky").c_str(), 01777), 0);
        // In each case the last folder belongs to the running user; what differs is its parent.
        // theirs/mine is refused as root because "theirs" then has another owner.
        const struct {
            std::string cache;
            bool taken;
        } cases[] = {{(dir / "open/cache").Bytes(), false}, {(dir / "sticky/cache").Bytes(), true},
            {(dir / "theirs/mine").Bytes(), !root}};
        for (const auto& c : cases) {
            const test::ScopedEnv cache("XDG_CACHE_HOME", c.cache);
            EXPECT_EQ(JunkRoots::FromEnvironment().cacheHome, c.taken ? c.cache + "/" : std::string()) << c.cache;
        }
        ASSERT_EQ(::chmod((dir / "open").c_str(), 0755), 0);
    }

    // Temporary folders other than the shared ones are judged as the user's own.
    {
        const test::ScopedEnv home("HOME", dir / "home");
        stdfs::create_directories((dir / "tmp").Bytes());
        // The variable is a list separated by colons. The account's home, a folder below /usr and
        // one at the top of the tree drop out, and the user's own tmp remains.
        const test::ScopedEnv temp("VANTOR_JUNK_TEMP", accountHome + ":/usr/share/doc:/work:" + (dir / "tmp").Bytes());
        EXPECT_EQ(JunkRoots::FromEnvironment().tempFolders, std::vector<std::string> {(dir / "tmp/").Bytes()});
    }

    // Refused roots: the home "/" and temporary folders above the home.
    const test::ScopedEnv home("HOME", "/");
    const test::ScopedEnv data("XDG_DATA_HOME", ""); // their defaults, below the home
    const test::ScopedEnv cache("XDG_CACHE_HOME", "");
    const test::ScopedEnv temp("VANTOR_JUNK_TEMP", "/usr:/etc/:/home:" + (dir / "tmp").Bytes());
    const JunkRoots roots = JunkRoots::FromEnvironment();
    // Where the user owns "/", ownership cannot be the reason for refusing it, so the checks below
    // show that the folder itself is ruled out.
    if (vantor::fs::IsOwnFolder(NativePath("/"))) {
        EXPECT_EQ(roots.home, "");
        std::vector<std::string> refused;
        for (const JunkRoots::Refused& r : roots.refused)
            refused.push_back(r.folder);
        // The home comes first, then the temporary folders in the order given, each with a
        // trailing slash: "/usr" is reported as "/usr/". The empty XDG variables add no entry.
        EXPECT_EQ(refused, (std::vector<std::string> {"/", "/usr/", "/etc/", "/home/"}));
        EXPECT_EQ(roots.tempFolders, std::vector<std::string> {(dir / "tmp/").Bytes()});
        const CJunkRules rules(roots, kUser, kNow);
        EXPECT_EQ(rules.WalkRoots(), std::vector<NativePath> {dir / "tmp/"}) << "nothing of the system is walked";
    }
}

// The name rules spare application state: hidden folders and files of the
// home and version-control folders anywhere; the folder rules find the rest.
TEST(JunkRules, NameRulesSpareApplicationState)
{
    const std::string t = "/x/";
    const CJunkRules rules(rootsIn(t), kUser, kNow);
    // Match also tells which kind of rule applied. Folder rules win over suffixes:
    // .cache/app/x.tmp fits both and gives Folder. Being hidden matters to the name rules only, so
    // tmp/.hidden/x.tmp is still found by its folder.
    const struct {
        std::string path;
        JunkMatch match;
    } cases[] = {
        {t + "home/docs/a.tmp", JunkMatch::Name},
        {t + "home/a.old", JunkMatch::Name},
        {t + "home/.ssh/known_hosts.old", JunkMatch::None},
        {t + "home/.mozilla/firefox/p/prefs.js.old", JunkMatch::None},
        {t + "home/.bash_history.old", JunkMatch::None},
        {t + "home/src/app/.git/index.tmp", JunkMatch::None},
        {t + "home/src/app/.svn/x.tmp", JunkMatch::None},
        {t + "home/src/app/RCS/main.c,v.old", JunkMatch::None},
        {t + "home/src/app/SCCS/s.main.tmp", JunkMatch::None},
        {t + "home/src/app/main.old", JunkMatch::Name},
        {t + "tmp/.hidden/x.tmp", JunkMatch::Folder},
        {t + "home/.cache/app/x.tmp", JunkMatch::Folder},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules.Match(c.path, file()), c.match) << c.path;
    // The folder check has to agree with Match, so that the walk does not descend where every name
    // would be spared anyway.
    EXPECT_FALSE(rules.MayHoldJunk(t + "home/.ssh/"));
    EXPECT_FALSE(rules.MayHoldJunk(t + "home/src/.git/"));
    EXPECT_FALSE(rules.MayHoldJunk(t + "home/src/RCS/"));
    EXPECT_FALSE(rules.MayHoldJunk(t + "home/src/SCCS/"));
    // Hidden, yet entered, because it is a rule folder itself.
    EXPECT_TRUE(rules.MayHoldJunk(t + "home/.cache/"));
    EXPECT_TRUE(rules.MayHoldJunk(t + "home/.local/")) << "on the way to the Trash";
    EXPECT_TRUE(rules.MayHoldJunk(t + "home/src/"));
}

// A cache that is a link keeps its own name, however it is spelled: the
// walk never enters it, and the folder it leads to (here the user's
// documents, or a folder outside the home) is never taken for it. A ".."
// after a link goes where the link leads.
TEST(JunkRoots, ACacheThatIsALinkIsNeverTakenForItsTarget)
{
    TempDir dir;
    stdfs::create_directories((dir / "home/docs").Bytes());
    // A decoy: shortening home/d/../xx as plain text would lead to this folder.
    stdfs::create_directories((dir / "home/xx").Bytes());
    stdfs::create_directories((dir / "elsewhere/sub").Bytes());
    stdfs::create_directory_symlink((dir / "home/docs").Bytes(), (dir / "home/.cache").Bytes());
    stdfs::create_directory_symlink((dir / "elsewhere").Bytes(), (dir / "home/outlink").Bytes());
    // d leads to elsewhere/sub, so home/d/.. is elsewhere and not home.
    stdfs::create_directory_symlink((dir / "elsewhere/sub").Bytes(), (dir / "home/d").Bytes());
    const test::ScopedEnv home("HOME", dir / "home");
    const test::ScopedEnv data("XDG_DATA_HOME", "");
    const test::ScopedEnv temp("VANTOR_JUNK_TEMP", dir / "tmp");
    // A link at the end of the path keeps its own name, whatever slashes or dots surround it,
    // while links on the way are followed. So home/outlink stays home/outlink/, but home/d/../xx
    // becomes elsewhere/xx/.
    const struct {
        std::string cache; // XDG_CACHE_HOME
        std::string expected;
    } cases[] = {
        {"", (dir / "home/.cache/").Bytes()},
        {(dir / "home/.cache").Bytes(), (dir / "home/.cache/").Bytes()},
        {(dir / "home/.cache/").Bytes(), (dir / "home/.cache/").Bytes()},
        {(dir / "home/.cache/.").Bytes(), (dir / "home/.cache/").Bytes()},
        {dir.Path() + "//home//.cache//", (dir / "home/.cache/").Bytes()},
        {(dir / "home/outlink").Bytes(), (dir / "home/outlink/").Bytes()},
        {(dir / "home/d/../xx").Bytes(), (dir / "elsewhere/xx/").Bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cache);
        const test::ScopedEnv cache("XDG_CACHE_HOME", c.cache);
        const JunkRoots roots = JunkRoots::FromEnvironment();
        EXPECT_EQ(roots.cacheHome, c.expected);
        const CJunkRules rules(roots, kUser, kNow);
        // One file in each folder that a wrongly resolved cache would turn into a rule folder.
        // None has a junk suffix, so a match could come from a folder rule alone.
        for (const std::string& kept : {(dir / "home/docs/report.txt").Bytes(), (dir / "elsewhere/x.txt").Bytes(),
                 (dir / "home/xx/x.txt").Bytes()})
            EXPECT_EQ(rules.Match(kept, file()), JunkMatch::None) << kept;
        for (const NativePath& root : rules.WalkRoots())
            EXPECT_NE(root, dir / "elsewhere/");
    }
}

// Other spellings of the same folders are the same folders: "//", "/./",
// "..", a link to them, a home written with a doubled separator.
TEST(JunkRoots, EverySpellingOfAFolderIsRefusedAlike)
{
    TempDir dir;
    stdfs::create_directories((dir / "home/docs").Bytes());
    stdfs::create_directories((dir / "tmp").Bytes());
    // Through this link rootlink/etc is /etc, though its text begins with the temporary folder.
    stdfs::create_directory_symlink("/", (dir / "rootlink").Bytes());
    stdfs::create_directory_symlink((dir / "home").Bytes(), (dir / "homelink").Bytes());
    const test::ScopedEnv home("HOME", dir / "home");
    const test::ScopedEnv data("XDG_DATA_HOME", "");
    // Each spelling leads to "/", to a system folder or to the home, none of which may become the
    // cache folder.
    for (const std::string& cache : {std::string("//"), std::string("/./"), std::string("/usr"),
             std::string("/usr/../etc"), std::string("/etc//"), (dir / "rootlink/etc").Bytes(),
             (dir / "homelink").Bytes(), dir.Path() + "/home", (dir / "home/./").Bytes()}) {
        SCOPED_TRACE(cache);
        const test::ScopedEnv cacheHome("XDG_CACHE_HOME", cache);
        // Of the four entries the first three are "/", /usr and the home in other spellings; just
        // the last one is fit to be a temporary folder.
        const test::ScopedEnv temp(
            "VANTOR_JUNK_TEMP", "//:/./usr:" + (dir / "home").Bytes() + ":" + (dir / "tmp").Bytes());
        const JunkRoots roots = JunkRoots::FromEnvironment();
        const CJunkRules rules(roots, kUser, kNow);
        for (const NativePath& root : rules.WalkRoots())
            EXPECT_TRUE(root.Bytes().starts_with(dir.Path())) << root;
        for (const std::string& prefix : rules.Prefixes()) {
            // With the home as a prefix, every file below it would fall under a folder rule and
            // count as junk whatever its name.
            EXPECT_NE(prefix, (dir / "home/").Bytes());
            EXPECT_TRUE(prefix.starts_with(dir.Path()) || prefix == roots.home + ".cache/") << prefix;
        }
        EXPECT_EQ(roots.tempFolders, std::vector<std::string> {(dir / "tmp/").Bytes()});
    }
}
