/*
 * Checks how manifest text is cut into lines and how one line becomes an entry. A CManifestReader
 * gets its text from SetText or Open; SkipToPrefix, NextLine and NextEntryLine then move forward
 * through it, handing each line back through an argument. ParseEntryLine and IsArchive need no
 * reader and are checked on their own.
 */
#include "launcher/manifest_reader.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace vantor;

TEST(ManifestReader, LinesAreUntrimmedAndBreakRunsSkipped)
{
    CManifestReader r;
    // CRLF, a lone CR and a lone LF each break a line, so this gives four lines and nothing for
    // the empty ones between.
    r.SetText("  a \r\n\r\n\n// note\r\nb\rc");
    std::string line;
    std::vector<std::string> lines;
    while (r.NextLine(line) == TextRead::Read)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string> {"  a ", "// note", "b", "c"}));

    r.SetText("// one\r\n//two\r\nentry\r\n");
    ASSERT_EQ(r.NextEntryLine(line), TextRead::Read);
    EXPECT_EQ(line, "entry");
    EXPECT_EQ(r.NextEntryLine(line), TextRead::End);

    // The length of 8 is passed because a plain literal would stop at the zero byte, and the
    // reader would never see what follows it.
    r.SetText(std::string("a\r\nb\0c\r\n", 8));
    lines.clear();
    while (r.NextLine(line) == TextRead::Read)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string> {"a", "b"})) << "a zero byte ends the text";
}

TEST(ManifestReader, OpenTakesTheWholeFileOrSaysWhyNot)
{
    test::TempDir dir;
    test::WriteFile(dir / "main.htm", "<html>\r\n[FILE_LIST_BEGIN]\r\nentry\r\n");
    CManifestReader r;
    ASSERT_EQ(r.Open(dir / "main.htm"), CManifestReader::OpenResult::Opened);
    std::string line;
    ASSERT_EQ(r.SkipToPrefix("[FILE_LIST_BEGIN]", line), TextRead::Read);
    ASSERT_EQ(r.NextEntryLine(line), TextRead::Read);
    EXPECT_EQ(line, "entry");

    EXPECT_EQ(r.Open(dir / "missing.htm"), CManifestReader::OpenResult::Unopenable);
    EXPECT_EQ(r.NextLine(line), TextRead::End) << "an open that failed leaves no text of the file before";
    EXPECT_EQ(r.Open(dir.Native()), CManifestReader::OpenResult::Unopenable) << "a folder is no manifest";
}

TEST(ManifestReader, BeginMarkerIsAPrefixIgnoringCase)
{
    CManifestReader r;
    r.SetText("<html>\r\n[file_list_begin] anything here\r\nentry\r\n");
    std::string line;
    ASSERT_EQ(r.SkipToPrefix("[FILE_LIST_BEGIN]", line), TextRead::Read);
    ASSERT_EQ(r.NextEntryLine(line), TextRead::Read);
    EXPECT_EQ(line, "entry");
    r.SetText("[FILE_LIST_BEGI\r\n");
    EXPECT_EQ(r.SkipToPrefix("[FILE_LIST_BEGIN]", line), TextRead::End);
}

TEST(ManifestReader, EntryLines)
{
    const std::string digest(32, 'a');
    // 32 digest characters, 3 for " p " and 17 of address make 52 bytes, so 203 more reach the
    // limit of 255 and 204 pass it.
    const std::string head = digest + " p http://127.0.0.1/";
    struct Case {
        std::string line;
        bool valid;
    };
    // The first field may have 51 characters but not 52, and paths that climb out with .. or start
    // at the root give no entry.
    const Case cases[] = {
        {digest + " data\\a.txt http://127.0.0.1/a.txt", true},
        {"  " + digest + "\tdata\\a.txt \t http://127.0.0.1/a.txt extra", true},
        {digest + " data\\a.txt", false},
        {"[FILE_LIST_END] ", false},
        {"", false},
        {digest + " ..\\outside.txt http://127.0.0.1/x", false},
        {digest + " data\\..\\..\\x http://127.0.0.1/x", false},
        {digest + " /etc/passwd http://127.0.0.1/x", false},
        {std::string(52, 'a') + " p u", false},
        {std::string(51, 'a') + " p u", true},
        {digest + " p http://127.0.0.1/" + std::string(200, 'u'), true},
        {digest + " p http://127.0.0.1/" + std::string(240, 'u'), false}, // the line is over 255 bytes
        {head + std::string(255 - head.size(), 'u'), true}, // 255 bytes: the longest line
        {head + std::string(256 - head.size(), 'u'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseEntryLine(c.line).has_value(), c.valid) << c.line;

    // The unknown fourth word is dropped, which leaves the last two members empty and -1; the path
    // keeps its backslash.
    const auto e = ParseEntryLine("  " + digest + "\tdata\\a.txt \t http://h/a.txt extra");
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, (ManifestEntry {digest, "data\\a.txt", "http://h/a.txt", {}, -1}));
}

TEST(ManifestReader, ArchivesAreNamedByTheirAddress)
{
    // The match is case-sensitive and not tied to the end of the address: .zip still counts before
    // a query.
    const std::pair<const char*, bool> cases[] = {
        {"http://h/a.zip", true},
        {"http://h/a.zip?x=1", true},
        {"http://h/dv1/a", true},
        {"http://h/a.ZIP", false},
        {"http://h/a.bin", false},
    };
    for (const auto& [url, archive] : cases)
        EXPECT_EQ((ManifestEntry {"d", "p", url, {}, -1}.IsArchive()), archive) << url;
}
