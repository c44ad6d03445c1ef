// What the last lyrics lookup used: the track the list was loaded for, which the
// clipboard capture, the searches and the reload take up.
#pragma once

#include <windows.h>

// The folder and the base name are kept in UTF-16: they come from the track's real file,
// whose name code page 932 may not hold, and the capture proposes them as they are. The
// track's path stays the ANSI path the host gave; a reload finds the real file from it
// again. The real file itself, when the load had to find it (LookUpTrackLyrics), else
// empty: a fetch reads its tags without listing a large folder again.
struct LookupPaths {
    wchar_t lyricsFolder[MAX_PATH];
    wchar_t trackBaseName[MAX_PATH];
    char lastLoadedTrackPath[MAX_PATH];
    wchar_t realTrackPath[MAX_PATH];
};

// Any thread. Written by every load (a host thread's or the window thread's reload),
// read by the window thread and search threads; copied out and in whole under a small
// lock of its own, never held while a message is sent or a thread waited for.
LookupPaths ReadLookupPaths();
void WriteLookupPaths(const LookupPaths& paths);
