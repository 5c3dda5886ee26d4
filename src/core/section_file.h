#pragma once

#include "common/native_path.h"
#include "core/setting_key.h"
#include "core/text_read.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// Compares two GBK texts ignoring the case of ASCII letters; a two-byte GBK
// character (lead byte 0x81-0xFE) is compared as a unit, so its trail byte is
// never case-folded.
bool GbkEqualsNoCase(std::string_view a, std::string_view b);

// Trims space, tab, vertical tab and form feed from both ends.
std::string_view TrimBlanks(std::string_view text);

// A whole text held in memory with a byte cursor. Every read operation gives
// the line it read, or the end of the text.
class CTextReader {
public:
    CTextReader() = default;
    virtual ~CTextReader() = default;
    CTextReader(const CTextReader&) = delete;
    CTextReader& operator=(const CTextReader&) = delete;

    // Loads a file; a non-empty key unscrambles it with the repeating-key XOR.
    // The text ends at the first zero byte. Unreadable (text empty) when the
    // file cannot be opened.
    [[nodiscard]] FileLoad LoadFile(const NativePath& path, std::string_view key);
    void SetText(std::string text);
    void Rewind();

    // The next line, trimmed; a run of CR and LF bytes is one break.
    [[nodiscard]] TextRead ReadLine(std::string& out);
    // The next non-empty line, untrimmed.
    [[nodiscard]] TextRead ReadRawLine(std::string& out);
    // Reads lines until one equals `marker` ignoring ASCII case; the cursor is
    // left behind it. `out` receives every line read.
    [[nodiscard]] TextRead FindSection(std::string_view marker, std::string& out);
    // The next line that is neither empty nor a comment ("//" first); `out`
    // is empty at the end.
    [[nodiscard]] TextRead ReadValueLine(std::string& out);
    // 1 plus the number of LF bytes.
    int LineCount() const;

    const std::string& Text() const { return m_text; }
    // Hands the text over; the reader is then empty.
    std::string TakeText()
    {
        m_cursor = 0;
        return std::move(m_text);
    }
    std::size_t Cursor() const { return m_cursor; }

    // The repeating-key XOR used on load; the same call scrambles and unscrambles.
    static void XorWithKey(char* data, std::size_t size, std::string_view key);

private:
    std::size_t m_cursor = 0;
    std::string m_text;
};

// A section file: marker lines followed by value lines. Nothing is cached: each
// lookup object is made, loaded and dropped, so a file replaced on disk is seen
// at the next lookup.
class CSectionFile {
public:
    CSectionFile() = default;
    virtual ~CSectionFile() = default;
    CSectionFile(const CSectionFile&) = delete;
    CSectionFile& operator=(const CSectionFile&) = delete;

    [[nodiscard]] FileLoad Load(const NativePath& path) { return m_reader.LoadFile(path, {}); }
    // The value line after `marker`; empty when the marker or a value is missing.
    std::string GetValue(std::string_view marker);
    // The lines after `marker` up to `endMarker` (case-sensitive) or `max` items.
    // Past the end of the text every further item is empty. Returns the count,
    // which is also `items.size()`.
    int GetList(std::string_view marker, std::string_view endMarker, std::vector<std::string>& items, int max);
    // A declared text key's value; its default when the marker or a value is missing.
    std::string Get(const SettingKey<std::string>& key);
    // A declared list's lines (GetList with its markers and its most).
    std::vector<std::string> GetLines(const SettingList& list);

    CTextReader& Reader() { return m_reader; }

private:
    CTextReader m_reader;
};

} // namespace vantor
