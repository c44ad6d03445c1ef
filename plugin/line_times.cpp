#include "line_times.h"

#include <windows.h>

#include <utility>

#include "../window/list_generation.h"
#include "line_tracker.h"

namespace {

// Host threads, under stateLock: the start times of the lines on screen, their list's
// generation, and the index of the next line to highlight.
std::vector<int32_t> LineTimes;
uint32_t lineTimesGeneration = 0;
bool lineTimesGroupEqualTimes = false;
int32_t nextLine = 0;

SRWLOCK reloadMailboxLock = SRWLOCK_INIT;
bool reloadWaiting = false;
LoadedTimes reloadMailbox;

// Swaps the mailbox's content with `loaded` and tells whether it held any.
bool SwapMailbox(LoadedTimes* loaded, bool waitingAfter) {
    AcquireSRWLockExclusive(&reloadMailboxLock);
    bool wasWaiting = reloadWaiting;
    std::swap(reloadMailbox, *loaded);
    reloadWaiting = waitingAfter;
    ReleaseSRWLockExclusive(&reloadMailboxLock);
    return wasWaiting;
}

// A cheap look first: almost every report finds the mailbox empty.
void TakeReloadedLineTimes() {
    AcquireSRWLockShared(&reloadMailboxLock);
    bool waiting = reloadWaiting;
    ReleaseSRWLockShared(&reloadMailboxLock);
    if (!waiting) return;

    LoadedTimes taken;
    if (!SwapMailbox(&taken, false)) return;
    if (!IsNewer(taken.listGeneration, lineTimesGeneration)) return;
    LineTimes = std::move(taken.times);
    lineTimesGeneration = taken.listGeneration;
    lineTimesGroupEqualTimes = taken.groupsEqualTimes;
    nextLine = 0;
}

}  // namespace

void ForgetLineTimes() {
    LineTimes.clear();
    nextLine = 0;
}

void AdoptLineTimes(LoadedTimes loaded) {
    LineTimes = std::move(loaded.times);
    lineTimesGeneration = loaded.listGeneration;
    lineTimesGroupEqualTimes = loaded.groupsEqualTimes;
    nextLine = 0;
    DiscardReloadedLineTimes();
}

LineToHighlight FollowLineTimes(int64_t lastPosition, int64_t position) {
    TakeReloadedLineTimes();
    const auto advance = lineTimesGroupEqualTimes ? AdvanceGroupedTracker : AdvanceTracker;
    const TrackerStep step = advance(LineTimes.data(), LineTimes.size(), nextLine, lastPosition, position);
    nextLine = step.nextLine;
    return {step.highlightLine, lineTimesGeneration};
}

void OfferReloadedLineTimes(LoadedTimes loaded) {
    // What the mailbox held before is older; it is freed here, outside the lock.
    SwapMailbox(&loaded, true);
}

void DiscardReloadedLineTimes() {
    LoadedTimes dropped;
    SwapMailbox(&dropped, false);
}
