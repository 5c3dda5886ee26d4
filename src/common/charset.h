#pragma once

#include <string>
#include <string_view>

namespace vantor {

// Converts bytes between two character sets known to ICU ("GBK", "GB18030",
// "UTF-8", "windows-950-2000", ...). Characters that the target cannot hold
// become `substitute` (a single byte of the target's ASCII range).
std::string ConvertCharset(std::string_view text, const char* from, const char* to, char substitute = '?');

// The same, failing (false, `out` empty) on bytes that are not text of
// `from` or characters that `to` cannot hold: nothing is ever substituted.
[[nodiscard]] bool ConvertCharsetStrict(std::string_view text, const char* from, const char* to, std::string& out);

// True when every byte is below 0x80; such text is the same in GBK and UTF-8.
bool IsAscii(std::string_view text);

} // namespace vantor
