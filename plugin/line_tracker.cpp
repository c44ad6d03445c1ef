#include "line_tracker.h"

TrackerStep AdvanceTracker(const int32_t* lineTimes, size_t count, int32_t nextLine,
                           int64_t lastPosition, int64_t position, TrackerRule rule) {
    TrackerStep step = {-1, nextLine};
    if (count == 0 || (position == lastPosition && rule != TrackerRule::FreshList)) return step;
    if (position > lastPosition || rule == TrackerRule::FreshList) {
        // The last entry is the end marker, which has no line to highlight.
        const size_t lastIndex = count - 1;
        while (static_cast<size_t>(step.nextLine) < lastIndex &&
               static_cast<int64_t>(lineTimes[step.nextLine]) <= position) {
            step.highlightLine = step.nextLine++;
            if (rule == TrackerRule::OneLinePerReport) break;
        }
        return step;
    }
    while (step.nextLine > 0 && static_cast<int64_t>(lineTimes[step.nextLine]) > position)
        --step.nextLine;
    return step;
}
