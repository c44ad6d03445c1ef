// Lyrics kept in a track's own tags: which of them the plugin shows, and how their text
// becomes the value a lyrics file's bytes become (lyrics/lyrics_text.h). The tag
// reader (lyrics/track_tags.h) gathers what the tags hold; the choice and the reading
// are here. Pure rules: no Win32 and no tag library, so they build and are tested
// natively too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lyrics_text.h"

enum class TagFormat { Id3v2, Ape, Vorbis, Mp4, Asf };

// The encoding a tag declares for its text.
enum class TagTextEncoding { Latin1, Utf16, Utf16BigEndian, Utf8 };

struct SyncedLyricsEntry {
    uint32_t timeMs = 0;
    std::string text;
};

// One lyrics field or frame of a tag, in the order the reader found them. Its text is
// in bytes: declared Latin-1, the bytes as the tag holds them (Japanese taggers write
// Shift_JIS there); declared anything else, UTF-8.
struct TagLyricsSource {
    TagFormat format = TagFormat::Id3v2;
    std::string field;     // "USLT", "SYLT", "Lyrics", "LYRICS", "©lyr", ... (UTF-8)
    std::string language;  // ID3v2 frames: the frame's three letters ("jpn"); else empty
    TagTextEncoding encoding = TagTextEncoding::Utf8;
    // A synchronised frame with its times in milliseconds (SYLT): its entries, not `text`.
    bool synced = false;
    std::string text;
    std::vector<SyncedLyricsEntry> entries;
};

// The fields of an ID3v2 SYLT frame (its bytes after the frame header, neither
// unsynchronised nor compressed), read in one pass into *source: its language, its
// declared encoding and, with its times in milliseconds (format 2), its entries, their
// texts as TagLyricsSource keeps them. Entries end at the first whose text lacks its
// terminator or whose time is cut off: what follows is no entry. UTF-16 texts take
// their own byte-order mark, else the content descriptor's, else little-endian. False,
// with nothing, for another format of times, an unknown encoding or a frame too short.
bool ReadSyltFields(const unsigned char* data, size_t size, TagLyricsSource* source);

// Picks the lyrics that show and reads them into *lyrics; returns the index of the
// source read, or -1 (and *lyrics of kind None) when none holds lyrics. First a
// synchronised frame that gives a line; then the text that the reading takes as timed
// (a timed value, as from a ".lrc" file); else the first text that holds more than
// blanks and line ends (a plain value, as from a ".txt" file). Among texts, ID3v2 frames
// in Japanese ("jpn") come before the rest; otherwise the order is the reader's. A text
// larger than kMaxLyricsFileBytes is passed over, as a lyrics file of that size is.
int ChooseTagLyrics(const std::vector<TagLyricsSource>& sources, TagReading reading, LyricsText* lyrics);

// A text declared Latin-1, read by what its bytes read as (lyrics/legacy_encoding.h):
// UTF-8 as UTF-8, Shift_JIS as the ANSI bytes of a lyrics file (code page 932), GBK in
// the wide reading as GBK (the strict one takes it as code page 932), Western turned
// into UTF-8 from code page 1252.
SourceText ReadLatin1Text(std::string bytes, TagReading reading);

// The text of an unsynchronised source as the builder takes it: declared Latin-1 by
// ReadLatin1Text, anything else as UTF-8.
SourceText ReadTagText(const TagLyricsSource& source, TagReading reading);

// The lines of a synchronised frame: an entry whose text begins with a line break
// starts a new line at its time, the others go on the line before; when no entry
// begins with one, each entry is a line. Line breaks within a line are dropped. The
// lines keep the frame's order, then the end marker. Declared Latin-1, the encoding is
// judged over the whole frame.
void ReadSyncedLyrics(const TagLyricsSource& source, TagReading reading, LyricsText* lyrics);

// Where the lyrics came from, as "ID3v2 USLT, jpn, UTF-16" (format, field, language
// when there is one, declared encoding), in UTF-8.
std::string TagSourceName(const TagLyricsSource& source);
