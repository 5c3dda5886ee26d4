/*
 * Converts text between character sets through ICU, with UTF-16 as the middle step. Both
 * conversion functions borrow a source and a target converter from a per-thread cache, decode the
 * whole input into a UTF-16 buffer and encode that into the result. The substitute given to the
 * cache decides how faults are met: with '\0' the conversion stops and fails, otherwise a
 * replacement is written.
 */
#include "common/charset.h"

#include <unicode/ucnv.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vantor {

namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr openConverter(const char* name, char substitute)
{
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr conv(ucnv_open(name, &status));
    if (U_FAILURE(status))
        return nullptr;
    status = U_ZERO_ERROR;
    ucnv_setSubstChars(conv.get(), &substitute, 1, &status);
    return conv;
}

// The converters of this thread, opened once per name and substitute: opening
// one costs far more than a short conversion. Each thread has its own, as a
// converter holds state while it works.
// A substitute of '\0' asks for a converter that stops at the first fault.
UConverter* cachedConverter(const char* name, char substitute)
{
    thread_local std::map<std::pair<std::string, char>, ConverterPtr> cache;
    auto& slot = cache[{name, substitute}];
    if (!slot) {
        // The '?' is only a placeholder for the strict case, as the stop callbacks set below
        // replace the substituting ones.
        slot = openConverter(name, substitute == '\0' ? '?' : substitute);
        if (slot && substitute == '\0') {
            UErrorCode status = U_ZERO_ERROR;
            // Both directions are set because one cached converter may decode in one call and
            // encode in another.
            ucnv_setToUCallBack(slot.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
            ucnv_setFromUCallBack(slot.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        }
    }
    if (slot)
        ucnv_reset(slot.get());
    // The map keeps ownership: callers must not close the converter or hand it to another thread.
    return slot.get();
}

} // namespace

bool IsAscii(std::string_view text)
{
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

bool ConvertCharsetStrict(std::string_view text, const char* from, const char* to, std::string& out)
{
    out.clear();
    if (text.empty())
        return true;
    UConverter* source = cachedConverter(from, '\0');
    UConverter* target = cachedConverter(to, '\0');
    if (source == nullptr || target == nullptr)
        return false;
    // GBK and UTF-8 give at most one UTF-16 unit per byte; the extra unit leaves room for the
    // terminator.
    std::vector<UChar> wide(text.size() + 1);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t wideLen = ucnv_toUChars(source, wide.data(), static_cast<int32_t>(wide.size()), text.data(),
        static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return false;
    // Four bytes per unit cover the longest GB18030 form. Two Chinese characters in GBK are 4
    // bytes and 2 units, so the buffer gets 12 bytes; UTF-8 fills 6 and the resize below cuts it
    // to those.
    out.assign(static_cast<std::size_t>(wideLen) * 4 + 4, '\0');
    status = U_ZERO_ERROR;
    const int32_t outLen
        = ucnv_fromUChars(target, out.data(), static_cast<int32_t>(out.size()), wide.data(), wideLen, &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
        out.clear();
        return false;
    }
    out.resize(static_cast<std::size_t>(outLen));
    return true;
}

// Empty input, a converter that cannot be opened and a failed conversion all give an empty string,
// so the result alone does not tell them apart.
std::string ConvertCharset(std::string_view text, const char* from, const char* to, char substitute)
{
    if (text.empty())
        return {};
    UConverter* source = cachedConverter(from, substitute);
    UConverter* target = cachedConverter(to, substitute);
    if (source == nullptr || target == nullptr)
        return {};

    // Through UTF-16 in one pass each way; invalid input becomes U+FFFD and then the substitute.
    std::vector<UChar> wide(text.size() + 1);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t wideLen = ucnv_toUChars(source, wide.data(), static_cast<int32_t>(wide.size()), text.data(),
        static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return {};

    std::string out(static_cast<std::size_t>(wideLen) * 4 + 4, '\0');
    status = U_ZERO_ERROR;
    const int32_t outLen
        = ucnv_fromUChars(target, out.data(), static_cast<int32_t>(out.size()), wide.data(), wideLen, &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return {};
    out.resize(static_cast<std::size_t>(outLen));
    return out;
}

} // namespace vantor
