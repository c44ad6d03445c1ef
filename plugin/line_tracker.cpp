/*
 * Compares two successive position reports to choose a line, and keeps no state of its own: the
 * caller must store the returned nextLine.
 */
#include "line_tracker.h"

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
    // With times 0, 1000 and 2000 and nextLine 2, position 500 walks back to 0.
    while (step.nextLine > 0 && static_cast<int64_t>(lineTimes[step.nextLine]) > position)
        --step.nextLine;
    return step;
}
