// LineTimes and nextLine have one owner: the host threads, under stateLock; nothing
// outside this unit reaches them but through the calls below. Lines loaded on the
// window thread (the reload) reach them through a one-slot mailbox, so that the window
// thread never waits for stateLock (docs/threads.md).
#pragma once

#include <cstdint>
#include <vector>

// The times of a list the window has just been filled with, and that list's
// generation: the window counts every fill, and takes a highlight only for the
// generation it shows.
struct LoadedTimes {
    uint32_t listGeneration;
    std::vector<int32_t> times;
    bool timesInOrder;  // read widely, so in the order of their times
};

// Host thread, under stateLock (TrackOpen, before the load): no times and nextLine 0,
// so that a load that fails on the way leaves none that could highlight the wrong lines.
void ForgetLineTimes();

// Host thread, under stateLock (TrackOpen): the times of the list just filled become
// LineTimes and nextLine 0; a reload still waiting in the mailbox is older, and dropped.
void AdoptLineTimes(LoadedTimes loaded);

// The line a report highlights, and the generation of the list it is a line of.
struct LineToHighlight {
    int32_t line;  // -1: none
    uint32_t listGeneration;
};

// Host thread, under stateLock (TrackProgress). Takes the reloaded times from the
// mailbox first when their list is newer than LineTimes' own; then the line tracker's
// step from the last position to this one over LineTimes (line_tracker.h), which moves
// nextLine: the first step over reloaded times lights the position's line at once.
LineToHighlight FollowLineTimes(int64_t lastPosition, int64_t position);

// Window thread, after it filled the list itself: leaves the list's times for the
// host threads. The mailbox's lock is held only for a swap, never while sending or
// waiting.
void OfferReloadedLineTimes(LoadedTimes loaded);

// Host thread, under stateLock (PluginInit): nothing from an earlier run waits.
void DiscardReloadedLineTimes();
