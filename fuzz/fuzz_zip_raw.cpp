// Any bytes as an archive: extraction fails or writes one file inside its folder.
#include "fuzz_support.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vantor::fuzz::ExtractAndCheck(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
