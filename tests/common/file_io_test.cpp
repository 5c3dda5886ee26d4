#include "common/file_io.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

using namespace vantor;
using vantor::test::TempDir;

TEST(NativePath, BackslashesBecomeSeparators)
{
    EXPECT_EQ(ToNativePath("data\\game\\x.ini"), "data/game/x.ini");
    EXPECT_EQ(ToNativePath("data/game/"), "data/game/");
}

TEST(NativePath, GbkNamesBecomeUtf8AndBack)
{
    const std::string gbk = "data\\\xD6\xD0\xCE\xC4.ini"; // data\中文.ini
    EXPECT_EQ(ToNativePath(gbk), "data/\xE4\xB8\xAD\xE6\x96\x87.ini");
    EXPECT_EQ(FromNativePath("data/\xE4\xB8\xAD\xE6\x96\x87.ini"), "data/\xD6\xD0\xCE\xC4.ini");
}

TEST(NativePath, TrailByteEqualToBackslashIsPartOfTheCharacter)
{
    // 0x81 0x5C is one GBK character whose second byte is the backslash.
    const std::string native = ToNativePath("a\x81\x5C"
                                            "b");
    EXPECT_EQ(native.find('/'), std::string::npos);
    EXPECT_EQ(FromNativePath(native),
        "a\x81\x5C"
        "b");
}

TEST(AtomicWrite, ReplacesWholeAndKeepsPermissions)
{
    TempDir dir;
    const std::string path = dir / "target";
    test::WriteFile(path, "old content that is longer");
    ::chmod(path.c_str(), 0750);
    ASSERT_TRUE(WriteFileAtomic(path, "new"));
    EXPECT_EQ(test::ReadFile(path), "new");
    struct stat st {};
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(AtomicWrite, FailureLeavesTheTargetUntouched)
{
    TempDir dir;
    EXPECT_FALSE(WriteFileAtomic(dir / "no/such/folder/file", "x"));
    const std::string path = dir / "kept";
    test::WriteFile(path, "before");
    ::chmod(dir.Path().c_str(), 0500); // no new files in the folder
    const bool wrote = WriteFileAtomic(path, "after");
    ::chmod(dir.Path().c_str(), 0700);
    if (::geteuid() != 0) { // root ignores folder permissions
        EXPECT_FALSE(wrote);
        EXPECT_EQ(test::ReadFile(path), "before");
    }
}

TEST(AtomicWrite, CopyTakesTheSourcePermissions)
{
    TempDir dir;
    test::WriteFile(dir / "src", std::string(200000, 'x'));
    ::chmod((dir / "src").c_str(), 0755);
    test::WriteFile(dir / "dst", "old");
    ASSERT_TRUE(CopyFileAtomic(dir / "src", dir / "dst"));
    EXPECT_EQ(test::ReadFile(dir / "dst"), std::string(200000, 'x'));
    struct stat st {};
    ::stat((dir / "dst").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_FALSE(CopyFileAtomic(dir / "missing", dir / "dst"));
    EXPECT_EQ(test::ReadFile(dir / "dst"), std::string(200000, 'x'));
}

TEST(ReadFile, WholeFileOrFailure)
{
    TempDir dir;
    std::string bytes(3 * 65536 + 7, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 31);
    test::WriteFile(dir / "f", bytes);
    std::string out = "junk";
    ASSERT_TRUE(ReadFileBytes(dir / "f", out));
    EXPECT_EQ(out, bytes);
    EXPECT_FALSE(ReadFileBytes(dir / "missing", out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(FileExists(dir / "f"));
    EXPECT_FALSE(FileExists(dir.Path()));
    // A pipe is not a file: refused at once, never waited on for a writer.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(ReadFileBytes(dir / "pipe", out));
    EXPECT_FALSE(CopyFileAtomic(dir / "pipe", dir / "copy"));
}
