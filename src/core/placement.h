#pragma once

#include "common/native_path.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

// The main window's placement record: a rectangle in screen pixels and a path
// text, stored as 516 bytes (four little-endian signed 32-bit values, then 500
// bytes of zero-terminated, zero-filled text).
struct WindowPlacement {
    static constexpr std::size_t kRecordSize = 516;
    static constexpr std::size_t kPathBytes = 500;

    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::string path = "C:\\";

    std::array<char, kRecordSize> Serialize() const;

    // The rectangle every start computes from the screen size.
    static WindowPlacement Default(int screenWidth, int screenHeight);
};

// A rectangle of screen pixels: left and top inside, right and bottom just
// outside.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const ScreenRect&) const = default;
};

// How much of a title bar's width must lie on a screen for the window to be
// dragged by it (the whole width of a narrower window).
inline constexpr int kTitleBarGrip = 100;

// Where a window's outer frame goes so that its title bar can be reached.
// `areas` are the screens' available areas (without panels and docks), the
// primary screen's first. The frame stays as it is when the strip of
// `titleHeight` pixels at its top lies on one area, vertically whole and for
// at least kTitleBarGrip pixels of its width. Otherwise it is moved, no larger
// than that area, onto the area it overlaps most (the first when it overlaps
// none), as little as it takes.
ScreenRect KeepTitleBarOnScreen(const ScreenRect& frame, const std::vector<ScreenRect>& areas, int titleHeight);

// Writes the record to `path` (created or replaced whole); false when it
// could not be written.
[[nodiscard]] bool WritePlacementRecord(const WindowPlacement& placement, const NativePath& path);

} // namespace vantor
