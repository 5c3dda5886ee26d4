/*
 * Builds small archives, unpacks their first entry into temporary folders and checks what is on
 * disk afterwards. ExtractFirstEntry() puts the entry beside the archive, ExtractFirstEntryTo()
 * into a given folder, optionally with a limit on the unpacked bytes; 0 means written and 1
 * refused or failed. A refused entry must leave earlier files as they were. Several tests forge
 * their archive by changing its bytes after it is written, others use names, links and pipes that
 * would lead the entry elsewhere.
 */
#include "common/file_io.h"
#include "common/md5.h"
#include "common/zip_extract.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "support/zip_maker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <ctime>

#include <sys/stat.h>

using namespace vantor;
using vantor::test::TempDir;
using vantor::test::ZipEntry;

namespace {

struct Extracted {
    int result;
    NativePath outPath;
};

// The entry goes into the archive's own folder. The path comes back with the result because tests
// of failures expect it to be empty.
Extracted extract(const std::string& archive)
{
    NativePath out;
    const int rc = ExtractFirstEntry(NativePath(archive), out);
    return {rc, out};
}

} // namespace

TEST(ZipExtract, StoredAndDeflatedEntriesAroundThePieceSize)
{
    TempDir dir;
    for (bool deflate : {false, true}) {
        // An empty entry, sizes at and just past the 10240-byte piece, and one of many pieces. The
        // names are reused, so the empty deflated entry must also replace the 300000 bytes left by
        // the stored pass.
        for (std::size_t size : {0u, 1u, 10240u, 10241u, 300000u}) {
            const std::string data = test::PatternBytes(size);
            const NativePath archive = dir / "a.zip";
            ASSERT_TRUE(test::MakeZip(archive, {{.name = "entry.bin", .data = data, .deflate = deflate}}));
            const Extracted e = extract(archive.Bytes());
            EXPECT_EQ(e.result, 0) << size << (deflate ? " deflated" : " stored");
            EXPECT_EQ(e.outPath, dir / "entry.bin");
            EXPECT_EQ(test::ReadFile(dir / "entry.bin"), data) << size;
        }
    }
}

TEST(ZipExtract, OnlyTheFirstEntryAndItOverwrites)
{
    TempDir dir;
    // Longer than the new content: written over without truncating, it would read "oneolder,
    // longer file".
    test::WriteFile(dir / "first.txt", "an older, longer file");
    ASSERT_TRUE(
        test::MakeZip(dir / "two.zip", {{.name = "first.txt", .data = "one"}, {.name = "second.txt", .data = "two"}}));
    EXPECT_EQ(extract((dir / "two.zip").Bytes()).result, 0);
    EXPECT_EQ(test::ReadFile(dir / "first.txt"), "one");
    EXPECT_FALSE(test::Exists(dir / "second.txt"));
}

TEST(ZipExtract, ReadOnlyEntryEndsUpWritableWithTheArchivedTime)
{
    TempDir dir;
    // Bit 0 is the DOS read-only attribute. Unix archives keep the file mode in the upper 16 bits,
    // hence the shifts below: 0100444 is a regular file without any write permission.
    ZipEntry dosReadOnly {.name = "ro.txt", .data = "r", .externalAttributes = 0x01};
    ZipEntry unixReadOnly {.name = "ux.txt", .data = "u", .externalAttributes = 0100444u << 16, .madeByUnix = true};
    ZipEntry unixProgram {
        .name = "prog", .data = "#!/bin/sh\n", .externalAttributes = 0100555u << 16, .madeByUnix = true};
    for (const auto& entry : {dosReadOnly, unixReadOnly, unixProgram}) {
        ASSERT_TRUE(test::MakeZip(dir / "a.zip", {entry}));
        ASSERT_EQ(extract((dir / "a.zip").Bytes()).result, 0) << entry.name;
        struct stat st {};
        ASSERT_EQ(::stat((dir / entry.name).c_str(), &st), 0);
        EXPECT_TRUE(st.st_mode & S_IWUSR) << entry.name << " is writable";
        EXPECT_EQ((st.st_mode & S_IXUSR) != 0, entry.name == "prog") << entry.name;
        std::tm tm {};
        // 4 March 2011, 05:06:08 local time, with months counted from 0. Zip times step by two
        // seconds, so an even second is held exactly; tm_isdst = -1 lets mktime() work out summer
        // time.
        tm.tm_year = 2011 - 1900;
        tm.tm_mon = 2;
        tm.tm_mday = 4;
        tm.tm_hour = 5;
        tm.tm_min = 6;
        tm.tm_sec = 8;
        tm.tm_isdst = -1;
        EXPECT_EQ(st.st_mtime, std::mktime(&tm)) << entry.name;
    }
}

TEST(ZipExtract, DamagedOrHostileArchivesFail)
{
    TempDir dir;
    const std::string data = test::PatternBytes(50000);
    ASSERT_TRUE(test::MakeZip(dir / "good.zip", {{.name = "g.bin", .data = data, .deflate = false}}));
    std::string bytes = test::ReadFile(dir / "good.zip");
    // The fixed part of the local header takes 30 bytes and the name "g.bin" 5, so index 1035 is
    // well inside the 50000 bytes of data. XOR with a nonzero value always changes the byte.
    bytes[30 + 5 + 1000] ^= 0x55; // inside the stored data: the CRC no longer matches
    test::WriteFile(dir / "crc.zip", bytes);
    test::WriteFile(dir / "g.bin", "what was there");
    const Extracted crc = extract((dir / "crc.zip").Bytes());
    EXPECT_EQ(crc.result, 1);
    EXPECT_EQ(crc.outPath, NativePath());
    EXPECT_EQ(test::ReadFile(dir / "g.bin"), "what was there") << "a failed entry replaces nothing";

    test::WriteFile(dir / "junk.zip", "this is not a zip archive at all");
    EXPECT_EQ(extract((dir / "junk.zip").Bytes()).result, 1);
    EXPECT_EQ(extract((dir / "missing.zip").Bytes()).result, 1);

    // Climbing, absolute and drive names, with either separator. "a/../../b.txt" enters a, leaves
    // it and then climbs one folder above the start.
    for (const char* name : {"../escape.txt", "/tmp/abs.txt", "a/../../b.txt", "..\\win.txt", "C:\\x.txt"}) {
        ASSERT_TRUE(test::MakeZip(dir / "evil.zip", {{.name = name, .data = "x"}}));
        const Extracted e = extract((dir / "evil.zip").Bytes());
        EXPECT_EQ(e.result, 1) << name;
        EXPECT_EQ(e.outPath, NativePath()) << name;
    }
}

// A zero byte ends a name for the system: "..\0x/esc.txt" would be written
// as "../esc.txt". Such names, and those with other control bytes, are refused.
TEST(ZipExtract, NamesWithControlBytesAreRefused)
{
    TempDir dir;
    // Two folders deep, so a name that climbs one or two levels would land inside dir, where the
    // checks below look for it.
    const NativePath unpack = dir / "a/unpack/";
    std::filesystem::create_directories(unpack.Bytes());
    for (const std::string& name :
        {std::string("..\0x/esc.txt", 12), std::string("a\0/../../esc.txt", 16), std::string("tab\there.txt")}) {
        // minizip writes names up to a zero byte: write a stand-in of the same
        // length and put the real bytes in place in both headers.
        std::string standIn = name;
        std::replace(standIn.begin(), standIn.end(), '\0', 'Z');
        ASSERT_TRUE(test::MakeZip(dir / "nul.zip", {{.name = standIn, .data = "x"}}));
        std::string bytes = test::ReadFile(dir / "nul.zip");
        // The name stands in the local header and again in the central directory. The equal length
        // keeps the stored offsets and sizes valid.
        for (std::size_t at = bytes.find(standIn); at != std::string::npos; at = bytes.find(standIn, at + 1))
            bytes.replace(at, name.size(), name);
        test::WriteFile(dir / "nul.zip", bytes);

        NativePath out;
        EXPECT_EQ(ExtractFirstEntryTo(dir / "nul.zip", unpack, out), 1) << name;
        EXPECT_EQ(out, NativePath());
        EXPECT_FALSE(std::filesystem::exists((dir / "a/esc.txt").Bytes()));
        EXPECT_FALSE(std::filesystem::exists((dir / "esc.txt").Bytes()));
        EXPECT_TRUE(std::filesystem::is_empty(unpack.Bytes())) << name;
    }
}

TEST(ZipExtract, AnEntryNamedLikeTheArchiveIsRefused)
{
    TempDir dir;
    ASSERT_TRUE(test::MakeZip(dir / "self.zip", {{.name = "self.zip", .data = "not the archive"}}));
    const std::string archive = test::ReadFile(dir / "self.zip");
    EXPECT_EQ(extract((dir / "self.zip").Bytes()).result, 1);
    EXPECT_EQ(test::ReadFile(dir / "self.zip"), archive) << "the archive is not truncated";
}

TEST(ZipExtract, AnEntryInAFolderLandsInThatFolder)
{
    TempDir dir;
    std::filesystem::create_directory((dir / "unpack").Bytes());
    // The folder game is not there beforehand, so extraction has to make it. A backslash in an
    // entry name separates folders, so the second name ends up in game/deep.
    for (const char* name : {"game/z.txt", "game\\deep\\z.txt"}) {
        ASSERT_TRUE(test::MakeZip(dir / "f.zip", {{.name = name, .data = "zzz"}}));
        NativePath out;
        ASSERT_EQ(ExtractFirstEntryTo(dir / "f.zip", dir / "unpack/", out), 0) << name;
        EXPECT_EQ(test::ReadFile(out), "zzz") << name;
        EXPECT_TRUE(out.Bytes().starts_with((dir / "unpack/game/").Bytes())) << out;
    }
}

// An entry that is not written leaves no folder it made on the way; folders
// that were there stay.
TEST(ZipExtract, AFailedEntryLeavesNoFolderItMade)
{
    TempDir dir;
    const NativePath unpack = dir / "unpack/";
    std::filesystem::create_directories((unpack / "kept").Bytes());
    ASSERT_TRUE(test::MakeZip(dir / "big.zip", {{.name = "kept/new/deeper/x.txt", .data = std::string(100, 'x')}}));
    NativePath out;
    // A limit of 10 refuses the 100 bytes. The folders new and deeper must be gone afterwards,
    // while kept stays although it is empty too.
    EXPECT_EQ(ExtractFirstEntryTo(dir / "big.zip", unpack, out, 10), 1);
    EXPECT_TRUE(std::filesystem::is_directory((unpack / "kept").Bytes()));
    EXPECT_TRUE(std::filesystem::is_empty((unpack / "kept").Bytes()));
    EXPECT_EQ(ExtractFirstEntryTo(dir / "big.zip", unpack, out, 1000), 0);
    EXPECT_EQ(test::ReadFile(unpack / "kept/new/deeper/x.txt"), std::string(100, 'x'));
}

TEST(ZipExtract, EntryNamesInsideTheFolderAreSafe)
{
    // Dots are judged by whole parts of the name: "a..b" and "..a" are plain names, while "a/.."
    // is refused below although it climbs no higher than the folder itself.
    for (const char* name : {"a.txt", "sub/a.txt", "a..b", "..a", "sub\\a"})
        EXPECT_TRUE(IsSafeRelativePath(name)) << name;
    for (const char* name : {"", "..", "../a", "a/..", "/a", "\\a", "D:a"})
        EXPECT_FALSE(IsSafeRelativePath(name)) << name;
}

// An entry is never unpacked past the bytes its caller takes: one that says
// it is larger writes nothing, one that says less than it holds stops there.
TEST(ZipExtract, AnEntryStopsAtTheBytesTheCallerTakes)
{
    TempDir dir;
    constexpr std::int64_t kTaken = 1000;
    ASSERT_TRUE(test::MakeZip(dir / "big.zip", {{.name = "big.bin", .data = std::string(4 << 20, 'z')}}));
    NativePath out;
    EXPECT_EQ(ExtractFirstEntryTo(dir / "big.zip", dir.Native(), out, kTaken), 1);
    EXPECT_FALSE(test::Exists(dir / "big.bin")) << "refused before anything was written";

    // The same archive with both headers saying the entry holds 1000 bytes.
    std::string bytes = test::ReadFile(dir / "big.zip");
    // Writes kTaken as four little-endian bytes at an offset from the first match of the
    // signature: 1000 = 0x3E8 becomes E8 03 00 00. A failing ASSERT in here leaves only the
    // lambda, not the test.
    const auto setSize = [&](const char* signature, std::size_t offset) {
        const std::size_t at = bytes.find(signature);
        ASSERT_NE(at, std::string::npos);
        for (int i = 0; i < 4; ++i)
            bytes[at + offset + i] = static_cast<char>((kTaken >> (8 * i)) & 0xFF);
    };
    // The uncompressed size lies 22 bytes into a local file header and 24 into a central directory
    // record. Both are changed so that they agree with each other.
    setSize("PK\x03\x04", 22);
    setSize("PK\x01\x02", 24);
    test::WriteFile(dir / "lying.zip", bytes);
    // The stated size now fits the limit, so the limit has to act while the entry unpacks.
    EXPECT_EQ(ExtractFirstEntryTo(dir / "lying.zip", dir.Native(), out, kTaken), 1);
    EXPECT_FALSE(test::Exists(dir / "big.bin")) << "nothing is left of a failed entry";

    // Within the bound, and the bound an archive of an entry may take.
    ASSERT_TRUE(test::MakeZip(dir / "fits.zip", {{.name = "fits.bin", .data = std::string(kTaken, 'f')}}));
    EXPECT_EQ(ExtractFirstEntryTo(dir / "fits.zip", dir.Native(), out, kTaken), 0);
    const std::string random = test::PatternBytes(300000);
    // Stored data is not compressed, so the archive is larger than its 300000 bytes by the
    // headers, and ArchiveBound() has to leave room for them.
    ASSERT_TRUE(test::MakeZip(dir / "stored.zip", {{.name = "s.bin", .data = random, .deflate = false}}));
    EXPECT_LE(static_cast<std::int64_t>(std::filesystem::file_size((dir / "stored.zip").Bytes())),
        ArchiveBound(static_cast<std::int64_t>(random.size())));
}

// An entry is written beside its name and renamed over it: a link of that
// name is replaced (its target untouched), a pipe too (never written into,
// never waited on), and a folder on the way that is a link is not entered.
TEST(ZipExtract, NeitherThroughALinkNorIntoAPipe)
{
    TempDir dir;
    std::filesystem::create_directories((dir / "unpack").Bytes());
    std::filesystem::create_directories((dir / "elsewhere").Bytes());
    test::WriteFile(dir / "elsewhere/x.txt", "not to be touched");
    std::filesystem::create_symlink((dir / "elsewhere/x.txt").Bytes(), (dir / "unpack/x.txt").Bytes());
    ASSERT_TRUE(test::MakeZip(dir / "x.zip", {{.name = "x.txt", .data = "from the archive"}}));
    NativePath out;
    EXPECT_EQ(ExtractFirstEntryTo(dir / "x.zip", dir / "unpack/", out), 0);
    EXPECT_EQ(test::ReadFile(dir / "elsewhere/x.txt"), "not to be touched");
    EXPECT_FALSE(std::filesystem::is_symlink((dir / "unpack/x.txt").Bytes()));
    EXPECT_EQ(test::ReadFile(dir / "unpack/x.txt"), "from the archive");

    // Opening a pipe to write normally blocks until someone reads, so an extraction that opened
    // this name would hang the test.
    ASSERT_EQ(::mkfifo((dir / "unpack/p.txt").c_str(), 0600), 0);
    ASSERT_TRUE(test::MakeZip(dir / "p.zip", {{.name = "p.txt", .data = "a file"}}));
    EXPECT_EQ(ExtractFirstEntryTo(dir / "p.zip", dir / "unpack/", out), 0);
    EXPECT_EQ(test::ReadFile(dir / "unpack/p.txt"), "a file");

    // Here the link is a folder on the way and not the entry's own name, so the entry is refused
    // instead of the link being replaced.
    std::filesystem::create_directory_symlink((dir / "elsewhere").Bytes(), (dir / "unpack/game").Bytes());
    ASSERT_TRUE(test::MakeZip(dir / "g.zip", {{.name = "game/y.txt", .data = "y"}}));
    EXPECT_EQ(ExtractFirstEntryTo(dir / "g.zip", dir / "unpack/", out), 1);
    EXPECT_FALSE(test::Exists(dir / "elsewhere/y.txt"));
}
