// The three track callbacks: a track opens, closes, and the playback position moved.
#include "../lyrics/guard.h"
#include "../window/lyrics_list.h"
#include "../window/painted_list.h"
#include "../window/window_thread.h"
#include "callbacks.h"
#include "line_times.h"
#include "track_road.h"
#include "track_state.h"

uint32_t currentStreamId = 0;

namespace {

// Host threads, under stateLock: the position of the last report, of any stream.
int64_t lastPosition = -1;

void ResetTrack() { currentStreamId = 0; }

// The bodies below run under stateLock.
int32_t OpenTrack(uint32_t streamId, const char* trackPath) {
    if (!active) return -1;
    currentStreamId = streamId;
    // The old times belong to the list the load replaces.
    ForgetLineTimes();
    AdoptLineTimes(LoadLyrics(trackPath));
    return 0;
}

int32_t FollowPosition(uint32_t streamId, int64_t positionMs) {
    int32_t result = -1;
    if (active && streamId == currentStreamId) {
        NotePlaybackPosition(positionMs);
        const LineToHighlight highlight = FollowLineTimes(lastPosition, positionMs);
        if (highlight.line >= 0)
            HighlightLyricsLine(lyricsWindow.load(std::memory_order_acquire), highlight.line,
                                highlight.listGeneration);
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
