// The lyrics fields of a track file's own tags, read through TagLib.
#pragma once

#include <string>
#include <vector>

#include "tag_lyrics.h"

namespace TagLib {
class IOStream;
}

// Any thread. The lyrics that the tags of the file open in `stream` hold (ID3v2 SYLT in
// milliseconds, USLT and TXXX of lyrics, APEv2 Lyrics (its first value), Vorbis comments
// LYRICS, UNSYNCEDLYRICS and SYNCEDLYRICS, MP4 ©lyr, ASF WM/Lyrics), in that order, into
// *sources. Only reads: the tags are never written and the audio properties never read.
// Of ID3v2 tags only the frames read are parsed, and no compressed frame is inflated: no
// tag takes more of the caller's stack, time or memory than its size allows. Tags that
// cannot be read give what could be read, or nothing.
void ReadTagLyricsFrom(TagLib::IOStream* stream, std::vector<TagLyricsSource>* sources);

// One text of a track's tags: UTF-8, or, when an ID3v2 frame declares it Latin-1 and its
// bytes read as Shift_JIS or GBK (ChooseLegacyEncoding), the bytes as the tag holds
// them, which Japanese taggers write in code page 932 (ansi).
struct TagText {
    std::string bytes;
    bool ansi = false;
};

// What a track's tags say of it, for a lyrics query; a text the tags lack stays empty,
// a length they do not give is 0.
struct TrackTagInfo {
    TagText title, artist, album;
    int lengthSeconds = 0;
};

// Any thread. The title, artist and album of the file open in `stream`, and its length
// from the audio properties (read for this alone). Tags that cannot be read give nothing.
void ReadTagInfoFrom(TagLib::IOStream* stream, TrackTagInfo* info);

#ifdef _WIN32
// Any thread. The same of the track file at this path, which is opened for reading
// only and shared with programs that read, write or delete it (lyrics/track_file_win32.cpp).
// False, with nothing, when the file cannot be opened.
bool ReadTrackTagLyrics(const wchar_t* trackPath, std::vector<TagLyricsSource>* sources);
// Any thread. ReadTagInfoFrom of the track file at this path, opened as above.
bool ReadTrackTagInfo(const wchar_t* trackPath, TrackTagInfo* info);
#endif
