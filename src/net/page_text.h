#pragma once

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

    enum Detected : int { kNothing = 0, kFromUtf8 = 1, kFromBig5 = 2, kGb2312 = 3 };

    void SetText(std::string page);
    // 1 when the page was converted or is declared GB2312 already, else 0.
    int NormalizeToGbk();
    int DetectCharset();
    // 0 with the cursor on the '<' of the next tag named `name`, else 1.
    int FindTag(std::string_view name);

    const std::string& Text() const { return m_text; }
    std::size_t Cursor() const { return m_cursor; }

private:
    std::string m_text;
    std::size_t m_cursor = 0;
};

} // namespace vantor
