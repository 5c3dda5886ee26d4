#include "common/file_io.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

using namespace vantor;
using vantor::test::TempDir;

TEST(NativePath, BackslashesBecomeSeparators)
{
    EXPECT_EQ(NativePath::FromProgramText("data\\game\\x.ini").Bytes(), "data/game/x.ini");
    EXPECT_EQ(NativePath::FromProgramText("data/game/").Bytes(), "data/game/");
}

TEST(NativePath, GbkNamesBecomeUtf8AndBack)
{
    const std::string gbk = "data\\\xD6\xD0\xCE\xC4.ini"; // data\中文.ini
    EXPECT_EQ(NativePath::FromProgramText(gbk).Bytes(), "data/\xE4\xB8\xAD\xE6\x96\x87.ini");
    EXPECT_EQ(NativePath("data/\xE4\xB8\xAD\xE6\x96\x87.ini").ProgramText(),
        std::optional<std::string>("data/\xD6\xD0\xCE\xC4.ini"));
}

// Only a native path that converts back to its own bytes has a program text.
TEST(NativePath, AProgramTextOnlyForNamesThatComeBackTheSame)
{
    EXPECT_EQ(NativePath("data/a.txt").ProgramText(), std::optional<std::string>("data/a.txt"));
    EXPECT_EQ(NativePath("data/\xE4\xB8\xAD.ini").ProgramText(), std::optional<std::string>("data/\xD6\xD0.ini"));
    for (const char* other : {"a\\b.txt", "\xFF\xFE.bin", "\xD3\xCE.txt", "x/\xE4\xB8"})
        EXPECT_EQ(NativePath(other).ProgramText(), std::nullopt) << other;
}

TEST(NativePath, TrailByteEqualToBackslashIsPartOfTheCharacter)
{
    // 0x81 0x5C is one GBK character whose second byte is the backslash.
    const NativePath native = NativePath::FromProgramText("a\x81\x5C"
                                                          "b");
    EXPECT_EQ(native.Bytes().find('/'), std::string::npos);
    EXPECT_EQ(native.ProgramText(),
        std::optional<std::string>("a\x81\x5C"
                                   "b"));
}

TEST(AtomicWrite, ReplacesWholeAndKeepsPermissions)
{
    TempDir dir;
    const NativePath path = dir / "target";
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

// A replacement takes the bits of the file it replaces, but not the set-ID
// bits, and never the bits of what a link at its name points at.
TEST(AtomicWrite, AReplacementTakesOnlyTheReplacedFilesOwnBits)
{
    TempDir dir;
    const unsigned fresh = 0644 & ~CurrentUmask();
    test::WriteFile(dir / "plain", "p");
    ::chmod((dir / "plain").c_str(), 0640);
    test::WriteFile(dir / "setid", "s");
    ::chmod((dir / "setid").c_str(), 06755);
    test::WriteFile(dir / "open", "o");
    ::chmod((dir / "open").c_str(), 0666);
    std::filesystem::create_symlink((dir / "open").Bytes(), (dir / "link").Bytes());
    struct Case {
        const char* name;
        unsigned mode;
    };
    for (const Case& c : {Case {"plain", 0640}, Case {"setid", 0755}, Case {"link", fresh}, Case {"missing", fresh}})
        EXPECT_EQ(ReplacementMode(dir / c.name, 0644), c.mode) << c.name;
}

TEST(AtomicWrite, FailureLeavesTheTargetUntouched)
{
    TempDir dir;
    EXPECT_FALSE(WriteFileAtomic(dir / "no/such/folder/file", "x"));
    const NativePath path = dir / "kept";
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
    EXPECT_FALSE(FileExists(dir.Native()));
    // A pipe is not a file: refused at once, never waited on for a writer.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(ReadFileBytes(dir / "pipe", out));
    EXPECT_FALSE(CopyFileAtomic(dir / "pipe", dir / "copy"));
}
