// Finding a track's lyrics file, reading it and showing its lines.
#pragma once

#include <windows.h>

#include "../plugin/line_times.h"

// Host thread under stateLock (TrackOpen), or the window thread (ReloadLyrics).
// Looks up the track's ".lrc" (timed) or ".txt" (plain) file in the lyrics folder,
// reads it into one value, fills the lyrics window with its lines in one hand-off
// (an empty list when there is no file), then shows the window; without a file it
// minimises or fades out the window and may start a lyrics search. Returns the times
// of the list it filled: the caller makes them LineTimes, or leaves them in the
// mailbox. A null or empty path counts as a track without a lyrics file.
LoadedTimes LoadLyrics(const char* trackPath);

// Window thread only. Loads the lyrics of the track loaded last again (after the
// clipboard capture has saved a file, or the reading of time tags has changed); the
// track is the one recorded when the reload holds the files lock, so that a host's load
// that ran meanwhile wins. The times reach the track callbacks through the mailbox.
void ReloadLyrics();

// Window thread: the answer to kWriteScratchFileMessage (and to those left when the
// thread ends), whose lParam is the scratch text a load handed over, which this frees:
// converts it to ANSI and writes the scratch file; its buffer is kept for the next
// load's copy.
void WriteScratchFileOf(LPARAM scratch);

// Window thread, right after the fill of this load (its host already answered): for a
// timed file read strictly, counts the lines that only the wide reading would show and
// gives the window's title the count (ShowHiddenLinesHint); for any other load, or one
// whose count a later load replaced, the plain title.
void ShowHiddenLinesOf(HWND window, uint32_t load, uint32_t listGeneration);

// Under stateLock, once the window thread has ended (StopPlugin): frees the buffers kept.
void FreeKeptScratchText();
