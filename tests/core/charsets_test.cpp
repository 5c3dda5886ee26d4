/*
 * Checks the conversions between Big5, UTF-8 and GBK against fixed byte strings, including what
 * becomes of text that has no GBK form.
 */
#include "core/charsets.h"

#include <gtest/gtest.h>

using namespace vantor;

TEST(Charsets, Big5BecomesSimplifiedGbk)
{
    // 測試這個軟體 in Big5 -> 测试这个软体 in GBK
    EXPECT_EQ(Big5ToGbk("\xB4\xFA\xB8\xD5\xB3\x6F\xAD\xD3\xB3\x6E\xC5\xE9"),
        "\xB2\xE2\xCA\xD4\xD5\xE2\xB8\xF6\xC8\xED\xCC\xE5");
    // 台灣 -> 台湾; ASCII passes unchanged.
    EXPECT_EQ(Big5ToGbk("<b>\xA5\x78\xC6\x57</b>"), "<b>\xCC\xA8\xCD\xE5</b>");
    EXPECT_EQ(Big5ToGbk(""), "");
}

TEST(Charsets, Utf8ToGbkFollowsCodePage936)
{
    EXPECT_EQ(Utf8ToGbk("\xE4\xB8\xAD\xE6\x96\x87"), "\xD6\xD0\xCE\xC4"); // 中文
    EXPECT_EQ(Utf8ToGbk("\xE2\x82\xAC"), "\x80") << "the euro sign is 0x80 in code page 936";
    // The literal is split because "b" is a hex digit and would join the \x80 escape. Four UTF-8
    // bytes give a single question mark.
    EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80"
                        "b"),
        "a?b")
        << "no GBK form: the default character";
    EXPECT_EQ(Utf8ToGbk("x\xFFy"), "x?y") << "a byte that is not UTF-8";
    EXPECT_EQ(Utf8ToGbk("plain ascii"), "plain ascii");
}

TEST(Charsets, GbkToUtf8RoundTrips)
{
    // The last character's second byte is 0x5C, an ASCII backslash, and must stay part of the
    // pair.
    const std::string gbk = "\xD6\xD0\xCE\xC4 \x81\x5C";
    EXPECT_EQ(Utf8ToGbk(GbkToUtf8(gbk)), gbk);
    EXPECT_EQ(Gbk("主窗口"), "\xD6\xF7\xB4\xB0\xBF\xDA");
}
