/*
 * Integer arithmetic behind the wipe: an estimated position becomes a pixel split, and colours are
 * blended channel by channel.
 */
#include "lit_lines.h"

#include <algorithm>

int32_t WipeSplitX(const WordMark* marks, size_t markCount, const int32_t* unitEnds, size_t unitCount,
                   int32_t lineTimeMs, int32_t endTimeMs, int64_t positionMs) {
    const auto xOf = [&](size_t unit) { return unit == 0 ? 0 : unitEnds[std::min(unit, unitCount) - 1]; };
    // The stretches: from the line's start at its time, through each mark, to the end.
    size_t fromUnit = 0;
    int64_t fromTime = lineTimeMs;
    if (positionMs < fromTime) return 0;
    for (size_t next = 0; next <= markCount; ++next) {
        const bool last = next == markCount;
        const size_t toUnit = last ? unitCount : std::min<size_t>(marks[next].unit, unitCount);
        // A mark timed before the stretch's start is raised to it, which leaves an empty stretch
        // and keeps fromTime from going back.
        const int64_t toTime = last ? endTimeMs : std::max<int64_t>(marks[next].timeMs, fromTime);
        if (positionMs < toTime) {
            const int64_t fromX = xOf(fromUnit), toX = xOf(toUnit);
            // Here fromTime <= positionMs < toTime, so the divisor is positive. From x 40 at 1000
            // ms to x 100 at 1500 ms, 1250 ms gives 40 + 60 * 250 / 500 = 70.
            return static_cast<int32_t>(fromX + (toX - fromX) * (positionMs - fromTime) / (toTime - fromTime));
        }
        // A mark at the end of the text ends the last word.
        if (toUnit == unitCount) break;
        fromUnit = toUnit;
        fromTime = toTime;
    }
    return xOf(unitCount);
}

int64_t EstimatedPosition(int64_t reportedMs, uint32_t elapsedMs) {
    return reportedMs + std::min<int64_t>(elapsedMs, kMaxEstimateMs);
}

uint32_t MixColor(uint32_t from, uint32_t to, int numerator, int denominator) {
    uint32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = from >> shift & 0xFF, b = to >> shift & 0xFF;
        // The difference may be negative: 200 to 100 at 1/3 gives 200 - 33 = 167.
        mixed |= static_cast<uint32_t>(a + (b - a) * numerator / denominator) << shift;
    }
    return mixed;
}
