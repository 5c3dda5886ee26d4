#include "swf/swf_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

using namespace vantor::swf;

namespace {

std::uint32_t le(const std::string& s, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)])) << (8 * i);
    return v;
}

// Walks the tags after the header; returns the count of each tag code.
std::map<int, int> tagCounts(const std::string& swf, bool& endsCleanly)
{
    // The frame rectangle: 5 bits of field size, then four fields.
    const int nbits = static_cast<unsigned char>(swf[8]) >> 3;
    std::size_t at = 8 + static_cast<std::size_t>((5 + 4 * nbits + 7) / 8) + 4;
    std::map<int, int> counts;
    endsCleanly = false;
    while (at + 2 <= swf.size()) {
        const std::uint32_t header = le(swf, at, 2);
        at += 2;
        const int code = static_cast<int>(header >> 6);
        std::uint32_t length = header & 0x3F;
        if (length == 0x3F) {
            length = le(swf, at, 4);
            at += 4;
        }
        ++counts[code];
        at += length;
        if (code == 0) {
            endsCleanly = at == swf.size();
            break;
        }
    }
    return counts;
}

} // namespace

TEST(SwfWriter, WritesAWellFormedMovie)
{
    Movie m;
    m.frames = 12;
    m.boxes = {{{255, 0, 0}, 50, 40, 0, 0, 400, 300}, {{0, 0, 255}, 10, 10, 100, 100, 100, 100}};
    m.text = "hello";
    const std::string swf = WriteSwf(m);
    ASSERT_GE(swf.size(), 20u);
    EXPECT_EQ(swf.substr(0, 3), "FWS");
    EXPECT_EQ(swf[3], 8);
    EXPECT_EQ(le(swf, 4, 4), swf.size()) << "the header states the file length";
    bool clean = false;
    const auto counts = tagCounts(swf, clean);
    EXPECT_TRUE(clean) << "the End tag closes the file exactly";
    EXPECT_EQ(counts.at(9), 1); // SetBackgroundColor
    EXPECT_EQ(counts.at(2), 2); // DefineShape, one per box
    EXPECT_EQ(counts.at(37), 1); // DefineEditText
    EXPECT_EQ(counts.at(1), 12); // ShowFrame, one per frame
    EXPECT_EQ(counts.at(26), 2 * 12 + 1); // PlaceObject2: each box every frame, the text once
    // The frame count in the header.
    const int nbits = static_cast<unsigned char>(swf[8]) >> 3;
    const std::size_t afterRect = 8 + static_cast<std::size_t>((5 + 4 * nbits + 7) / 8);
    EXPECT_EQ(le(swf, afterRect + 2, 2), 12u);
}

TEST(SwfWriter, DifferentMoviesDiffer)
{
    Movie a;
    Movie b;
    b.background = {1, 2, 3};
    EXPECT_NE(WriteSwf(a), WriteSwf(b));
    EXPECT_EQ(WriteSwf(a), WriteSwf(a));
}
