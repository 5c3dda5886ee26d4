#include "common/file_system.h"
#include "core/charsets.h"
#include "filetools/batch_tool.h"
#include "support/listed.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

using namespace vantor;
using vantor::test::ReadFile;
using vantor::test::TempDir;
using vantor::test::WriteFile;

using List = std::vector<std::string>;

TEST(BatchSettings, FileBytesAndReadingBack)
{
    TempDir dir;
    BatchSettings s {{"/home/u/pics/", "/srv/"}, "jpg,.gif", "abc", ""};
    ASSERT_TRUE(SaveBatchSettings(dir / "batpath.ini", s));
    // The empty last condition is written as NONE and must come back as an empty string. The word
    // keeps the slot filled: in a section text like this, CSectionFile would take the next marker
    // line as the value of a marker with nothing behind it.
    EXPECT_EQ(ReadFile(dir / "batpath.ini"),
        "\r\n[bat_path_begin]\r\n/home/u/pics/\r\n/srv/\r\n[bat_path_end]\r\n\r\n"
        "\r\n[condition_ext]\r\njpg,.gif\r\n"
        "\r\n[condition_must]\r\nabc\r\n"
        "\r\n[condition_not]\r\nNONE\r\n");
    const BatchSettings back = ReadBatchSettings(dir / "batpath.ini");
    EXPECT_EQ(back.folders, s.folders);
    EXPECT_EQ(back.extensions, "jpg,.gif");
    EXPECT_EQ(back.mustHave, "abc");
    EXPECT_EQ(back.mustNotHave, "");

    // All conditions empty: "NONE" three times; every file then matches.
    ASSERT_TRUE(SaveBatchSettings(dir / "empty.ini", {{"/a/"}, "", "", ""}));
    const std::string bytes = ReadFile(dir / "empty.ini");
    // The capital N occurs nowhere else in the file, since the markers and the folder are lower
    // case, so the count proves exactly three NONE values.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'N'), 3 * 2); // N, N of each "NONE"
    const CFileConditions all = LoadConditions(dir / "empty.ini");
    EXPECT_TRUE(all.extensions.empty() && all.mustHave.empty() && all.mustNotHave.empty());
    EXPECT_TRUE(all.MatchesConditions("/a/ANY.THING"));

    // A missing file: no folders, no conditions.
    EXPECT_TRUE(LoadConditions(dir / "missing.ini").folders.empty());
    EXPECT_TRUE(ReadBatchSettings(dir / "missing.ini").folders.empty());
}

TEST(BatchSettings, ConditionsThroughTheFile)
{
    TempDir dir;
    // The setup window writes the trimmed edit text; the list window lowers it
    // and drops the dots.
    ASSERT_TRUE(SaveBatchSettings(dir / "b.ini", {{"/x/"}, "JPG, .gif ,,png", "", "OLD"}));
    const CFileConditions c = LoadConditions(dir / "b.ini");
    EXPECT_EQ(c.extensions, (List {"jpg", "gif", "png"}));
    EXPECT_EQ(c.mustNotHave, (List {"old"}));
    EXPECT_EQ(c.folders, (List {"/x/"}));
    EXPECT_TRUE(c.MatchesConditions("/x/a.jpg"));
    EXPECT_TRUE(c.MatchesConditions("/x/b.png"));
    // The path keeps its case, so the extension JPG does not equal the lowered condition jpg.
    EXPECT_FALSE(c.MatchesConditions("/x/PHOTO.JPG"));
    EXPECT_TRUE(c.MatchesConditions("/x/OLD.gif")) << "conditions are lower case, the path is not";
    EXPECT_FALSE(c.MatchesConditions("/x/old.gif"));
}

TEST(ParseConditionList, Cases)
{
    // Only the exact upper-case word NONE means no conditions; "none" is an ordinary item.
    // Lowering goes by characters: 0xB0 0x41 stays as it is and just the X after it changes.
    const struct {
        const char* text;
        List items;
    } cases[] = {
        {"NONE", {}},
        {"", {}},
        {"  A, b ,,C  ", {"a", "b", "c"}},
        {" , ,", {}},
        {"none", {"none"}},
        // The trail byte 0x41 of a double-byte character is not a letter.
        {"\xB0\x41X", {"\xB0\x41x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseConditionList(c.text), c.items) << c.text;

    // Builds e0 to e100, which is 101 items, so the last one kept is e99.
    std::string many;
    for (int i = 0; i < 101; ++i)
        many += "e" + std::to_string(i) + ",";
    const List items = ParseConditionList(many);
    ASSERT_EQ(items.size(), 100U) << "the 101st item is ignored";
    EXPECT_EQ(items.back(), "e99");
}

TEST(MatchesConditions, Cases)
{
    // One extension out of the list is enough, but all must texts have to occur and no never text
    // may. The extension is whatever follows the last dot of the whole path, even when that dot is
    // in a folder name. A path without a dot fails as soon as the extension list is not empty.
    const struct {
        List extensions, must, never;
        const char* path;
        bool matches;
    } cases[] = {
        {{}, {"abc"}, {"old"}, "/c/abc/x.txt", true}, // the folder part counts
        {{}, {"abc"}, {"old"}, "/c/abc/old/x.txt", false},
        {{"txt"}, {}, {}, "/c/a.b/readme", false}, // the extension taken is "b/readme"
        {{"txt"}, {}, {}, "/c/readme", false},
        {{"txt"}, {}, {}, "  /c/a.txt  ", true}, // trimmed first
        {{"txt", "md"}, {}, {}, "/c/a.md", true},
        {{}, {}, {}, "/anything", true},
        {{}, {"abc", "def"}, {}, "/abc/x", false}, // every must text
        // Multibyte-aware: 0xA1 0xB0 inside 0xB0 0xA1 0xB0 0xA1 is not a character.
        {{}, {"\xA1\xB0"}, {}, "/\xB0\xA1\xB0\xA1", false},
        {{}, {}, {"\xA1\xB0"}, "/\xB0\xA1\xB0\xA1", true},
    };
    for (const auto& c : cases) {
        // The last member, the folder list, stays empty, so the rows depend on the three text
        // lists alone.
        CFileConditions cond {c.extensions, c.must, c.never, {}};
        EXPECT_EQ(cond.MatchesConditions(c.path), c.matches) << c.path;
    }
}

TEST(FlattenedName, Cases)
{
    // The leading slash goes, the other slashes become '-' and a colon becomes '=', so
    // "/mnt/d:x/a.txt" gives "mnt-d=x-a.txt". A source with no folder before its name has no
    // flattened name.
    const struct {
        const char* source;
        const char* name; // nullptr: not copied
    } cases[] = {
        {"/home/a/photos/x.jpg", "home-a-photos-x.jpg"},
        {"/photos/2013/a.jpg", "photos-2013-a.jpg"},
        {"/x/a.txt", "x-a.txt"},
        {"/mnt/d:x/a.txt", "mnt-d=x-a.txt"},
        {"/a\\b/c", "a\\b-c"}, // only '/' separates folders
        {"/\xD6\x5C/c", "\xD6\x5C-c"}, // a GBK character whose trail byte is 0x5C stays whole
        {"rel/x.txt", "rel-x.txt"},
        {"/x.jpg", nullptr}, // no folder before the name
        {"x.jpg", nullptr},
    };
    for (const auto& c : cases) {
        const auto name = FlattenedName(c.source);
        // Null must be handled first, because comparing a std::string with a null pointer is
        // undefined.
        if (c.name == nullptr)
            EXPECT_FALSE(name.has_value()) << c.source;
        else
            EXPECT_EQ(name.value_or("-"), c.name) << c.source;
    }
}

class BatchCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : {"src/", "src/x/", "src/y/"})
            EXPECT_TRUE(fs::MakeFolder(dir / folder, 0755));
        WriteFile(dir / "src/x/a.txt", "xa");
        WriteFile(dir / "src/y/a.txt", "ya");
        WriteFile(dir / "src/x/b.txt", "xb");
        target = dir / "out/deep/";
    }
    std::string flat(const std::string& source) const { return target.Bytes() + *FlattenedName(source); }

    TempDir dir;
    NativePath target;
};

TEST_F(BatchCopy, SameNamesFromOtherFoldersStayApartAndTheTargetIsMade)
{
    CBatchCopier copier(NativePath(dir / "out/deep"), [](const NativePath&) -> OverwriteChoice {
        ADD_FAILURE() << "nothing exists yet";
        return OverwriteChoice::SkipThis;
    });
    ASSERT_TRUE(copier.Ready());
    EXPECT_EQ(copier.Copy(test::Listed(dir / "src/x/a.txt")), ActResult::Done);
    EXPECT_EQ(copier.Copy(test::Listed(dir / "src/y/a.txt")), ActResult::Done);
    EXPECT_EQ(ReadFile(flat((dir / "src/x/a.txt").Bytes())), "xa");
    EXPECT_EQ(ReadFile(flat((dir / "src/y/a.txt").Bytes())), "ya");
    EXPECT_EQ(copier.Copied(), 2);
    EXPECT_EQ(copier.ResultText(), Gbk("共复制文件 2 个"));
}

// A copy killed before its rename leaves a scratch file in the target; the
// next copy run removes it, and nothing else of the folder.
TEST_F(BatchCopy, AKilledRunsScratchFileGoesWithTheNextRun)
{
    EXPECT_TRUE(fs::MakeFolder(dir / "out/", 0755));
    EXPECT_TRUE(fs::MakeFolder(target, 0755));
    WriteFile(target / ".vt-Ab12Cd", "half a copy");
    WriteFile(target / ".vt-Ab12Cde", "someone else's");
    WriteFile(target / "kept.txt", "kept");
    CBatchCopier copier(target, [](const NativePath&) { return OverwriteChoice::SkipThis; });
    EXPECT_EQ(copier.Copy(test::Listed(dir / "src/x/a.txt")), ActResult::Done);
    EXPECT_FALSE(test::Exists(target / ".vt-Ab12Cd"));
    EXPECT_EQ(ReadFile(target / ".vt-Ab12Cde"), "someone else's");
    EXPECT_EQ(ReadFile(target / "kept.txt"), "kept");
    EXPECT_EQ(ReadFile(flat((dir / "src/x/a.txt").Bytes())), "xa");
}

TEST_F(BatchCopy, OverwritePolicyLastsOneRun)
{
    const List sources = {(dir / "src/x/a.txt").Bytes(), (dir / "src/y/a.txt").Bytes(), (dir / "src/x/b.txt").Bytes()};
    EXPECT_TRUE(fs::MakeFolder(dir / "out/", 0755));
    EXPECT_TRUE(fs::MakeFolder(target, 0755));
    const struct {
        std::vector<OverwriteChoice> answers;
        int asked;
        int copied;
    } runs[] = {
        {{OverwriteChoice::SkipAll}, 1, 0},
        {{OverwriteChoice::CopyAll}, 1, 3},
        {{OverwriteChoice::SkipThis, OverwriteChoice::CopyThis, OverwriteChoice::SkipThis}, 3, 1},
    };
    for (const auto& run : runs) {
        for (const std::string& s : sources)
            WriteFile(flat(s), "old");
        int asked = 0;
        CBatchCopier copier(target, [&](const NativePath& destination) {
            EXPECT_EQ(destination.Bytes(), flat(sources[static_cast<std::size_t>(asked)]));
            return run.answers[static_cast<std::size_t>(asked++)];
        });
        for (const std::string& s : sources)
            (void)copier.Copy(test::Listed(s)); // the copier counts what each did, checked below
        EXPECT_EQ(asked, run.asked);
        EXPECT_EQ(copier.Copied(), run.copied);
        int replaced = 0;
        for (const std::string& s : sources)
            replaced += ReadFile(flat(s)) != "old";
        EXPECT_EQ(replaced, run.copied);
    }
}

// Anything at a copy's name counts as existing, also what no status read
// through a link would show: a link to a file, a dangling link, a folder.
// Each is asked about, and skipped it stays as it was.
TEST_F(BatchCopy, ALinkOrAFolderAtTheNameIsAskedAbout)
{
    EXPECT_TRUE(fs::MakeFolder(dir / "out/", 0755));
    EXPECT_TRUE(fs::MakeFolder(target, 0755));
    WriteFile(dir / "theirs.txt", "theirs");
    const NativePath other = dir / "src/y/\xc4\xe3.txt"; // not UTF-8
    WriteFile(other, "gbk");
    const struct {
        std::string source;
        std::string linkTo; // empty: a folder at the name
    } rows[] = {
        {(dir / "src/x/a.txt").Bytes(), (dir / "theirs.txt").Bytes()},
        {(dir / "src/y/a.txt").Bytes(), (dir / "missing.txt").Bytes()},
        {other.Bytes(), ""},
    };
    for (const auto& row : rows) {
        if (row.linkTo.empty()) {
            EXPECT_TRUE(fs::MakeFolder(NativePath(flat(row.source)), 0755));
            WriteFile(flat(row.source) + "/inside", "inside");
        } else {
            std::filesystem::create_symlink(row.linkTo, flat(row.source));
        }
    }
    List asked;
    CBatchCopier copier(target, [&](const NativePath& destination) {
        asked.push_back(destination.Bytes());
        return OverwriteChoice::SkipThis;
    });
    for (const auto& row : rows)
        EXPECT_EQ(copier.Copy(test::Listed(row.source)), ActResult::Skipped) << row.source;
    EXPECT_EQ(asked, (List {flat(rows[0].source), flat(rows[1].source), flat(rows[2].source)}));
    EXPECT_EQ(copier.Copied(), 0);
    for (const auto& row : rows) {
        if (row.linkTo.empty()) {
            EXPECT_EQ(ReadFile(flat(row.source) + "/inside"), "inside");
        } else {
            ASSERT_TRUE(std::filesystem::is_symlink(flat(row.source))) << row.source;
            EXPECT_EQ(std::filesystem::read_symlink(flat(row.source)), row.linkTo);
        }
    }
    EXPECT_EQ(ReadFile(dir / "theirs.txt"), "theirs");
    EXPECT_FALSE(test::Exists(dir / "missing.txt"));
}

TEST_F(BatchCopy, OnlyTheListedRegularFileIsCopied)
{
    // Links are never followed, a pipe is never read, and an entry that is
    // gone or replaced since it was listed is left alone.
    ASSERT_EQ(symlink((dir / "src/x").c_str(), (dir / "src/y/dirlink").c_str()), 0);
    ASSERT_EQ(symlink((dir / "src/x/b.txt").c_str(), (dir / "src/y/filelink").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "src/y/pipe").c_str(), 0600), 0);
    WriteFile(dir / "src/y/gone", "g");
    WriteFile(dir / "src/y/replaced", "r");
    const ListedEntry gone = test::Listed(dir / "src/y/gone");
    const ListedEntry replaced = test::Listed(dir / "src/y/replaced");
    ASSERT_TRUE(fs::RemoveFile(dir / "src/y/gone"));
    // Saved over by another program: a new file renamed into place.
    WriteFile(dir / "src/y/replaced.new", "another file");
    ASSERT_EQ(rename((dir / "src/y/replaced.new").c_str(), (dir / "src/y/replaced").c_str()), 0);
    CBatchCopier copier(target, [](const NativePath&) { return OverwriteChoice::CopyThis; });
    const struct {
        ListedEntry entry;
        ActResult result;
    } cases[] = {
        {test::Listed(dir / "src/y/dirlink"), ActResult::Failed},
        {test::Listed(dir / "src/y/filelink"), ActResult::Failed},
        {test::Listed(dir / "src/y/pipe"), ActResult::Failed},
        {gone, ActResult::Changed},
        {replaced, ActResult::Changed},
        {test::Listed(dir / "src/x/b.txt"), ActResult::Done},
    };
    for (const auto& c : cases)
        EXPECT_EQ(copier.Copy(c.entry), c.result) << c.entry.path.Bytes();
    EXPECT_EQ(copier.Copied(), 1);
    EXPECT_EQ(copier.Failed(), 3);
    EXPECT_EQ(copier.ResultText(), Gbk("共复制文件 1 个, 复制失败 3 个(源文件不是普通文件)"));
    // Nothing but the one copy in the target: no temporary leftovers.
    EXPECT_EQ(fs::ListFolder(target), std::vector<std::string> {*FlattenedName((dir / "src/x/b.txt").Bytes())});
}

// A copy keeps the permission bits but never the set-id and sticky bits.
TEST_F(BatchCopy, CopiesDropSetIdBits)
{
    ASSERT_EQ(chmod((dir / "src/x/a.txt").c_str(), 06755), 0);
    CBatchCopier copier(target, [](const NativePath&) { return OverwriteChoice::CopyThis; });
    ASSERT_EQ(copier.Copy(test::Listed(dir / "src/x/a.txt")), ActResult::Done);
    EXPECT_EQ(fs::PermissionsOf(NativePath(flat((dir / "src/x/a.txt").Bytes()))), 0755);
}

// A copy that cannot be written fails (its row stays) and the result names
// why.
TEST_F(BatchCopy, AFailedCopySaysWhy)
{
    test::WriteFile(dir / "plain", "a file where the target folder should be");
    CBatchCopier nowhere(NativePath(dir / "plain/deeper"), [](const NativePath&) { return OverwriteChoice::CopyThis; });
    EXPECT_EQ(nowhere.Copy(test::Listed(dir / "src/x/a.txt")), ActResult::Failed);
    EXPECT_EQ(nowhere.Copy(test::Listed(dir / "src/y/a.txt")), ActResult::Failed);
    EXPECT_EQ(nowhere.FirstFailure(), Gbk("目标文件夹不存在"));
    EXPECT_EQ(nowhere.ResultText(), Gbk("共复制文件 0 个, 复制失败 2 个(目标文件夹不存在)"));
    // Copies that fail for other reasons name each reason once, in the order met.
    ASSERT_EQ(::mkfifo((dir / "src/x/pipe").c_str(), 0600), 0);
    CBatchCopier mixed(NativePath(dir / "plain/deeper"), [](const NativePath&) { return OverwriteChoice::CopyThis; });
    for (const NativePath& path : {dir / "src/x/pipe", dir / "src/x/a.txt", dir / "src/x/pipe"})
        EXPECT_EQ(mixed.Copy(test::Listed(path)), ActResult::Failed) << path;
    EXPECT_EQ(mixed.LastFailure(), Gbk("源文件不是普通文件"));
    EXPECT_EQ(mixed.ResultText(), Gbk("共复制文件 0 个, 复制失败 3 个(源文件不是普通文件、目标文件夹不存在)"));

    if (::geteuid() != 0) { // permission bits hold for everybody but root
        std::filesystem::create_directories((dir / "locked").Bytes());
        ASSERT_EQ(::chmod((dir / "locked").c_str(), 0555), 0);
        CBatchCopier locked(NativePath(dir / "locked"), [](const NativePath&) { return OverwriteChoice::CopyThis; });
        EXPECT_EQ(locked.Copy(test::Listed(dir / "src/x/a.txt")), ActResult::Failed);
        EXPECT_EQ(locked.FirstFailure(), Gbk("目标文件夹不可写"));
        ::chmod((dir / "locked").c_str(), 0755);
    }
}

TEST(BatchCopyTarget, EmptyTargetEndsTheRun)
{
    // An empty target must be caught through Ready, before any file is handed to Copy.
    CBatchCopier copier(NativePath(), [](const NativePath&) { return OverwriteChoice::CopyThis; });
    EXPECT_FALSE(copier.Ready());
}

// A folder stored without its root is read from the installation folder.
TEST(BatchRoots, RelativeFoldersAreReadFromTheInstallation)
{
    EXPECT_EQ(InstallationOfSettings(NativePath("/opt/vantor/data/batpath.ini")), NativePath("/opt/vantor/"));
    EXPECT_EQ(NativeRoots({"/abs/", "rel/docs/"}, NativePath("/opt/vantor/")),
        (std::vector<NativePath> {NativePath("/abs/"), NativePath("/opt/vantor/rel/docs/")}));
}
