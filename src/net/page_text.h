#pragma once

#include "core/text_read.h"

#include <string>
#include <string_view>

namespace vantor {

// A downloaded web page brought to GBK: the declared character set (or one of
// the program's marker tags) says how to convert it, and the declaration is
// rewritten to "gb2312" so the converted page stays consistent.
class CPageText {
public:
    static constexpr std::string_view kUtf8Marker = "<mytag needtuf-8=yes></mytag>";
    static constexpr std::string_view kBig5Marker = "<mytag big5_gb=yes></mytag>";
    static constexpr std::string_view kDoneMarker = "<mytag del></mytag>";

    // What the page declared, by the page reader's own numbers.
    enum class Detected : int { Nothing = 0, FromUtf8 = 1, FromBig5 = 2, Gb2312 = 3 };

    void SetText(std::string page);
    // True (1) when the page was converted or is declared GB2312 already,
    // false (0) when nothing told its character set (it is left as it is).
    [[nodiscard]] bool NormalizeToGbk();
    [[nodiscard]] Detected DetectCharset();
    // Read with the cursor on the '<' of the next tag named `name`, or the end.
    [[nodiscard]] TextRead FindTag(std::string_view name);

    const std::string& Text() const { return m_text; }
    std::size_t Cursor() const { return m_cursor; }

private:
    std::string m_text;
    std::size_t m_cursor = 0;
};

} // namespace vantor
