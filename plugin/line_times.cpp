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
int32_t nextLine = 0;
bool lineTimesInOrder = false;
// LineTimes came from a reload and no report has followed them yet.
bool reloadedUnfollowed = false;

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
    lineTimesInOrder = taken.timesInOrder;
    nextLine = 0;
    reloadedUnfollowed = true;
}

TrackerRule RuleOfThisReport() {
    if (reloadedUnfollowed) return TrackerRule::FreshList;
    return lineTimesInOrder ? TrackerRule::LineOfThePosition : TrackerRule::OneLinePerReport;
}

}  // namespace

void ForgetLineTimes() {
    LineTimes.clear();
    nextLine = 0;
    reloadedUnfollowed = false;
}

void AdoptLineTimes(LoadedTimes loaded) {
    LineTimes = std::move(loaded.times);
    lineTimesGeneration = loaded.listGeneration;
    lineTimesInOrder = loaded.timesInOrder;
    nextLine = 0;
    reloadedUnfollowed = false;
    DiscardReloadedLineTimes();
}

LineToHighlight FollowLineTimes(int64_t lastPosition, int64_t position) {
    TakeReloadedLineTimes();
    const TrackerStep step =
        AdvanceTracker(LineTimes.data(), LineTimes.size(), nextLine, lastPosition, position, RuleOfThisReport());
    nextLine = step.nextLine;
    reloadedUnfollowed = false;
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
