#include "line_times.h"

#include <windows.h>

#include <utility>

#include "plugin_state.h"

namespace {

SRWLOCK reloadMailboxLock = SRWLOCK_INIT;
bool reloadWaiting = false;
LoadedTimes reloadMailbox;

// Generations count up and may wrap: `a` is newer when it lies ahead of `b`.
bool IsNewerList(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

// Swaps the mailbox's content with `loaded` and tells whether it held any.
bool SwapMailbox(LoadedTimes* loaded, bool waitingAfter) {
    AcquireSRWLockExclusive(&reloadMailboxLock);
    bool wasWaiting = reloadWaiting;
    std::swap(reloadMailbox, *loaded);
    reloadWaiting = waitingAfter;
    ReleaseSRWLockExclusive(&reloadMailboxLock);
    return wasWaiting;
}

}  // namespace

void AdoptLineTimes(LoadedTimes loaded) {
    LineTimes = std::move(loaded.times);
    lineTimesGeneration = loaded.listGeneration;
    nextLine = 0;
    DiscardReloadedLineTimes();
}

void TakeReloadedLineTimes() {
    // A cheap look first: almost every report finds the mailbox empty.
    AcquireSRWLockShared(&reloadMailboxLock);
    bool waiting = reloadWaiting;
    ReleaseSRWLockShared(&reloadMailboxLock);
    if (!waiting) return;

    LoadedTimes taken;
    if (!SwapMailbox(&taken, false)) return;
    if (!IsNewerList(taken.listGeneration, lineTimesGeneration)) return;
    LineTimes = std::move(taken.times);
    lineTimesGeneration = taken.listGeneration;
    nextLine = 0;
}

void OfferReloadedLineTimes(LoadedTimes loaded) {
    // What the mailbox held before is older; it is freed here, outside the lock.
    SwapMailbox(&loaded, true);
}

void DiscardReloadedLineTimes() {
    LoadedTimes dropped;
    SwapMailbox(&dropped, false);
}
