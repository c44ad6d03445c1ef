// LineTimes has one owner: the host threads, under stateLock. Lines loaded on the
// window thread (the clipboard reload) reach it through a one-slot mailbox, so that
// the window thread never waits for stateLock (docs/threads.md).
#pragma once

#include <cstdint>
#include <vector>

// The times of a list the window has just been filled with, and that list's
// generation: the window counts every fill, and takes a highlight only for the
// generation it shows.
struct LoadedTimes {
    uint32_t listGeneration;
    std::vector<int32_t> times;
};

// Host thread, under stateLock (TrackOpen): the times of the list just filled become
// LineTimes and nextLine 0; a reload still waiting in the mailbox is older, and dropped.
void AdoptLineTimes(LoadedTimes loaded);

// Host thread, under stateLock (TrackProgress, before it reads LineTimes): takes the
// reloaded times from the mailbox when their list is newer than LineTimes' own.
void TakeReloadedLineTimes();

// Window thread, after it filled the list itself: leaves the list's times for the
// host threads. The mailbox's lock is held only for a swap, never while sending or
// waiting.
void OfferReloadedLineTimes(LoadedTimes loaded);

// Host thread, under stateLock (PluginInit): nothing from an earlier run waits.
void DiscardReloadedLineTimes();
