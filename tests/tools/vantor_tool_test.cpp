/*
 * Drives the vantor-tool commands and checks the exit code, both output streams and the files left
 * on disk. Nearly all the tests call tool::RunTool in this process through run(), so environment
 * variables and the umask set by a test reach the command directly; the site server is the
 * exception and runs as a child process. Tests that need files build a small installation, release
 * or site in a temporary folder and then run commands on it in sequence, so later steps often rest
 * on what earlier ones left. Across the commands, exit code 2 marks bad usage, 1 a failure while
 * working and 0 success, with further codes for downloads, packages and empty searches.
 */
#include "common/file_io.h"
#include "common/md5.h"
#include "common/release_signature.h"
#include "common/zip_extract.h"
#include "core/charsets.h"
#include "core/section_file.h"
#include "filetools/batch_tool.h"
#include "filetools/find_tool.h"
#include "plans/plan_file.h"
#include "support/child_process.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "support/zip_maker.h"
#include "vantor_tool/commands.h"
#include "vantor_tool/site.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

using namespace vantor;
using vantor::test::TempDir;

namespace {

// What one command left behind. run() fills it by position, so the order of the three fields must
// stay code, standard output, standard error.
struct Result {
    int code;
    std::string out;
    std::string err;
};

// Calls the tool as main would, but without the program name: args[0] is the command or a leading
// option. Both streams are new for every call, so text from one command cannot satisfy a check on
// the next. The call shares this process's environment, umask and user, which is what the junk,
// batch and umask tests depend on.
Result run(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int code = tool::RunTool(args, out, err);
    return {code, out.str(), err.str()};
}

// Gives the same n bytes for the same seed on every run, since the output of std::mt19937 is fixed
// by the C++ standard. A failure can therefore be repeated exactly. Zero bytes occur in the
// result, and n = 0 gives an empty string.
std::string randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    // The cast keeps the low 8 bits of each 32-bit number, so the data covers the whole byte range
    // and not just printable text.
    for (auto& c : s)
        c = static_cast<char>(gen());
    return s;
}

} // namespace

// Uses the system's md5sum as the reference instead of stored digests, so both the digests and the
// layout of the lines are compared with a second implementation.
TEST(Tool, DigestAgreesWithMd5sum)
{
    TempDir dir;
    std::vector<std::string> args {"digest"};
    // The sizes cover an empty file, both sides of the 1 KiB boundary and a file of 5 MiB plus 3
    // bytes (5242883), which ends off any round block size. Each size also serves as the seed and
    // as part of the file's name.
    for (std::size_t size : {0u, 1024u, 1025u, 5u * 1024 * 1024 + 3}) {
        const NativePath path = dir / ("f" + std::to_string(size));
        test::WriteFile(path, randomBytes(size, static_cast<unsigned>(size)));
        args.push_back(path.Bytes());
    }
    const Result r = run(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    // md5sum is started from /, so the paths must be absolute to name the same files for both
    // programs. The loop below starts at 1 because args[0] is the command word "digest".
    std::string command = "cd / && md5sum";
    for (std::size_t i = 1; i < args.size(); ++i)
        command += " '" + args[i] + "'";
    // Whole outputs are compared, which also pins the order of the files to the order of the
    // arguments.
    EXPECT_EQ(r.out, test::CommandOutput(command));
}

// The missing file is given first: if the command stopped at the first error, the digest of abc
// would be absent from the output. The exit code still reports that something failed.
TEST(Tool, DigestReportsUnreadableFilesAndGoesOn)
{
    TempDir dir;
    test::WriteFile(dir / "abc", "abc");
    const Result r = run({"digest", (dir / "missing").Bytes(), (dir / "abc").Bytes()});
    EXPECT_EQ(r.code, 1);
    // This is the well-known MD5 of the three bytes "abc", followed by two spaces and the path as
    // given. The failure goes to standard error, so standard output stays a clean list that
    // md5sum's own readers can parse.
    EXPECT_EQ(r.out, "900150983cd24fb0d6963f7d28e17f72  " + (dir / "abc").Bytes() + "\n");
    EXPECT_EQ(r.err, "vantor-tool: cannot read " + (dir / "missing").Bytes() + "\n");
}

// Markers and values are read from a file in GBK with CRLF line ends, and printed with plain line
// feeds.
TEST(Tool, SectionGetAndList)
{
    TempDir dir;
    // The address is surrounded by spaces to show that they are trimmed. The bytes D6 D0 are the
    // GBK form of 中 and are not valid UTF-8, so the checks below can tell whether the text was
    // converted or passed through.
    test::WriteFile(dir / "main.htm",
        "<html>\r\n[MAIN_URL_V3]\r\n  http://127.0.0.1/\xD6\xD0  \r\n"
        "[NEW_URL_BEGIN]\r\na*x*\r\nb*y*\r\n[NEW_URL_END]\r\n");
    // The marker is written in lower case here but in upper case in the file, so the lookup must
    // ignore case. Without --utf8 the two GBK bytes come out unchanged.
    EXPECT_EQ(run({"section", "get", (dir / "main.htm").Bytes(), "[main_url_v3]"}).out, "http://127.0.0.1/\xD6\xD0\n");
    // A marker that is not in the file yields an empty value, printed as a bare line end, and not
    // an error message on this stream.
    EXPECT_EQ(run({"section", "get", (dir / "main.htm").Bytes(), "[NONE]"}).out, "\n");
    EXPECT_EQ(
        run({"section", "list", (dir / "main.htm").Bytes(), "[NEW_URL_BEGIN]", "[NEW_URL_END]"}).out, "a*x*\nb*y*\n");
    // The optional MAX cuts the list from the front: with 1, the first of the two lines remains.
    EXPECT_EQ(
        run({"section", "list", (dir / "main.htm").Bytes(), "[NEW_URL_BEGIN]", "[NEW_URL_END]", "1"}).out, "a*x*\n");
    // With --utf8 the bytes D6 D0 are converted and printed as 中. The option is accepted after the
    // operands.
    EXPECT_EQ(
        run({"section", "get", (dir / "main.htm").Bytes(), "[main_url_v3]", "--utf8"}).out, "http://127.0.0.1/中\n");
}

// Runs the same command twice with the same key. XOR is its own inverse, so the second run must
// give back the input.
TEST(Tool, XorScramblesAndUnscrambles)
{
    TempDir dir;
    // Random data of this length holds every byte value many times over (about 390 each),
    // including zero bytes and bytes equal to a key byte, which turn into zero. Text handling that
    // stops at a zero would shorten the result.
    const std::string plain = randomBytes(100000, 7);
    test::WriteFile(dir / "plain", plain);
    ASSERT_EQ(run({"xor", "k3v9q2m7x1p8w4z6", (dir / "plain").Bytes(), (dir / "scrambled").Bytes()}).code, 0);
    const std::string scrambled = test::ReadFile(dir / "scrambled");
    ASSERT_EQ(scrambled.size(), plain.size()) << "zero bytes are kept";
    // The key has 16 characters and repeats, so offset 17 uses key index 17 mod 16 = 1, the
    // character '3'. Undoing that one byte by hand fixes the alignment of the key, which the round
    // trip alone would not reveal.
    EXPECT_EQ(static_cast<char>(scrambled[17] ^ '3'), plain[17]) << "byte 17 meets key byte 17 mod 16";
    ASSERT_EQ(run({"xor", "k3v9q2m7x1p8w4z6", (dir / "scrambled").Bytes(), (dir / "back").Bytes()}).code, 0);
    EXPECT_EQ(test::ReadFile(dir / "back"), plain);
}

// Table of wrong command lines and unreadable inputs. Bad usage gives 2, an input that cannot be
// read gives 1, and in neither case is anything written to standard output.
TEST(Tool, BadInputGetsOneClearLineAndItsCode)
{
    TempDir dir;
    // An empty firstLine stands for the failures whose text includes a temporary path; for these
    // the loop checks the fixed start "vantor-tool: cannot read " instead of the full line.
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* firstLine;
    };
    const Case cases[] = {
        {{}, 2, "vantor-tool: no command given"},
        {{"frobnicate"}, 2, "vantor-tool: unknown command 'frobnicate'"},
        {{"digest"}, 2, "vantor-tool: digest needs at least one file"},
        {{"section", "get", "f"}, 2, "vantor-tool: section takes 'get FILE MARKER' or 'list FILE BEGIN END [MAX]'"},
        {{"--gbk", "section", "get", "f"}, 2,
            "vantor-tool: section takes 'get FILE MARKER' or 'list FILE BEGIN END [MAX]'"},
        {{"section", "list", "f", "a", "b", "x"}, 2, "vantor-tool: MAX must be a whole number from 0 to 1000000"},
        {{"section", "get", (dir / "missing").Bytes(), "[K]"}, 1, ""},
        {{"xor", "k", "in"}, 2, "vantor-tool: xor takes KEY IN OUT"},
        {{"xor", "", "in", "out"}, 2, "vantor-tool: the key must not be empty"},
        {{"xor", "k", (dir / "missing").Bytes(), (dir / "out").Bytes()}, 1, ""},
    };
    for (const auto& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, "");
        // A usage error shows the usage of the command given, or all of it.
        const bool known = !c.args.empty() && c.args[0] != "frobnicate";
        // In the row that begins with --gbk the command word is args[1], so the usage line is
        // looked up under "section". That row also shows that a leading option is not counted
        // among the operands.
        if (c.code == 2 && known) {
            EXPECT_NE(
                r.err.find("\nusage: vantor-tool " + c.args[c.args[0] == "--gbk" ? 1 : 0] + " "), std::string::npos)
                << r.err;
        }
        // "vantor-tool site serve" serves as the mark of the full usage text, because no row of
        // the table uses the site command. It must appear exactly when the command was missing or
        // unknown. A new row for site would need another mark.
        if (c.code == 2) {
            EXPECT_EQ(r.err.find("vantor-tool site serve") != std::string::npos, !known) << r.err;
        }
        // Takes the text up to the first line end. If there is no line end, find gives npos and
        // substr returns the whole text, so a one-line message without a line end still compares
        // correctly.
        const std::string first = r.err.substr(0, r.err.find('\n'));
        if (*c.firstLine)
            EXPECT_EQ(first, c.firstLine);
        else
            EXPECT_TRUE(first.starts_with("vantor-tool: cannot read ")) << first;
    }
}

// Covers both destinations of a download and its failures. Progress and errors go to standard
// error, so the downloaded bytes can be piped from standard output.
TEST(Tool, GetDownloadsToAFileOrStandardOutput)
{
    TempDir dir;
    test::TestServer server;
    const Result toFile = run({"get", server.Url("/bytes/30000"), (dir / "got.bin").Bytes()});
    EXPECT_EQ(toFile.code, 0);
    EXPECT_EQ(test::ReadFile(dir / "got.bin"), test::PatternBytes(30000));
    // The escaped bytes are 字节 (bytes) in UTF-8. The check looks for the final progress count
    // anywhere in the text, so earlier progress lines do not matter.
    EXPECT_NE(toFile.err.find("30000 / 30000 \xE5\xAD\x97\xE8\x8A\x82(100%)"), std::string::npos) << toFile.err;

    // With no FILE operand the body is written to standard output exactly as received, without an
    // added line end.
    const Result toOut = run({"get", server.Url("/hello")});
    EXPECT_EQ(toOut.code, 0);
    EXPECT_EQ(toOut.out, "hello world");

    // A reply with status 404 does have a body, but it must not be saved under the requested name.
    // Exit code 204 keeps this failure apart from the usage code 2 and from the 201 checked below.
    const Result missing = run({"get", server.Url("/missing"), (dir / "missing.html").Bytes()});
    EXPECT_EQ(missing.code, 204);
    EXPECT_FALSE(test::Exists(dir / "missing.html")) << "no error page is left as the file";
    EXPECT_NE(missing.err.find("HTTP status 404"), std::string::npos);
    // The earlier test had no file at the target; here one exists. A failed download must not
    // truncate it or replace it, so the new data may take its place only after the transfer has
    // succeeded.
    test::WriteFile(dir / "kept.bin", "an earlier download");
    for (const char* path : {"/missing", "/cut"}) {
        EXPECT_EQ(run({"get", server.Url(path), (dir / "kept.bin").Bytes()}).code, 204) << path;
        EXPECT_EQ(test::ReadFile(dir / "kept.bin"), "an earlier download") << "a failed get leaves FILE as it was";
    }

    // Nothing listens on this port, so the connection itself fails and no reply arrives. That has
    // its own code, 201.
    const Result down = run({"get", "http://127.0.0.1:" + std::to_string(test::TestServer::ClosedPort()) + "/"});
    EXPECT_EQ(down.code, 201);
    EXPECT_EQ(down.out, "");
}

// A path the program's paths cannot name exactly (a backslash is read as a
// separator, bytes that are not UTF-8 are substituted) is refused: the tool
// never acts on the other file such a conversion would name.
TEST(Tool, PathsThatWouldNameAnotherFileAreRefused)
{
    TempDir dir;
    test::TestServer server;
    // Sets up the decoy: if the backslash in "we\ird/a.zip" were read as a separator, the path
    // would name this real archive, and unzip-first or digest would succeed on the wrong file.
    std::filesystem::create_directories((dir / "we/ird").Bytes());
    ASSERT_TRUE(test::MakeZip(dir / "we/ird/a.zip", {{.name = "DECOY.txt", .data = "decoy"}}));
    // Collects the names of everything below the temporary folder, folders included. File contents
    // are not part of the comparison.
    const auto before = [&] {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
            names.insert(e.path().string());
        return names;
    };
    // Taken before in.bin is written, which is why that one name is erased from the later listing
    // before the two are compared.
    const std::set<std::string> tree = before();
    test::WriteFile(dir / "in.bin", "in");
    // The bad path is the output for get and xor and the input for unzip-first and digest, so both
    // reading and writing are covered. The FF bytes cannot occur in UTF-8, and the xor row has a
    // valid input so that only its output name can be at fault.
    const std::vector<std::vector<std::string>> commands = {
        {"get", server.Url("/hello"), (dir / "we\\x.bin").Bytes()},
        {"get", server.Url("/hello"), (dir / "\xFF\xFE.bin").Bytes()},
        {"unzip-first", (dir / "we\\ird/a.zip").Bytes()},
        {"xor", "k", (dir / "in.bin").Bytes(), (dir / "\xD3\xCE\xFF.bin").Bytes()},
        {"digest", (dir / "we\\ird/a.zip").Bytes()},
    };
    for (const auto& command : commands) {
        const Result r = run(command);
        // The command line is well formed, so the refusal counts as a failed operation (1) and not
        // as bad usage (2).
        EXPECT_EQ(r.code, 1) << command[0] << " " << command.back();
        EXPECT_NE(r.err.find("cannot be used"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    std::set<std::string> after = before();
    after.erase((dir / "in.bin").Bytes());
    EXPECT_EQ(after, tree) << "nothing was written anywhere";
}

// The archive has two entries; the first must appear in the archive's own folder and the second
// must not be written at all.
TEST(Tool, UnzipFirstExtractsBesideTheArchive)
{
    TempDir dir;
    ASSERT_TRUE(test::MakeZip(dir / "a.zip", {{.name = "inside.txt", .data = "content"}, {.name = "b", .data = "b"}}));
    const Result r = run({"unzip-first", (dir / "a.zip").Bytes()});
    EXPECT_EQ(r.code, 0);
    // The path of the extracted file is printed so that a script can pick it up without knowing
    // the entry's name.
    EXPECT_EQ(r.out, (dir / "inside.txt").Bytes() + "\n");
    EXPECT_EQ(test::ReadFile(dir / "inside.txt"), "content");
    EXPECT_FALSE(test::Exists(dir / "b"));

    test::WriteFile(dir / "bad.zip", "garbage");
    // An unreadable archive is a failure (1); a missing operand is a usage error (2).
    EXPECT_EQ(run({"unzip-first", (dir / "bad.zip").Bytes()}).code, 1);
    EXPECT_EQ(run({"unzip-first"}).code, 2);
}

// Makes a scrambled catalogue from plain text, turns it back, and then searches it through an
// installation folder.
TEST(Tool, CatalogueScrambleAndSearch)
{
    TempDir dir;
    std::filesystem::create_directories((dir / "install/data").Bytes());
    // Each row is category, name and address, separated by tabs and ended by CRLF. The bytes C8 FC
    // B3 B5 are 赛车 in GBK, so the search has to deal with text that is not UTF-8.
    test::WriteFile(dir / "games.txt",
        "\xC8\xFC\xB3\xB5\tSpeed Racer\thttp://127.0.0.1/r1\r\n"
        "\xC8\xFC\xB3\xB5\tRacer Two\thttp://127.0.0.1/r2\r\n"
        "Puzzle\tBlocks\thttp://127.0.0.1/p1\r\n");
    // The scrambled file is written to data/gamelist.dat under the installation folder, which is
    // where the search below finds it.
    ASSERT_EQ(run({"catalogue", "scramble", "k3v9q2m7x1p8w4z6", (dir / "games.txt").Bytes(),
                      (dir / "install/data/gamelist.dat").Bytes()})
                  .code,
        0);
    // Shows that the file really was changed. Without this check a command that merely copied its
    // input would pass the round trip.
    EXPECT_NE(test::ReadFile(dir / "install/data/gamelist.dat"), test::ReadFile(dir / "games.txt"));
    ASSERT_EQ(run({"catalogue", "unscramble", "k3v9q2m7x1p8w4z6", (dir / "install/data/gamelist.dat").Bytes(),
                      (dir / "back.txt").Bytes()})
                  .code,
        0);
    EXPECT_EQ(test::ReadFile(dir / "back.txt"), test::ReadFile(dir / "games.txt"));

    // Rows for people in UTF-8; with --gbk the catalogue's own bytes, for scripts.
    const Result found = run({"search", (dir / "install").Bytes(), "Racer", "\xE6\x89\x80\xE6\x9C\x89"}); // 所有
    // "Racer" matches at the end of "Speed Racer" and at the start of "Racer Two", so the match is
    // on any part of the name; the Puzzle row is left out. The arguments are UTF-8 although the
    // catalogue is GBK, so they must be converted before they are compared.
    EXPECT_EQ(found.code, 0);
    EXPECT_EQ(found.out,
        "游戏搜索:所有|Racer\n"
        "赛车\tSpeed Racer\thttp://127.0.0.1/r1\n"
        "赛车\tRacer Two\thttp://127.0.0.1/r2\n");
    const Result raw = run({"search", "--gbk", (dir / "install").Bytes(), "Racer", "\xE6\x89\x80\xE6\x9C\x89"});
    // With --gbk the heading line is in GBK as well, so the whole output has one encoding.
    EXPECT_EQ(raw.out,
        "\xD3\xCE\xCF\xB7\xCB\xD1\xCB\xF7:\xCB\xF9\xD3\xD0|Racer\n" // 游戏搜索:所有|Racer
        "\xC8\xFC\xB3\xB5\tSpeed Racer\thttp://127.0.0.1/r1\n"
        "\xC8\xFC\xB3\xB5\tRacer Two\thttp://127.0.0.1/r2\n");
    // A search without a match has its own code, 3, so a script can tell it from a failure (1) or
    // bad usage (2).
    const Result none = run({"search", (dir / "install").Bytes(), "Nothing", ""});
    EXPECT_EQ(none.code, 3);
    EXPECT_EQ(run({"search", (dir / "install").Bytes()}).code, 2);
    EXPECT_EQ(run({"catalogue", "mix", "k", "a", "b"}).code, 2);
}

// Builds a small home with one file in its cache, one ordinary file and one new file in the
// temporary folder. Just the cache file may be listed.
TEST(Tool, JunkListShowsTheUsersJunkAndDeletesNothing)
{
    TempDir dir;
    std::filesystem::create_directories((dir / "home/.cache/app").Bytes());
    std::filesystem::create_directories((dir / "tmp").Bytes());
    test::WriteFile(dir / "home/.cache/app/blob", "12345");
    test::WriteFile(dir / "home/keep.txt", "keep");
    test::WriteFile(dir / "tmp/fresh.txt", "new");
    // The environment is redirected before the command runs, so the test never looks at the real
    // home of whoever runs it. Keep these objects named: an unnamed one would be destroyed at
    // once, before run() is called.
    const test::ScopedEnv home("HOME", (dir / "home").Bytes());
    // By the XDG rules an empty variable counts as unset, so the cache and data folders fall back
    // to their defaults below HOME. That is how home/.cache comes to be searched.
    const test::ScopedEnv data("XDG_DATA_HOME", "");
    const test::ScopedEnv cache("XDG_CACHE_HOME", "");
    const test::ScopedEnv temp("VANTOR_JUNK_TEMP", (dir / "tmp").Bytes());
    const Result r = run({"junk", "list"});
    EXPECT_EQ(r.code, 0);
    // The path is the text before the first tab. The size follows as a field of its own, checked
    // next as 5 between two tabs.
    ASSERT_EQ(r.out.substr(0, r.out.find('\t')), (dir / "home/.cache/app/blob").Bytes()) << r.out;
    EXPECT_NE(r.out.find("\t5\t"), std::string::npos) << r.out;
    // One line end means one row, so neither keep.txt nor the file just made in the temporary
    // folder was taken for junk.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "only the junk: " << r.out;
    // The totals go to standard error, one junk file of 5 bytes, so that standard output holds
    // nothing but rows.
    EXPECT_NE(r.err.find("垃圾1个, 垃圾文件5字节(0M)"), std::string::npos) << r.err;
    EXPECT_TRUE(test::Exists(dir / "home/.cache/app/blob")) << "listing deletes nothing";
    EXPECT_EQ(run({"junk", "purge"}).code, 2);
}

// Names are printed for people with every awkward byte escaped, or as their
// own bytes with --null; junk clean acts on exactly the names it lists.
TEST(Tool, JunkNamesEscapedOrRawAndCleanActsOnThem)
{
    TempDir dir;
    // The closing slash matters: names are appended to this string directly, and its length is
    // later used to cut the folder off the listed paths.
    const std::string cache = (dir / "home/.cache/").Bytes();
    std::filesystem::create_directories(cache);
    // The seven names cover a backslash, a line feed, a tab, a byte that is invalid anywhere in
    // UTF-8, a Latin-1 letter, a GBK word and a plain name. The counts of 7 further down come from
    // this list.
    const std::vector<std::string> names
        = {"a\\b", "line\nbreak", "tab\there", "bad\xff", "caf\xe9", "\xd6\xd0\xce\xc4", "ok"};
    for (const std::string& n : names)
        test::WriteFile(cache + n, "x");
    const test::ScopedEnv home("HOME", (dir / "home").Bytes());
    // Puts the Trash at home/.local/share/Trash. The temporary folder named below is not created,
    // so it adds nothing to the list.
    const test::ScopedEnv data("XDG_DATA_HOME", (dir / "home/.local/share").Bytes());
    const test::ScopedEnv cacheHome("XDG_CACHE_HOME", "");
    const test::ScopedEnv temp("VANTOR_JUNK_TEMP", (dir / "tmp").Bytes());

    const Result listed = run({"junk", "list"});
    ASSERT_EQ(listed.code, 0);
    std::set<std::string> shown;
    // Reading by lines and cutting at the first tab works only because both characters are escaped
    // in this form. Were "line\nbreak" printed raw, it would arrive as two broken rows.
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);)
        shown.insert(line.substr(cache.size(), line.find('\t') - cache.size()));
    EXPECT_EQ(shown,
        (std::set<std::string> {
            "a\\\\b", "line\\nbreak", "tab\\there", "bad\\xFF", "caf\\xE9", "\\xD6\\xD0\\xCE\\xC4", "ok"}))
        << "one line a name; every byte outside UTF-8 as \\xHH (GBK too: its characters would read as UTF-8's)";

    const Result raw = run({"junk", "list", "--null"});
    std::set<std::string> rawNames;
    // Walks the rows of the --null form, each ended by a zero byte. The loop counts on that byte
    // after the last row too, since the next start is computed from its position.
    for (std::size_t at = 0; at < raw.out.size();) {
        const std::size_t end = raw.out.find('\0', at);
        const std::string row = raw.out.substr(at, end - at);
        // Names are raw here and may hold tabs, so the name's end is found from the right: the two
        // fields after it start at the second tab from the end. For "tab\there" a search from the
        // left would stop inside the name.
        rawNames.insert(row.substr(cache.size(), row.rfind('\t', row.rfind('\t') - 1) - cache.size()));
        at = end + 1;
    }
    EXPECT_EQ(rawNames, std::set<std::string>(names.begin(), names.end())) << "the names' own bytes";

    // Clean moves exactly those to the Trash: nothing else in the home changes.
    test::WriteFile(dir / "home/keep.txt", "keep");
    // With --trash the files are moved, not deleted, and with --null the names are printed as
    // their own bytes.
    const Result cleaned = run({"junk", "clean", "--trash", "--null"});
    EXPECT_EQ(cleaned.code, 0) << cleaned.err;
    // One zero byte per file handled. std::count returns a signed number, hence the cast of the
    // size.
    EXPECT_EQ(std::count(cleaned.out.begin(), cleaned.out.end(), '\0'), static_cast<long>(names.size()));
    for (const std::string& n : names) {
        EXPECT_FALSE(test::Exists(cache + n)) << n;
        // The file must arrive under its unchanged raw name and with its content, even where the
        // name is not valid UTF-8.
        EXPECT_EQ(test::ReadFile(dir / ("home/.local/share/Trash/files/" + n)), "x") << n;
    }
    EXPECT_EQ(test::ReadFile(dir / "home/keep.txt"), "keep");
    // The closing text says that no files are left and that 7 were put in the Trash in this run.
    EXPECT_NE(cleaned.err.find("还有文件0个, 本次放入回收站7个"), std::string::npos) << cleaned.err;
    // Again: what is in the Trash stays there, once.
    const Result again = run({"junk", "clean", "--trash"});
    EXPECT_EQ(again.code, 0);
    // The empty braces stand for the end iterator, so this counts the folder's entries. Seven
    // again means that files already in the Trash were not moved a second time under new names.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator((dir / "home/.local/share/Trash/files").Bytes()), {}), 7);

    // A Trash that cannot be used: each file is named on standard error, the
    // end text counts it, the exit code says so, and the file stays.
    {
        TempDir elsewhere;
        // Redirects the data folder for this block alone. The checks after the block use the Trash
        // under home again, so the earlier value has to be back by then.
        const test::ScopedEnv odd("XDG_DATA_HOME", (elsewhere / "share").Bytes());
        test::MadeFolder(elsewhere / "share");
        test::WriteFile(elsewhere / "precious", "p");
        // The link leads to the folder that holds both "precious" and the link itself. Following
        // it would expose the file and could also go round in circles.
        std::filesystem::create_directory_symlink(elsewhere.Path(), (elsewhere / "share/Trash").Bytes());
        test::WriteFile(cache + "stays", "x");
        const Result failed = run({"junk", "clean", "--trash"});
        EXPECT_EQ(failed.code, 1);
        EXPECT_NE(failed.err.find("could not act on " + cache + "stays\n"), std::string::npos) << failed.err;
        EXPECT_NE(failed.err.find("本次放入回收站0个，1 个文件未能处理"), std::string::npos) << failed.err;
        EXPECT_EQ(failed.out, "") << "a Trash that is a link is not walked either";
        EXPECT_TRUE(test::Exists(cache + "stays"));
        EXPECT_TRUE(test::Exists(elsewhere / "precious"));
        // Empties the cache folder again, so that the next block can expect a list with no rows at
        // all.
        std::filesystem::remove(cache + "stays");
    }

    // A Trash that is a link to a folder of documents is never walked: nothing
    // there is listed, and a clean that deletes leaves them whole.
    {
        TempDir elsewhere;
        const test::ScopedEnv odd("XDG_DATA_HOME", (elsewhere / "share").Bytes());
        test::MadeFolder(elsewhere / "share");
        const std::string documents = test::MadeFolder(elsewhere / "documents");
        // One of the two names is not valid UTF-8, so both kinds of name are shown to be left
        // alone.
        test::WriteFile(documents + "/report\xb1\xa8.odt", "report");
        test::WriteFile(documents + "/notes.tmp", "notes");
        std::filesystem::create_directory_symlink(documents, (elsewhere / "share/Trash").Bytes());
        const Result listed = run({"junk", "list"});
        EXPECT_EQ(listed.code, 0) << listed.err;
        EXPECT_EQ(listed.out, "") << "nothing through the link";
        // This clean has no --trash and would delete for good whatever it lists, which makes it
        // the harsher check that the link is not followed.
        const Result cleaned = run({"junk", "clean"});
        EXPECT_EQ(cleaned.code, 0) << cleaned.err;
        EXPECT_EQ(cleaned.out, "");
        EXPECT_EQ(test::ReadFile(documents + "/report\xb1\xa8.odt"), "report");
        EXPECT_EQ(test::ReadFile(documents + "/notes.tmp"), "notes");
        // The link itself must survive too: it is neither removed nor replaced by a real folder.
        EXPECT_TRUE(std::filesystem::is_symlink((elsewhere / "share/Trash").Bytes()));
    }

    // The Trash is junk too: a clean without --trash empties it as well.
    test::WriteFile(cache + "bad\xff", "again");
    const Result deleted = run({"junk", "clean"});
    // Without --null the deleted name is printed in the escaped form, as in the list.
    EXPECT_NE(deleted.out.find(cache + "bad\\xFF\n"), std::string::npos) << deleted.out;
    EXPECT_FALSE(test::Exists(cache + "bad\xff"));
    // "ok" was moved to the Trash earlier and not recreated, so its absence here shows that the
    // Trash was emptied.
    EXPECT_FALSE(test::Exists(dir / "home/.local/share/Trash/files/ok"));
    // An unknown option is refused as bad usage before any cleaning.
    EXPECT_EQ(run({"junk", "clean", "--force"}).code, 2);
}

// The batch list window's acts for scripts: delete, recycle and copy of
// every row the settings list.
TEST(Tool, BatchDeleteRecycleAndCopy)
{
    // The three acts run on the same settings: copy first, since it leaves the sources in place,
    // then recycle and delete, with the files written anew between those two.
    TempDir dir;
    std::filesystem::create_directories((dir / "install/data").Bytes());
    std::filesystem::create_directories((dir / "site/sub").Bytes());
    const test::ScopedEnv data("XDG_DATA_HOME", (dir / "share").Bytes());
    // The "log" entry limits the rows to that file type, so keep.txt must outlast every act below.
    ASSERT_TRUE(SaveBatchSettings(dir / "install/data/batpath.ini", {{(dir / "site/").Bytes()}, "log", "", ""}));
    // Recreates the source files, because recycle takes them away and delete needs them again. The
    // backslash in "b\c.log" is part of the name and not a folder separator.
    const auto fill = [&] {
        test::WriteFile(dir / "site/a.log", "a");
        test::WriteFile(dir / "site/sub/b\\c.log", "bc");
        test::WriteFile(dir / "site/keep.txt", "keep");
    };

    fill();
    const Result copied = run({"batch", "copy", (dir / "install").Bytes(), (dir / "copies").Bytes()});
    EXPECT_EQ(copied.code, 0) << copied.err;
    // Works out the flat names that copies get: the full path without its first slash, with the
    // other slashes turned into hyphens. A file /tmp/x/site/sub/b\c.log would become
    // tmp-x-site-sub-b\c.log. The folder in the name keeps files of the same name from different
    // folders apart.
    const std::string flat = (dir / "site/").Bytes().substr(1);
    std::string flatName = flat;
    std::replace(flatName.begin(), flatName.end(), '/', '-');
    EXPECT_EQ(test::ReadFile(dir / ("copies/" + flatName + "a.log")), "a");
    EXPECT_EQ(test::ReadFile(dir / ("copies/" + flatName + "sub-b\\c.log")), "bc");
    EXPECT_NE(copied.err.find("共复制文件 2 个"), std::string::npos) << copied.err;
    // A copy that fails names its file and why.
    test::WriteFile(dir / "plain", "a file where the target folder should be");
    // "plain" is a regular file, so no folder can exist or be made beneath it. The copy must fail
    // for each row and name the file with the reason.
    const Result nowhere = run({"batch", "copy", (dir / "install").Bytes(), (dir / "plain/deeper").Bytes()});
    EXPECT_EQ(nowhere.code, 1);
    EXPECT_NE(nowhere.err.find("could not act on " + (dir / "site/a.log").Bytes() + ": 目标文件夹不存在\n"),
        std::string::npos)
        << nowhere.err;

    // A Trash the user may not make or use (at the top of the tree, or with
    // a HOME that names no folder and no data folder named) is never used.
    for (const bool emptyHome : {false, true}) {
        // Declared empty and filled in the branches, so each pass sets just the variables it needs
        // and they are released at the end of that pass.
        std::optional<test::ScopedEnv> home;
        std::optional<test::ScopedEnv> elsewhere;
        if (emptyHome) {
            // The object is made first so that it holds the value from before; the direct unsetenv
            // after it then removes the variable altogether. Unset and empty are different states,
            // and the recycle after the loop again needs the data folder set at the start of the
            // test.
            home.emplace("HOME", "");
            elsewhere.emplace("XDG_DATA_HOME", "");
            ::unsetenv("XDG_DATA_HOME");
        } else {
            elsewhere.emplace("XDG_DATA_HOME", "/mnt");
        }
        const Result refused = run({"batch", "recycle", (dir / "install").Bytes()});
        EXPECT_EQ(refused.code, 1) << emptyHome;
        // The refusal must come before any file is touched, which the read of a.log confirms in
        // both passes.
        EXPECT_NE(refused.err.find("nothing is moved to the Trash"), std::string::npos) << refused.err;
        EXPECT_EQ(test::ReadFile(dir / "site/a.log"), "a");
    }

    const Result recycled = run({"batch", "recycle", (dir / "install").Bytes()});
    EXPECT_EQ(recycled.code, 0);
    // The file from the subfolder lands directly in Trash/files under its own name, backslash
    // included.
    EXPECT_EQ(test::ReadFile(dir / "share/Trash/files/b\\c.log"), "bc");
    EXPECT_FALSE(test::Exists(dir / "site/a.log"));

    fill();
    const Result deleted = run({"batch", "delete", (dir / "install").Bytes()});
    EXPECT_EQ(deleted.code, 0);
    // The file in the subfolder is printed before the one above it, and its backslash is doubled
    // by the escaping. The line ends are written as part of the path strings, which keeps the
    // expected text to two pieces.
    EXPECT_EQ(deleted.out, (dir / "site/sub/b\\\\c.log\n").Bytes() + (dir / "site/a.log\n").Bytes())
        << "bottom up, escaped";
    EXPECT_FALSE(test::Exists(dir / "site/sub/b\\c.log"));
    EXPECT_EQ(test::ReadFile(dir / "site/keep.txt"), "keep");
    EXPECT_EQ(run({"batch", "copy", (dir / "install").Bytes()}).code, 2);
}

// The lists of both tools come from files in the installation's data folder, not from the command
// line. The test then follows find replace through success, a file it cannot back up, and an empty
// search text.
TEST(Tool, BatchAndFindListFromAnInstallationsSettings)
{
    TempDir dir;
    std::filesystem::create_directories((dir / "install/data").Bytes());
    std::filesystem::create_directories((dir / "site/sub").Bytes());
    test::WriteFile(dir / "site/a.htm", "Hello world");
    test::WriteFile(dir / "site/sub/b.htm", "hello there");
    test::WriteFile(dir / "site/sub/c.txt", "hello");
    // The last field, "sub", keeps the subfolder's files out of the batch rows. The find settings
    // below have no such field, which explains the different counts.
    ASSERT_TRUE(SaveBatchSettings(dir / "install/data/batpath.ini", {{(dir / "site/").Bytes()}, "htm", "", "sub"}));
    // The false makes the search ignore case, so "hello" also finds "Hello world".
    ASSERT_TRUE(
        SaveFindSettings(dir / "install/data/filefind.ini", {{(dir / "site/").Bytes()}, "htm", "hello", false}));

    const Result batch = run({"batch", "list", (dir / "install").Bytes()});
    EXPECT_EQ(batch.code, 0);
    EXPECT_EQ(batch.out.substr(0, batch.out.find('\t')), (dir / "site/a.htm").Bytes());
    EXPECT_EQ(std::count(batch.out.begin(), batch.out.end(), '\n'), 1) << batch.out;
    EXPECT_EQ(batch.err, "扫描结束 总共3个, 满足条件1个\n");

    const Result listed = run({"find", "list", (dir / "install").Bytes()});
    // Two rows, a.htm and sub/b.htm; c.txt holds the text but has the wrong type.
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 2) << listed.out;
    EXPECT_EQ(test::ReadFile(dir / "site/a.htm"), "Hello world") << "listing changes nothing";

    // Only the matched text changes. "Hello" and "hello" both become "Bye" exactly as typed, and
    // the rest of each file stays.
    const Result replaced = run({"find", "replace", (dir / "install").Bytes(), "Bye"});
    EXPECT_EQ(replaced.code, 0);
    EXPECT_NE(replaced.out.find("共替换文件 2 个\n"), std::string::npos) << replaced.out;
    EXPECT_EQ(test::ReadFile(dir / "site/a.htm"), "Bye world");
    EXPECT_EQ(test::ReadFile(dir / "site/sub/b.htm"), "Bye there");
    EXPECT_EQ(test::ReadFile(dir / "site/sub/c.txt"), "hello");
    // Each rewritten file has its backup beside it.
    EXPECT_EQ(std::count_if(std::filesystem::directory_iterator((dir / "site").Bytes()), {},
                  [](const auto& e) { return e.path().extension() == ".bak"; }),
        1);

    // A file whose name leaves no room for a backup's is not changed, and
    // it is named with the reason.
    const NativePath longName = dir / ("site/sub/" + std::string(250, 'n') + ".htm");
    test::WriteFile(longName, "hello long");
    // The files from the first replacement no longer contain "hello", so the long one is the sole
    // match. The totals are therefore 0 replaced and 1 that could not be handled.
    const Result noBackup = run({"find", "replace", (dir / "install").Bytes(), "Bye"});
    EXPECT_EQ(noBackup.code, 1);
    EXPECT_NE(noBackup.err.find("could not act on " + longName.Bytes() + ": 无法建立备份文件\n"), std::string::npos)
        << noBackup.err;
    EXPECT_NE(noBackup.out.find("共替换文件 0 个，1 个文件未能处理\n"), std::string::npos) << noBackup.out;
    // The backup has to exist before the file is rewritten; when it cannot be made, the original
    // must stay as it was.
    EXPECT_EQ(test::ReadFile(longName), "hello long");

    // An empty search text replaces nothing: refused, not reported done.
    ASSERT_TRUE(SaveFindSettings(dir / "install/data/filefind.ini", {{(dir / "site/").Bytes()}, "htm", "", false}));
    const Result empty = run({"find", "replace", (dir / "install").Bytes(), "Bye"});
    EXPECT_EQ(empty.code, 1);
    EXPECT_NE(empty.err.find("查找的内容为空"), std::string::npos) << empty.err;
    // The closing count must be missing altogether, because even a count of 0 would read as a
    // finished replacement.
    EXPECT_EQ(empty.out.find("共替换文件"), std::string::npos) << empty.out;
    EXPECT_EQ(test::ReadFile(longName), "hello long");

    EXPECT_EQ(run({"find", "list"}).code, 2);
    // A folder without an installation is a failure (1), while leaving the folder out is bad usage
    // (2).
    EXPECT_EQ(run({"batch", "list", (dir / "nowhere").Bytes()}).code, 1);
}

// Packs a small tree, lists it and unpacks it elsewhere, then tries inputs that are not packages.
TEST(Tool, PackageBuildListAndUnpack)
{
    TempDir dir;
    std::filesystem::create_directories((dir / "tree/data").Bytes());
    test::WriteFile(dir / "tree/run.exe", "#!/bin/sh\n");
    test::WriteFile(dir / "tree/data/a.txt", "abc");
    EXPECT_EQ(run({"package", "build", (dir / "tree").Bytes(), (dir / "p.pak").Bytes()}).code, 0);
    const Result listed = run({"package", "list", (dir / "p.pak").Bytes()});
    EXPECT_EQ(listed.code, 0);
    // The rows give the length and the name: 3 bytes for "abc" and 10 for the script line with its
    // line feed. Names inside a package use a backslash between folders, which unpack turns back
    // into real folders.
    EXPECT_EQ(listed.out, "3\tdata\\a.txt\n10\trun.exe\n");
    EXPECT_EQ(run({"package", "unpack", (dir / "p.pak").Bytes(), (dir / "out").Bytes()}).code, 0);
    EXPECT_EQ(test::ReadFile(dir / "out/data/a.txt"), "abc");
    // The result codes are the exit codes: a file that is no package is refused.
    test::WriteFile(dir / "bad.pak", std::string(40, 'x'));
    // Code 2 here is the unpacker's own result for a file that is no package, and a missing file
    // gives 1. The same 2 also stands for bad usage of this command, as the last check shows, so
    // the code alone does not tell the two apart.
    EXPECT_EQ(run({"package", "unpack", (dir / "bad.pak").Bytes(), (dir / "bad").Bytes()}).code, 2);
    // The target folder must not be created before the package has been recognised.
    EXPECT_FALSE(test::Exists(dir / "bad"));
    EXPECT_EQ(run({"package", "unpack", (dir / "missing.pak").Bytes(), (dir / "bad").Bytes()}).code, 1);
    EXPECT_EQ(run({"package", "explode"}).code, 2);
}

// Lists the plans of an installation and writes one of them as a report.
TEST(Tool, PlanListAndReport)
{
    TempDir dir;
    std::filesystem::create_directories((dir / "install/data/task").Bytes());
    // The plan's name is stored in GBK, while the list prints it in UTF-8, so a conversion has to
    // happen on the way out.
    ASSERT_TRUE(SavePlan(dir / "install/data/task/task_1.ini", Gbk("客厅"), {{"k", "", "m", "12.5", "3", "37.50"}}));
    ASSERT_TRUE(SavePlan(dir / "install/data/task/task_2.ini", "B", {}));
    const Result listed = run({"plan", "list", (dir / "install").Bytes()});
    EXPECT_EQ(listed.code, 0);
    // Each line is the plan's name, a tab and the file's path. The first path string also carries
    // the line end and the start of the second row.
    EXPECT_EQ(listed.out,
        "客厅\t" + (dir / "install/data/task/task_1.ini\nB\t").Bytes()
            + (dir / "install/data/task/task_2.ini\n").Bytes());
    EXPECT_EQ(
        run({"plan", "report", (dir / "install/data/task/task_1.ini").Bytes(), (dir / "r.html").Bytes()}).code, 0);
    // Compares the file with the library function's result for the same data, so the command may
    // add or convert nothing when it writes the report.
    EXPECT_EQ(test::ReadFile(dir / "r.html"), ReportHtml(Gbk("客厅"), {{"k", "", "m", "12.5", "3", "37.50"}}));
    EXPECT_EQ(run({"plan", "report", (dir / "none.ini").Bytes(), (dir / "r.html").Bytes()}).code, 1);
    EXPECT_EQ(run({"plan", "list"}).code, 2);
    // A plan that is there but cannot be read gives no report of nothing.
    std::filesystem::copy_file((dir / "install/data/task/task_1.ini").Bytes(), (dir / "locked.ini").Bytes());
    // Takes away all access to the copied plan, so that it exists but cannot be opened by an
    // ordinary user.
    std::filesystem::permissions((dir / "locked.ini").Bytes(), std::filesystem::perms::none);
    // Permission bits do not stop root, so the check runs through the helper that acts as an
    // unprivileged user. The exit code and the absence of the report are joined into one result,
    // because the helper hands back a single truth value.
    EXPECT_TRUE(test::AsUnprivilegedUser(dir.Path(), [&] {
        return run({"plan", "report", (dir / "locked.ini").Bytes(), (dir / "locked.html").Bytes()}).code == 1
            && !test::Exists(dir / "locked.html");
    }));
}

// Help that was asked for is a success and goes to standard output, unlike the usage shown after
// an error. Of the version just the start is compared, so later releases of the same major number
// still pass.
TEST(Tool, HelpAndVersion)
{
    const Result help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("vantor-tool package build"), std::string::npos);
    EXPECT_TRUE(help.err.empty());
    const Result version = run({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(version.out.starts_with("vantor-tool 1.")) << version.out;
}

// Follows one signed site through a series of builds. Each successful build raises the serial in
// site/vantor/main.asp, and the steps depend on the value left by the one before: 1, 2, 40, 41 and
// then the highest allowed.
TEST(Tool, KeysSignASiteWhoseSerialGrows)
{
    TempDir dir;
    const Result made = run({"key", "generate", (dir / "release.key").Bytes(), (dir / "release.pub").Bytes()});
    ASSERT_EQ(made.code, 0) << made.err;
    const std::string publicKey = test::ReadFile(dir / "release.pub");
    // The public key is printed as well as saved, and both forms are the same, including the line
    // end.
    EXPECT_EQ(made.out, publicKey);
    EXPECT_EQ(std::filesystem::status((dir / "release.key").Bytes()).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "the private key is its owner's alone";
    // release.key exists already, so the command fails even though other.pub is a new name.
    // Overwriting a private key would make it impossible to sign as before.
    EXPECT_EQ(run({"key", "generate", (dir / "release.key").Bytes(), (dir / "other.pub").Bytes()}).code, 1)
        << "never overwritten";

    std::filesystem::create_directories((dir / "release/files").Bytes());
    test::WriteFile(dir / "release/main.htm", "<html>\r\n");
    test::WriteFile(dir / "release/files/a.txt", "alpha");
    // Runs the same build each time and appends the options of the step. With no extra options the
    // build is unsigned.
    const auto build = [&](std::vector<std::string> extra) {
        std::vector<std::string> args {
            "site", "build", (dir / "release").Bytes(), (dir / "site").Bytes(), "--base", "http://127.0.0.1:1"};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args);
    };
    // Without an earlier site the serial must be given: an installation
    // refuses every release whose serial is below the last it took.
    const Result first = build({"--sign", (dir / "release.key").Bytes()});
    EXPECT_EQ(first.code, 1);
    EXPECT_NE(first.err.find("--serial"), std::string::npos) << first.err;
    EXPECT_FALSE(test::Exists(dir / "site"));
    // The first build sets serial 1 explicitly. The second gives none and must read the 1 from the
    // existing site and use 2.
    ASSERT_EQ(build({"--sign", (dir / "release.key").Bytes(), "--serial", "1"}).code, 0);
    ASSERT_EQ(build({"--sign", (dir / "release.key").Bytes()}).code, 0);
    const std::string manifest = test::ReadFile(dir / "site/vantor/main.asp");
    // A view holds no bytes of its own, so manifest has to stay alive and unchanged while
    // signedBytes is in use.
    std::string_view signedBytes;
    int signer = -1;
    // Removes the line end that the key file has after the key.
    std::string key = publicKey.substr(0, publicKey.size() - 1);
    EXPECT_EQ(CheckSignature(manifest, {key}, signedBytes, signer), SignatureCheck::Good);
    EXPECT_NE(manifest.find("[RELEASE_SERIAL]\r\n2\r\n"), std::string::npos) << "the previous site's plus one";
    // In a signed site a file's line goes on after the address with its SHA-256 and its length,
    // here 5 for "alpha".
    EXPECT_NE(manifest.find(" a.txt http://127.0.0.1:1/files/a.txt sha256:" + Sha256Hex("alpha") + " length:5\r\n"),
        std::string::npos);
    // Spells out the signed bytes in full, because a reader must check exactly these. The line for
    // the file starts with its MD5, and the signature itself lies outside this range.
    EXPECT_EQ(signedBytes,
        "<html>\r\n[RELEASE_SERIAL]\r\n2\r\n[FILE_LIST_BEGIN]\r\n" + CMd5::HexOf("alpha", 5)
            + " a.txt http://127.0.0.1:1/files/a.txt sha256:" + Sha256Hex("alpha")
            + " length:5\r\n[FILE_LIST_END]\r\n[HTML_END]\r\n")
        << "the release's head, its serial, the file list and the end marker";
    // The site stands at 2, so an equal serial is refused just like a lower one, and the manifest
    // must stay unchanged both times.
    for (const char* serial : {"2", "1"}) {
        const Result again = build({"--sign", (dir / "release.key").Bytes(), "--serial", serial});
        EXPECT_EQ(again.code, 1) << serial;
        EXPECT_NE(again.err.find("is not above 2"), std::string::npos) << again.err;
        EXPECT_EQ(test::ReadFile(dir / "site/vantor/main.asp"), manifest) << serial;
    }
    // A serial may skip ahead, here from 2 to 40. The next public key is written directly after
    // the serial.
    ASSERT_EQ(
        build({"--sign", (dir / "release.key").Bytes(), "--serial", "40", "--next-key", (dir / "release.pub").Bytes()})
            .code,
        0);
    EXPECT_NE(
        test::ReadFile(dir / "site/vantor/main.asp").find("[RELEASE_SERIAL]\r\n40\r\n[NEXT_PUBLIC_KEY]\r\n" + key),
        std::string::npos);
    // An unsigned build would drop the serial the next signed one grows from.
    const Result unsignedOver = build({});
    EXPECT_EQ(unsignedOver.code, 1);
    EXPECT_NE(unsignedOver.err.find("is signed (release serial 40)"), std::string::npos) << unsignedOver.err;
    EXPECT_NE(test::ReadFile(dir / "site/vantor/main.asp").find("[RELEASE_SERIAL]\r\n40\r\n"), std::string::npos);
    // This is caught as bad usage (2), before the existing site is looked at.
    EXPECT_EQ(build({"--serial", "3"}).code, 2) << "a serial goes with a signature";
    EXPECT_EQ(build({"--sign", (dir / "release.pub").Bytes()}).code, 1) << "a public key cannot sign";
    // A private key others can read still signs, with a warning.
    std::filesystem::permissions((dir / "release.key").Bytes(), std::filesystem::perms(0644));
    // No serial is given, so this build takes 40 + 1 = 41. The warning does not change the exit
    // code.
    const Result open = build({"--sign", (dir / "release.key").Bytes()});
    EXPECT_EQ(open.code, 0) << open.err;
    EXPECT_NE(open.err.find("can be read by other users"), std::string::npos) << open.err;
    // Serials stop where every reader still counts them exactly.
    ASSERT_EQ(build({"--sign", (dir / "release.key").Bytes(), "--serial", "9007199254740992"}).code, 0);
    const Result past = build({"--sign", (dir / "release.key").Bytes()});
    EXPECT_EQ(past.code, 1);
    EXPECT_NE(past.err.find("the highest release serial"), std::string::npos) << past.err;
    EXPECT_EQ(build({}).code, 1) << "still a signed site";
    // After the two refused builds the site still carries the highest serial.
    EXPECT_NE(test::ReadFile(dir / "site/vantor/main.asp").find("[RELEASE_SERIAL]\r\n9007199254740992\r\n"),
        std::string::npos);
}

// Installations trust the key that signed the site before and the one it
// named next: a build signed with any other key is warned about.
TEST(Tool, SigningWithAKeyTheSiteDidNotNameIsWarnedAbout)
{
    TempDir dir;
    // Makes two independent key pairs, k1 and k2, whose names are then used to choose the signer.
    for (const char* k : {"k1", "k2"})
        ASSERT_EQ(run({"key", "generate", (dir / (std::string(k) + ".key")).Bytes(),
                          (dir / (std::string(k) + ".pub")).Bytes()})
                      .code,
            0);
    std::filesystem::create_directories((dir / "release/files").Bytes());
    test::WriteFile(dir / "release/main.htm", "<html>\r\n");
    test::WriteFile(dir / "release/files/a.txt", "alpha");
    // Signs with the named key. Apart from the first call no serial is given, so each build
    // continues from the site before it.
    const auto build = [&](const char* key, std::vector<std::string> extra = {}) {
        std::vector<std::string> args {"site", "build", (dir / "release").Bytes(), (dir / "site").Bytes(), "--base",
            "http://127.0.0.1:1", "--sign", (dir / (std::string(key) + ".key")).Bytes()};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args);
    };
    const char* warning = "was not signed with this key";
    ASSERT_EQ(build("k1", {"--serial", "1"}).code, 0);
    const Result same = build("k1");
    EXPECT_EQ(same.err.find(warning), std::string::npos) << same.err;
    // The site was signed by k1 and named no next key, so k2 is unexpected. The build still
    // succeeds, and the warning is the sole sign of it.
    const Result other = build("k2");
    EXPECT_EQ(other.code, 0) << "a lost key is replaced this way";
    EXPECT_NE(other.err.find(warning), std::string::npos) << other.err;
    // A rotation: k2 signs, naming k1 next; then k1 is expected.
    ASSERT_EQ(build("k2", {"--next-key", (dir / "k1.pub").Bytes()}).code, 0);
    // The site before was signed by k2 but named k1 as next, so k1 brings no warning, although it
    // did not sign last.
    const Result rotated = build("k1");
    EXPECT_EQ(rotated.code, 0);
    EXPECT_EQ(rotated.err.find(warning), std::string::npos) << rotated.err;
}

// The launcher reads an address holding ".zip" or "dv1" anywhere as an
// archive whose first entry is the file: such files are published as one.
TEST(Tool, AFileWhoseAddressReadsAsAnArchiveIsPublishedAsOne)
{
    TempDir dir;
    std::filesystem::create_directories((dir / "release/files/programs").Bytes());
    test::WriteFile(dir / "release/main.htm", "<html>\r\n");
    // "adv1.txt" contains "dv1", "notes.zip.txt" has ".zip" in the middle, and "programs/game.zip"
    // is an archive by name already. "plain.txt" is the one that must be published as it is.
    const std::map<std::string, std::string> files = {{"adv1.txt", "advert"}, {"notes.zip.txt", "notes"},
        {"programs/game.zip", "a shipped archive"}, {"plain.txt", "plain"}};
    for (const auto& [name, data] : files)
        test::WriteFile(dir / ("release/files/" + name), data);
    ASSERT_EQ(
        run({"site", "build", (dir / "release").Bytes(), (dir / "site").Bytes(), "--base", "http://127.0.0.1:1"}).code,
        0);
    const std::string manifest = test::ReadFile(dir / "site/vantor/main.asp");
    for (const auto& [name, data] : files) {
        const std::string address = "http://127.0.0.1:1/files/" + name;
        const bool archive = name != "plain.txt";
        // Archived files get ".zip" added to the whole address, so game.zip is published as
        // game.zip.zip. This build is unsigned, so the line ends directly after the address.
        EXPECT_NE(manifest.find(" " + address + (archive ? ".zip\r\n" : "\r\n")), std::string::npos) << name;
        if (!archive) {
            EXPECT_EQ(test::ReadFile(dir / ("site/files/" + name)), data);
            continue;
        }
        // What the launcher does with it: the archive's first entry is the file.
        const NativePath scratch = dir / "unpacked/";
        // The folder is made anew and removed in every pass, so a file from an earlier archive
        // cannot be mistaken for this one's.
        std::filesystem::create_directories(scratch.Bytes());
        NativePath out;
        ASSERT_EQ(ExtractFirstEntryTo(dir / ("site/files/" + name + ".zip"), scratch, out), 0) << name;
        // For game.zip this must give back the shipped file itself. Without the extra wrapping,
        // the launcher's unpacking would take the first entry out of the shipped archive.
        EXPECT_EQ(test::ReadFile(out), data) << name;
        std::filesystem::remove_all(scratch.Bytes());
    }
}

// A build that fails leaves the site it was to replace byte for byte, and
// leaves nothing beside it; a companion's signed reply names its id and serial.
TEST(Tool, AFailedSiteBuildLeavesTheSiteWhole)
{
    // Builds a good signed site, records it, then spoils the release in one way after another.
    // After every failed build the record must still match.
    TempDir dir;
    ASSERT_EQ(run({"key", "generate", (dir / "release.key").Bytes(), (dir / "release.pub").Bytes()}).code, 0);
    std::filesystem::create_directories((dir / "release/files/data").Bytes());
    std::filesystem::create_directories((dir / "release/companions/scrollnook").Bytes());
    test::WriteFile(dir / "release/main.htm", "<html>\r\n");
    test::WriteFile(dir / "release/files/plain.dat", "first");
    test::WriteFile(dir / "release/companions/scrollnook/scrollnook.exe", "#!/bin/sh\n");
    const std::vector<std::string> args {"site", "build", (dir / "release").Bytes(), (dir / "site").Bytes(), "--base",
        "http://127.0.0.1:1", "--sign", (dir / "release.key").Bytes(), "--serial", "7"};
    ASSERT_EQ(run(args).code, 0);
    const std::string reply = test::ReadFile(dir / "site/setup/scrollnook.txt");
    EXPECT_TRUE(reply.starts_with("[ID]\r\nscrollnook\r\n[RELEASE_SERIAL]\r\n7\r\n[FILE]\r\n")) << reply;
    EXPECT_NE(reply.find(" length:"), std::string::npos) << reply;
    std::string publicKey = test::ReadFile(dir / "release.pub");
    publicKey.pop_back(); // its line end
    std::string_view replySigned;
    int signer = -1;
    ASSERT_EQ(CheckSignature(reply, {publicKey}, replySigned, signer), SignatureCheck::Good);
    // The line sits inside the signed bytes, so the local path, the address and the digest of the
    // package are all covered by the signature.
    EXPECT_NE(replySigned.find(
                  " LOCAL_PATH\\data\\setup\\scrollnook.pak http://127.0.0.1:1/setup/packages/scrollnook.zip sha256:"),
        std::string::npos)
        << reply;
    EXPECT_TRUE(replySigned.ends_with("\r\nEND_DIDIZO_INFO\r\n")) << reply;
    // A file the build does not know. It must survive the failed builds and be gone after the one
    // that succeeds at the end.
    test::WriteFile(dir / "site/kept-by-hand.txt", "x");

    // Maps each regular file's path to its content across the whole temporary folder, so files
    // left beside the site show up as well. The prefix test skips the release folder and also
    // release.key and release.pub, whose paths start the same way. Folders without files are not
    // recorded.
    const auto tree = [&] {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
            if (e.is_regular_file() && !e.path().string().starts_with((dir / "release").Bytes()))
                files[e.path().string()] = test::ReadFile(e.path().string());
        return files;
    };
    const auto before = tree();
    // Changed data, then a name the file list cannot hold: the build stops
    // after it has written the new plain.dat into its own folder.
    test::WriteFile(dir / "release/files/plain.dat", "second");
    test::WriteFile(dir / "release/files/data/with space.txt", "x");
    // The same build without a serial, so that it follows on from 7 when it succeeds.
    const std::vector<std::string> next {"site", "build", (dir / "release").Bytes(), (dir / "site").Bytes(), "--base",
        "http://127.0.0.1:1", "--sign", (dir / "release.key").Bytes()};
    const Result failed = run(next);
    EXPECT_EQ(failed.code, 1);
    EXPECT_NE(failed.err.find("white space"), std::string::npos) << failed.err;
    EXPECT_EQ(tree(), before);
    // Each spoiling entry is taken away again before the next is tried. Otherwise the old fault
    // could stop the build and hide whether the new one is noticed.
    std::filesystem::remove((dir / "release/files/data/with space.txt").Bytes());
    // A name the program's paths cannot hold ends the command as well.
    test::WriteFile(dir / "release/files/data/\xff.txt", "x");
    const Result unnameable = run(next);
    EXPECT_EQ(unnameable.code, 1);
    EXPECT_NE(unnameable.err.find("cannot be used"), std::string::npos) << unnameable.err;
    EXPECT_EQ(tree(), before);
    std::filesystem::remove((dir / "release/files/data/\xff.txt").Bytes());
    // A control byte would make the manifest no text, refused whole by
    // every installation; a companion folder must be an id; a companion's
    // files must have names its package holds as they stand.
    const struct {
        std::string path;
        const char* reason;
    } refused[] = {
        {(dir / "release/files/data/a\x01b.txt").Bytes(), "control bytes"},
        {(dir / "release/files/data/a\x7f.txt").Bytes(), "control bytes"},
        {(dir / "release/companions/scrollnook/\xff.exe").Bytes(), "package entry's name"},
        {(dir / "release/companions/b\\ad/x.exe").Bytes(), "a companion's id"}, // last: its folder stays
    };
    for (const auto& c : refused) {
        // Needed for the last row, whose companion folder does not exist yet; for the others the
        // folder is already there.
        std::filesystem::create_directories(std::filesystem::path(c.path).parent_path());
        test::WriteFile(c.path, "x");
        const Result r = run(next);
        EXPECT_EQ(r.code, 1) << c.reason;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(tree(), before) << c.reason;
        std::filesystem::remove(c.path);
    }
    std::filesystem::remove((dir / "release/companions/b\\ad").Bytes());
    // A companion folder that is a link is never followed out of the release.
    std::filesystem::create_directory_symlink(
        (dir / "release/files").Bytes(), (dir / "release/companions/evil").Bytes());
    const Result linked = run(next);
    EXPECT_EQ(linked.code, 1);
    EXPECT_NE(linked.err.find("companions/evil: it is a link"), std::string::npos) << linked.err;
    EXPECT_EQ(tree(), before);
    std::filesystem::remove((dir / "release/companions/evil").Bytes());
    // A new site the program's paths cannot name: nothing is made beside it.
    const Result unnamed = run({"site", "build", (dir / "release").Bytes(), (dir / "new\\site").Bytes(), "--base",
        "http://127.0.0.1:1", "--sign", (dir / "release.key").Bytes(), "--serial", "9"});
    EXPECT_EQ(unnamed.code, 1);
    EXPECT_EQ(tree(), before);
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_FALSE(e.path().filename().string().starts_with(".new")) << e.path();

    // With every spoiling entry removed the same command succeeds, which shows that the failures
    // above came from those entries.
    ASSERT_EQ(run(next).code, 0);
    EXPECT_EQ(test::ReadFile(dir / "site/files/plain.dat"), "second");
    EXPECT_FALSE(test::Exists(dir / "site/kept-by-hand.txt")) << "the site is the build's, whole";
    // The new site has the same set of files as the recorded one, less the file that was added by
    // hand.
    EXPECT_EQ(tree().size(), before.size() - 1);
}

// A site is built only where nothing but an earlier site is lost, from a
// release whose every entry is published, and readable by a web server
// whatever the builder's umask.
TEST(Tool, ASiteBuildReplacesOnlyAnEarlierSite)
{
    TempDir dir;
    ASSERT_EQ(run({"key", "generate", (dir / "release.key").Bytes(), (dir / "release.pub").Bytes()}).code, 0);
    std::filesystem::create_directories((dir / "release/files").Bytes());
    test::WriteFile(dir / "release/main.htm", "<html>\r\n");
    test::WriteFile(dir / "release/files/a.txt", "alpha");
    // Builds into the given folder. A key also brings a serial, because a first signed build needs
    // one.
    const auto build = [&](const std::string& site, const std::string& key = {}) {
        std::vector<std::string> args {
            "site", "build", (dir / "release").Bytes(), site, "--base", "http://127.0.0.1:1"};
        if (!key.empty())
            args.insert(args.end(), {"--sign", key, "--serial", "9"});
        return run(args);
    };
    test::WriteFile(dir / "file", "precious");
    std::filesystem::create_directories((dir / "thesis").Bytes());
    test::WriteFile(dir / "thesis/t.txt", "thesis");
    std::filesystem::create_directories((dir / "keys").Bytes());
    std::filesystem::copy_file((dir / "release.key").Bytes(), (dir / "keys/release.key").Bytes());
    // Targets that hold something other than an earlier site, or that overlap the release or the
    // key. Replacing any of them would destroy data that the build cannot bring back.
    const struct {
        const char* what;
        std::string site;
        std::string key;
    } refused[] = {
        {"a regular file", (dir / "file").Bytes(), ""},
        {"a folder of other files", (dir / "thesis").Bytes(), ""},
        {"the release itself", (dir / "release").Bytes(), ""},
        {"a folder above the release", dir.Path(), ""},
        {"the folder of the key", (dir / "keys").Bytes(), (dir / "keys/release.key").Bytes()},
        {"a new folder inside the release", (dir / "release/www/site").Bytes(), ""},
    };
    for (const auto& c : refused) {
        const Result r = build(c.site, c.key);
        EXPECT_EQ(r.code, 1) << c.what;
        // The wording is checked and not just the code, so that a build failing for some other
        // reason does not pass as a refusal.
        EXPECT_NE(r.err.find("nothing is replaced"), std::string::npos) << c.what << ": " << r.err;
    }
    EXPECT_EQ(test::ReadFile(dir / "file"), "precious");
    EXPECT_EQ(test::ReadFile(dir / "thesis/t.txt"), "thesis");
    EXPECT_EQ(test::ReadFile(dir / "keys/release.key"), test::ReadFile(dir / "release.key"));
    EXPECT_TRUE(test::Exists(dir / "release/files/a.txt"));

    // An empty folder is taken; the site is readable under any umask.
    std::filesystem::create_directories((dir / "empty").Bytes());
    // The umask belongs to the whole process. It is changed around this single call and put back
    // before any assertion, since a failing ASSERT leaves the function at once.
    const mode_t old = ::umask(077);
    const Result built = build((dir / "empty").Bytes());
    ::umask(old);
    ASSERT_EQ(built.code, 0) << built.err;
    const auto perms = [](const std::string& path) {
        return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
    };
    // Under umask 077 new folders would normally end up as 0700 and files as 0600. The expected
    // 0755 and 0644 require the build to set the modes itself.
    EXPECT_EQ(perms((dir / "empty").Bytes()), std::filesystem::perms(0755));
    EXPECT_EQ(perms((dir / "empty/vantor").Bytes()), std::filesystem::perms(0755));
    EXPECT_EQ(perms((dir / "empty/files/a.txt").Bytes()), std::filesystem::perms(0644));

    // A release entry that cannot be published stops the build (no crash,
    // nothing left beside the site): a pipe, a link, a loop of links.
    const std::string manifest = test::ReadFile(dir / "empty/vantor/main.asp");
    // Builds over the good site with one bad entry in the release. The message must name a path in
    // release/files, the manifest must be unchanged, and no working folder named ".empty.new-" may
    // remain beside the site.
    const auto expectRefused = [&](const char* what) {
        const Result r = build((dir / "empty").Bytes());
        EXPECT_EQ(r.code, 1) << what;
        EXPECT_NE(r.err.find("release/files/"), std::string::npos) << what << ": " << r.err;
        EXPECT_EQ(test::ReadFile(dir / "empty/vantor/main.asp"), manifest) << what;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            EXPECT_FALSE(
                e.path().filename().string().starts_with(".empty.new-") && e.path().filename() != ".empty.new-backup")
                << what;
    };
    // Opening a pipe for reading waits until a writer appears, so the build has to recognise it by
    // its type and not try to read it.
    ASSERT_EQ(::mkfifo((dir / "release/files/pipe").c_str(), 0600), 0);
    expectRefused("a pipe");
    std::filesystem::remove((dir / "release/files/pipe").Bytes());
    // The two links point at each other, so resolving either fails with an error and leads to no
    // file.
    std::filesystem::create_symlink("loop2", (dir / "release/files/loop1").Bytes());
    std::filesystem::create_symlink("loop1", (dir / "release/files/loop2").Bytes());
    expectRefused("a loop of links");
    std::filesystem::remove((dir / "release/files/loop1").Bytes());
    std::filesystem::remove((dir / "release/files/loop2").Bytes());
    std::filesystem::create_symlink("/nonexistent", (dir / "release/files/dangling").Bytes());
    expectRefused("a dangling link");
    std::filesystem::remove((dir / "release/files/dangling").Bytes());

    // A release folder that is a link is not followed (it could lead into
    // the site); a folder beside the site that merely looks like a build's
    // leftover is kept.
    std::filesystem::rename((dir / "release/files").Bytes(), (dir / "elsewhere").Bytes());
    std::filesystem::create_directory_symlink((dir / "elsewhere").Bytes(), (dir / "release/files").Bytes());
    const Result linked = build((dir / "empty").Bytes());
    EXPECT_EQ(linked.code, 1);
    EXPECT_NE(linked.err.find("is a link"), std::string::npos) << linked.err;
    std::filesystem::remove((dir / "release/files").Bytes());
    std::filesystem::rename((dir / "elsewhere").Bytes(), (dir / "release/files").Bytes());
    // This name begins like the build's own working folders, so a clean-up that went by the prefix
    // alone would delete a user's file.
    std::filesystem::create_directories((dir / ".empty.new-backup").Bytes());
    test::WriteFile(dir / ".empty.new-backup/thesis.txt", "mine");
    ASSERT_EQ(build((dir / "empty").Bytes()).code, 0);
    EXPECT_EQ(test::ReadFile(dir / ".empty.new-backup/thesis.txt"), "mine");
}

// A replacement typed with characters GBK lacks keeps them (GB18030, and
// UTF-8 in a UTF-8 file); a folder listed twice replaces a file once.
TEST(Tool, FindReplaceKeepsEveryCharacterAndEachFileOnce)
{
    TempDir dir;
    std::filesystem::create_directories((dir / "install/data").Bytes());
    std::filesystem::create_directories((dir / "site").Bytes());
    test::WriteFile(dir / "site/u.txt", "说中文");
    // The site folder is listed twice on purpose. The search text is stored in GBK while the file
    // is UTF-8, so the two must be brought to one encoding before they can match.
    ASSERT_TRUE(SaveFindSettings(dir / "install/data/filefind.ini",
        {{(dir / "site/").Bytes(), (dir / "site/").Bytes()}, "", Utf8ToGbk("中文"), true}));
    const Result r = run({"find", "replace", (dir / "install").Bytes(), "替换😀€"});
    EXPECT_EQ(r.code, 0) << r.err;
    // The emoji has no GBK code, so converting the replacement to GBK and back would lose it.
    EXPECT_EQ(test::ReadFile(dir / "site/u.txt"), "说替换😀€");
}

// The site's server gives the site's own files: a link put into a built
// site (to a file or a folder elsewhere) gives nothing.
TEST(Tool, SiteServeGivesNoFileThroughALink)
{
    TempDir work;
    std::filesystem::create_directories((work / "release/files/data").Bytes());
    test::WriteFile(work / "release/main.htm", "<html>\r\n");
    test::WriteFile(work / "release/files/data/a.txt", "ours");
    std::string error;
    // Calls the builder directly and not through run(). The expected result is 1, for a release
    // with one file, and is not an exit code.
    ASSERT_EQ(
        tool::BuildSite({(work / "release").Bytes(), (work / "site").Bytes(), "http://127.0.0.1:1", -1, {}}, error), 1)
        << error;
    std::filesystem::create_directories((work / "outside").Bytes());
    test::WriteFile(work / "outside/secret.txt", "not the site's");
    // The links are added after the build, because a build refuses links in the release. They
    // cover a linked folder, a linked file, and index.html as a link to a folder.
    std::filesystem::create_directory_symlink((work / "outside").Bytes(), (work / "site/files/out").Bytes());
    std::filesystem::create_symlink((work / "outside/secret.txt").Bytes(), (work / "site/files/secret.txt").Bytes());
    std::filesystem::create_directory_symlink((work / "outside").Bytes(), (work / "site/index.html").Bytes());

    const int port = test::TestServer::ClosedPort();
    // Serving goes on until the process is stopped, so it runs as a child and not through run(),
    // which would not return.
    test::ChildProcess serve({VANTOR_TOOL_BIN, "site", "serve", (work / "site").Bytes(), "--port", std::to_string(port),
        "--port-file", (work / "port").Bytes()});
    // Waiting for the port file avoids sending requests before the server has reported its port.
    ASSERT_TRUE(test::WaitFor([&] { return test::Exists(work / "port"); }));
    httplib::Client client("127.0.0.1", port);
    const auto ours = client.Get("/files/data/a.txt");
    // The client's result is empty when the connection fails, so it is checked before it is
    // dereferenced.
    ASSERT_TRUE(ours);
    // A normal file must be served first. Without this, a server that answered 404 to everything
    // would pass the checks below.
    EXPECT_EQ(ours->status, 200);
    EXPECT_EQ(ours->body, "ours");
    for (const char* path : {"/files/out/secret.txt", "/files/secret.txt", "/files/out/", "/index.html/secret.txt"}) {
        const auto got = client.Get(path);
        ASSERT_TRUE(got) << path;
        EXPECT_EQ(got->status, 404) << path;
        // The body is searched too, so that the linked file's text cannot slip out inside the 404
        // reply.
        EXPECT_EQ(got->body.find("not the site's"), std::string::npos) << path;
    }
}
