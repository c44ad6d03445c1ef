// The line tracker's decision: which line a position report highlights, and where
// nextLine goes. Pure rules: no Win32 here, so they build and are tested natively too.
#pragma once

#include <cstddef>
#include <cstdint>

struct TrackerStep {
    int32_t highlightLine;  // line to select and scroll to the top, or -1 for none
    int32_t nextLine;       // the new nextLine
};

// How a report follows the position.
enum class TrackerRule {
    // The strict reading, times in file order: a forward report highlights the line at
    // nextLine once its time is reached, at most one line per report.
    OneLinePerReport,
    // The wide reading, times in order: a forward report highlights the last line whose
    // time it reached, so a seek over several lines lands on the position's line at once.
    LineOfThePosition,
    // The first report over a list just reloaded (nextLine 0), in either reading: the
    // position's line at once, whatever the last position was, equal or later.
    FreshList,
};

// lineTimes holds the start time of each line followed by the end marker (count
// entries, possibly none). Forward (position > lastPosition): as the rule says, never
// the end marker; the line of the position is the last one reached when walking from
// nextLine over the lines whose times are not after it. Backward: walk nextLine back to
// the last line whose time is not after the position, highlighting nothing. Equal
// positions (but for FreshList) and empty times change nothing. While count is not 0,
// nextLine lies between 0 and count - 1, the end marker's index.
TrackerStep AdvanceTracker(const int32_t* lineTimes, size_t count, int32_t nextLine,
                           int64_t lastPosition, int64_t position, TrackerRule rule);
