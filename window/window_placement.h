// Where the lyrics window opens when its saved rectangle lies on no monitor.
// Pure rules: no Win32 here, so they build and are tested natively too.
#pragma once

#include <cstdint>

struct ScreenRect {
    int32_t left, top, right, bottom;
};

// Where the system puts a minimised window; a rectangle there is no place to open at.
constexpr int32_t kIconicCoordinate = -32000;

// The top left corner at the iconic place: the rectangle of a minimised window.
bool IsIconicRect(ScreenRect rect);

// A rectangle of a restored window: not iconic, with a width and a height.
bool IsRestoredRect(ScreenRect rect);

// The rectangle a stop saves: the window's normal rectangle when it is a restored one
// (a window minimised while boxes it owns are open may report the iconic one), else the
// last restored rectangle the window had (when there was one), else the one read at start.
ScreenRect RectToSave(bool haveNormal, ScreenRect normal, bool haveLastRestored, ScreenRect lastRestored,
                      ScreenRect readAtStart);

// The rectangle of a first start, which lets the system choose position and size:
// kDefaultPosition (CW_USEDEFAULT) for x1 and y1, 0 for x2 and y2.
bool IsSystemChosenRect(ScreenRect rect);

// Whether the window may open at a saved rectangle as it is: a restored one, with no
// side longer than the screens together (virtualScreen) span, that meets a monitor.
// Any other (corners swapped, sides past 32 bits, a damaged file) is moved onto one.
bool OpensAsSaved(ScreenRect saved, ScreenRect virtualScreen, bool meetsMonitor);

// The rectangle with its corners ordered, moved by the least amount that brings it
// inside the area; a side longer than the area's becomes the area's.
ScreenRect MoveIntoArea(ScreenRect rect, ScreenRect area);

// The largest font size the window is given, in points: about 670 pixels at 96 dots
// per inch, larger than any screen needs, while the glyphs of a much larger font cost a
// 32-bit process hundreds of megabytes. A size beyond it (or below its negative, a cell
// height) is taken as the bound; the setting itself keeps its value.
constexpr int32_t kMaxFontPoints = 500;

int32_t BoundedFontPoints(int32_t points);
