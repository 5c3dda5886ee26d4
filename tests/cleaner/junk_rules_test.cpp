/*
 * Checks where the junk roots come from, which paths the rules built on them accept, and what a
 * scan with those rules lists. Tests of the matching alone use invented paths below /x/ and a
 * fixed time, so they need no files. Tests of the roots make real folders and links, point the
 * environment variables at them, call JunkRoots::FromEnvironment and hand the result to
 * CJunkRules. In these the variables have to be set before the roots are read. One test runs a
 * real ScanFolder over a temporary tree.
 */
#include "cleaner/junk_rules.h"
#include "common/file_io.h"
#include "common/file_system.h"
#include "core/charsets.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>

using namespace vantor;
using vantor::test::TempDir;

namespace stdfs = std::filesystem;

namespace {

// A fixed "now" makes the ages exact, whatever the clock of the machine says. It goes to the rules
// and into each EntryInfo, and the two must agree.
constexpr std::int64_t kNow = 1'700'000'000;
constexpr unsigned kUser = 1000;

// Every root of the rules inside a temporary folder: no test looks at the
// machine's own home or temporary folders.
JunkRoots rootsIn(const std::string& t)
{
    // The folder t is joined by plain concatenation, so it has to end with a slash. "/x/" gives
    // "/x/home/", but "/x" would give "/xhome/".
    return {t + "home/", t + "home/.local/share/", t + "home/.cache/", {t + "tmp/", t + "vartmp/"}, {}};
}

// By default an entry that passes the checks of age, owner and kind: 100 days old, the user's own,
// a plain file. A case then changes only what it is about.
EntryInfo file(std::int64_t age = 100 * 24 * 3600, unsigned owner = kUser,
    vantor::fs::EntryKind kind = vantor::fs::EntryKind::File)
{
    return {kind, 10, kNow - age, owner};
}

// Unpacked from an archive an hour ago: an old modification time, a fresh change time.
EntryInfo unpacked()
{
    // Only the change time is fresh here, so a rule that looked at the modification time alone
    // would take the file for junk.
    EntryInfo info = file();
    info.changed = kNow - 3600;
    return info;
}

} // namespace

TEST(JunkRules, TheTable)
{
    const std::string t = "/x/";
    const CJunkRules rules(rootsIn(t), kUser, kNow);
    // The order is fixed: Trash, cache, thumbnails, then the temporary folders as given. The
    // closing slash of each prefix is what keeps "Trashy/" from matching "Trash/".
    EXPECT_EQ(rules.Prefixes(),
        (std::vector<std::string> {
            t + "home/.local/share/Trash/", t + "home/.cache/", t + "home/.thumbnails/", t + "tmp/", t + "vartmp/"}));
    struct Case {
        std::string path;
        EntryInfo info;
        bool junk;
        const char* why;
    };
    // The age counts by place, not by suffix: a.tmp under home is junk at age 0, while fresh.tmp
    // in tmp/ is not at 60 seconds. Owner and kind are checked even inside the cache folder. The
    // last path has three characters, fewer than the four of ".tmp".
    const Case cases[] = {
        {t + "home/.local/share/Trash/files/a.txt", file(), true, "the Trash"},
        {t + "home/.local/share/Trashy/a.txt", file(), false, "a prefix is a whole folder"},
        {t + "home/.cache/mozilla/x", file(), true, "the cache folder"},
        {t + "home/.thumbnails/large/a.png", file(), true, "the thumbnail cache"},
        {t + "tmp/old.txt", file(), true, "a shared temporary file a day old"},
        {t + "tmp/fresh.txt", file(3600), false, "changed within 24 hours"},
        {t + "tmp/unpacked.txt", unpacked(), false, "an old time, but its status changed within 24 hours"},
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules.IsJunkFile(c.path, c.info), c.junk) << c.why << ": " << c.path;
}

TEST(JunkRules, FoldersWhereNoRuleCanMatchAreLeftOut)
{
    const CJunkRules rules(rootsIn("/x/"), kUser, kNow);
    // A folder passes when it lies below a root, but also when it lies above one: refusing "/" or
    // "/x/" would end the walk before it reached the home.
    for (const char* folder : {"/", "/x/", "/x/home/", "/x/home/docs/", "/x/home/.cache/a/", "/x/tmp/", "/x/vartmp/"})
        EXPECT_TRUE(rules.MayHoldJunk(folder)) << folder;
    // "/x/homework/" and "/x/tmpx/" begin with the letters of a root but are not that folder, so
    // the comparison has to include the slash.
    for (const char* folder : {"/usr/", "/x/srv/", "/x/homework/", "/x/tmpx/"})
        EXPECT_FALSE(rules.MayHoldJunk(folder)) << folder;
}

TEST(JunkRules, AScanListsTheRealPathsOfTheUsersJunk)
{
    TempDir dir;
    const JunkRoots roots = rootsIn(dir.Path());
    for (const char* f : {"home/.cache/App/Data.BIN", "home/docs/Report.TMP", "home/docs/keep.txt",
             "home/.local/share/Trash/files/gone.txt", "tmp/old.txt", "srv/skip.tmp"}) {
        stdfs::create_directories(stdfs::path(dir / f).parent_path());
        test::WriteFile(dir / f, "12345");
    }
    stdfs::create_directories(dir / "vartmp");
    // Setting the modification time back by 48 hours also updates the file's status change time to
    // the present, and that cannot be set back. This is why tmp/old.txt still counts as fresh.
    const auto old = stdfs::file_time_type::clock::now() - std::chrono::hours(48);
    stdfs::last_write_time(dir / "tmp/old.txt", old);

    // The files on disk belong to whoever runs the test and carry real times, so kUser and kNow
    // would not fit them.
    const CJunkRules rules(roots, vantor::fs::CurrentUser(), std::time(nullptr));
    // Rows go into a set, so the test does not depend on the order in which the walk meets the
    // files.
    struct Sink final : IScanSink {
        void AddRow(ListedEntry row) override { rows.insert(row.path.Bytes()); }
        void SetStatus(const std::string&) override {}
        std::set<std::string> rows;
    } sink;
    ScanCounts counts;
    const std::atomic<bool> stop {false};
    std::vector<std::string> entered;
    ScanRules scan = rules.AsScanRules();
    // A copy of the original check, taken before it is replaced. The new function captures scan by
    // reference, so calling scan.enterFolder from inside it would call itself without end.
    const auto mayHold = scan.enterFolder;
    scan.enterFolder = [&](const std::string& folder) {
        entered.push_back(folder);
        return mayHold(folder);
    };
    ScanFolder(dir.Path(), scan, sink, counts, stop);
    // tmp/old.txt has an old modification time but was just made: not yet.
    EXPECT_EQ(sink.rows,
        (std::set<std::string> {dir / "home/.cache/App/Data.BIN", dir / "home/docs/Report.TMP",
            dir / "home/.local/share/Trash/files/gone.txt"}))
        << "listed as they are named: letter case kept";
    // Only junk adds to the bytes: three files of 5 give 15. The files seen are the four under
    // home and the one in tmp/, five of the six written.
    EXPECT_EQ(counts.bytes, 15);
    EXPECT_EQ(counts.filesSeen, 5) << "srv/ is never entered";
    // The walk asks about srv/ once, gets a no and does not come back to it.
    EXPECT_EQ(std::count(entered.begin(), entered.end(), dir / "srv/"), 1);
}

TEST(JunkRules, WalkRootsCoverEveryRuleOnce)
{
    const CJunkRules rules(rootsIn("/x/"), kUser, kNow);
    // Trash, cache and thumbnails lie below the home and get no root of their own, as a second
    // walk would list their files twice.
    EXPECT_EQ(rules.WalkRoots(), (std::vector<std::string> {"/x/home/", "/x/tmp/", "/x/vartmp/"}));
}

TEST(JunkRules, EndTextsShowTheTrueTotals)
{
    // The byte total is above the 32-bit limit of 4294967295, so it would show if it were cut.
    // 5368709120 / 1048576 gives the 5120M.
    EXPECT_EQ(
        JunkScanEndText(10, 3, 5'368'709'120), Gbk("扫描垃圾结束 总共10个, 垃圾3个, 垃圾文件5368709120字节(5120M)"));
    EXPECT_EQ(JunkScanStartText(), Gbk("开始扫描垃圾文件..."));
}

// Where the roots come from: HOME only when it is the user's own folder,
// XDG folders only when they are below the home or elsewhere; "/", /home,
// /usr, /etc and folders above the home are never a root.
TEST(JunkRoots, FromTheAccountAndSaneXdgFolders)
{
    TempDir dir;
    stdfs::create_directories(dir / "home/.cache");
    const std::string account = vantor::fs::AccountHome();
    const std::string accountHome = account.ends_with('/') ? account : account + "/";
    struct Case {
        const char* why;
        const char* home; // nullptr: unset
        const char* cache; // relative to the folder when it starts with '+'
        std::string expectedHome;
        std::string expectedCache;
    };
    const std::string h = dir / "home/";
    const Case cases[] = {
        {"the user's own home", "+home", nullptr, h, h + ".cache/"},
        {"HOME unset", nullptr, nullptr, accountHome, accountHome + ".cache/"},
        {"HOME relative", "home", nullptr, accountHome, accountHome + ".cache/"},
        {"HOME missing", "+nowhere", nullptr, accountHome, accountHome + ".cache/"},
        {"XDG relative", "+home", "cache", h, h + ".cache/"},
        {"XDG the home itself", "+home", "+home", h, h + ".cache/"},
        {"XDG above the home", "+home", "+", h, h + ".cache/"},
        {"XDG the root", "+home", "/", h, h + ".cache/"},
        {"XDG elsewhere", "+home", "+other", h, dir / "other/"},
    };
    // Turns "+home" into a path in the temporary folder and a lone "+" into that folder itself,
    // which is above the home. It reads v[0], so null has to be sorted out by the caller.
    const auto value = [&](const char* v) { return v[0] == '+' ? dir / (v + 1) : std::string(v); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The guard sits in an optional so that it outlives the branches below and lasts for the
        // whole round. For a null home the variable is then removed, because unset and empty are
        // different cases.
        std::optional<test::ScopedEnv> home;
        if (c.home != nullptr)
            home.emplace("HOME", value(c.home));
        else
            home.emplace("HOME", "");
        if (c.home == nullptr)
            ::unsetenv("HOME");
        // An empty value stands for "not given" here and leads to the default .cache/ below the
        // home.
        const test::ScopedEnv cache("XDG_CACHE_HOME", c.cache != nullptr ? value(c.cache) : "");
        const JunkRoots roots = JunkRoots::FromEnvironment();
        if (!vantor::fs::IsOwnFolder(accountHome) && c.expectedHome == accountHome)
            continue; // an account without a home of its own: nothing more to say
        EXPECT_EQ(roots.home, c.expectedHome == "/" ? std::string() : c.expectedHome);
        EXPECT_EQ(roots.cacheHome, c.expectedCache);
    }

    // Refused roots: the home "/" and temporary folders above the home.
    const test::ScopedEnv home("HOME", "/");
    const test::ScopedEnv data("XDG_DATA_HOME", ""); // their defaults, below the home
    const test::ScopedEnv cache("XDG_CACHE_HOME", "");
    // The list is separated by colons. Its last folder is an acceptable one, which shows that
    // refused neighbours do not spoil the rest.
    const test::ScopedEnv temp("VANTOR_JUNK_TEMP", "/usr:/etc/:/home:" + dir / "tmp");
    const JunkRoots roots = JunkRoots::FromEnvironment();
    // These results need "/" to be the user's own folder. For other accounts HOME is passed over
    // and the account's home is used, so the lists would differ.
    if (vantor::fs::IsOwnFolder("/")) {
        EXPECT_EQ(roots.home, "");
        // Refused folders are listed with the home first and then the temporary ones in their
        // given order, each with a closing slash: "/usr" becomes "/usr/".
        EXPECT_EQ(roots.refused, (std::vector<std::string> {"/", "/usr/", "/etc/", "/home/"}));
        EXPECT_EQ(roots.tempFolders, std::vector<std::string> {dir / "tmp/"});
        const CJunkRules rules(roots, kUser, kNow);
        EXPECT_EQ(rules.WalkRoots(), std::vector<std::string> {dir / "tmp/"}) << "nothing of the system is walked";
    }
}

// The name rules spare application state: hidden folders and files of the
// home and version-control folders anywhere; the folder rules find the rest.
TEST(JunkRules, NameRulesSpareApplicationState)
{
    const std::string t = "/x/";
    const CJunkRules rules(rootsIn(t), kUser, kNow);
    // Match also tells which rule applied. A folder rule comes before the name rules, so x.tmp in
    // tmp/.hidden/ is a Folder match although its suffix fits and its folder is hidden.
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
        {t + "home/src/app/main.old", JunkMatch::Name},
        {t + "tmp/.hidden/x.tmp", JunkMatch::Folder},
        {t + "home/.cache/app/x.tmp", JunkMatch::Folder},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules.Match(c.path, file()), c.match) << c.path;
    EXPECT_FALSE(rules.MayHoldJunk(t + "home/.ssh/"));
    EXPECT_FALSE(rules.MayHoldJunk(t + "home/src/.git/"));
    EXPECT_TRUE(rules.MayHoldJunk(t + "home/.cache/"));
    // .local is hidden, so the name rules skip it, but the walk has to pass through it to reach
    // share/Trash/.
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
    stdfs::create_directories(dir / "home/docs");
    stdfs::create_directories(dir / "home/xx");
    stdfs::create_directories(dir / "elsewhere/sub");
    stdfs::create_directory_symlink(dir / "home/docs", dir / "home/.cache");
    stdfs::create_directory_symlink(dir / "elsewhere", dir / "home/outlink");
    // Since d leads to elsewhere/sub, "d/.." is elsewhere/. Cutting "d/.." out as text would give
    // home/xx instead, and that folder exists so that the wrong answer is a plausible one.
    stdfs::create_directory_symlink(dir / "elsewhere/sub", dir / "home/d");
    const test::ScopedEnv home("HOME", dir / "home");
    const test::ScopedEnv data("XDG_DATA_HOME", "");
    const test::ScopedEnv temp("VANTOR_JUNK_TEMP", dir / "tmp");
    const struct {
        std::string cache; // XDG_CACHE_HOME
        std::string expected;
    } cases[] = {
        {"", dir / "home/.cache/"},
        {dir / "home/.cache", dir / "home/.cache/"},
        {dir / "home/.cache/", dir / "home/.cache/"},
        {dir / "home/.cache/.", dir / "home/.cache/"},
        {dir.Path() + "//home//.cache//", dir / "home/.cache/"},
        {dir / "home/outlink", dir / "home/outlink/"},
        {dir / "home/d/../xx", dir / "elsewhere/xx/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cache);
        const test::ScopedEnv cache("XDG_CACHE_HOME", c.cache);
        const JunkRoots roots = JunkRoots::FromEnvironment();
        EXPECT_EQ(roots.cacheHome, c.expected);
        const CJunkRules rules(roots, kUser, kNow);
        // Each path would match if one spelling were resolved wrongly: docs/ through the .cache
        // link, elsewhere/ through outlink, home/xx/ through the "..". The files need not exist,
        // because Match gets its facts from file().
        for (const std::string& kept : {dir / "home/docs/report.txt", dir / "elsewhere/x.txt", dir / "home/xx/x.txt"})
            EXPECT_EQ(rules.Match(kept, file()), JunkMatch::None) << kept;
        for (const std::string& root : rules.WalkRoots())
            EXPECT_NE(root, dir / "elsewhere/");
    }
}

// Other spellings of the same folders are the same folders: "//", "/./",
// "..", a link to them, a home written with a doubled separator.
TEST(JunkRoots, EverySpellingOfAFolderIsRefusedAlike)
{
    TempDir dir;
    stdfs::create_directories(dir / "home/docs");
    stdfs::create_directories(dir / "tmp");
    // With this link "rootlink/etc" is /etc under a path that begins inside the temporary folder,
    // so comparing text alone would not catch it.
    stdfs::create_directory_symlink("/", dir / "rootlink");
    stdfs::create_directory_symlink(dir / "home", dir / "homelink");
    const test::ScopedEnv home("HOME", dir / "home");
    const test::ScopedEnv data("XDG_DATA_HOME", "");
    for (const std::string& cache :
        {std::string("//"), std::string("/./"), std::string("/usr"), std::string("/usr/../etc"), std::string("/etc//"),
            dir / "rootlink/etc", dir / "homelink", dir.Path() + "/home", dir / "home/./"}) {
        SCOPED_TRACE(cache);
        const test::ScopedEnv cacheHome("XDG_CACHE_HOME", cache);
        // The first three are the root, /usr and the home, and all are refused. Only tmp/ is left,
        // whatever the cache value of the round.
        const test::ScopedEnv temp("VANTOR_JUNK_TEMP", "//:/./usr:" + dir / "home" + ":" + dir / "tmp");
        const JunkRoots roots = JunkRoots::FromEnvironment();
        const CJunkRules rules(roots, kUser, kNow);
        for (const std::string& root : rules.WalkRoots())
            EXPECT_TRUE(root.starts_with(dir.Path())) << root;
        for (const std::string& prefix : rules.Prefixes()) {
            // The home as a prefix would turn every file the user owns below it into junk.
            EXPECT_NE(prefix, dir / "home/");
            EXPECT_TRUE(prefix.starts_with(dir.Path()) || prefix == roots.home + ".cache/") << prefix;
        }
        EXPECT_EQ(roots.tempFolders, std::vector<std::string> {dir / "tmp/"});
    }
}
