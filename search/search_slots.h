// Which lyrics searches may start while others run. Pure rules: no Win32 here, so they
// build and are tested natively too.
#pragma once

#include <cstddef>

// At most this many searches of each kind (the menu's, the automatic ones) are alive at
// once: each holds its slot until its thread ends, once its script has ended or its
// error box has been closed.
constexpr int kSearchesOfAKind = 4;
constexpr size_t kSearchTrackSize = 260;  // a track path of at most 259 characters
constexpr int kNoSearchSlot = -1;

struct SearchSlot {
    bool taken;
    bool automatic;
    // Still asking for the track's title and artist or starting its script; after that the
    // search is the script's, and holds back no other.
    bool beforeScript;
    char track[kSearchTrackSize];  // the track it was started for; empty: none known
};

struct SearchSlots {
    SearchSlot slot[2 * kSearchesOfAKind];
};

// A search of the given kind for `track` takes a free slot and returns its index, unless
//   - the track is known (not empty) and a search for it is still before its script,
//   - it is automatic and an automatic search is still before its script, or
//   - kSearchesOfAKind searches of its kind are alive;
// then it returns kNoSearchSlot and nothing changes. A slot keeps at most the first 259
// characters of a track.
int ClaimSearchSlot(SearchSlots* slots, const char* track, bool automatic);
// The search's script has started.
void MarkSearchScriptStarted(SearchSlots* slots, int slot);
// The search's thread is ending.
void ReleaseSearchSlot(SearchSlots* slots, int slot);
