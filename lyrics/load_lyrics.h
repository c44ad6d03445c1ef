// Finding a track's lyrics file, reading it and showing its lines.
#pragma once

#include <cstddef>

// Looks up the track's ".lrc" (timed) or ".txt" (plain) file in the lyrics folder,
// appends its lines to the lyrics window (and, for a timed file, their start times
// and the end marker to LineTimes), then shows the window; without a file it
// minimises or fades out the window and may start a lyrics search.
// The caller has emptied the list and LineTimes.
void LoadLyrics(const char* trackPath);

// Inserts the accepted lines of a timed file at the next indexes and appends their
// times to LineTimes, then the end marker.
void ReadTimedLines(const char* text, size_t size);
