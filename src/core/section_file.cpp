#include "core/section_file.h"

#include "common/file_io.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantor {

namespace {

inline bool isBreak(char c) { return c == '\r' || c == '\n'; }
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
inline unsigned char foldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
inline bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Index of the first CR or LF at or after `from`, or size.
std::size_t findBreak(const std::string& text, std::size_t from)
{
    const char* begin = text.data() + from;
    const char* end = text.data() + text.size();
    for (const char* p = begin; p < end; ++p)
        if (isBreak(*p))
            return static_cast<std::size_t>(p - text.data());
    return text.size();
}

} // namespace

// Folds ASCII letters only. The second byte of a double-byte character can have the value of a
// letter, so folding it would make two different characters equal: 81 41 and 81 61 must stay
// distinct.
bool GbkEqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        // A lead byte at the very end has no partner and falls through to the single-byte
        // comparison, which keeps the read of i + 1 in bounds.
        if (isLeadByte(ca) && i + 1 < a.size()) {
            // A double-byte character compares exactly, trail byte included.
            if (ca != cb || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        if (foldAscii(ca) != foldAscii(cb))
            return false;
    }
    return true;
}

std::string_view TrimBlanks(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Works in place and is its own inverse. The key repeats from the first byte of the data, and an
// empty key leaves the data unchanged.
void CTextReader::XorWithKey(char* data, std::size_t size, std::string_view key)
{
    const std::size_t k = key.size();
    if (k == 0 || size == 0)
        return;
    // XOR sixteen bytes at a time against a repeated-key pattern whose length is
    // a multiple of both the key and sixteen, instead of a byte-wise modulo.
    constexpr std::size_t kRepeats = 64;
    std::string pattern;
    pattern.reserve(k * kRepeats);
    for (std::size_t r = 0; r < kRepeats; ++r)
        pattern.append(key);
    // A 5-byte key gives a 320-byte run, which is twenty blocks of sixteen. For 1000 bytes of data
    // the block loop covers 960 and the tail loop the last 40.
    const std::size_t run = pattern.size(); // k * 64: a multiple of 16
    std::size_t i = 0;
    for (; i + run <= size; i += run) {
#if defined(__SSE2__)
        for (std::size_t t = 0; t < run; t += 16) {
            // The unaligned load and store are needed because neither buffer is known to start on
            // a 16-byte boundary.
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + t));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern.data() + t));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(data + i + t), _mm_xor_si128(a, b));
        }
#else
        for (std::size_t t = 0; t < run; t += 8) {
            std::uint64_t a;
            std::uint64_t b;
            // memcpy moves the eight bytes without requiring `data` to be aligned for a 64-bit
            // integer.
            std::memcpy(&a, data + i + t, 8);
            std::memcpy(&b, pattern.data() + t, 8);
            a ^= b;
            std::memcpy(data + i + t, &a, 8);
        }
#endif
    }
    // `i` stands at a whole number of runs, so starting the pattern at 0 keeps the key in step.
    // Less than one run is left, so `t` stays inside the pattern.
    for (std::size_t t = 0; i < size; ++i, ++t)
        data[i] = static_cast<char>(data[i] ^ pattern[t]);
}

FileLoad CTextReader::LoadFile(const NativePath& path, std::string_view key)
{
    m_text.clear();
    m_cursor = 0;
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return FileLoad::Unreadable;
    XorWithKey(bytes.data(), bytes.size(), key);
    const auto zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.resize(zero);
    m_text = std::move(bytes);
    return FileLoad::Loaded;
}

void CTextReader::SetText(std::string text)
{
    m_text = std::move(text);
    m_cursor = 0;
}

void CTextReader::Rewind() { m_cursor = 0; }

TextRead CTextReader::ReadLine(std::string& out)
{
    if (m_cursor >= m_text.size())
        return TextRead::End;
    std::size_t i = findBreak(m_text, m_cursor);
    const std::string_view line(m_text.data() + m_cursor, i - m_cursor);
    out.assign(TrimBlanks(line));
    while (i < m_text.size() && isBreak(m_text[i]))
        ++i;
    m_cursor = i;
    return TextRead::Read;
}

TextRead CTextReader::ReadRawLine(std::string& out)
{
    out.clear();
    if (m_cursor >= m_text.size())
        return TextRead::End;
    while (m_cursor < m_text.size() && isBreak(m_text[m_cursor]))
        ++m_cursor;
    if (m_cursor >= m_text.size())
        return TextRead::End;
    const std::size_t i = findBreak(m_text, m_cursor);
    out.assign(m_text, m_cursor, i - m_cursor);
    m_cursor = i;
    return TextRead::Read;
}

TextRead CTextReader::FindSection(std::string_view marker, std::string& out)
{
    while (ReadLine(out) == TextRead::Read)
        if (GbkEqualsNoCase(out, marker))
            return TextRead::Read;
    return TextRead::End;
}

TextRead CTextReader::ReadValueLine(std::string& out)
{
    out.clear();
    std::string line;
    while (ReadLine(line) == TextRead::Read) {
        if (line.empty() || line.starts_with("//"))
            continue;
        out = std::move(line);
        return TextRead::Read;
    }
    return TextRead::End;
}

// Counts LF only and adds one, so an empty text has 1 line and "a\n" has 2.
int CTextReader::LineCount() const { return 1 + static_cast<int>(std::count(m_text.begin(), m_text.end(), '\n')); }

std::string CSectionFile::GetValue(std::string_view marker)
{
    std::string line;
    m_reader.Rewind();
    if (m_reader.FindSection(marker, line) != TextRead::Read)
        return {};
    std::string value;
    (void)m_reader.ReadValueLine(value); // at the end `value` stays empty, as a missing value is
    return value;
}

int CSectionFile::GetList(std::string_view marker, std::string_view endMarker, std::vector<std::string>& items, int max)
{
    items.clear();
    std::string line;
    m_reader.Rewind();
    if (m_reader.FindSection(marker, line) != TextRead::Read)
        return 0;
    while (static_cast<int>(items.size()) < max) {
        (void)m_reader.ReadValueLine(line); // empty past the end of the text: the list's further items
        if (line == endMarker)
            break;
        items.push_back(line);
    }
    return static_cast<int>(items.size());
}

std::string CSectionFile::Get(const SettingKey<std::string>& key)
{
    std::string value = GetValue(key.marker);
    return value.empty() ? std::string(key.defaultValue) : value;
}

std::vector<std::string> CSectionFile::GetLines(const SettingList& list)
{
    std::vector<std::string> lines;
    GetList(list.begin, list.end, lines, list.max);
    return lines;
}

} // namespace vantor
