/*
 * Checks a window's default rectangle, its saved record and the correction that keeps its title
 * bar reachable. The first and last tests are tables whose rows pair an input with the expected
 * rectangle. The middle one fixes the record's byte layout, then writes the same record to a file
 * and compares the two.
 */
#include "core/placement.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace vantor;

namespace vantor {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to be in the namespace of
// ScreenRect.
void PrintTo(const ScreenRect& r, std::ostream* out)
{
    *out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
} // namespace vantor

TEST(Placement, DefaultRectangleFromTheScreen)
{
    struct Case {
        int cx, cy, left, top, right, bottom;
    };
    // The rows expect a 1200x800 window, cut to the screen's width and to its height less 30,
    // centred, then raised by 20 but not above 0. For 1920x1080, left is (1920 - 1200) / 2 = 360
    // and top is (1080 - 800) / 2 - 20 = 120.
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
    ASSERT_EQ(r.size(), 516u);
    // -8 is 0xFFFFFFF8, stored low byte first. The explicit lengths here and below keep zero bytes
    // that would end a plain C string.
    EXPECT_EQ(std::string(r.data(), 8), std::string("\xF8\xFF\xFF\xFF\x04\x03\x02\x01", 8));
    EXPECT_EQ(std::string(r.data() + 8, 8), std::string("\xB0\x04\0\0\x20\x03\0\0", 8));
    EXPECT_EQ(std::string(r.data() + 16, 4), std::string("C:\\\0", 4));
    for (std::size_t i = 19; i < 516; ++i)
        ASSERT_EQ(r[i], '\0') << i;

    // The path field has 516 - 16 = 500 bytes, so 600 letters are cut to 499 and a zero.
    p.path = std::string(600, 'p');
    const auto longPath = p.Serialize();
    EXPECT_EQ(longPath[16 + 498], 'p');
    EXPECT_EQ(longPath[16 + 499], '\0') << "the path stays zero-terminated";

    test::TempDir dir;
    ASSERT_TRUE(WritePlacementRecord(p, dir / "gconfig.dat"));
    EXPECT_EQ(test::ReadFile(dir / "gconfig.dat"), std::string(longPath.data(), 516));
    EXPECT_FALSE(WritePlacementRecord(p, dir / "missing/gconfig.dat"));
}

TEST(Placement, TitleBarIsKeptOnAScreen)
{
    // One 1280x800 screen with a 30-pixel panel at the top, and a second
    // screen of 1024x768 to its right.
    const ScreenRect primary {0, 30, 1280, 800};
    const ScreenRect second {1280, 0, 2304, 768};
    const int title = 24;
    struct Case {
        const char* what;
        ScreenRect frame;
        std::vector<ScreenRect> areas;
        ScreenRect placed;
    };
    // A grip is 100 pixels: with the edge at 1280, a left of 1180 leaves 100 and stays, while 1181
    // leaves 99 and moves to 1280 - 640 = 640. A title bar at 790 would end at 790 + 24 = 814,
    // past 800, so the top goes to 800 - 400 = 400.
    const Case cases[] = {
        {"on the screen: unchanged", {40, 30, 1240, 800}, {primary}, {40, 30, 1240, 800}},
        {"under the panel: moved down", {40, 0, 1240, 770}, {primary}, {40, 30, 1240, 800}},
        {"above the screen (an inner rectangle's frame)", {40, -20, 1240, 750}, {primary}, {40, 30, 1240, 800}},
        {"title bar below the bottom edge", {100, 790, 740, 1190}, {primary}, {100, 400, 740, 800}},
        {"off a larger screen that was right and below", {1500, 900, 2140, 1300}, {primary}, {640, 400, 1280, 800}},
        {"larger than the screen: made to fit", {-8, -8, 1288, 808}, {primary}, {0, 30, 1280, 800}},
        {"a grip of the title bar on the screen is enough", {1180, 100, 1820, 500}, {primary}, {1180, 100, 1820, 500}},
        {"less than a grip: pulled in", {1181, 100, 1821, 500}, {primary}, {640, 100, 1280, 500}},
        {"on the second screen: unchanged", {1400, 100, 2040, 500}, {primary, second}, {1400, 100, 2040, 500}},
        {"moved onto the screen it overlaps most", {1300, 750, 1940, 1150}, {primary, second}, {1300, 368, 1940, 768}},
        {"a monitor that is gone: onto the primary", {3000, 100, 3640, 500}, {primary}, {640, 100, 1280, 500}},
        {"no screen known: unchanged", {-500, -500, 100, 100}, {}, {-500, -500, 100, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepTitleBarOnScreen(c.frame, c.areas, title), c.placed) << c.what;
}
