/*
 * Runs tables of rectangles and numbers through the window placement functions and compares each
 * result with the one its row states. The tables put ordinary values beside the ends of the int
 * range, where a plain subtraction of two sides would overflow. Moved and chosen rectangles are
 * compared side for side through one helper, which names the row that failed; the other tests
 * compare a flag or a number. No test shares state with another.
 */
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
    // Far right: the width of 400 is kept and the right side is brought to 1024, so left becomes
    // 1024 - 400 = 624, while top and bottom already fit. In the last row the area's bottom, 40,
    // is above its top, 50, and the result shrinks to the point at its left top.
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

// Saved rectangles a window may open at as they are, and those it is moved from.
TEST(OpensAsSaved, OnlyARestoredRectangleNoLargerThanTheScreensOnAMonitor) {
    // The limit on size is inclusive: 2048 wide passes, 2049 does not. A place partly outside
    // passes too, so the size, the order of the sides and the monitor flag decide, not the
    // position.
    const ScreenRect screens = {0, 0, 2048, 768};
    const struct {
        const char* name;
        ScreenRect saved;
        bool meetsMonitor, opens;
    } cases[] = {
        {"ordinary", {100, 120, 500, 420}, true, true},
        {"partly off the screen", {-200, 100, 200, 400}, true, true},
        {"as large as the screens", {0, 0, 2048, 768}, true, true},
        {"on no monitor", {60000, 120, 60400, 420}, false, false},
        {"top at the largest number", {100, INT_MAX, 500, 420}, true, false},
        {"widest sides", {-INT_MAX, -INT_MAX, INT_MAX, INT_MAX}, true, false},
        {"wider than the screens", {0, 0, 2049, 400}, true, false},
        {"no height", {100, 120, 500, 120}, true, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.opens, OpensAsSaved(c.saved, screens, c.meetsMonitor)) << c.name;
    EXPECT_TRUE(IsSystemChosenRect({INT_MIN, INT_MIN, 0, 0}));
    EXPECT_FALSE(IsSystemChosenRect({INT_MIN, 100, 500, 420}));
}

TEST(BoundedFontPoints, LimitsBothSignsAndKeepsOrdinarySizes) {
    // Each pair is an input and its expected result. INT_MIN is there because its negation does
    // not fit in int32_t.
    const int32_t cases[][2] = {{14, 14},     {0, 0},       {-14, -14},  {500, 500},
                                {501, 500},   {30000, 500}, {-30000, -500},
                                {INT_MAX, 500}, {INT_MIN, -500}};
    for (const auto& c : cases) EXPECT_EQ(c[1], BoundedFontPoints(c[0])) << c[0];
}

struct SaveCase {
    const char* name;
    bool haveNormal;
    ScreenRect normal;
    bool haveLastRestored;
    ScreenRect lastRestored, readAtStart, expected;
};

TEST(RectToSave, TheNormalOneWhenRestoredElseTheLastRestoredElseTheOneRead) {
    const ScreenRect normal = {10, 20, 410, 320}, last = {30, 40, 230, 140}, read = {1, 2, 3, 4};
    // 160 by 24 at -32000 in both directions, where Windows parks a minimised window; the last row
    // has only its left there and is kept.
    const ScreenRect iconic = {-32000, -32000, -31840, -31976};
    const SaveCase cases[] = {
        {"restored normal", true, normal, true, last, read, normal},
        {"iconic normal", true, iconic, true, last, read, last},
        {"empty normal", true, {10, 20, 10, 320}, true, last, read, last},
        {"no window", false, normal, true, last, read, last},
        {"iconic normal, never restored", true, iconic, false, last, read, read},
        {"off to the left, not iconic", true, {-32000, 5, 100, 200}, true, last, read, {-32000, 5, 100, 200}},
    };
    for (const SaveCase& c : cases)
        ExpectRect(c.expected, RectToSave(c.haveNormal, c.normal, c.haveLastRestored, c.lastRestored, c.readAtStart),
                   c.name);
}

}  // namespace
