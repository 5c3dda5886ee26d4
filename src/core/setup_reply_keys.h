#pragma once

#include "core/setting_key.h"

#include <string>
#include <string_view>

namespace vantor {

// The keys of the setup service's reply for a companion program: its package
// line (MD5, where it is kept, where it comes from; a signed reply adds the
// package's SHA-256 and length) and the end marker of a whole reply. A signed
// reply also names the companion it was signed for and its release's serial.
namespace setup_reply {
inline constexpr SettingKey<std::string> File {"[FILE]", "", "MD5 LOCAL_PATH\\...\\ID.pak URL [SHA-256 LENGTH]"};
inline constexpr std::string_view End = "END_DIDIZO_INFO";
inline constexpr SettingKey<std::string> Id {"[ID]", "", "the companion's id"};
inline constexpr SettingKey<std::string> ReleaseSerial {"[RELEASE_SERIAL]", "", "the release's serial, a whole number"};
} // namespace setup_reply

} // namespace vantor
