/*
 * Turns a Movie into the bytes of an uncompressed SWF file. BitWriter packs the fields, small
 * helpers build one tag each with it, and WriteSwf joins the tags behind the file header. The
 * order matters to a player: a shape or text must be defined before a frame places it, and a box
 * must be placed in the first frame before later frames can move it. Pixels become twips here,
 * just before they are written.
 */
#include "swf/swf_writer.h"

#include <algorithm>

namespace vantor::swf {

namespace {

// SWF measures in twips, twenty to a pixel, so a movie 550 pixels wide is 11000 twips wide.
constexpr int kTwips = 20;

// Writes values bit by bit, most significant bit first, as SWF records need.
class BitWriter {
public:
    // Writes the low count bits of value and ignores higher ones, so the caller must choose a
    // count that holds the value. Bits gather in m_current and go out as soon as there are eight.
    void Bits(std::uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            m_current = static_cast<std::uint8_t>((m_current << 1) | ((value >> i) & 1u));
            if (++m_used == 8)
                flush();
        }
    }
    void SignedBits(std::int32_t value, int count)
    {
        // The mask keeps the low bits of the two's complement form: -1 in 3 bits is 111. The count
        // must be below 32, or the shift is undefined.
        Bits(static_cast<std::uint32_t>(value) & ((1u << count) - 1u), count);
    }
    void Align()
    {
        // Pads the last byte with zero bits on the right: 101 becomes 10100000. On a byte boundary
        // it adds nothing, so calling it again does no harm.
        if (m_used > 0) {
            m_current = static_cast<std::uint8_t>(m_current << (8 - m_used));
            flush();
        }
    }
    void U8(std::uint8_t v)
    {
        // Whole-byte fields start on a byte boundary in SWF, so bits still waiting are padded out
        // first.
        Align();
        m_bytes.push_back(static_cast<char>(v));
    }
    void U16(std::uint16_t v)
    {
        // Low byte first, as SWF stores its numbers: 0x1234 is written as 34 12.
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void Append(const std::string& s)
    {
        Align();
        m_bytes += s;
    }
    std::string Take()
    {
        Align();
        // Moves the bytes out, so a writer is used for one record and then dropped.
        return std::move(m_bytes);
    }

private:
    void flush()
    {
        m_bytes.push_back(static_cast<char>(m_current));
        m_current = 0;
        m_used = 0;
    }
    std::string m_bytes;
    std::uint8_t m_current = 0;
    int m_used = 0;
};

// Bits needed for a signed value.
int signedBits(std::int32_t v)
{
    int n = 1;
    // Widens until v fits the two's complement range of n bits. 0 needs 1 bit, 1 needs 2 because
    // of the sign, and 11000 needs 15, as 14 bits end at 8191.
    while (v < -(1 << (n - 1)) || v >= (1 << (n - 1)))
        ++n;
    return n;
}

void rect(BitWriter& w, int xmin, int xmax, int ymin, int ymax)
{
    // All four sides share one width, stored first in 5 bits. For 0 to 11000 by 0 to 8000 it is
    // 15, so the record has 5 + 4 * 15 = 65 bits and is padded to 9 bytes.
    const int n = std::max({signedBits(xmin), signedBits(xmax), signedBits(ymin), signedBits(ymax)});
    w.Bits(static_cast<std::uint32_t>(n), 5);
    w.SignedBits(xmin, n);
    w.SignedBits(xmax, n);
    w.SignedBits(ymin, n);
    w.SignedBits(ymax, n);
    w.Align();
}

std::string tag(int code, const std::string& body)
{
    BitWriter w;
    // The header packs the code above a 6-bit length. The length 63 marks the long form with a
    // 32-bit length behind it, so a body of 62 bytes is still short and one of 63 is not. Code 9
    // with 3 bytes gives 0x0243.
    if (body.size() < 63) {
        w.U16(static_cast<std::uint16_t>((code << 6) | static_cast<int>(body.size())));
    } else {
        w.U16(static_cast<std::uint16_t>((code << 6) | 0x3F));
        const auto n = static_cast<std::uint32_t>(body.size());
        w.U16(static_cast<std::uint16_t>(n));
        w.U16(static_cast<std::uint16_t>(n >> 16));
    }
    w.Append(body);
    return w.Take();
}

// A DefineShape tag whose outline starts at the box's own top left corner; placeBox later decides
// where on the stage that corner goes.
std::string defineBox(int id, const Movie::Box& box)
{
    const int w = box.width * kTwips;
    const int h = box.height * kTwips;
    BitWriter b;
    b.U16(static_cast<std::uint16_t>(id));
    rect(b, 0, w, 0, h);
    b.U8(1); // one fill style: solid
    b.U8(0x00);
    b.U8(box.colour.r);
    b.U8(box.colour.g);
    b.U8(box.colour.b);
    b.U8(0); // no line styles
    // These two widths apply to the style numbers below: fill style 1 takes one bit, and line
    // styles take none.
    b.Bits(1, 4); // fill bits
    b.Bits(0, 4); // line bits
    // Style change: move to (0, 0) with fill style 1.
    b.Bits(0, 1);
    b.Bits(0, 1); // new styles
    b.Bits(0, 1); // line style
    b.Bits(1, 1); // fill style 1
    b.Bits(0, 1); // fill style 0
    b.Bits(1, 1); // move to
    // The move's coordinates are one bit wide each, which is enough for 0.
    b.Bits(1, 5);
    b.SignedBits(0, 1);
    b.SignedBits(0, 1);
    b.Bits(1, 1);
    // Four straight edges around the rectangle.
    const int dx[] = {w, 0, -w, 0};
    const int dy[] = {0, h, 0, -h};
    for (int i = 0; i < 4; ++i) {
        const int n = std::max(signedBits(dx[i]), signedBits(dy[i]));
        // The field holds the width minus 2, so a width of 1 cannot be written. 80 pixels are 1600
        // twips, which need 12 bits and are stored as 10. Four bits reach a width of 17, so a side
        // must stay below 65536 twips, or 3276 pixels.
        const int nb = std::max(n, 2);
        b.Bits(1, 1); // edge
        b.Bits(1, 1); // straight
        b.Bits(static_cast<std::uint32_t>(nb - 2), 4);
        if (dx[i] != 0) {
            b.Bits(0, 1); // not general
            b.Bits(0, 1); // horizontal
            b.SignedBits(dx[i], nb);
        } else {
            b.Bits(0, 1);
            b.Bits(1, 1); // vertical
            b.SignedBits(dy[i], nb);
        }
    }
    // A zero type bit and five zero flags; a style change would have at least one flag set.
    b.Bits(0, 6); // end of shape
    return tag(2, b.Take());
}

// A PlaceObject2 tag. With move set it names no character and gives a new matrix to whatever
// stands at that depth, so the same depth must have been filled by an earlier call without move.
std::string placeBox(int id, int depth, int x, int y, bool move)
{
    BitWriter b;
    b.U8(static_cast<std::uint8_t>(move ? 0x05 : 0x06)); // matrix, and the character the first time
    b.U16(static_cast<std::uint16_t>(depth));
    if (!move)
        b.U16(static_cast<std::uint16_t>(id));
    // Matrix: no scale, no rotate, translate.
    b.Bits(0, 1);
    b.Bits(0, 1);
    const int tx = x * kTwips;
    const int ty = y * kTwips;
    const int n = std::max(signedBits(tx), signedBits(ty));
    b.Bits(static_cast<std::uint32_t>(n), 5);
    b.SignedBits(tx, n);
    b.SignedBits(ty, n);
    return tag(26, b.Take());
}

std::string defineText(int id, const Movie& m)
{
    BitWriter b;
    b.U16(static_cast<std::uint16_t>(id));
    rect(b, 0, m.width * kTwips, 0, 40 * kTwips);
    // HasText, WordWrap no, Multiline no, Password no, ReadOnly, HasTextColor, no max length, no font.
    b.U8(0x80 | 0x08 | 0x04);
    // no font class, AutoSize no, HasLayout no, NoSelect, Border no, WasStatic no, HTML no, UseOutlines no
    b.U8(0x10);
    b.U8(m.textColour.r);
    b.U8(m.textColour.g);
    b.U8(m.textColour.b);
    b.U8(255);
    // The name is a zero-terminated string, so an empty one is just its terminator.
    b.Append(std::string(1, '\0')); // no variable name
    b.Append(m.text);
    b.U8(0);
    return tag(37, b.Take());
}

} // namespace

// Boxes take the ids and depths 1 to the number of boxes, and the text takes the next one, which
// draws it above them all.
std::string WriteSwf(const Movie& m)
{
    std::string body;
    {
        BitWriter head;
        rect(head, 0, m.width * kTwips, 0, m.height * kTwips);
        // The frame rate is a fixed-point number with its fraction byte first, so 24 frames a
        // second is written as 0 and 24.
        head.U8(0);
        head.U8(static_cast<std::uint8_t>(m.frameRate));
        head.U16(static_cast<std::uint16_t>(m.frames));
        body = head.Take();
    }
    body += tag(9,
        std::string {
            static_cast<char>(m.background.r), static_cast<char>(m.background.g), static_cast<char>(m.background.b)});
    int id = 1;
    for (const auto& box : m.boxes)
        body += defineBox(id++, box);
    if (!m.text.empty()) {
        body += defineText(id, m);
        BitWriter place;
        place.U8(0x06);
        place.U16(static_cast<std::uint16_t>(m.boxes.size() + 1));
        place.U16(static_cast<std::uint16_t>(id));
        place.Bits(0, 1);
        place.Bits(0, 1);
        // A translation width of 0 means no offsets follow, so the text stays at the top left
        // corner. It is placed once and stays through the later frames.
        place.Bits(0, 5);
        body += tag(26, place.Take());
    }
    const int frames = std::max(m.frames, 1);
    for (int f = 0; f < frames; ++f) {
        for (std::size_t i = 0; i < m.boxes.size(); ++i) {
            const auto& box = m.boxes[i];
            // Multiplying before dividing keeps the steps even in whole numbers. From 20 to 450 in
            // 25 frames, frame 12 is at 20 + 430 * 12 / 24 = 235 and frame 24 at 450. The divisor
            // is at least 1, so a single frame shows the start position.
            const int x = box.fromX + (box.toX - box.fromX) * f / std::max(frames - 1, 1);
            const int y = box.fromY + (box.toY - box.fromY) * f / std::max(frames - 1, 1);
            body += placeBox(static_cast<int>(i) + 1, static_cast<int>(i) + 1, x, y, f > 0);
        }
        // ShowFrame: the placements since the previous one appear together.
        body += tag(1, {});
    }
    body += tag(0, {});

    // The length covers the whole file, including these 8 bytes: three for the signature, one for
    // the version and four for the length itself.
    const auto length = static_cast<std::uint32_t>(8 + body.size());
    std::string file = "FWS";
    file.push_back(8);
    for (int i = 0; i < 4; ++i)
        file.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    return file + body;
}

} // namespace vantor::swf
