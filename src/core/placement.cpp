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

bool titleBarLandsOn(const ScreenRect& frame, const ScreenRect& area, int titleHeight)
{
    const int overlap = std::min(frame.right, area.right) - std::max(frame.left, area.left);
    return frame.top >= area.top && frame.top + titleHeight <= area.bottom
        && overlap >= std::min(kTitleBarGrip, frame.Width());
}

long long overlapArea(const ScreenRect& a, const ScreenRect& b)
{
    const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

} // namespace

ScreenRect KeepTitleBarOnScreen(const ScreenRect& frame, const std::vector<ScreenRect>& areas, int titleHeight)
{
    if (areas.empty())
        return frame;
    for (const ScreenRect& area : areas)
        if (titleBarLandsOn(frame, area, titleHeight))
            return frame;
    const ScreenRect* target = &areas.front();
    long long best = 0;
    for (const ScreenRect& area : areas) {
        const long long shared = overlapArea(frame, area);
        if (shared > best) {
            best = shared;
            target = &area;
        }
    }
    const int width = std::clamp(frame.Width(), 1, std::max(target->Width(), 1));
    const int height = std::clamp(frame.Height(), 1, std::max(target->Height(), 1));
    ScreenRect moved;
    moved.left = std::clamp(frame.left, target->left, target->right - width);
    moved.top = std::clamp(frame.top, target->top, target->bottom - height);
    moved.right = moved.left + width;
    moved.bottom = moved.top + height;
    return moved;
}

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

bool WritePlacementRecord(const WindowPlacement& placement, const NativePath& path)
{
    const auto record = placement.Serialize();
    return WriteFileAtomic(path, std::string_view(record.data(), record.size()));
}

} // namespace vantor
