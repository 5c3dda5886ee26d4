#include "common/file_system.h"
#include "companions/package.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

using namespace vantor;
using vantor::test::Exists;
using vantor::test::ReadFile;
using vantor::test::TempDir;
using vantor::test::WriteFile;

namespace {

struct Item {
    std::string name;
    std::string data;
    // A size other than the data's makes the table disagree with the bytes that follow it.
    std::int32_t declaredSize = -1; // the size in the table; -1: the data's
};

// Appends the number as four bytes, lowest first, whatever the byte order of the machine: 28
// becomes 1C 00 00 00.
void put32(std::string& out, std::int32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> shift) & 0xFF));
}

// A package's bytes; the header's fields can be spoiled.
std::string package(
    const std::vector<Item>& items, std::int32_t version = 1, std::string magic = "DV", std::int32_t count = -1)
{
    // The header takes 28 bytes: version 4, magic 2, zeros 18, count 4. Each table entry takes
    // 264: size 4 and a zero-padded name field of 260. The data of all entries follows the whole
    // table, in the same order and with nothing between.
    std::string out;
    put32(out, version);
    out += magic;
    out.append(18, '\0');
    // A negative count stands for the real number of items, so a negative one cannot be written
    // through this argument.
    put32(out, count >= 0 ? count : static_cast<std::int32_t>(items.size()));
    for (const Item& i : items) {
        put32(out, i.declaredSize >= 0 ? i.declaredSize : static_cast<std::int32_t>(i.data.size()));
        std::string name = i.name;
        name.resize(260, '\0');
        out += name;
    }
    for (const Item& i : items)
        out += i.data;
    return out;
}

// Fills n bytes with a pattern that shifts as it goes on, so that swapped or repeated blocks show
// up. A plain i * 7 would repeat every 256 bytes; the added i / 251 makes byte 256 a 1 where byte
// 0 is 0.
std::string big(std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i * 7 + i / 251);
    return s;
}

} // namespace

TEST(UnpackPackage, FilesFoldersLogAndPieces)
{
    TempDir dir;
    const std::string data = big(3 * 30720 + 5);
    WriteFile(dir / "p.pak",
        package({{"reader.exe", "#!/bin/sh\necho hi\n"}, {"data\\sub\\big.bin", data}, {"readme.txt", "r"}}));
    ASSERT_EQ(UnpackPackage(dir / "p.pak", dir / "install/"), PackageResult::Unpacked);
    EXPECT_EQ(ReadFile(dir / "install/data/sub/big.bin"), data);
    EXPECT_EQ(ReadFile(dir / "install/readme.txt"), "r");
    EXPECT_EQ(ReadFile(dir / "install/install.log"),
        "[FILE] reader.exe\r\n[FILE] data\\sub\\big.bin\r\n[FILE] readme.txt\r\n");
    // A script or an ELF program gets its run bits; other files do not.
    EXPECT_NE(fs::PermissionsOf(dir / "install/reader.exe") & 0100, 0);
    EXPECT_EQ(fs::PermissionsOf(dir / "install/readme.txt") & 0111, 0);
    EXPECT_EQ(fs::ListFolder(dir / "install/").size(), 4U) << "no temporary files left";
}

TEST(UnpackPackage, RefusedPackagesWriteNothing)
{
    const struct {
        const char* what;
        std::string bytes;
        PackageResult result;
    } cases[] = {
        {"version 2", package({{"a", "x"}}, 2), PackageResult::WrongFormat},
        {"magic", package({{"a", "x"}}, 1, "DW"), PackageResult::WrongFormat},
        {"short header", std::string("\x01\0\0\0DV", 6), PackageResult::ReadError},
        {"huge count", package({{"a", "x"}}, 1, "DV", 0x7FFFFFFF), PackageResult::ReadError},
        {"size past the end", package({{"a", "x", 1000}}), PackageResult::ReadError},
        {"truncated data", package({{"a", "x"}, {"b", "yyyy"}}).substr(0, 28 + 2 * 264 + 3), PackageResult::ReadError},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir / "p.pak", c.bytes);
        EXPECT_EQ(UnpackPackage(dir / "p.pak", dir / "install/"), c.result) << c.what;
        EXPECT_FALSE(Exists(dir / "install")) << c.what;
    }
    TempDir dir;
    std::string negative = package({{"a", "x"}});
    negative[27] = '\x80'; // the count's sign bit
    WriteFile(dir / "p.pak", negative);
    EXPECT_EQ(UnpackPackage(dir / "p.pak", dir / "install/"), PackageResult::ReadError);
    EXPECT_EQ(UnpackPackage(dir / "missing.pak", dir / "install/"), PackageResult::CannotOpen);
    EXPECT_FALSE(Exists(dir / "install"));
}

TEST(UnpackPackage, BadEntriesAreSkippedAndTheRestIsRight)
{
    TempDir dir;
    std::filesystem::create_directories((dir / "install/locked").Bytes());
    std::filesystem::create_directories((dir / "outside").Bytes());
    std::filesystem::create_directory_symlink((dir / "outside").Bytes(), (dir / "install/link").Bytes());
    const std::vector<Item> items = {
        {"locked", "cannot replace a folder"},
        {"..\\escaped.txt", "no"},
        {"\\abs.txt", "no"},
        {"a\\..\\..\\up.txt", "no"},
        {"link\\through.txt", "no"},
        {"ok.txt\r\n[FILE] ..\\..\\victim", "no"},
        {"after.txt", big(40000)},
    };
    WriteFile(dir / "p.pak", package(items));
    ASSERT_EQ(UnpackPackage(dir / "p.pak", dir / "install/"), PackageResult::Unpacked);
    EXPECT_EQ(ReadFile(dir / "install/after.txt"), big(40000));
    EXPECT_TRUE(std::filesystem::is_directory((dir / "install/locked").Bytes()));
    EXPECT_FALSE(Exists(dir / "escaped.txt"));
    EXPECT_FALSE(Exists(dir / "up.txt"));
    EXPECT_FALSE(Exists(dir / "outside/through.txt"));
    EXPECT_FALSE(Exists("/abs.txt"));
    // The log still lists every entry but the one whose name would be two
    // lines of it.
    const std::string log = ReadFile(dir / "install/install.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 6);
    EXPECT_NE(log.find("[FILE] ..\\escaped.txt\r\n"), std::string::npos);
    EXPECT_EQ(log.find("victim"), std::string::npos) << log;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator((dir / "install").Bytes()), {}), 4)
        << "locked, link, after.txt, log";
}

TEST(UnpackPackage, NoLogNoUnpacking)
{
    TempDir dir;
    WriteFile(dir / "p.pak", package({{"a.txt", "x"}}));
    std::filesystem::create_directories((dir / "install/install.log/x").Bytes()); // a folder where the log goes
    EXPECT_EQ(UnpackPackage(dir / "p.pak", dir / "install/"), PackageResult::NoLog);
    EXPECT_FALSE(Exists(dir / "install/a.txt"));
}

TEST(EntryNames, Cases)
{
    // Both slashes separate parts, and a part that is exactly "." or ".." is refused, while
    // "..foo" is an ordinary name. Control bytes are refused because each name becomes a line of
    // the log.
    const struct {
        const char* name;
        bool safe;
    } cases[] = {{"a.exe", true}, {"data\\x.ini", true}, {"a/b", true}, {"", false}, {"..", false}, {"..\\x", false},
        {"x\\..\\y", false}, {"\\x", false}, {"/x", false}, {"c:\\x", false}, {"x\\.", false}, {"..foo", true},
        {"a\nb", false}, {"a\x01", false}, {"a\x7f", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;
}

TEST(BuildPackage, RoundTrip)
{
    TempDir dir;
    std::filesystem::create_directories((dir / "tree/data").Bytes());
    WriteFile(dir / "tree/prog.exe", "#!/bin/sh\n");
    WriteFile(dir / "tree/data/big.bin", big(70000));
    std::string error;
    ASSERT_TRUE(BuildPackage(dir / "tree", dir / "p.pak", error)) << error;
    std::vector<PackageEntry> entries;
    ASSERT_EQ(ReadPackageTable(dir / "p.pak", entries), PackageResult::Unpacked);
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].name, "data\\big.bin");
    EXPECT_EQ(entries[0].size, 70000);
    ASSERT_EQ(UnpackPackage(dir / "p.pak", dir / "out/"), PackageResult::Unpacked);
    EXPECT_EQ(ReadFile(dir / "out/data/big.bin"), big(70000));
    EXPECT_EQ(ReadFile(dir / "out/prog.exe"), "#!/bin/sh\n");

    // Names the unpacking would not write as they stand make no package.
    for (const char* name : {"\xff.exe", "a\x01b.txt", "back\\slash.txt"}) {
        const NativePath odd = dir / ("tree/" + std::string(name));
        WriteFile(odd, "x");
        error.clear();
        EXPECT_FALSE(BuildPackage(dir / "tree", dir / "q.pak", error)) << name;
        EXPECT_NE(error.find("UTF-8 text without a backslash or a control byte"), std::string::npos) << error;
        EXPECT_FALSE(Exists(dir / "q.pak")) << name;
        std::filesystem::remove(odd.Bytes());
    }

    // A link (to a file or to a folder, inside the tree or out of it) is
    // neither followed nor dropped without a word: no package.
    TempDir outside;
    WriteFile(outside / "secret.txt", "not the publisher's to publish");
    const std::vector<std::pair<std::string, std::string>> links = {{"tree/leak.txt", (outside / "secret.txt").Bytes()},
        {"tree/data/out", outside.Path()}, {"tree/copy.exe", (dir / "tree/prog.exe").Bytes()}};
    for (const auto& [link, target] : links) {
        std::filesystem::create_symlink(target, (dir / link).Bytes());
        error.clear();
        EXPECT_FALSE(BuildPackage(dir / "tree", dir / "q.pak", error)) << link;
        EXPECT_NE(error.find("folders and regular files only"), std::string::npos) << error;
        EXPECT_FALSE(Exists(dir / "q.pak")) << link;
        std::filesystem::remove((dir / link).Bytes());
    }
}

// A full disk is a failure, not a success: the file begun is not left half
// written and the result says so.
TEST(UnpackPackage, AFullDiskIsReported)
{
    TempDir dir;
    std::filesystem::create_directories((dir / "small").Bytes());
    if (geteuid() != 0
        || std::system(("mount -t tmpfs -o size=64k vantor-test '" + (dir / "small").Bytes() + "' 2>/dev/null").c_str())
            != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    WriteFile(dir / "p.pak", package({{"small.txt", "fits"}, {"big.bin", big(200000)}}));
    const PackageResult result = UnpackPackage(dir / "p.pak", dir / "small/");
    const bool bigThere = Exists(dir / "small/big.bin");
    const std::string small = ReadFile(dir / "small/small.txt");
    std::system(("umount '" + (dir / "small").Bytes() + "'").c_str());
    EXPECT_EQ(result, PackageResult::WriteError);
    EXPECT_FALSE(bigThere);
    EXPECT_EQ(small, "fits");
}
