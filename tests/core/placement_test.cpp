/*
 * Checks the default window rectangle for several screen sizes and the exact bytes of the saved
 * placement record, in memory and on disk.
 */
#include "core/placement.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace vantor;

TEST(Placement, DefaultRectangleFromTheScreen)
{
    struct Case {
        int cx, cy, left, top, right, bottom;
    };
    // On 1920x1080 the window is 1200x800: left is (1920 - 1200) / 2 = 360 and top is (1080 - 800)
    // / 2 - 20 = 120. At 1280x800 the height drops to 770, and the top of -5 is raised to 0.
    const Case cases[] = {
        {1920, 1080, 360, 120, 1560, 920},
        {1024, 768, 0, 0, 1024, 738}, // (768 - 738) / 2 - 20 is negative
        {1280, 800, 40, 0, 1240, 770},
        {1200, 900, 0, 30, 1200, 830},
    };
    for (const auto& c : cases) {
        const auto p = WindowPlacement::Default(c.cx, c.cy);
        EXPECT_EQ((std::array {p.left, p.top, p.right, p.bottom}), (std::array {c.left, c.top, c.right, c.bottom}))
            << c.cx << "x" << c.cy;
        EXPECT_EQ(p.path, "C:\\");
    }
}

TEST(Placement, RecordIs516LittleEndianBytes)
{
    WindowPlacement p;
    p.left = -8;
    p.top = 0x01020304;
    p.right = 1200;
    p.bottom = 800;
    const auto r = p.Serialize();
    // Four 4-byte numbers take 16 bytes and the path field the other 500.
    ASSERT_EQ(r.size(), 516u);
    EXPECT_EQ(std::string(r.data(), 8), std::string("\xF8\xFF\xFF\xFF\x04\x03\x02\x01", 8));
    EXPECT_EQ(std::string(r.data() + 8, 8), std::string("\xB0\x04\0\0\x20\x03\0\0", 8));
    EXPECT_EQ(std::string(r.data() + 16, 4), std::string("C:\\\0", 4));
    for (std::size_t i = 19; i < 516; ++i)
        ASSERT_EQ(r[i], '\0') << i;

    // Of the 600 characters 499 are kept, leaving the field's last byte for the zero.
    p.path = std::string(600, 'p');
    const auto longPath = p.Serialize();
    EXPECT_EQ(longPath[16 + 498], 'p');
    EXPECT_EQ(longPath[16 + 499], '\0') << "the path stays zero-terminated";

    test::TempDir dir;
    ASSERT_EQ(WritePlacementRecord(p, dir / "gconfig.dat"), 0);
    EXPECT_EQ(test::ReadFile(dir / "gconfig.dat"), std::string(longPath.data(), 516));
    // A missing folder is reported, not created.
    EXPECT_EQ(WritePlacementRecord(p, dir / "missing/gconfig.dat"), 1);
}
