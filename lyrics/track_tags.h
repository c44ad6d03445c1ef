// The lyrics fields of a track file's own tags, read through TagLib.
#pragma once

#include <vector>

#include "tag_lyrics.h"

namespace TagLib {
class IOStream;
}

// Any thread. The lyrics that the tags of the file open in `stream` hold (ID3v2 SYLT in
// milliseconds and USLT, APEv2 Lyrics, Vorbis comments LYRICS, UNSYNCEDLYRICS and
// SYNCEDLYRICS, MP4 ©lyr, ASF WM/Lyrics), in that order, into *sources. Only reads: the
// tags are never written and the audio properties never read. Tags that cannot be read
// give what could be read, or nothing.
void ReadTagLyricsFrom(TagLib::IOStream* stream, std::vector<TagLyricsSource>* sources);

#ifdef _WIN32
// Any thread. The same of the track file at this path, which is opened for reading
// only and shared with programs that read, write or delete it (lyrics/track_file_win32.cpp).
// False, with nothing, when the file cannot be opened.
bool ReadTrackTagLyrics(const wchar_t* trackPath, std::vector<TagLyricsSource>* sources);
#endif
