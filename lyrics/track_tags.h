// The lyrics fields of a track file's own tags, read through TagLib.
#pragma once

#include <vector>

#include "tag_lyrics.h"

// Any thread. The lyrics that the track file's tags hold (ID3v2 SYLT in milliseconds
// and USLT, APEv2 Lyrics, Vorbis comments LYRICS, UNSYNCEDLYRICS and SYNCEDLYRICS, MP4
// ©lyr, ASF WM/Lyrics), in that order, into *sources. The file is opened for reading
// only, shared with programs that read, write or delete it; its tags are never written
// and its audio properties never read. A file that cannot be opened, or whose tags
// cannot be read, gives what could be read, or nothing.
void ReadTrackTagLyrics(const wchar_t* trackPath, std::vector<TagLyricsSource>* sources);
