// The line tracker's decision: which line a position report highlights, and where
// nextLine goes. Pure rules: no Win32 here, so they build and are tested natively too.
#pragma once

#include <cstddef>
#include <cstdint>

struct TrackerStep {
    int32_t highlightLine;  // line to select and scroll to the top, or -1 for none
    int32_t nextLine;       // the new nextLine
};

// lineTimes holds the start time of each line followed by the end marker (count
// entries, possibly none). Forward (position > lastPosition): highlight the line at
// nextLine once its time is reached, at most one line per report, never the end
// marker. Backward: walk nextLine back to the last line whose time is not after the
// position, highlighting nothing. Equal positions and empty times change nothing.
// While count is not 0, nextLine lies between 0 and count - 1, the end marker's index.
TrackerStep AdvanceTracker(const int32_t* lineTimes, size_t count, int32_t nextLine,
                           int64_t lastPosition, int64_t position);

// The same step where a line whose time is that of the line before it goes with that
// line (lyrics read widely, lyrics/line_groups.h): a group is highlighted at its first
// line, nextLine then passes its companions, and a walk back stops at a group's first
// line, so that a companion never takes the highlight.
TrackerStep AdvanceGroupedTracker(const int32_t* lineTimes, size_t count, int32_t nextLine,
                                  int64_t lastPosition, int64_t position);
