#include "common/native_path.h"

#include "common/charset.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vantor {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void appendHexByte(std::string& out, unsigned char c)
{
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

// The length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t utf8SequenceAt(std::string_view s, std::size_t at)
{
    // The caller guarantees that `at` is inside `s`. The lead bytes C0 and C1 are left out below
    // because they could only start overlong forms of ASCII.
    const auto b0 = static_cast<unsigned char>(s[at]);
    if (b0 < 0x80)
        return 1;
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed, and this check keeps the loop from
    // reading past it.
    if (at + len > s.size())
        return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[at + i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The lead byte alone does not exclude these: E0 80 80 decodes to 0, which needs one byte, ED
    // A0 80 to the surrogate U+D800, and F4 90 80 80 to 0x110000, above the last code point.
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    if (overlong || surrogate || cp > 0x10FFFF)
        return 0;
    return len;
}

// The bytes as text: themselves when UTF-8, their GB18030 reading when that
// is one, else empty with `asIs` set (the caller shows them byte by byte).
std::string readable(std::string_view bytes, bool& asIs)
{
    asIs = false;
    // UTF-8 is tried first because many UTF-8 sequences also read as GB18030, and would come out
    // as other characters.
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    std::string converted;
    if (ConvertCharsetStrict(bytes, "GB18030", "UTF-8", converted))
        return converted;
    asIs = true;
    return {};
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    const char* data = bytes.data();
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        // ASCII runs eight bytes a turn: most text is mostly ASCII.
        while (i + 8 <= n) {
            // A set top bit in any of the eight bytes stops the run, whatever the byte order;
            // memcpy allows any alignment.
            std::uint64_t word;
            std::memcpy(&word, data + i, 8);
            if ((word & 0x8080808080808080ULL) != 0)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        // Takes the ASCII bytes before the first other byte of a word, and the last few bytes that
        // do not fill one.
        if (static_cast<unsigned char>(data[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = utf8SequenceAt(bytes, i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::string DisplayName(std::string_view bytes)
{
    bool asIs = false;
    std::string text = readable(bytes, asIs);
    if (!asIs)
        return text;
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::size_t i = 0; i < bytes.size();) {
        // Only the offending byte is escaped and the scan resumes right after it, so the bytes 61
        // FF 62 show as a\xFFb.
        const std::size_t len = utf8SequenceAt(bytes, i);
        if (len == 0) {
            appendHexByte(out, static_cast<unsigned char>(bytes[i]));
            ++i;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

bool HasControlByte(std::string_view bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and would
        // count as control bytes.
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F;
    });
}

std::string EscapedName(std::string_view bytes)
{
    // The bytes themselves, never another charset's reading of them: GBK
    // "中文" and UTF-8 "中文" are two names and must print as two rows.
    const std::string_view s = bytes;
    std::string out;
    out.reserve(s.size() + 8);
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t len = utf8SequenceAt(s, i);
        if (len == 0) {
            appendHexByte(out, c);
            ++i;
            continue;
        }
        if (len == 1) {
            switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20 || c == 0x7F)
                    appendHexByte(out, c);
                else
                    out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // The C1 controls (U+0080..U+009F) are control bytes too.
        if (len == 2 && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) {
            appendHexByte(out, c);
            appendHexByte(out, static_cast<unsigned char>(s[i + 1]));
        } else {
            out.append(s.substr(i, len));
        }
        i += len;
    }
    return out;
}

std::string_view NativePath::FileName() const
{
    // A path ending in '/' gives an empty name. The view points into m_bytes, so it must not
    // outlive this object.
    const std::size_t slash = m_bytes.rfind('/');
    return slash == std::string::npos ? std::string_view(m_bytes) : std::string_view(m_bytes).substr(slash + 1);
}

NativePath NativePath::operator/(std::string_view name) const
{
    std::string joined = m_bytes;
    // An empty left side gets no '/', since that would turn a relative name into an absolute one.
    if (!joined.empty() && joined.back() != '/')
        joined += '/';
    joined += name;
    return NativePath(std::move(joined));
}

std::string NativePath::DisplayGbk() const
{
    const std::string shown = Display();
    return IsAscii(shown) ? shown : ConvertCharset(shown, "UTF-8", "GB18030");
}

NativePath NativePath::FromProgramText(std::string_view gbk)
{
    std::string native = IsAscii(gbk) ? std::string(gbk) : ConvertCharset(gbk, "GB18030", "UTF-8");
    // Only after the conversion: a GBK trail byte may equal the backslash.
    std::replace(native.begin(), native.end(), '\\', '/');
    return NativePath(std::move(native));
}

std::optional<std::string> NativePath::ProgramText() const
{
    std::string text = IsAscii(m_bytes) ? m_bytes : ConvertCharset(m_bytes, "UTF-8", "GB18030");
    if (FromProgramText(text).Bytes() != m_bytes)
        return std::nullopt;
    return text;
}

NativePath NativePath::FromSettingText(std::string_view gbk)
{
    if (IsAscii(gbk))
        return NativePath(std::string(gbk));
    std::string native;
    // Text that is not GB18030 (written by hand, or by another program) is
    // taken as the bytes it is rather than changed into other characters.
    if (!ConvertCharsetStrict(gbk, "GB18030", "UTF-8", native))
        native.assign(gbk);
    return NativePath(std::move(native));
}

std::string NativePath::ToSettingText() const
{
    if (IsAscii(m_bytes))
        return m_bytes;
    std::string text;
    // Bytes that are not UTF-8, or that fail to convert, are written as they are.
    if (IsValidUtf8(m_bytes) && ConvertCharsetStrict(m_bytes, "UTF-8", "GB18030", text))
        return text;
    return m_bytes;
}

} // namespace vantor
