// Names as the file system's bytes: the display form people read, and the
// escaped rows scripts read, which must map back to exactly one name.
#include "common/native_path.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

using namespace vantor;

TEST(EscapedName, EveryByteOutsideValidUtf8IsEscapedAndNoTwoNamesShareARow)
{
    const std::vector<std::tuple<std::string, std::string>> rows = {
        {"ok.del", "ok.del"}, {"\xe4\xb8\xad\xe6\x96\x87.del", "\xe4\xb8\xad\xe6\x96\x87.del"}, // UTF-8 as it is
        {"\xd6\xd0\xce\xc4.del", "\\xD6\\xD0\\xCE\\xC4.del"}, // GBK: bytes, not its characters
        {"\xc4\xe3.del", "\\xC4\\xE3.del"}, // Latin-1 (or GBK "你")
        {"\xe4\xbd\xa0.del", "\xe4\xbd\xa0.del"}, // UTF-8 "你"
        {"\x81\x30\x81\x30.del", "\\x810\\x810.del"}, // GB18030 for U+0080
        {"\xc2\x80.del", "\\xC2\\x80.del"}, // U+0080, a C1 control
        {"\xc2\x9f\xc2\xa0", "\\xC2\\x9F\xc2\xa0"}, // the last C1 control, then no control
        {"del\x7f", "del\\x7F"}, {"bell\x07", "bell\\x07"},
        {"a\\xFF", "a\\\\xFF"}, // a backslash in the name is doubled, so it reads as no escape
        {"a\xff", "a\\xFF"}, {"tab\tline\ncr\r", "tab\\tline\\ncr\\r"},
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"}, // a surrogate is no UTF-8
        {"\xc0\xaf", "\\xC0\\xAF"}, // nor an overlong form
    };
    std::set<std::string> seen;
    for (const auto& [name, row] : rows) {
        EXPECT_EQ(EscapedName(name), row) << row;
        EXPECT_TRUE(seen.insert(EscapedName(name)).second) << "two names print as " << row;
    }
}

TEST(DisplayName, ReadsUtf8FirstThenGb18030ThenShowsTheRestAsHex)
{
    // Bytes that are both valid UTF-8 and valid GB18030 read as UTF-8.
    EXPECT_EQ(DisplayName("\xe4\xbd\xa0\xe5\xa5\xbd"), "\xe4\xbd\xa0\xe5\xa5\xbd");
    EXPECT_EQ(DisplayName("\xc4\xe3\xba\xc3"), "\xe4\xbd\xa0\xe5\xa5\xbd"); // GBK "你好"
    EXPECT_EQ(DisplayName("caf\xe9"), "caf\\xE9");
}
