#include "search_slots.h"

#include <cstring>

namespace {

bool HoldsBack(const SearchSlot& running, const char* track, bool automatic) {
    if (!running.taken || !running.beforeScript) return false;
    return (automatic && running.automatic) || (*track && strncmp(running.track, track, kSearchTrackSize) == 0);
}

}  // namespace

int ClaimSearchSlot(SearchSlots* slots, const char* track, bool automatic) {
    int alive = 0, free = kNoSearchSlot;
    for (int index = 0; index < 2 * kSearchesOfAKind; ++index) {
        const SearchSlot& running = slots->slot[index];
        if (HoldsBack(running, track, automatic)) return kNoSearchSlot;
        if (!running.taken)
            free = free == kNoSearchSlot ? index : free;
        else if (running.automatic == automatic)
            ++alive;
    }
    if (alive >= kSearchesOfAKind) return kNoSearchSlot;
    SearchSlot& taken = slots->slot[free];
    taken.taken = true;
    taken.automatic = automatic;
    taken.beforeScript = true;
    strncpy(taken.track, track, kSearchTrackSize - 1);
    taken.track[kSearchTrackSize - 1] = '\0';
    return free;
}

void MarkSearchScriptStarted(SearchSlots* slots, int slot) { slots->slot[slot].beforeScript = false; }

void ReleaseSearchSlot(SearchSlots* slots, int slot) { slots->slot[slot] = SearchSlot{}; }
