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
            for (const bool wide : {true, false})
                ASSERT_EQ(detail::FindBytes(text, needle, from, wide), std::string_view(text).find(needle, from))
                    << "text '" << text << "' needle '" << needle << "' from " << from << (wide ? "" : " (16 bytes)");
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

// Unscrambling while scanning: the text comes out as a plain XOR with the key
// (from `turn` on) gives it, up to its first NUL, and the hits are those of
// the plain text before that NUL; keys shorter and longer than a block.
template <typename Scan> void checkUnscramblesAndVisitsUpToTheFirstNul(Scan scan)
{
    struct Case {
        std::size_t keySize, turn, size, nul; // nul: npos for none
    };
    const std::size_t none = std::string::npos;
    const Case cases[] = {{16, 0, 300, none}, {16, 5, 300, 200}, {1, 0, 130, 64}, {3, 2, 129, 127}, {21, 20, 64, 0},
        {70, 69, 400, 399}, {70, 3, 63, none}, {5, 4, 200, 130}};
    std::mt19937 gen(9);
    for (const Case& c : cases) {
        std::string key(c.keySize, ' ');
        for (char& k : key)
            k = static_cast<char>(1 + gen() % 255);
        std::string plain(c.size, ' ');
        for (char& b : plain)
            b = "ab\t\r\n\xC3"[gen() % 6];
        if (c.nul != none)
            plain[c.nul] = '\0';
        std::string scrambled = plain;
        for (std::size_t i = 0; i < scrambled.size(); ++i)
            scrambled[i] = static_cast<char>(scrambled[i] ^ key[(i + c.turn) % key.size()]);
        std::string pattern;
        while (pattern.size() < key.size() + 64)
            pattern += key;

        std::vector<std::size_t> seen;
        const std::size_t end = scan(
            scrambled.data(), scrambled.size(), pattern.data(), key.size(), c.turn, [&](std::size_t at, char byte) {
                EXPECT_EQ(plain[at], byte);
                seen.push_back(at);
            });
        const std::size_t wantEnd = c.nul == none ? c.size : c.nul;
        EXPECT_EQ(end, wantEnd) << "key " << c.keySize << " size " << c.size;
        EXPECT_EQ(scrambled.substr(0, wantEnd), plain.substr(0, wantEnd)) << "key " << c.keySize << " size " << c.size;
        std::vector<std::size_t> expected;
        for (std::size_t i = 0; i < wantEnd; ++i)
            if (plain[i] == '\t' || plain[i] == '\r' || plain[i] == '\n')
                expected.push_back(i);
        EXPECT_EQ(seen, expected) << "key " << c.keySize << " size " << c.size;
    }
}

TEST(ForEachByteOfTest, UnscramblesAndVisitsUpToTheFirstNul)
{
    checkUnscramblesAndVisitsUpToTheFirstNul(
        [](char* text, std::size_t size, const char* pattern, std::size_t keySize, std::size_t turn, auto&& visit) {
            return ForEachByteOfUnscrambled(text, size, pattern, keySize, turn, '\t', '\r', '\n', visit);
        });
#if defined(VANTOR_AVX2_SCAN)
    if (HasAvx2())
        checkUnscramblesAndVisitsUpToTheFirstNul(
            [](char* text, std::size_t size, const char* pattern, std::size_t keySize, std::size_t turn, auto&& visit) {
                return ForEachByteOfUnscrambledAvx2(text, size, pattern, keySize, turn, '\t', '\r', '\n', visit);
            });
#endif
}
