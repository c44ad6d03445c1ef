#include "line_tracker.h"

#include "../lyrics/line_groups.h"

TrackerStep AdvanceTracker(const int32_t* lineTimes, size_t count, int32_t nextLine,
                           int64_t lastPosition, int64_t position) {
    TrackerStep step = {-1, nextLine};
    if (position == lastPosition || count == 0) return step;
    if (position > lastPosition) {
        // The last entry is the end marker, which has no line to highlight.
        const size_t lastIndex = count - 1;
        if (static_cast<size_t>(nextLine) < lastIndex &&
            static_cast<int64_t>(lineTimes[nextLine]) <= position) {
            step.highlightLine = nextLine;
            step.nextLine = nextLine + 1;
        }
        return step;
    }
    while (step.nextLine > 0 && static_cast<int64_t>(lineTimes[step.nextLine]) > position)
        --step.nextLine;
    return step;
}

TrackerStep AdvanceGroupedTracker(const int32_t* lineTimes, size_t count, int32_t nextLine,
                                  int64_t lastPosition, int64_t position) {
    TrackerStep step = AdvanceTracker(lineTimes, count, nextLine, lastPosition, position);
    // The end marker, the last entry, belongs to no group.
    const size_t lineCount = count > 0 ? count - 1 : 0;
    if (step.highlightLine >= 0)
        step.nextLine = static_cast<int32_t>(GroupEnd(lineTimes, lineCount, static_cast<size_t>(step.highlightLine)));
    else if (static_cast<size_t>(step.nextLine) < lineCount)
        step.nextLine = static_cast<int32_t>(GroupFirstLine(lineTimes, static_cast<size_t>(step.nextLine)));
    return step;
}
