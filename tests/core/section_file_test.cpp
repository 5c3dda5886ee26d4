#include "core/section_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace vantor;
using vantor::test::TempDir;

namespace {

// Builds a new CSectionFile per call, so neither text nor cursor position carries over from one
// table row to the next.
std::string valueOf(const std::string& text, const std::string& marker)
{
    CSectionFile file;
    file.Reader().SetText(text);
    return file.GetValue(marker);
}

// An empty expected value covers both a marker that is not there and a marker with no value behind
// it, because GetValue returns a plain string and cannot tell the two apart.
struct ValueCase {
    const char* name;
    std::string text;
    const char* marker;
    const char* expected;
};

} // namespace

TEST(SectionFile, GetValueCases)
{
    // A marker must fill its whole line once blanks are trimmed, and its value is the next line
    // that is neither empty nor a comment. That line is not tested for being a marker itself:
    // "[A]", "[B]", "b" gives "[B]" for [A].
    const ValueCase cases[] = {
        {"padded value after a blank line", "[KEY]\r\n\r\n   value  \t\r\n", "[KEY]", "value"},
        {"marker case is ignored", "[main_url_v3]\r\nhttp://x\r\n", "[MAIN_URL_V3]", "http://x"},
        {"different keys stay different", "[MAIN_URL_rv3]\r\nprompt\r\n", "[MAIN_URL_V3]", ""},
        {"blanks around the marker line", "  [KEY] \t\r\nv\r\n", "[KEY]", "v"},
        {"marker followed by other text is no marker", "[KEY] extra\r\nv\r\n", "[KEY]", ""},
        {"comment lines are skipped", "[KEY]\r\n// note\r\n   // indented\r\nv\r\n", "[KEY]", "v"},
        {"// inside a value is kept", "[KEY]\r\nhttp://host/a//b\r\n", "[KEY]", "http://host/a//b"},
        {"a marker right after a marker is its value", "[A]\r\n[B]\r\nb\r\n", "[A]", "[B]"},
        {"mixed breaks", "[KEY]\n\r\r\n\rv\n", "[KEY]", "v"},
        {"first of two equal markers wins", "[K]\r\none\r\n[K]\r\ntwo\r\n", "[K]", "one"},
        {"missing marker", "[A]\r\na\r\n", "[B]", ""},
        {"only comments up to the end", "[K]\r\n//a\r\n\r\n", "[K]", ""},
        {"marker at the very end", "x\r\n[K]", "[K]", ""},
        {"HTML around sections is ignored", "<html>\r\n[K]\r\n<b>v</b>\r\n</html>", "[K]", "<b>v</b>"},
        // A GBK character whose trail byte is an ASCII letter: 0x81 0x61 must not
        // match 0x81 0x41 although 'a' and 'A' differ only in case.
        {"trail bytes are not case-folded", "[\x81\x61]\r\nv\r\n", "[\x81\x41]", ""},
        {"GBK marker matches itself", "[\xD6\xD0]\r\nv\r\n", "[\xD6\xD0]", "v"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueOf(c.text, c.marker), c.expected) << c.name;
}

TEST(SectionFile, ListStopsAtItsCaseSensitiveEndMarker)
{
    CSectionFile file;
    // The empty line between a and b is dropped, so the count is 2 and not 3.
    file.Reader().SetText("[L_BEGIN]\r\na\r\n\r\nb\r\n[L_END]\r\nmore\r\n");
    std::vector<std::string> items;
    EXPECT_EQ(file.GetList("[L_BEGIN]", "[L_END]", items, 100), 2);
    EXPECT_EQ(items, (std::vector<std::string> {"a", "b"}));

    // The vector still holds a and b from the first call and is not cleared here; the three
    // expected items show that GetList replaces the old contents.
    file.Reader().SetText("[l_begin]\r\na\r\n[l_end]\r\nb\r\n[L_END]\r\n");
    EXPECT_EQ(file.GetList("[L_BEGIN]", "[L_END]", items, 100), 3) << "begin marker ignores case, end does not";
    EXPECT_EQ(items, (std::vector<std::string> {"a", "[l_end]", "b"}));
}

TEST(SectionFile, ListWithoutEndMarkerFillsUpToMaxWithEmptyItems)
{
    CSectionFile file;
    file.Reader().SetText("[L_BEGIN]\r\na\r\n");
    std::vector<std::string> items;
    // With no end marker, the reads after "a" find nothing more, and the remaining 99 places are
    // filled with empty strings. This has to be an ASSERT because the loop below indexes up to 99.
    ASSERT_EQ(file.GetList("[L_BEGIN]", "[L_END]", items, 100), 100);
    EXPECT_EQ(items[0], "a");
    for (int i = 1; i < 100; ++i)
        EXPECT_EQ(items[static_cast<std::size_t>(i)], "") << i;

    // A missing begin marker must also empty the vector, which still holds the 100 items of the
    // call above.
    EXPECT_EQ(file.GetList("[MISSING]", "[L_END]", items, 100), 0);
    EXPECT_TRUE(items.empty());
    file.Reader().SetText("[L_BEGIN]\r\na\r\nb\r\nc\r\n[L_END]\r\n");
    EXPECT_EQ(file.GetList("[L_BEGIN]", "[L_END]", items, 2), 2) << "max bounds the count";
}

TEST(TextReader, LineCountCountsLineFeeds)
{
    CTextReader r;
    // The count is the number of line feeds plus one. "a\r\nb\r\n" has two and gives 3, although
    // no text follows the last break; the lone carriage returns in "a\rb\r" add nothing.
    const std::pair<const char*, int> cases[] = {{"", 1}, {"a\r\nb", 2}, {"a\r\nb\r\n", 3}, {"a\rb\r", 1}};
    for (const auto& [text, count] : cases) {
        r.SetText(text);
        EXPECT_EQ(r.LineCount(), count) << '"' << text << '"';
    }
}

TEST(TextReader, ReadLineTrimsAndSwallowsBreakRuns)
{
    CTextReader r;
    r.SetText("\r\n  a  \r\n\r\n\tb\n");
    std::string line = "untouched";
    ASSERT_EQ(r.ReadLine(line), TextRead::Read);
    EXPECT_EQ(line, "") << "a text starting with a break yields one empty line";
    ASSERT_EQ(r.ReadLine(line), TextRead::Read);
    EXPECT_EQ(line, "a");
    ASSERT_EQ(r.ReadLine(line), TextRead::Read);
    EXPECT_EQ(line, "b");
    line = "kept";
    EXPECT_EQ(r.ReadLine(line), TextRead::End);
    EXPECT_EQ(line, "kept") << "end of text leaves out unchanged";
}

TEST(TextReader, ReadRawLineKeepsBlanksAndTabs)
{
    CTextReader r;
    r.SetText("\r\n  a \tb\t \r\n\r\nlast");
    std::string line;
    ASSERT_EQ(r.ReadRawLine(line), TextRead::Read);
    EXPECT_EQ(line, "  a \tb\t ");
    ASSERT_EQ(r.ReadRawLine(line), TextRead::Read);
    EXPECT_EQ(line, "last");
    EXPECT_EQ(r.ReadRawLine(line), TextRead::End);
    EXPECT_EQ(line, "");

    r.SetText("x\r\n\r\n");
    ASSERT_EQ(r.ReadRawLine(line), TextRead::Read);
    EXPECT_EQ(r.ReadRawLine(line), TextRead::End) << "trailing breaks are no line";
}

TEST(TextReader, FindSectionLeavesTheCursorBehindTheMarker)
{
    CTextReader r;
    r.SetText("[A]\r\n1\r\n[B]\r\n2\r\n");
    std::string line;
    ASSERT_EQ(r.FindSection("[b]", line), TextRead::Read);
    EXPECT_EQ(line, "[B]");
    ASSERT_EQ(r.ReadValueLine(line), TextRead::Read);
    EXPECT_EQ(line, "2");
    EXPECT_EQ(r.FindSection("[A]", line), TextRead::End) << "search goes on from the cursor only";
    EXPECT_EQ(r.ReadValueLine(line), TextRead::End);
    EXPECT_EQ(line, "");
}

TEST(TextReader, LoadFileUnscramblesAndCutsAtZero)
{
    TempDir dir;
    const std::string key = "k3y";
    std::string plain = "[K]\r\nvalue\r\n";
    std::string scrambled = plain + std::string(1, '\0') + "hidden";
    CTextReader::XorWithKey(scrambled.data(), scrambled.size(), key);
    test::WriteFile(dir / "s.dat", scrambled);

    CTextReader r;
    ASSERT_EQ(r.LoadFile(dir / "s.dat", key), FileLoad::Loaded);
    EXPECT_EQ(r.Text(), plain);

    ASSERT_EQ(r.LoadFile(dir / "s.dat", ""), FileLoad::Loaded) << "an empty key leaves the bytes unchanged";
    EXPECT_EQ(r.Text(), scrambled.substr(0, scrambled.find('\0')));

    EXPECT_EQ(r.LoadFile(dir / "missing", key), FileLoad::Unreadable);
    EXPECT_EQ(r.LoadFile(dir.Native(), key), FileLoad::Unreadable) << "a folder is no file, not an empty one";
    CSectionFile fromFolder;
    EXPECT_NE(fromFolder.Load(dir.Native()), FileLoad::Loaded);
    EXPECT_EQ(r.Text(), "");
}

TEST(TextReader, XorRepeatsTheKeyAcrossLongTexts)
{
    // Longer than the internal pattern run, with a key length that does not divide it.
    std::string data(10000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i);
    const std::string key = "abcdefghijklmnopq"; // 17 bytes
    std::string x = data;
    CTextReader::XorWithKey(x.data(), x.size(), key);
    // Works out each byte independently with i % 17. ASSERT stops at the first mismatch, which
    // would otherwise be followed by thousands more.
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ(static_cast<char>(data[i] ^ key[i % key.size()]), x[i]) << i;
    CTextReader::XorWithKey(x.data(), x.size(), key);
    EXPECT_EQ(x, data);
}

TEST(SectionFile, LoadReadsTheFileAfreshAndMissingFilesGiveEmptyValues)
{
    TempDir dir;
    CSectionFile file;
    EXPECT_EQ(file.Load(dir / "missing.htm"), FileLoad::Unreadable);
    EXPECT_EQ(file.GetValue("[K]"), "");
    test::WriteFile(dir / "m.htm", "[K]\r\nv1\r\n");
    ASSERT_EQ(file.Load(dir / "m.htm"), FileLoad::Loaded);
    EXPECT_EQ(file.GetValue("[K]"), "v1");
    test::WriteFile(dir / "m.htm", "[K]\r\nv2\r\n");
    ASSERT_EQ(file.Load(dir / "m.htm"), FileLoad::Loaded);
    EXPECT_EQ(file.GetValue("[K]"), "v2");
}
