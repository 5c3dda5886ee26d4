#include "core/text_utils.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "core/section_file.h"

#include <climits>
#include <cstdlib>

namespace vantor {

namespace {

inline bool isLetterOrDigit(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

constexpr char kHexUpper[] = "0123456789ABCDEF";

// Bytes that keep accepts are copied as they are; any other becomes the prefix and two hex digits:
// '/' (0x2F) gives "%2F" or, with an empty prefix, "2F".
template <typename Keep> std::string encode(std::string_view text, std::string_view prefix, Keep keep)
{
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (keep(c)) {
            out.push_back(ch);
        } else {
            out.append(prefix);
            out.push_back(kHexUpper[c >> 4]);
            out.push_back(kHexUpper[c & 0x0F]);
        }
    }
    return out;
}

} // namespace

int CFieldArray::split(std::string_view text, char separator, bool skipEmpty)
{
    // All 100 fields are emptied, not just those of the last split, so an index past the new count
    // reads as empty text instead of an old field.
    for (auto& field : m_fields)
        field.clear();
    m_count = 0;
    std::size_t pos = 0;
    for (;;) {
        if (skipEmpty)
            while (pos < text.size() && text[pos] == separator)
                ++pos;
        // Tested after the skip, so "a," ends with one field, while "a,,b" gives three fields with
        // empties kept and two without.
        if (pos >= text.size())
            break;
        const std::size_t next = text.find(separator, pos);
        const std::size_t end = next == std::string_view::npos ? text.size() : next;
        m_fields[static_cast<std::size_t>(m_count++)].assign(text.substr(pos, end - pos));
        if (next == std::string_view::npos || m_count == kMaxFields)
            break;
        pos = next + 1;
    }
    return m_count;
}

int CFieldArray::SplitKeepEmpty(std::string_view text, char separator) { return split(text, separator, false); }

int CFieldArray::SplitSkipEmpty(std::string_view text, char separator) { return split(text, separator, true); }

int CSplitList::SplitTrimmed(std::string_view text, char separator)
{
    m_items.clear();
    std::size_t pos = 0;
    for (;;) {
        const std::size_t next = text.find(separator, pos);
        const std::string_view piece
            = TrimBlanks(text.substr(pos, next == std::string_view::npos ? std::string_view::npos : next - pos));
        if (!piece.empty())
            m_items.emplace_back(piece);
        if (next == std::string_view::npos)
            break;
        pos = next + 1;
    }
    return Count();
}

std::string UrlEncode(std::string_view text)
{
    return encode(text, "%",
        [](unsigned char c) { return isLetterOrDigit(c) || c == '@' || c == '#' || c == '$' || c == '+' || c == '='; });
}

std::string UrlEncodeStrict(std::string_view text) { return encode(text, "%", isLetterOrDigit); }

std::string HexName(std::string_view text) { return encode(text, "", isLetterOrDigit); }

std::string CutBytes(std::string_view text, int max)
{
    if (static_cast<long long>(text.size()) <= max)
        return std::string(text);
    int total = 0;
    std::size_t i = 0;
    // Stops once max - 2 bytes are taken; a last two-byte character can bring it to max - 1. With
    // max 6, a longer text keeps 4 or 5 bytes.
    while (i < text.size() && total < max - 2) {
        const int width = static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size() ? 2 : 1;
        total += width;
        i += static_cast<std::size_t>(width);
    }
    return std::string(text.substr(0, i));
}

std::string CutBytesWithDots(std::string_view text, int max)
{
    std::string cut = CutBytes(text, max);
    if (cut.size() != text.size())
        cut += "..";
    return cut;
}

int AtoiLike(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // The value is at most INT_MAX before each step, so this product cannot overflow a long
        // long.
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX; // saturate instead of overflowing
    }
    return static_cast<int>(negative ? -value : value);
}

bool ReadWholeNumber(const std::string& text, long long max, long long& value)
{
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value >= 0 && value <= max;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to)
{
    // An empty search text would match at the same place forever.
    if (from.empty())
        return text;
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(text, pos, hit - pos);
        out.append(to);
    }
    out.append(text, pos, std::string::npos);
    return out;
}

void CreateFolderChain(const NativePath& path)
{
    const std::string& native = path.Bytes();
    for (std::size_t i = 1; i < native.size(); ++i)
        if (native[i] == '/')
            (void)fs::MakeFolder(NativePath(native.substr(0, i + 1)), 0777); // one there already is fine
}

bool GbkContains(std::string_view text, std::string_view word)
{
    if (word.empty())
        return true;
    std::size_t from = 0;
    GbkBoundaryWalk walk(text);
    while (from + word.size() <= text.size()) {
        const std::size_t at = text.find(word, from);
        if (at == std::string_view::npos)
            return false;
        // A hit on a trail byte is no match: in the bytes 81 41 41 the word "A" is refused at
        // offset 1 and accepted at offset 2. Going on from the next byte keeps the offsets rising,
        // as the walk requires.
        if (walk.IsBoundary(at))
            return true;
        from = at + 1;
    }
    return false;
}

} // namespace vantor
