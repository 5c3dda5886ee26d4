// The file tools act on exactly the file they list: for every act and every
// kind of awkward name, the listed file changes and its neighbours do not.
#include "filetools/batch_tool.h"
#include "filetools/content_scanner.h"
#include "filework/entry_acts.h"
#include "filework/folder_walk.h"
#include "support/listed.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <tuple>

#include <unistd.h>

using namespace vantor;
using vantor::test::ReadFile;
using vantor::test::TempDir;
using vantor::test::WriteFile;

namespace {

// Names that a conversion to text and back would change or merge: each
// group sits in one folder, every name holding its own content.
const std::vector<std::vector<std::string>> kNameGroups = {
    {"a\\..\\..\\victim\\important.odt", "victim/important.odt"}, {"a\\b.txt", "a/b.txt"},
    {"x..y.tmp", "x.tmp", "y.tmp"}, {"bad\xff.tmp", "bad\xEF\xBF\xBD.tmp", "bad?.tmp"},
    {"line\nbreak.tmp", "line break.tmp", "line"}, {"caf\xe9.tmp", "caf\xc3\xa9.tmp"}, // Latin-1 and UTF-8
    {"\xd6\xd0\xce\xc4.tmp", "\xe4\xb8\xad\xe6\x96\x87.tmp"}, // GBK and UTF-8 forms of one word
};

enum class Act { Delete, Trash, Copy, Rewrite };

struct Tree {
    TempDir dir;
    std::map<std::string, std::string> contents; // relative name -> content

    explicit Tree(const std::vector<std::string>& names)
    {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const NativePath path = dir / ("root/" + names[i]);
            std::filesystem::create_directories(std::filesystem::path(path.Bytes()).parent_path());
            const std::string content = "content " + std::to_string(i) + " of this name";
            WriteFile(path, content);
            contents[names[i]] = content;
        }
    }

    // The walk of the root listing only `name`.
    ListedEntry List(const std::string& name) const
    {
        struct Sink final : IScanSink {
            void AddRow(ListedEntry e) override { rows.push_back(std::move(e)); }
            void SetStatus(const std::string&) override {}
            std::vector<ListedEntry> rows;
        } sink;
        ScanRules rules;
        const NativePath wanted = dir / ("root/" + name);
        rules.fileTest = [&](const WalkedEntry& entry) { return entry.path == wanted.Bytes(); };
        ScanCounts counts;
        const std::atomic<bool> stop {false};
        ScanFolder(dir / "root/", rules, sink, counts, stop);
        EXPECT_EQ(sink.rows.size(), 1U) << name;
        return sink.rows.empty() ? ListedEntry {} : sink.rows.front();
    }
};

ActResult act(Act what, const ListedEntry& entry, const Tree& tree)
{
    switch (what) {
    case Act::Delete: return DeleteListed(entry);
    case Act::Trash: return TrashListed(entry, tree.dir / "trash/");
    case Act::Copy: {
        CBatchCopier copier(
            NativePath(tree.dir / "copies/"), [](const NativePath&) { return OverwriteChoice::CopyThis; });
        return copier.Copy(entry);
    }
    case Act::Rewrite: {
        static CContentScanner scanner;
        return scanner.ReplaceText(entry, "content", true, "CHANGED");
    }
    }
    return ActResult::Failed;
}

} // namespace

TEST(FileIdentity, EveryActChangesTheListedFileAndNoNeighbour)
{
    for (const Act what : {Act::Delete, Act::Trash, Act::Copy, Act::Rewrite}) {
        for (const auto& group : kNameGroups) {
            for (const std::string& target : group) {
                SCOPED_TRACE(::testing::Message() << "act " << static_cast<int>(what) << " on " << target);
                Tree tree(group);
                const ListedEntry entry = tree.List(target);
                ASSERT_EQ(entry.path, tree.dir / ("root/" + target)) << "the row keeps the name's bytes";
                EXPECT_EQ(act(what, entry, tree), ActResult::Done);

                const NativePath path = tree.dir / ("root/" + target);
                const std::string original = tree.contents[target];
                switch (what) {
                case Act::Delete: EXPECT_FALSE(test::Exists(path)); break;
                case Act::Trash:
                    EXPECT_FALSE(test::Exists(path));
                    EXPECT_EQ(ReadFile(tree.dir
                                  / ("trash/files/" + entry.path.Bytes().substr(entry.path.Bytes().rfind('/') + 1))),
                        original);
                    break;
                case Act::Copy:
                    EXPECT_EQ(ReadFile(tree.dir / ("copies/" + *FlattenedName(path.Bytes()))), original);
                    EXPECT_EQ(ReadFile(path), original);
                    break;
                case Act::Rewrite: EXPECT_EQ(ReadFile(path), "CHANGED" + original.substr(7)); break;
                }
                for (const std::string& other : group) {
                    if (other != target) {
                        EXPECT_EQ(ReadFile(tree.dir / ("root/" + other)), tree.contents[other])
                            << "a neighbour changed: " << other;
                    }
                }
            }
        }
    }
}

// An entry that is not what was listed any more is left alone and counted
// as changed, for every act: replaced by another file, rewritten by another
// owner's file, or a folder on the way swapped for a link.
TEST(FileIdentity, WhatChangedSinceListingIsSkipped)
{
    for (const Act what : {Act::Delete, Act::Trash, Act::Copy, Act::Rewrite}) {
        SCOPED_TRACE(::testing::Message() << "act " << static_cast<int>(what));
        {
            Tree tree({"sub/f.tmp"});
            const ListedEntry entry = tree.List("sub/f.tmp");
            const NativePath path = tree.dir / "root/sub/f.tmp";
            // Saved over by another program: a new file renamed into place.
            WriteFile(path.Bytes() + ".new", "a new file under the old name");
            std::filesystem::rename(path.Bytes() + ".new", path.Bytes());
            EXPECT_EQ(act(what, entry, tree), ActResult::Changed);
            EXPECT_EQ(ReadFile(path), "a new file under the old name");
        }
        {
            Tree tree({"sub/f.tmp"});
            TempDir victim;
            WriteFile(victim / "f.tmp", "the victim's");
            const ListedEntry entry = tree.List("sub/f.tmp");
            std::filesystem::rename((tree.dir / "root/sub").Bytes(), (tree.dir / "root/moved").Bytes());
            std::filesystem::create_directory_symlink(victim.Path(), (tree.dir / "root/sub").Bytes());
            EXPECT_EQ(act(what, entry, tree), ActResult::Changed);
            EXPECT_EQ(ReadFile(victim / "f.tmp"), "the victim's");
        }
        {
            // Deleted and made again under its name, the new file given the
            // freed inode number (ext4 often does): only its birth differs.
            Tree tree({"sub/f.tmp"});
            ListedEntry entry = tree.List("sub/f.tmp");
            ASSERT_NE(entry.status.bornNs, 0) << "a file system with birth times";
            entry.status.bornNs -= 1'000'000'000;
            EXPECT_EQ(act(what, entry, tree), ActResult::Changed);
            EXPECT_EQ(ReadFile(tree.dir / "root/sub/f.tmp"), tree.contents["sub/f.tmp"]);
        }
        {
            Tree tree({"gone.tmp"});
            const ListedEntry entry = tree.List("gone.tmp");
            std::filesystem::remove((tree.dir / "root/gone.tmp").Bytes());
            EXPECT_EQ(act(what, entry, tree), ActResult::Changed);
        }
    }
    // A rule's own check at the act: no longer junk (e.g. just written).
    Tree tree({"f.tmp"});
    EXPECT_EQ(DeleteListed(tree.List("f.tmp"), [](const std::string&, const EntryInfo&) { return false; }),
        ActResult::Changed);
    EXPECT_TRUE(test::Exists(tree.dir / "root/f.tmp"));
}

// The file opened is checked, not only the status read before the open: a
// file renamed over the listed one between the two is never read (its
// content would be copied or rewritten as the listed file's).
TEST(FileIdentity, AFileSwappedInJustBeforeTheOpenIsNotRead)
{
    Tree tree({"f.txt"});
    const ListedEntry entry = tree.List("f.txt");
    const NativePath path = tree.dir / "root/f.txt";
    const StillListed swapIn = [&](const std::string&, const EntryInfo&) {
        WriteFile(path.Bytes() + ".new", "another program's file");
        std::filesystem::rename(path.Bytes() + ".new", path.Bytes());
        return true;
    };
    ReachedEntry at;
    fs::InputFile in;
    EXPECT_EQ(OpenListedFile(entry, at, in, swapIn), ActResult::Changed);
    EXPECT_EQ(ReadFile(path), "another program's file");
}

// Which status read at the act names the entry listed: everything that
// tells one file from another must agree.
TEST(FileIdentity, SameEntryTellsAnotherFileApart)
{
    fs::EntryStatus listed;
    listed.kind = fs::EntryKind::File;
    listed.device = 7;
    listed.inode = 42;
    listed.owner = 1000;
    listed.bornNs = 1'700'000'000'000'000'000;
    listed.changedNs = listed.bornNs + 5;
    using Change = void (*)(fs::EntryStatus&);
    const std::vector<std::tuple<const char*, Change, bool>> cases = {
        {"the same", [](fs::EntryStatus&) {}, true},
        {"written to since", [](fs::EntryStatus& s) { s.size += 10, s.changedNs += 9, s.modified += 1; }, true},
        {"gone", [](fs::EntryStatus& s) { s.kind = fs::EntryKind::Missing; }, false},
        {"a folder now", [](fs::EntryStatus& s) { s.kind = fs::EntryKind::Folder; }, false},
        {"another device", [](fs::EntryStatus& s) { s.device += 1; }, false},
        {"another inode", [](fs::EntryStatus& s) { s.inode += 1; }, false},
        {"another owner", [](fs::EntryStatus& s) { s.owner = 0; }, false},
        {"born later", [](fs::EntryStatus& s) { s.bornNs += 1; }, false},
        {"no birth time now", [](fs::EntryStatus& s) { s.bornNs = 0; }, false},
    };
    for (const auto& [what, change, same] : cases) {
        fs::EntryStatus now = listed;
        change(now);
        EXPECT_EQ(fs::SameEntry(listed, now), same) << what;
    }
    // Where the file system keeps no birth time, a status change tells.
    listed.bornNs = 0;
    fs::EntryStatus now = listed;
    EXPECT_TRUE(fs::SameEntry(listed, now));
    now.changedNs += 1;
    EXPECT_FALSE(fs::SameEntry(listed, now));
}

// The Trash: the entry and its record, a second entry of the same name
// beside the first, nothing replaced, the folders private.
TEST(FileIdentity, TrashKeepsEveryNameAndItsRecord)
{
    Tree first({"a/same.txt", "b/same.txt"});
    const NativePath trash = first.dir / "data/Trash/";
    ASSERT_EQ(TrashListed(first.List("a/same.txt"), trash), ActResult::Done);
    ASSERT_EQ(TrashListed(first.List("b/same.txt"), trash), ActResult::Done);
    EXPECT_EQ(ReadFile(trash / "files/same.txt"), first.contents["a/same.txt"]);
    EXPECT_EQ(ReadFile(trash / "files/same.txt.2"), first.contents["b/same.txt"]);
    const std::string info = ReadFile(trash / "info/same.txt.2.trashinfo");
    EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + first.dir.Path() + "root/b/same.txt\nDeletionDate=")) << info;
    EXPECT_EQ(fs::PermissionsOf(trash), 0700);
    EXPECT_EQ(fs::PermissionsOf(trash / "files"), 0700);

    Tree odd({"line\nbreak \xff.txt"});
    ASSERT_EQ(TrashListed(odd.List("line\nbreak \xff.txt"), trash), ActResult::Done);
    const std::string record = ReadFile(trash / "info/line\nbreak \xff.txt.trashinfo");
    EXPECT_NE(record.find("root/line%0Abreak%20%FF.txt\n"), std::string::npos) << record;

    // A Trash that is a link (or a file) is never used, nor is anything
    // else used in its place.
    Tree linked({"keep.tmp"});
    TempDir elsewhere;
    std::filesystem::create_directories((linked.dir / "data").Bytes());
    std::filesystem::create_directory_symlink(elsewhere.Path(), (linked.dir / "data/Trash").Bytes());
    EXPECT_EQ(TrashListed(linked.List("keep.tmp"), linked.dir / "data/Trash/"), ActResult::Failed);
    EXPECT_TRUE(test::Exists(linked.dir / "root/keep.tmp"));
    EXPECT_TRUE(fs::ListFolder(elsewhere.Native()).empty());
    EXPECT_FALSE(test::Exists("/.Trash-" + std::to_string(geteuid()) + "/files/keep.tmp"));

    // What is in the Trash already stays there, and says it was left.
    EXPECT_EQ(TrashListed(test::Listed(trash / "files/same.txt"), trash), ActResult::Skipped);
    EXPECT_EQ(ReadFile(trash / "files/same.txt"), first.contents["a/same.txt"]);
    EXPECT_FALSE(test::Exists(trash / "files/same.txt.3"));

    Tree kept({"kept.txt"});
    EXPECT_EQ(TrashListed(kept.List("kept.txt"), NativePath("relative/Trash/")), ActResult::Failed)
        << "a Trash is never made in the current folder";
    EXPECT_TRUE(test::Exists(kept.dir / "root/kept.txt"));
}
