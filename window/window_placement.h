// Where the lyrics window opens when its saved rectangle lies on no monitor.
// Pure rules: no Win32 here, so they build and are tested natively too.
#pragma once

#include <cstdint>

struct ScreenRect {
    int32_t left, top, right, bottom;
};

// The rectangle with its corners ordered, moved by the least amount that brings it
// inside the area; a side longer than the area's becomes the area's.
ScreenRect MoveIntoArea(ScreenRect rect, ScreenRect area);

// The largest font size the window is given, in points: about 670 pixels at 96 dots
// per inch, larger than any screen needs, while the glyphs of a much larger font cost a
// 32-bit process hundreds of megabytes. A size beyond it (or below its negative, a cell
// height) is taken as the bound; the setting itself keeps its value.
constexpr int32_t kMaxFontPoints = 500;

int32_t BoundedFontPoints(int32_t points);
