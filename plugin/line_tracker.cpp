#include "line_tracker.h"

#include "../lyrics/line_groups.h"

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

TrackerStep AdvanceGroupedTracker(const int32_t* lineTimes, size_t count, int32_t nextLine,
                                  int64_t lastPosition, int64_t position, TrackerRule rule) {
    TrackerStep step = AdvanceTracker(lineTimes, count, nextLine, lastPosition, position, rule);
    // The end marker, the last entry, belongs to no group.
    const size_t lineCount = count > 0 ? count - 1 : 0;
    if (step.highlightLine >= 0) {
        // The position's line may be a companion: its group is lit at the first line.
        const size_t lit = static_cast<size_t>(step.highlightLine);
        step.highlightLine = static_cast<int32_t>(GroupFirstLine(lineTimes, lit));
        step.nextLine = static_cast<int32_t>(GroupEnd(lineTimes, lineCount, lit));
    } else if (static_cast<size_t>(step.nextLine) < lineCount)
        step.nextLine = static_cast<int32_t>(GroupFirstLine(lineTimes, static_cast<size_t>(step.nextLine)));
    return step;
}
