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
UConverter* cachedConverter(const char* name, char substitute)
{
    thread_local std::map<std::pair<std::string, char>, ConverterPtr> cache;
    auto& slot = cache[{name, substitute}];
    if (!slot)
        slot = openConverter(name, substitute);
    if (slot)
        ucnv_reset(slot.get());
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
