#pragma once

#include <string>
#include <string_view>

namespace vantor {

// Big5 (code page 950) text to GBK (code page 936), with traditional characters
// mapped to simplified ones. Characters without a GBK form become '?'.
std::string Big5ToGbk(std::string_view big5);

// UTF-8 text to GBK; characters without a GBK form (and bytes that are not
// UTF-8) become '?'.
std::string Utf8ToGbk(std::string_view utf8);

// GBK text to UTF-8, for the places where text leaves the program's own
// byte strings (file names, terminals, widgets).
std::string GbkToUtf8(std::string_view gbk);

// A GBK text written in the source as UTF-8, for the program's own literals.
inline std::string Gbk(std::string_view utf8Literal) { return Utf8ToGbk(utf8Literal); }

} // namespace vantor
