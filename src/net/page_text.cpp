/*
 * Turns a web page into GBK text by finding which character set it names. SetText loads the page
 * and puts the cursor at its start; NormalizeToGbk then tries the page's own charset declaration
 * first and the marker tags second. Detection uses FindTag to cut the page off at its title or
 * body, so that words in the content are less likely to pass for a declaration.
 */
#include "net/page_text.h"

#include "core/charsets.h"
#include "core/text_utils.h"

#include <array>
#include <optional>

namespace vantor {

namespace {

bool isTagSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Changes only A to Z and keeps the length, so an offset found in the result is valid in the
// original text too.
std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

constexpr std::array<std::string_view, 4> kCharsetNames = {"utf-8", "utf8", "big5", "gb2312"};

// Position of "charset" in head when it is past the start (l > 0).
std::optional<std::size_t> charsetAt(const std::string& head)
{
    const std::size_t l = head.find("charset");
    if (l == std::string::npos || l == 0)
        return std::nullopt;
    return l;
}

} // namespace

void CPageText::SetText(std::string page)
{
    m_text = std::move(page);
    m_cursor = 0;
}

// Compares in lower case, so `name` must be given in lower case. A match leaves the cursor on its
// '<', and a repeated call finds the same tag again.
TextRead CPageText::FindTag(std::string_view name)
{
    for (;;) {
        const std::size_t p = m_text.find('<', m_cursor);
        if (p == std::string::npos)
            return TextRead::End;
        std::size_t i = p + 1;
        while (i < m_text.size() && isTagSpace(m_text[i]))
            ++i;
        const std::size_t start = i;
        while (i < m_text.size() && !isTagSpace(m_text[i]) && m_text[i] != '>')
            ++i;
        if (lowerAscii(std::string_view(m_text).substr(start, i - start)) == name) {
            m_cursor = p;
            return TextRead::Read;
        }
        // Script text may hold a bare '<'. In "a<b</script>" a jump to the next '>' would skip the
        // closing tag itself, so this search moves on by one character.
        if (name == "/script") {
            m_cursor = p + 1;
            continue;
        }
        const std::size_t close = m_text.find('>', p);
        if (close == std::string::npos)
            return TextRead::End;
        m_cursor = close + 1;
    }
}

// Searches from the cursor, so it belongs right after SetText.
CPageText::Detected CPageText::DetectCharset()
{
    std::string head;
    std::optional<std::size_t> l;
    if (FindTag("title") == TextRead::Read) {
        head = lowerAscii(std::string_view(m_text).substr(0, m_cursor));
        l = charsetAt(head);
    }
    if (!l && FindTag("body") == TextRead::Read) {
        head = lowerAscii(std::string_view(m_text).substr(0, m_cursor));
        l = charsetAt(head);
    }
    if (!l) {
        head = lowerAscii(m_text);
        l = charsetAt(head);
        if (!l)
            return Detected::Nothing;
    }
    // Array order decides, not the position in the page. In "<meta charset=utf-8>" charset is at 6
    // and the name at 14; the distance of 8 is below 30, so it counts.
    for (const std::string_view name : kCharsetNames) {
        const std::size_t m = head.find(name);
        // A name before "charset" counts as well (m - l is then negative).
        if (m == std::string::npos || m == 0 || static_cast<long long>(m) - static_cast<long long>(*l) >= 30)
            continue;
        if (name == "gb2312")
            return Detected::Gb2312;
        const std::string rebuilt = m_text.substr(0, m) + "gb2312" + m_text.substr(m + name.size());
        if (name == "big5") {
            m_text = Big5ToGbk(rebuilt);
            return Detected::FromBig5;
        }
        m_text = Utf8ToGbk(rebuilt);
        return Detected::FromUtf8;
    }
    return Detected::Nothing;
}

bool CPageText::NormalizeToGbk()
{
    if (DetectCharset() != Detected::Nothing)
        return true;
    // The marker is swapped before converting, so a second call does not convert the page again.
    if (m_text.find(kUtf8Marker) != std::string::npos) {
        m_text = Utf8ToGbk(ReplaceAll(m_text, kUtf8Marker, kDoneMarker));
        return true;
    }
    if (m_text.find(kBig5Marker) != std::string::npos) {
        m_text = Big5ToGbk(ReplaceAll(m_text, kBig5Marker, kDoneMarker));
        return true;
    }
    return false;
}

} // namespace vantor
