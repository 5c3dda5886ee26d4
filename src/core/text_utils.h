#pragma once

#include "common/native_path.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// A record line cut into at most 100 fields.
class CFieldArray {
public:
    static constexpr int kMaxFields = 100;

    // Pieces between separators, empty ones included; a separator at the very
    // end adds no empty field; an empty text gives no fields.
    int SplitKeepEmpty(std::string_view text, char separator);
    // As SplitKeepEmpty, but runs of separators count as one and leading ones
    // are skipped, so no field is empty.
    int SplitSkipEmpty(std::string_view text, char separator);

    int Count() const { return m_count; }
    const std::string& operator[](int i) const { return m_fields[static_cast<std::size_t>(i)]; }

private:
    int split(std::string_view text, char separator, bool skipEmpty);

    std::array<std::string, kMaxFields> m_fields;
    int m_count = 0;
};

// A list cut into trimmed, non-empty pieces.
class CSplitList {
public:
    CSplitList() = default;
    virtual ~CSplitList() = default;

    int SplitTrimmed(std::string_view text, char separator);

    int Count() const { return static_cast<int>(m_items.size()); }
    const std::string& operator[](int i) const { return m_items[static_cast<std::size_t>(i)]; }
    const std::vector<std::string>& Items() const { return m_items; }

private:
    std::vector<std::string> m_items;
};

// Tells whether byte offsets of a GBK text start a character (a lead byte
// 0x81-0xFE takes the next byte with it). The offsets asked about only grow,
// so the walk goes on from where it stopped: one pass over the text however
// many offsets are asked about.
class GbkBoundaryWalk {
public:
    explicit GbkBoundaryWalk(std::string_view text) : m_text(text) {}

    bool IsBoundary(std::size_t at)
    {
        while (m_next < at) {
            const auto c = static_cast<unsigned char>(m_text[m_next]);
            m_next += (c >= 0x81 && c <= 0xFE && m_next + 1 < m_text.size()) ? 2 : 1;
        }
        return m_next == at;
    }

private:
    std::string_view m_text;
    std::size_t m_next = 0; // the start of a character
};

// True when `word` occurs in `text` starting on a GBK character boundary
// (case-sensitive); an empty word occurs everywhere.
bool GbkContains(std::string_view text, std::string_view word);

// Letters, digits and @ # $ + = are kept; other bytes become %XX.
std::string UrlEncode(std::string_view text);
// Letters and digits are kept; other bytes become %XX.
std::string UrlEncodeStrict(std::string_view text);
// Letters and digits are kept; other bytes become XX (a file-name-safe key).
std::string HexName(std::string_view text);

// Shortens GBK text to fit a byte budget without splitting a character.
std::string CutBytes(std::string_view text, int max);
// CutBytes, with ".." appended when the text was cut.
std::string CutBytesWithDots(std::string_view text, int max);

// Decimal integer read as atoi does: leading blanks, optional sign, digits.
int AtoiLike(std::string_view text);
// A whole number from 0 to `max` that is the whole text (as strtoll reads it:
// leading blanks and a sign taken). False when it is not one; `value` is
// then what strtoll read.
[[nodiscard]] bool ReadWholeNumber(const std::string& text, long long max, long long& value);

// Replaces every occurrence of `from` in `text` by `to`.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

// Creates the folder of every separator at index 1 or later of `path`, without
// collapsing doubled separators; failures are ignored (a folder there
// already is one of them), as the acts that follow tell what is missing.
void CreateFolderChain(const NativePath& path);

} // namespace vantor
