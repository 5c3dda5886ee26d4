#include "common/md5.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace vantor;
using vantor::test::TempDir;

namespace {

// Byte i is (i * 7 + 3) mod 256, so the data starts 3, 10, 17 and repeats after 256 bytes. The
// digests in kPatterns hold for this formula only: change one and the other must follow.
std::string patternBytes(std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return s;
}

// The length is taken with strlen, so a message with a zero byte inside would be cut there.
struct Vector {
    const char* message;
    const char* digest;
};

// The test suite of the MD5 standard.
const Vector kStandard[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
        "57edf4a22be3c955ac49da2e2107b67a"},
};

// Lengths around the padding boundaries (55/56 bytes, one and two blocks) and
// the 1024-byte read chunk, with digests from an independent implementation.
const std::pair<std::size_t, const char*> kPatterns[] = {
    {55, "52c0e574e1198de5fe3f8f11440dcb1b"},
    {56, "46c9907fc908ee68b1e7b8e71286a518"},
    {63, "a62f6d59e837867693f042f5b8f5a236"},
    {64, "7160b8fb5e9e4023d549c3971fbaeead"},
    {65, "70bd662e7aefbda85a0f7244167b7897"},
    {1024, "a66351d9c8f941b70a02eaf9c41e69c3"},
    {1025, "ee57403eb3428e1a0be41fad4a70b174"},
    {1000000, "4e8560dbecc9d8178fccd03632c646cb"},
};

} // namespace

TEST(Md5, StandardTestSuite)
{
    for (const auto& v : kStandard)
        EXPECT_EQ(CMd5::HexOf(v.message, std::strlen(v.message)), v.digest) << '"' << v.message << '"';
}

TEST(Md5, UpdateInPiecesGivesTheSameDigest)
{
    const std::string data = patternBytes(1000);
    // Blocks are 64 bytes: 0 makes the first piece empty, 63, 64 and 65 end just before, on and
    // after a block, and 999 leaves one byte for the second piece.
    for (std::size_t split : {0u, 1u, 55u, 63u, 64u, 65u, 128u, 999u}) {
        CMd5 md5;
        md5.Update(data.data(), split);
        md5.Update(data.data() + split, data.size() - split);
        std::string hex;
        md5.FinalHex(hex);
        EXPECT_EQ(hex, CMd5::HexOf(data.data(), data.size())) << "split at " << split;
    }
}

TEST(Md5, FinalResetsForTheNextMessage)
{
    CMd5 md5;
    md5.Update("abc", 3);
    std::string first;
    md5.FinalHex(first);
    std::string second;
    md5.FinalHex(second);
    EXPECT_EQ(first, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(second, "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(FileDigest, FilesOfBoundaryLengths)
{
    TempDir dir;
    for (const auto& [length, digest] : kPatterns) {
        const NativePath path = dir / ("f" + std::to_string(length));
        test::WriteFile(path, patternBytes(length));
        std::string buffer;
        ASSERT_EQ(FileDigest(path, buffer), 0);
        EXPECT_EQ(buffer, digest) << length << " bytes";
    }
    test::WriteFile(dir / "empty", "");
    std::string buffer;
    EXPECT_EQ(FileDigest(dir / "empty", buffer), 0);
    EXPECT_EQ(buffer, "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(FileDigest, MissingFileOrFolderLeavesTheBufferAlone)
{
    TempDir dir;
    std::string buffer = "kept";
    EXPECT_EQ(FileDigest(dir / "missing", buffer), -1);
    EXPECT_EQ(buffer, "kept");
    // A folder is no file: it never passes for an empty one (whose digest a
    // manifest entry could name).
    EXPECT_EQ(FileDigest(dir.Native(), buffer), -1);
    EXPECT_EQ(buffer, "kept");
}

TEST(FileDigest, AppendsToTextAlreadyInTheBuffer)
{
    TempDir dir;
    test::WriteFile(dir / "abc", "abc");
    std::string buffer = "x:";
    ASSERT_EQ(FileDigest(dir / "abc", buffer), 0);
    EXPECT_EQ(buffer, "x:900150983cd24fb0d6963f7d28e17f72");
}

TEST(FileDigest, DigestsCompareWithoutLetterCase)
{
    EXPECT_TRUE(DigestsEqual("900150983CD24FB0D6963F7D28E17F72", "900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_FALSE(DigestsEqual("900150983cd24fb0d6963f7d28e17f72", "900150983cd24fb0d6963f7d28e17f7"));
    EXPECT_FALSE(DigestsEqual("", "d41d8cd98f00b204e9800998ecf8427e"));
}
