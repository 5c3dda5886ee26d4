#include "games/byte_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace vantor;

TEST(FindBytesTest, AgreesWithFindAtEveryOffset)
{
    // Small alphabets make many near misses; the lengths cross the 16-byte
    // and 64-byte blocks and the needle sits at the very end of the text too.
    // Needles of up to twenty bytes (short ones are compared as words), and
    // copies of them wrong in one byte: a miss anywhere inside is noticed.
    std::mt19937 gen(5);
    for (int round = 0; round < 300; ++round) {
        std::string text(gen() % 200, ' ');
        for (char& c : text)
            c = "ab\xC3\xC0"[gen() % 4];
        std::string needle(1 + gen() % 20, ' ');
        for (char& c : needle)
            c = "ab\xC3\xC0"[gen() % 4];
        if (round % 3 == 0)
            text += needle;
        if (round % 3 == 1) {
            std::string miss = needle;
            miss[gen() % miss.size()] ^= 1;
            text.insert(text.size() / 2, miss);
            text += miss;
        }
        for (std::size_t from = 0; from <= text.size() + 1; ++from)
            ASSERT_EQ(FindBytes(text, needle, from), std::string_view(text).find(needle, from))
                << "text '" << text << "' needle '" << needle << "' from " << from;
    }
    EXPECT_EQ(FindBytes("abc", "", 1), 1U);
    EXPECT_EQ(FindBytes("abc", "abcd"), std::string_view::npos);
}

// The plain scan, and the AVX2 one where the processor has it.
template <typename Scan> void checkVisitsEveryMatchInOrderAndStopsWhenAsked(Scan scan)
{
    std::string text;
    // Hits on both sides of every edge of the blocks scanned at once, and a tail.
    for (int i = 0; i < 200; ++i)
        text += (i % 7 == 0 || i % 16 == 15) ? '\t' : (i % 11 == 0 || i % 16 == 0) ? '\n' : (i % 13 == 0) ? '\r' : 'x';
    std::vector<std::size_t> seen;
    scan(text, [&](std::size_t at, char c) {
        EXPECT_EQ(text[at], c);
        seen.push_back(at);
        return true;
    });
    std::vector<std::size_t> expected;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != 'x')
            expected.push_back(i);
    EXPECT_EQ(seen, expected);

    int visits = 0;
    scan(text, [&](std::size_t, char) { return ++visits < 3; });
    EXPECT_EQ(visits, 3);
}

TEST(ForEachByteOfTest, VisitsEveryMatchInOrderAndStopsWhenAsked)
{
    checkVisitsEveryMatchInOrderAndStopsWhenAsked(
        [](std::string_view text, auto&& visit) { ForEachByteOf(text, '\t', '\r', '\n', visit); });
#if defined(VANTOR_AVX2_SCAN)
    if (HasAvx2())
        checkVisitsEveryMatchInOrderAndStopsWhenAsked(
            [](std::string_view text, auto&& visit) { ForEachByteOfAvx2(text, '\t', '\r', '\n', visit); });
#endif
}
