#pragma once

#include <cstdint>
#include <string_view>

namespace vantor::theme {

// A shared font: face "宋体" (SimSun, with the desktop's CJK fallback), a cell
// height in pixels and a weight on the 100-900 scale.
struct FontSpec {
    int pixelHeight;
    int weight;
    bool underline;
};

inline constexpr std::string_view kFontFaceUtf8 = "宋体";
inline constexpr FontSpec kDefaultFont {12, 400, false};
inline constexpr FontSpec kLinkFont {12, 400, true};
inline constexpr FontSpec kLargeFont {18, 400, false};
inline constexpr FontSpec kSkinFont {12, 400, false};
inline constexpr FontSpec kSkinBoldFont {12, 700, false};

struct Rgb {
    std::uint8_t r, g, b;
};
inline constexpr Rgb kBackground {225, 238, 243};
inline constexpr Rgb kAccent {134, 183, 225};

} // namespace vantor::theme
