#include "window_placement.h"

#include <algorithm>

#include "settings_rules.h"

namespace {

// One axis: [low, high) ordered, then shifted into [areaLow, areaHigh). Computed in 64
// bits, as a saved side may span more than 32 bits can hold.
void MoveSpanIntoArea(int32_t low, int32_t high, int32_t areaLow, int32_t areaHigh,
                      int32_t* newLow, int32_t* newHigh) {
    const int64_t first = std::min(low, high);
    const int64_t areaLength = std::max<int64_t>(0, int64_t{areaHigh} - areaLow);
    const int64_t length = std::min<int64_t>(int64_t{std::max(low, high)} - first, areaLength);
    // The outer max keeps this bound from falling below areaLow, which std::clamp requires. For
    // 2500 to 3300 in an area of 0 to 1920, length is 800 and lastStart 1120, giving 1120 to 1920.
    const int64_t lastStart = std::max<int64_t>(areaLow, int64_t{areaHigh} - length);
    const int64_t start = std::clamp<int64_t>(first, areaLow, lastStart);
    *newLow = static_cast<int32_t>(start);
    *newHigh = static_cast<int32_t>(start + length);
}

}  // namespace

ScreenRect MoveIntoArea(ScreenRect rect, ScreenRect area) {
    ScreenRect moved;
    MoveSpanIntoArea(rect.left, rect.right, area.left, area.right, &moved.left, &moved.right);
    MoveSpanIntoArea(rect.top, rect.bottom, area.top, area.bottom, &moved.top, &moved.bottom);
    return moved;
}

// The settings dialog multiplies the result by ten, which the bound keeps within 5000 either way.
int32_t BoundedFontPoints(int32_t points) {
    return std::clamp(points, -kMaxFontPoints, kMaxFontPoints);
}

bool IsSystemChosenRect(ScreenRect rect) {
    return rect.left == kDefaultPosition && rect.top == kDefaultPosition && rect.right == 0 &&
           rect.bottom == 0;
}

bool OpensAsSaved(ScreenRect saved, ScreenRect virtualScreen, bool meetsMonitor) {
    const auto length = [](int32_t low, int32_t high) { return int64_t{high} - low; };
    return meetsMonitor && IsRestoredRect(saved) &&
           length(saved.left, saved.right) <= length(virtualScreen.left, virtualScreen.right) &&
           length(saved.top, saved.bottom) <= length(virtualScreen.top, virtualScreen.bottom);
}

bool IsIconicRect(ScreenRect rect) {
    return rect.left == kIconicCoordinate && rect.top == kIconicCoordinate;
}

bool IsRestoredRect(ScreenRect rect) {
    return !IsIconicRect(rect) && rect.right > rect.left && rect.bottom > rect.top;
}

ScreenRect RectToSave(bool haveNormal, ScreenRect normal, bool haveLastRestored, ScreenRect lastRestored,
                      ScreenRect readAtStart) {
    if (haveNormal && IsRestoredRect(normal)) return normal;
    // Not tested again here: RememberRestoredRect checks a rectangle before recording it.
    if (haveLastRestored) return lastRestored;
    return readAtStart;
}
