#include "window/window_placement.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct MoveCase {
    const char* name;
    ScreenRect saved, area, expected;
};

void ExpectRect(const ScreenRect& expected, const ScreenRect& got, const char* name) {
    EXPECT_EQ(expected.left, got.left) << name;
    EXPECT_EQ(expected.top, got.top) << name;
    EXPECT_EQ(expected.right, got.right) << name;
    EXPECT_EQ(expected.bottom, got.bottom) << name;
}

TEST(MoveIntoArea, KeepsTheSizeAndMovesTheLeastThatBringsItIn) {
    const ScreenRect screen = {0, 0, 1024, 768};
    const MoveCase cases[] = {
        {"far right", {60000, 120, 60400, 420}, screen, {624, 120, 1024, 420}},
        {"far up and left", {-60000, -5000, -59600, -4700}, screen, {0, 0, 400, 300}},
        {"corners swapped", {60400, 420, 60000, 120}, screen, {624, 120, 1024, 420}},
        {"larger than the area", {-100, -100, 3000, 2000}, screen, {0, 0, 1024, 768}},
        {"widest sides", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, screen, {0, 0, 1024, 768}},
        {"area of a second screen", {5000, 100, 5400, 400}, {1024, 40, 2048, 808},
         {1648, 100, 2048, 400}},
        {"already inside", {10, 20, 110, 220}, screen, {10, 20, 110, 220}},
        {"area without room", {10, 20, 110, 220}, {50, 50, 50, 40}, {50, 50, 50, 50}},
    };
    for (const MoveCase& c : cases) ExpectRect(c.expected, MoveIntoArea(c.saved, c.area), c.name);
}

TEST(BoundedFontPoints, LimitsBothSignsAndKeepsOrdinarySizes) {
    const int32_t cases[][2] = {{14, 14},     {0, 0},       {-14, -14},  {500, 500},
                                {501, 500},   {30000, 500}, {-30000, -500},
                                {INT_MAX, 500}, {INT_MIN, -500}};
    for (const auto& c : cases) EXPECT_EQ(c[1], BoundedFontPoints(c[0])) << c[0];
}

}  // namespace
