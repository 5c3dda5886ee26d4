#pragma once

#include "common/native_path.h"

#include <string_view>

namespace vantor {

// Whether a decoded request path is fit to be looked up as a file: no NUL or
// other control character (an encoded "%00" would cut the name where the file
// system reads it while the part after it still chose the content type).
inline bool IsCleanRequestPath(std::string_view path) { return !HasControlByte(path); }

} // namespace vantor
