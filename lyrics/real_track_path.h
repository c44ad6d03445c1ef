// The track's real file from the ANSI path the player gives.
#pragma once

#include <windows.h>

#include <vector>

#include "lyrics_path.h"

// Any thread. The player converts the track's UTF-16 path to the ANSI code page, so a
// name that code page 932 cannot hold reaches the plugin with "?" or a best-fit letter
// in place of what it lost. A path that exists as given is used as it is (in its long
// form when it holds short-form names); otherwise it is resolved one component at a
// time from its root: a component that exists as it is stays, else the one entry of
// its folder whose name the player would convert to the component takes its place:
// one among those that the component's "?" marks find as wildcards, or when none of
// them is, one among the whole folder (so a "?" entry is taken even where the folder
// also holds a name that the player writes the same by a best-fit letter). Where there
// is no such entry, or more than one, that component and the rest stay as given, so
// the lookup then finds what it found before. A path without a root ("C:\" or
// "\\server\share\") is taken as given. Returns false when the path, or its real
// form, does not fit 259 characters.
bool FindRealTrackPath(const char* ansiPath, wchar_t (&realPath)[MAX_PATH]);

// Any thread. Looks up the track's lyrics file in UTF-16, as the plugin does: named
// after the track's real file (FindRealTrackPath), but the path as given is looked up
// first, and when its ".lrc" file is read the common case needs no query of the track
// itself. Not so for a path with a short-form name, whose ".lrc" name may be the short
// name of another track's lyrics. A track path of 260 bytes or more, or one whose
// UTF-16 form or real form does not fit 259 characters, has no lyrics file and
// `trackPathFits` false; so has a lyrics folder setting that does not fit. Each
// candidate is opened for exclusive reading and read whole into `bytes`; a file too
// large for any real lyrics is not read. The track's real file, when the lookup had to
// find it (no ".lrc" by the path as given, or a short-form name), goes to `realPath`,
// so that what follows for the same track (its tags) need not resolve it again; else,
// and when it does not fit, `realPath` is empty.
void LookUpTrackLyrics(const char* trackPath, const char* lyricsPath, bool lyricsPathIsAbsolute,
                       std::vector<char>* bytes, WideLyricsLookup* lookup, wchar_t (&realPath)[MAX_PATH]);
