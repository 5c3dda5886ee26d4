#include "core/charsets.h"

#include "common/charset.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace vantor {

namespace {

// Code pages 936 and 950 as Windows defines them.
constexpr const char* kGbk = "windows-936-2000";
constexpr const char* kBig5 = "windows-950-2000";

icu::Transliterator* simplifier()
{
    static std::unique_ptr<icu::Transliterator> instance;
    static std::once_flag once;
    std::call_once(once, [] {
        UErrorCode status = U_ZERO_ERROR;
        instance.reset(icu::Transliterator::createInstance("Traditional-Simplified", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            instance.reset();
    });
    return instance.get();
}

} // namespace

std::string Big5ToGbk(std::string_view big5)
{
    if (IsAscii(big5))
        return std::string(big5);
    // Through GBK first, so that a character GBK cannot hold is lost before the
    // mapping, as a byte-level conversion would lose it.
    const std::string gbk = ConvertCharset(big5, kBig5, kGbk);
    icu::UnicodeString text = icu::UnicodeString(gbk.data(), static_cast<int32_t>(gbk.size()), kGbk);
    icu::Transliterator* t = simplifier();
    if (t == nullptr)
        return gbk;
    // Transliterators are not thread-safe for concurrent use.
    static std::mutex mutex;
    {
        const std::lock_guard lock(mutex);
        t->transliterate(text);
    }
    std::string utf8;
    text.toUTF8String(utf8);
    return ConvertCharset(utf8, "UTF-8", kGbk);
}

std::string Utf8ToGbk(std::string_view utf8)
{
    return IsAscii(utf8) ? std::string(utf8) : ConvertCharset(utf8, "UTF-8", kGbk);
}

std::string GbkToUtf8(std::string_view gbk)
{
    // GB18030 decodes every GBK byte pair and also the four-byte forms that
    // GB18030 names (from file names) may carry.
    return IsAscii(gbk) ? std::string(gbk) : ConvertCharset(gbk, "GB18030", "UTF-8");
}

} // namespace vantor
