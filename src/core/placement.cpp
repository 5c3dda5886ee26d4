/*
 * Computes the main window's starting rectangle and writes it, with its path text, as one
 * fixed-size record that replaces the file whole.
 */
#include "core/placement.h"

#include "common/file_io.h"

#include <algorithm>
#include <cstring>

namespace vantor {

namespace {

// The shifts fix the byte order whatever the machine's own; negative coordinates keep their two's
// complement bits.
void putLe32(char* p, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

std::array<char, WindowPlacement::kRecordSize> WindowPlacement::Serialize() const
{
    std::array<char, kRecordSize> record {};
    putLe32(&record[0], left);
    putLe32(&record[4], top);
    putLe32(&record[8], right);
    putLe32(&record[12], bottom);
    // Always zero-terminated within its 500 bytes.
    std::memcpy(&record[16], path.data(), std::min(path.size(), kPathBytes - 1));
    return record;
}

WindowPlacement WindowPlacement::Default(int screenWidth, int screenHeight)
{
    WindowPlacement p;
    const int width = std::min(screenWidth, 1200);
    const int height = std::min(screenHeight - 30, 800);
    p.left = (screenWidth - width) / 2;
    // A 1920 by 1080 screen gives 1200 by 800 at left 360, top 280 / 2 - 20 = 120. At 1024 by 768
    // the top would be -5 and is raised to 0.
    p.top = std::max((screenHeight - height) / 2 - 20, 0);
    p.right = p.left + width;
    p.bottom = p.top + height;
    return p;
}

int WritePlacementRecord(const WindowPlacement& placement, const std::string& path)
{
    const auto record = placement.Serialize();
    return WriteFileAtomic(path, std::string_view(record.data(), record.size())) ? 0 : 1;
}

} // namespace vantor
