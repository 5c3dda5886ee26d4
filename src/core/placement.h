#pragma once

#include <array>
#include <cstdint>
#include <string>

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

// Writes the record to `path` (created or replaced whole): 0, or 1 on failure.
int WritePlacementRecord(const WindowPlacement& placement, const std::string& path);

} // namespace vantor
