#include "common/build_beside.h"
#include "common/file_system.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

using namespace vantor;
using vantor::test::TempDir;

namespace {

constexpr const char* kMark = ".build-mark";

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names = fs::ListFolder(NativePath(folder));
    std::sort(names.begin(), names.end());
    return names;
}

// A file, with the folders above it.
void put(const std::string& path, std::string_view bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    test::WriteFile(path, bytes);
}

} // namespace

// The new folder takes the target's place whole; the old folder, handed to
// the caller at its new name first, is then gone, and so is the mark.
TEST(BuildBeside, TheNewFolderReplacesTheOldWhole)
{
    TempDir dir;
    put((dir / "site/old.txt").Bytes(), "old");
    std::string judged;
    {
        fs::BuildBeside beside(dir / "site", kMark);
        ASSERT_TRUE(beside.IsOpen());
        EXPECT_TRUE(beside.Path().Bytes().starts_with((dir / ".site.new-").Bytes())) << beside.Path();
        EXPECT_EQ(beside.Path().size(), (dir / ".site.new-XXXXXX/").size()) << beside.Path();
        EXPECT_EQ(namesIn(beside.Path().Bytes()), std::vector<std::string> {kMark});
        put(beside.Path().Bytes() + "new.txt", "new");
        const auto swap = beside.SwapIn([&](const NativePath& old) {
            judged = old.Bytes();
            return test::ReadFile(old / "old.txt") == "old";
        });
        EXPECT_EQ(swap, fs::BuildBeside::Swap::Replaced);
        EXPECT_EQ(judged + "/", beside.Path().Bytes()) << "the old folder at the new one's name, as an entry";
    }
    EXPECT_EQ(namesIn((dir / "site").Bytes()), std::vector<std::string> {"new.txt"});
    EXPECT_EQ(namesIn(dir.Path()), std::vector<std::string> {"site"});
}

// A missing target, even in a missing parent, is simply the new folder.
TEST(BuildBeside, AMissingTargetBecomesTheNewFolder)
{
    TempDir dir;
    fs::BuildBeside beside(dir / "a/b/site", kMark);
    ASSERT_TRUE(beside.IsOpen());
    put(beside.Path().Bytes() + "new.txt", "new");
    bool asked = false;
    EXPECT_EQ(beside.SwapIn([&](const NativePath&) { return asked = true; }), fs::BuildBeside::Swap::Replaced);
    EXPECT_FALSE(asked) << "nothing was there to judge";
    EXPECT_EQ(namesIn((dir / "a/b/site").Bytes()), std::vector<std::string> {"new.txt"});
    EXPECT_EQ(namesIn((dir / "a/b").Bytes()), std::vector<std::string> {"site"});
}

// A build that ends without the swap (it failed, or threw) leaves the target
// as it was and nothing beside it.
TEST(BuildBeside, ABuildNotSwappedInLeavesNothing)
{
    TempDir dir;
    put((dir / "site/old.txt").Bytes(), "old");
    {
        fs::BuildBeside beside(dir / "site", kMark);
        ASSERT_TRUE(beside.IsOpen());
        put(beside.Path().Bytes() + "half.txt", "half");
    }
    EXPECT_EQ(namesIn(dir.Path()), std::vector<std::string> {"site"});
    EXPECT_EQ(test::ReadFile(dir / "site/old.txt"), "old");

    // Nothing to move: the target stays as it was.
    fs::BuildBeside gone(dir / "site", kMark);
    ASSERT_TRUE(gone.IsOpen());
    ASSERT_TRUE(fs::RemoveTree(gone.Path()));
    EXPECT_EQ(gone.SwapIn([](const NativePath&) { return true; }), fs::BuildBeside::Swap::NotMoved);
    EXPECT_EQ(namesIn((dir / "site").Bytes()), std::vector<std::string> {"old.txt"});
}

// What a killed build left (a marked folder of that very shape) goes; what
// merely looks like it stays.
TEST(BuildBeside, OnlyWhatAKilledBuildMarkedIsCleared)
{
    TempDir dir;
    put((dir / (".site.new-Ab12Cd/" + std::string(kMark))).Bytes(), "");
    put((dir / ".site.new-Ab12Cd/half.txt").Bytes(), "half");
    put((dir / ".site.new-unmark/thesis.txt").Bytes(), "mine");
    put((dir / (".site.new-old/" + std::string(kMark))).Bytes(), "");
    put((dir / (".other.new-Ab12Cd/" + std::string(kMark))).Bytes(), "");
    put((dir / ("elsewhere/" + std::string(kMark))).Bytes(), "");
    std::filesystem::create_directory_symlink((dir / "elsewhere").Bytes(), (dir / ".site.new-link12").Bytes());
    put((dir / ".site.new-file12").Bytes(), "a file");
    const std::vector<std::string> kept {
        ".other.new-Ab12Cd", ".site.new-file12", ".site.new-link12", ".site.new-old", ".site.new-unmark", "elsewhere"};

    fs::BuildBeside beside(dir / "site", kMark);
    ASSERT_TRUE(beside.IsOpen());
    std::vector<std::string> names = namesIn(dir.Path());
    names.erase(
        std::remove(names.begin(), names.end(), std::filesystem::path(beside.Path().Bytes()).parent_path().filename()),
        names.end());
    EXPECT_EQ(names, kept);
    EXPECT_EQ(test::ReadFile(dir / ".site.new-unmark/thesis.txt"), "mine");
    EXPECT_TRUE(test::Exists(dir / ("elsewhere/" + std::string(kMark)))) << "a link is never followed";
}

// What the caller does not replace, and anything at the target that is not
// a folder of its own (a link to one, a file), is put back whole.
TEST(BuildBeside, WhatIsNotReplacedIsPutBack)
{
    TempDir dir;
    put((dir / "elsewhere/precious.txt").Bytes(), "precious");
    const struct {
        const char* what;
        void (*make)(const std::string& target, const std::string& elsewhere);
        bool replaceable;
    } cases[] = {
        {"a folder the caller refuses",
            [](const std::string& target, const std::string&) { put(target + "/thesis.txt", "thesis"); }, false},
        {"a link to a folder",
            [](const std::string& target, const std::string& elsewhere) {
                std::filesystem::create_directory_symlink(elsewhere, target);
            },
            true},
        {"a file", [](const std::string& target, const std::string&) { put(target, "a file"); }, true},
    };
    for (const auto& c : cases) {
        const NativePath target = dir / "site";
        std::filesystem::remove_all(target.Bytes());
        fs::BuildBeside beside(target, kMark);
        ASSERT_TRUE(beside.IsOpen()) << c.what;
        put(beside.Path().Bytes() + "new.txt", "new");
        // What is at the target is made (or changed) while the build runs.
        c.make(target.Bytes(), (dir / "elsewhere").Bytes());
        const fs::EntryKind before = fs::KindOfLink(target);
        EXPECT_EQ(beside.SwapIn([&](const NativePath&) { return c.replaceable; }), fs::BuildBeside::Swap::TargetChanged)
            << c.what;
        EXPECT_EQ(fs::KindOfLink(target), before) << c.what;
        EXPECT_FALSE(test::Exists(target.Bytes() + "/new.txt")) << c.what;
        EXPECT_EQ(namesIn(dir.Path()), (std::vector<std::string> {"elsewhere", "site"})) << c.what;
        EXPECT_EQ(test::ReadFile(dir / "elsewhere/precious.txt"), "precious") << c.what;
    }
    EXPECT_EQ(test::ReadFile(dir / "site"), "a file");
}
