#pragma once

#include <string_view>

namespace vantor {

// Whether a decoded request path is fit to be looked up as a file: no NUL or
// other control character (an encoded "%00" would cut the name where the file
// system reads it while the part after it still chose the content type).
inline bool IsCleanRequestPath(std::string_view path)
{
    for (const char c : path) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F)
            return false;
    }
    return true;
}

} // namespace vantor
