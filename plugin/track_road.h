// The road of a track: its lyrics looked up, read into one value, handed to the
// lyrics window, the window shown or hidden, the automatic searches started. Every load
// takes it: a track that opens, and the reload of the track loaded last.
#pragma once

#include <windows.h>

#include "line_times.h"

// Host thread under stateLock (TrackOpen). Looks up the track's ".lrc" (timed) or ".txt"
// (plain) file in the lyrics folder, else the lyrics of the track's own tags, and reads
// them into one value; fills the lyrics window with its lines in one hand-off (an empty
// list when there are none), which also shows the window, or without lyrics minimises or
// fades it out, on the window thread once the host is answered (FillLyricsWindow);
// without lyrics the automatic search and fetch may start. Returns the times
// of the list it filled, for the caller to make them LineTimes. A null or empty path
// counts as a track without lyrics.
LoadedTimes LoadLyrics(const char* trackPath);

// Window thread only (windowStart.reloadLyrics). The same road for the track loaded last
// (after the clipboard capture or a fetch saved a file, or the reading of time tags
// changed); the track is the one recorded when the reload holds the files lock, so that
// a host's load that ran meanwhile wins. The times reach the track callbacks through the
// mailbox.
void ReloadLyrics();
