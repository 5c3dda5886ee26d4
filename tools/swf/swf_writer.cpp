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

// A matrix that only moves by (x, y) pixels: no scale, no rotate.
void translation(BitWriter& b, int x, int y)
{
    b.Bits(0, 1);
    b.Bits(0, 1);
    const int tx = x * kTwips;
    const int ty = y * kTwips;
    const int n = std::max(signedBits(tx), signedBits(ty));
    b.Bits(static_cast<std::uint32_t>(n), 5);
    b.SignedBits(tx, n);
    b.SignedBits(ty, n);
}

std::string placeBox(int id, int depth, int x, int y, bool move)
{
    BitWriter b;
    b.U8(static_cast<std::uint8_t>(move ? 0x05 : 0x06)); // matrix, and the character the first time
    b.U16(static_cast<std::uint16_t>(depth));
    if (!move)
        b.U16(static_cast<std::uint16_t>(id));
    translation(b, x, y);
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

// AVM1 actions, as the script of a frame (DoAction) holds them.
class Actions {
public:
    Actions& Push(const std::string& text)
    {
        std::string item(1, '\0'); // a string
        item += text;
        item.push_back('\0');
        return record(0x96, item);
    }
    Actions& Push(std::uint32_t number)
    {
        std::string item(1, '\x07'); // an integer
        for (int i = 0; i < 4; ++i)
            item.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
        return record(0x96, item);
    }
    Actions& Op(std::uint8_t code)
    {
        m_bytes.push_back(static_cast<char>(code));
        return *this;
    }
    Actions& GotoFrame(int index)
    {
        return record(0x81, std::string {static_cast<char>(index & 0xFF), static_cast<char>((index >> 8) & 0xFF)});
    }
    // Pushes a variable's value: name.
    Actions& Get(const std::string& name) { return Push(name).Op(kGetVariable); }
    // Replaces the object on the stack by its member.
    Actions& Member(const std::string& name) { return Push(name).Op(kGetMember); }
    // Calls object.method() with no arguments; its result is left on the stack.
    Actions& CallWithoutArguments(const std::string& object, const std::string& method)
    {
        return Push(0).Get(object).Push(method).Op(kCallMethod);
    }
    std::string Tag() { return tag(12, m_bytes + std::string(1, '\0')); }

    static constexpr std::uint8_t kGetVariable = 0x1C;
    static constexpr std::uint8_t kSetVariable = 0x1D;
    static constexpr std::uint8_t kGetMember = 0x4E;
    static constexpr std::uint8_t kSetMember = 0x4F;
    static constexpr std::uint8_t kCallMethod = 0x52;
    static constexpr std::uint8_t kPop = 0x17;
    static constexpr std::uint8_t kAdd = 0x47;
    static constexpr std::uint8_t kSubtract = 0x0B;
    static constexpr std::uint8_t kMultiply = 0x0C;
    static constexpr std::uint8_t kStringLength = 0x14;
    static constexpr std::uint8_t kPlay = 0x06;

private:
    Actions& record(std::uint8_t code, const std::string& body)
    {
        m_bytes.push_back(static_cast<char>(code));
        m_bytes.push_back(static_cast<char>(body.size() & 0xFF));
        m_bytes.push_back(static_cast<char>((body.size() >> 8) & 0xFF));
        m_bytes += body;
        return *this;
    }
    std::string m_bytes;
};

// A clip of one frame holding the shape `shapeId`, so a script can move it.
std::string defineClip(int id, int shapeId)
{
    BitWriter b;
    b.U16(static_cast<std::uint16_t>(id));
    b.U16(1);
    std::string control = placeBox(shapeId, 1, 0, 0, false);
    control += tag(1, {});
    control += tag(0, {});
    b.Append(control);
    return tag(39, b.Take());
}

// Places a clip under an instance name the scripts reach it by.
std::string placeNamed(int id, int depth, int x, int y, const std::string& name)
{
    BitWriter b;
    b.U8(0x20 | 0x04 | 0x02); // name, matrix, character
    b.U16(static_cast<std::uint16_t>(depth));
    b.U16(static_cast<std::uint16_t>(id));
    translation(b, x, y);
    b.Append(name);
    b.U8(0);
    return tag(26, b.Take());
}

constexpr char kStartsClip[] = "startsMarker";
constexpr char kKeyClip[] = "keyMarker";

// marker._x = <value on the stack> * step; the value's actions come from `value`.
template <typename Value> void moveMarker(Actions& a, const char* clip, const Movie::Marker& marker, Value value)
{
    a.Get(clip).Push("_x");
    value(a);
    a.Push(static_cast<std::uint32_t>(marker.step)).Op(Actions::kMultiply).Op(Actions::kSetMember);
}

// The scripted timeline: the first frame counts this start in the shared
// object, the second shows the last key, the third goes back to the second.
std::string scriptedFrames(const Movie& m, int firstFreeId, int firstFreeDepth)
{
    std::string body;
    int id = firstFreeId;
    int depth = firstFreeDepth;
    const auto addMarker = [&](const Movie::Marker& marker, const char* name) {
        body += defineBox(id, {marker.colour, marker.size, marker.size, 0, 0, 0, 0});
        body += defineClip(id + 1, id);
        body += placeNamed(id + 1, depth++, 0, marker.top, name);
        id += 2;
    };
    if (m.savedStarts)
        addMarker(*m.savedStarts, kStartsClip);
    if (m.lastKey)
        addMarker(*m.lastKey, kKeyClip);
    for (std::size_t i = 0; i < m.boxes.size(); ++i)
        body += placeBox(static_cast<int>(i) + 1, static_cast<int>(i) + 1, m.boxes[i].fromX, m.boxes[i].fromY, false);

    if (m.savedStarts) {
        Actions a;
        // so = SharedObject.getLocal("vantor")
        a.Push("so").Push("vantor").Push(1).Get("SharedObject").Push("getLocal").Op(Actions::kCallMethod);
        a.Op(Actions::kSetVariable);
        // so.data.starts = so.data.starts + "#" (the first time "undefined#")
        a.Get("so").Member("data").Push("starts");
        a.Get("so").Member("data").Member("starts").Push("#").Op(Actions::kAdd);
        a.Op(Actions::kSetMember);
        if (m.flushSaves)
            a.CallWithoutArguments("so", "flush").Op(Actions::kPop);
        // The count is the number of marks after "undefined".
        moveMarker(a, kStartsClip, *m.savedStarts, [](Actions& v) {
            v.Get("so").Member("data").Member("starts").Op(Actions::kStringLength);
            v.Push(9).Op(Actions::kSubtract);
        });
        body += a.Tag();
    }
    body += tag(1, {});
    Actions keys;
    if (m.lastKey)
        moveMarker(keys, kKeyClip, *m.lastKey, [](Actions& v) { v.CallWithoutArguments("Key", "getCode"); });
    body += keys.Tag();
    body += tag(1, {});
    Actions loop;
    loop.GotoFrame(1).Op(Actions::kPlay);
    body += loop.Tag();
    body += tag(1, {});
    return body;
}

} // namespace

std::string WriteSwf(const Movie& m)
{
    std::string body;
    {
        BitWriter head;
        rect(head, 0, m.width * kTwips, 0, m.height * kTwips);
        head.U8(0);
        head.U8(static_cast<std::uint8_t>(m.frameRate));
        head.U16(static_cast<std::uint16_t>(m.Scripted() ? 3 : m.frames));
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
        place.Bits(0, 5);
        body += tag(26, place.Take());
    }
    const int frames = m.Scripted() ? 0 : std::max(m.frames, 1);
    if (m.Scripted())
        body += scriptedFrames(m, id + (m.text.empty() ? 0 : 1), static_cast<int>(m.boxes.size()) + 2);
    for (int f = 0; f < frames; ++f) {
        for (std::size_t i = 0; i < m.boxes.size(); ++i) {
            const auto& box = m.boxes[i];
            const int x = box.fromX + (box.toX - box.fromX) * f / std::max(frames - 1, 1);
            const int y = box.fromY + (box.toY - box.fromY) * f / std::max(frames - 1, 1);
            body += placeBox(static_cast<int>(i) + 1, static_cast<int>(i) + 1, x, y, f > 0);
        }
        body += tag(1, {});
    }
    body += tag(0, {});

    const auto length = static_cast<std::uint32_t>(8 + body.size());
    std::string file = "FWS";
    file.push_back(8);
    for (int i = 0; i < 4; ++i)
        file.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    return file + body;
}

} // namespace vantor::swf
