// Runs the line tracker over arbitrary start times and position reports, next to a
// plain model of its rules, and checks that both make the same decisions.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "lyrics/timed_line.h"
#include "plugin/line_tracker.h"
#include "tests/support/fuzz_require.h"

namespace {

struct ModelState {
    int32_t nextLine = 0;
    int64_t lastPosition = -1;
};

// One report, as the rules say it: forward (or over a fresh list, whatever the last
// position), the line at nextLine lights up once its time is reached (never the end
// marker), and by the rule of the position's line, each line after it whose time is
// reached too, the last of them staying lit; backward, nextLine walks back past every
// line whose time is after the position. Returns the line highlighted, or -1.
int32_t ReportToModel(const std::vector<int32_t>& times, int64_t position, TrackerRule rule, ModelState* state) {
    int32_t highlighted = -1;
    if (!times.empty() && (position > state->lastPosition || rule == TrackerRule::FreshList)) {
        const int32_t endMarker = static_cast<int32_t>(times.size()) - 1;
        const int32_t most = rule == TrackerRule::OneLinePerReport ? 1 : endMarker;
        for (int32_t lit = 0; lit < most && state->nextLine < endMarker && times[state->nextLine] <= position; ++lit)
            highlighted = state->nextLine++;
    } else if (!times.empty() && position < state->lastPosition) {
        while (state->nextLine > 0 && times[state->nextLine] > position) --state->nextLine;
    }
    state->lastPosition = position;
    return highlighted;
}

// Reads the next report: a small step either way, a jump to a time of the list, or an
// extreme position, chosen by the first of three bytes.
int64_t NextPosition(const uint8_t* bytes, const std::vector<int32_t>& times, int64_t last) {
    const int16_t value = static_cast<int16_t>(bytes[1] | bytes[2] << 8);
    switch (bytes[0] % 4) {
    case 0:  // wraps around at the extremes, as a host's position may
        return static_cast<int64_t>(static_cast<uint64_t>(last) + static_cast<uint64_t>(int64_t{value}));
    case 1: return times.empty() ? value : times[static_cast<uint16_t>(value) % times.size()];
    case 2: return value;
    default: {
        const int64_t extremes[] = {std::numeric_limits<int64_t>::min(),
                                    std::numeric_limits<int64_t>::max(), kEndMarkerMs, -1, 0};
        return extremes[static_cast<uint16_t>(value) % 5];
    }
    }
}

}  // namespace

// Byte 0: the number of lines (0 to 31; with bit 5 set, no times at all, as for plain
// lyrics; bit 6 the wide reading's rule; bit 7 a reloaded list, whose first report
// follows the fresh list's rule); then 2 bytes per start time in 10 ms steps; then 3
// bytes per report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t lineCount = data[0] & 31;
    const bool untimed = data[0] & 32;
    const TrackerRule readingRule = data[0] & 64 ? TrackerRule::LineOfThePosition : TrackerRule::OneLinePerReport;
    TrackerRule rule = data[0] & 128 ? TrackerRule::FreshList : readingRule;
    size_t at = 1;
    std::vector<int32_t> times;
    for (size_t line = 0; line < lineCount && at + 2 <= size; ++line, at += 2)
        times.push_back(static_cast<int16_t>(data[at] | data[at + 1] << 8) * 10);
    if (!untimed) times.push_back(kEndMarkerMs);
    else times.clear();

    ModelState model;
    int32_t nextLine = 0;
    int64_t lastPosition = -1;
    for (; at + 3 <= size; at += 3) {
        const int64_t position = NextPosition(data + at, times, lastPosition);
        const TrackerStep step =
            AdvanceTracker(times.data(), times.size(), nextLine, lastPosition, position, rule);
        Require(step.highlightLine == ReportToModel(times, position, rule, &model));
        rule = readingRule;
        Require(step.nextLine == model.nextLine);
        Require(times.empty() ? step.nextLine == 0
                              : step.nextLine >= 0 &&
                                    static_cast<size_t>(step.nextLine) < times.size());
        nextLine = step.nextLine;
        lastPosition = position;
    }
    return 0;
}
