/*
 * Checks the paths the program builds for its own folder and for an installation, and the folders
 * it creates. The closing separator matters throughout: it marks a folder, while a last part
 * without one is taken as a file name. The folder tests work on the real disk under a temporary
 * folder. The InstallFolder tests compare names alone and need nothing to exist at /opt.
 */
#include "common/install_folder.h"
#include "common/program_folder.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vantor;
using vantor::test::TempDir;

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram)
{
    const NativePath folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.Bytes().back(), '/');
    // Holds only while the test program is itself named common_tests, since the link resolves to
    // the running binary.
    EXPECT_EQ(std::filesystem::path(folder.Bytes()) / "common_tests", std::filesystem::canonical("/proc/self/exe"));
}

TEST(InstallFolder, IsAlwaysAbsolute)
{
    // Nothing of an installation is named from the current folder.
    for (const char* relative : {"", "./", "data/", "opt\\vantor"})
        EXPECT_THROW(InstallFolder {NativePath(relative)}, std::invalid_argument) << relative;
}

TEST(CreateFolderPath, CreatesTheFoldersButNotTheFileName)
{
    TempDir dir;
    // A doubled separator, two folder names, then a file name.
    EXPECT_EQ(CreateFolderPath(dir / "one//two/file.txt"), 0);
    EXPECT_TRUE(test::IsDirectory(dir / "one"));
    EXPECT_TRUE(test::IsDirectory(dir / "one/two"));
    EXPECT_FALSE(test::Exists(dir / "one/two/file.txt"));

    EXPECT_EQ(CreateFolderPath(dir / "a/b/"), 0);
    EXPECT_TRUE(test::IsDirectory(dir / "a/b"));
    EXPECT_EQ(CreateFolderPath(dir / "a/b/"), 0) << "existing folders are fine";

    // A native name's backslash is one of its bytes, no separator.
    EXPECT_EQ(CreateFolderPath(dir / "c\\d/"), 0);
    EXPECT_TRUE(test::IsDirectory(dir / "c\\d"));
    EXPECT_FALSE(test::Exists(dir / "c"));
}

TEST(CreateFolderPath, RelativePathCreatesNothing)
{
    TempDir dir;
    const test::ScopedCurrentFolder here(dir.Path());
    EXPECT_EQ(CreateFolderPath(NativePath("rel/folder/")), 1);
    EXPECT_EQ(CreateFolderPath(NativePath()), 1);
    // The current folder is the temporary one, so a folder made from the relative path would show
    // up here.
    EXPECT_FALSE(test::Exists(dir / "rel"));
}

TEST(InstallFolder, NamesEveryFileFromItsRoot)
{
    const InstallFolder folder(NativePath("/opt/vantor"));
    EXPECT_EQ(folder.Root(), NativePath("/opt/vantor/")) << "the root ends with a separator";
    EXPECT_EQ(folder.Data(), NativePath("/opt/vantor/data/"));
    EXPECT_EQ(folder.GameData(), NativePath("/opt/vantor/data/game/"));
    EXPECT_EQ(folder.File("data\\main.htm"), NativePath("/opt/vantor/data/main.htm")) << "the program's separator";
    // An absolute name is taken as it stands, not put under the root.
    EXPECT_EQ(folder.File("/etc/elsewhere"), NativePath("/etc/elsewhere"));
    EXPECT_EQ(InstallFolder(NativePath("/opt/v/")).Root(), NativePath("/opt/v/"));
}
