/*
 * Plays sequences of positions through AdvanceTracker and checks after each one which line it
 * lights and which line comes next. A case holds the line times, the state before its first report
 * and the expected results. The test itself carries the state from call to call: next line, last
 * position and rule. The first set of cases keeps to one line per report; the second covers
 * reloads and the wide reading.
 */
#include "plugin/line_tracker.h"
#include "tests/support/named_cases.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using test_support::operator<<;
using test_support::CaseName;

constexpr int32_t M = 6000000;  // the end marker
constexpr int64_t kAbove32Bits = int64_t{1} << 32;

struct Report {
    int64_t position;
    int32_t highlight;  // -1: none
    int32_t nextLine;
};

// A lastPosition of -1 makes a first report at 0 a forward one, which can light a line timed 0.
// With 5000 there the same report is a step back and lights nothing.
struct ReportSequence {
    const char* name;
    std::vector<int32_t> times;
    int32_t nextLine;
    int64_t lastPosition;
    std::vector<Report> reports;
    // The rule of the first report; the later ones follow the reading's rule.
    TrackerRule firstRule = TrackerRule::OneLinePerReport;
    TrackerRule rule = TrackerRule::OneLinePerReport;
};

class TrackerReports : public testing::TestWithParam<ReportSequence> {};

TEST_P(TrackerReports, HighlightAndNextLineAfterEachReport) {
    const ReportSequence& c = GetParam();
    int32_t nextLine = c.nextLine;
    int64_t lastPosition = c.lastPosition;
    TrackerRule rule = c.firstRule;
    for (const Report& report : c.reports) {
        const TrackerStep step =
            AdvanceTracker(c.times.data(), c.times.size(), nextLine, lastPosition, report.position, rule);
        // Only the first call takes firstRule, so this switch has to follow it.
        rule = c.rule;
        EXPECT_EQ(report.highlight, step.highlightLine) << "at position " << report.position;
        EXPECT_EQ(report.nextLine, step.nextLine) << "at position " << report.position;
        // The state goes on from what the tracker returned, not from the expected value, so one
        // wrong step can fail later reports too.
        nextLine = step.nextLine;
        lastPosition = report.position;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, TrackerReports,
    testing::Values(
        ReportSequence{"OneLinePerReport", {100, 500, 900, M}, 0, -1,
                       {{0, -1, 0}, {120, 0, 1}, {130, -1, 1}, {950, 1, 2}, {960, 2, 3}}},
        ReportSequence{"JumpForwardCatchesUpOneLineAtATime", {100, 200, 300, M}, 0, 0,
                       {{1000, 0, 1}, {1001, 1, 2}, {1002, 2, 3}, {1003, -1, 3}}},
        ReportSequence{"EqualPositionChangesNothing", {100, 500, 900, M}, 0, 200,
                       {{200, -1, 0}, {201, 0, 1}}},
        ReportSequence{"SeekBackThenForwardAgain", {100, 500, 900, M}, 3, 960,
                       {{400, -1, 0}, {410, 0, 1}, {420, -1, 1}, {500, 1, 2}}},
        ReportSequence{"SeekBeforeTheFirstLine", {100, 500, 900, M}, 2, 950,
                       {{50, -1, 0}, {60, -1, 0}, {100, 0, 1}}},
        ReportSequence{"BackwardWalkStopsOnAnEqualTime", {100, 500, 900, M}, 3, 960,
                       {{500, -1, 1}}},
        ReportSequence{"FirstReportAfterLoadIsForward", {0, 1000, M}, 0, -1, {{0, 0, 1}}},
        ReportSequence{"FirstReportOfANewTrackAfterAGreaterOne", {0, 1000, M}, 0, 5000,
                       {{0, -1, 0}, {1, 0, 1}}},
        ReportSequence{"NegativePositionWalksBackToTheStart", {0, 1000, M}, 2, 2000,
                       {{-5, -1, 0}}},
        ReportSequence{"EndMarkerIsNeverHighlighted", {100, M}, 1, 200,
                       {{M, -1, 1}, {7000000, -1, 1}, {6500000, -1, 1}}},
        // The backward walk stops on the end marker itself when the position has passed it.
        ReportSequence{"TagPastTheEndMarker", {6039990, M}, 0, 6039000,
                       {{6039990, 0, 1}, {6039995, -1, 1}, {6030000, -1, 1}, {6039991, -1, 1}}},
        ReportSequence{"OnlyTheEndMarker", {M}, 0, -1,
                       {{0, -1, 0}, {7000000, -1, 0}, {100, -1, 0}}},
        ReportSequence{"NoTimes", {}, 0, -1, {{0, -1, 0}, {100, -1, 0}, {50, -1, 0}}},
        ReportSequence{"TimesInFileOrderAreNotSorted", {500, 100, M}, 0, -1,
                       {{200, -1, 0}, {600, 0, 1}, {700, 1, 2}, {300, -1, 1}}},
        // Cut to 32 bits, 2^32 + 50 would read as 50 and turn the backward report into a
        // forward one, and 2^32 + 60 as 60, below the time of line 1.
        ReportSequence{"PositionsCompareAs64Bits", {100, 500, M}, 1, kAbove32Bits + 50,
                       {{550, -1, 1}, {kAbove32Bits + 60, 1, 2}}}),
    CaseName());

constexpr TrackerRule kOneLine = TrackerRule::OneLinePerReport, kOfThePosition = TrackerRule::LineOfThePosition,
                      kFresh = TrackerRule::FreshList;

// A reload lights the position's line at the first report, in both readings, whether
// the position moved on, stood still or went back; the wide reading also lands on it
// after a seek forward.
INSTANTIATE_TEST_SUITE_P(
    Rules, TrackerReports,
    testing::Values(
        ReportSequence{"ReloadStrictThenOneLinePerReport", {100, 200, 300, 400, M}, 0, 250,
                       {{260, 1, 2}, {1000, 2, 3}, {1001, 3, 4}}, kFresh, kOneLine},
        ReportSequence{"ReloadWhilePaused", {100, 200, 300, M}, 0, 250, {{250, 1, 2}, {250, -1, 2}}, kFresh,
                       kOfThePosition},
        ReportSequence{"ReloadAfterASeekBack", {100, 200, 300, M}, 0, 5000, {{150, 0, 1}}, kFresh, kOneLine},
        ReportSequence{"ReloadBeforeTheFirstLine", {100, 200, M}, 0, 50, {{60, -1, 0}, {100, 0, 1}}, kFresh,
                       kOneLine},
        ReportSequence{"ReloadPastTheLastLine", {100, 200, M}, 0, 9000000, {{9000000, 1, 2}}, kFresh, kOneLine},
        ReportSequence{"ReloadStrictStopsAtALineNotYetReached", {100, 900, 300, M}, 0, 400,
                       {{400, 0, 1}, {500, -1, 1}, {900, 1, 2}, {901, 2, 3}}, kFresh, kOneLine},
        ReportSequence{"WideSeekForwardLandsOnTheLine", {100, 200, 300, 400, M}, 0, 0,
                       {{150, 0, 1}, {350, 2, 3}, {360, -1, 3}, {100, -1, 0}, {5000, 3, 4}},
                       kOfThePosition, kOfThePosition},
        ReportSequence{"WideEqualTimesLightTheLastOfThem", {100, 100, 100, M}, 0, -1, {{100, 2, 3}},
                       kOfThePosition, kOfThePosition}),
    CaseName());

}  // namespace
