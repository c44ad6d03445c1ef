// The three track callbacks: a track opens, closes, and the playback position moved.
#include "../lyrics/load_lyrics.h"
#include "../window/lyrics_list.h"
#include "callbacks.h"
#include "../lyrics/guard.h"
#include "line_times.h"
#include "line_tracker.h"
#include "plugin_state.h"

namespace {

void ResetTrack() { currentStreamId = 0; }

// The bodies below run under stateLock.
int32_t OpenTrack(uint32_t streamId, const char* trackPath) {
    if (!active) return -1;
    currentStreamId = streamId;
    // The old times go before the load: they belong to the list it replaces, so a load
    // that fails on the way leaves none that could highlight the wrong lines.
    LineTimes.clear();
    nextLine = 0;
    AdoptLineTimes(LoadLyrics(trackPath));
    return 0;
}

int32_t FollowPosition(uint32_t streamId, int64_t positionMs) {
    int32_t result = -1;
    if (active && streamId == currentStreamId) {
        TakeReloadedLineTimes();
        TrackerStep step =
            AdvanceTracker(LineTimes.data(), LineTimes.size(), nextLine, lastPosition, positionMs);
        if (step.highlightLine >= 0)
            HighlightLyricsLine(lyricsWindow.load(std::memory_order_acquire), step.highlightLine,
                                lineTimesGeneration);
        nextLine = step.nextLine;
        result = 0;
    }
    lastPosition = positionMs;
    return result;
}

}  // namespace

int32_t __stdcall TrackOpen(uint32_t streamId, const char* trackPath, uint32_t, uint32_t,
                            uint32_t, uint32_t, uint32_t, uint32_t) {
    EnterCriticalSection(&stateLock);
    int32_t result = RunGuarded([&] { return OpenTrack(streamId, trackPath); }, [] { return -1; });
    LeaveCriticalSection(&stateLock);
    return result;
}

int32_t __stdcall TrackClose(uint32_t streamId) {
    EnterCriticalSection(&stateLock);
    if (streamId == currentStreamId) ResetTrack();
    LeaveCriticalSection(&stateLock);
    return 0;
}

int32_t __stdcall TrackProgress(uint32_t streamId, int64_t positionMs) {
    EnterCriticalSection(&stateLock);
    int32_t result =
        RunGuarded([&] { return FollowPosition(streamId, positionMs); }, [] { return -1; });
    LeaveCriticalSection(&stateLock);
    return result;
}
