// A position report that highlights nothing, and the heap allocations it makes (none).
#include <benchmark/benchmark.h>

#include <vector>

#include "counting_new.h"
#include "plugin/line_tracker.h"

namespace {

constexpr int32_t kLines = 1000;
constexpr int32_t kLineSpacingMs = 3000;

// range(0) 0: a forward report before the next line's time; 1: a seek back to the start,
// which walks nextLine back over every line.
void BM_TrackerReportWithoutHighlight(benchmark::State& state) {
    const size_t allocationsBeforeSetup = HeapAllocationCount();
    std::vector<int32_t> times;
    for (int32_t i = 0; i < kLines; ++i) times.push_back(1000 + i * kLineSpacingMs);
    times.push_back(6000000);
    // Filling the vector allocates: a counter that missed it would make the zero below empty.
    if (HeapAllocationCount() == allocationsBeforeSetup) {
        state.SkipWithError("heap allocations are not being counted");
        return;
    }
    const bool seekBack = state.range(0) == 1;
    int32_t nextLine = seekBack ? kLines : kLines / 2;
    int64_t lastPosition = seekBack ? 5000000 : times[nextLine] - 100;
    int64_t position = seekBack ? 0 : lastPosition + 10;

    const size_t allocationsBefore = HeapAllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nextLine);
        benchmark::DoNotOptimize(lastPosition);
        benchmark::DoNotOptimize(position);
        TrackerStep step =
            AdvanceTracker(times.data(), times.size(), nextLine, lastPosition, position, TrackerRule::OneLinePerReport);
        benchmark::DoNotOptimize(step);
    }
    const size_t allocations = HeapAllocationCount() - allocationsBefore;
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("the report allocated on the heap");
}
BENCHMARK(BM_TrackerReportWithoutHighlight)->ArgName("seekBack")->Arg(0)->Arg(1);

}  // namespace
