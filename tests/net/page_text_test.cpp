#include "core/charsets.h"
#include "net/page_text.h"

#include <gtest/gtest.h>

using namespace vantor;

namespace {

struct Normalized {
    int result;
    std::string text;
};

Normalized normalize(const std::string& page)
{
    CPageText p;
    p.SetText(page);
    const int rc = p.NormalizeToGbk();
    return {rc, p.Text()};
}

} // namespace

TEST(PageText, DeclaredCharsetsAreConvertedInPlace)
{
    const std::string gbkWords = Gbk("中文游戏");
    struct Case {
        const char* name;
        std::string page;
        int result;
        std::string expected;
    };
    // A result of 1 means a charset was recognised, not that bytes changed: the gb2312 page gives
    // 1 with identical text, while the gbk page gives 0.
    const Case cases[] = {
        {"UTF-8 before the title",
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=utf-8\"><title>\xE4\xB8\xAD\xE6\x96\x87\xE6\xB8\xB8\xE6\x88\x8F</title>",
            1,
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"><title>" + gbkWords
                + "</title>"},
        {"utf8 spelled without the dash", "<meta charset=UTF8><title>\xE4\xB8\xAD</title>", 1,
            "<meta charset=gb2312><title>" + Gbk("中") + "</title>"},
        {"Big5 becomes simplified GBK", "<meta charset=big5><title>\xB4\xFA\xB8\xD5</title>", 1,
            "<meta charset=gb2312><title>" + Gbk("测试") + "</title>"},
        {"declared gb2312 stays", "<meta charset=gb2312><title>" + gbkWords + "</title>", 1,
            "<meta charset=gb2312><title>" + gbkWords + "</title>"},
        {"declared gbk is not recognised", "<meta charset=gbk><title>x</title>", 0,
            "<meta charset=gbk><title>x</title>"},
        {"charset anywhere in a page without a title", "<html><meta charset=utf-8><body>\xE4\xB8\xAD</body>", 1,
            "<html><meta charset=gb2312><body>" + Gbk("中") + "</body>"},
        {"no declaration and no marker", "<html><title>plain</title></html>", 0, "<html><title>plain</title></html>"},
    };
    for (const auto& c : cases) {
        const Normalized n = normalize(c.page);
        EXPECT_EQ(n.result, c.result) << c.name;
        EXPECT_EQ(n.text, c.expected) << c.name;
    }
}

TEST(PageText, NameTooFarAfterCharsetIsNotTaken)
{
    const std::string near = "<meta charset=" + std::string(15, ' ') + "utf-8><title>t</title>";
    const std::string far = "<meta charset=" + std::string(23, ' ') + "utf-8><title>t</title>";
    CPageText p;
    p.SetText(near);
    EXPECT_EQ(p.DetectCharset(), CPageText::Detected::FromUtf8);
    p.SetText(far); // "utf-8" starts 30 bytes after "charset"
    EXPECT_EQ(p.DetectCharset(), CPageText::Detected::Nothing);
}

TEST(PageText, MarkerTagsConvertPagesWithoutADeclaration)
{
    // The marker's attribute becomes "del" while the tag itself stays, so a second pass finds
    // nothing left to act on.
    const Normalized utf8 = normalize("<p><mytag needtuf-8=yes></mytag>\xE4\xB8\xAD</p>");
    EXPECT_EQ(utf8.result, 1);
    EXPECT_EQ(utf8.text, "<p><mytag del></mytag>" + Gbk("中") + "</p>");

    // Both markers must be rewritten, not just the first, or the leftover one would request
    // another conversion.
    const Normalized big5 = normalize("<mytag big5_gb=yes></mytag>\xB4\xFA\xB8\xD5<mytag big5_gb=yes></mytag>");
    EXPECT_EQ(big5.result, 1);
    EXPECT_EQ(big5.text, "<mytag del></mytag>" + Gbk("测试") + "<mytag del></mytag>");

    // A converted page is never converted twice.
    EXPECT_EQ(normalize(utf8.text).result, 0);
}

TEST(PageText, FindTagMatchesWholeNamesIgnoringCase)
{
    CPageText p;
    p.SetText("<titles>a</titles>< \r\n TITLE lang=x>b");
    ASSERT_EQ(p.FindTag("title"), TextRead::Read);
    EXPECT_EQ(p.Cursor(), 18u);
    EXPECT_EQ(p.FindTag("body"), TextRead::End);

    p.SetText("<script>if (a<b) x();</script><title>");
    ASSERT_EQ(p.FindTag("/script"), TextRead::Read) << "a script body is scanned at every '<'";
    EXPECT_EQ(p.Text().substr(p.Cursor(), 9), "</script>");
}
