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

// Picks the lyrics that show and reads them into *lyrics; returns the index of the
// source read, or -1 (and *lyrics of kind None) when none holds lyrics. First a
// synchronised frame that gives a line; then the text that the reading takes as timed
// (a timed value, as from a ".lrc" file); else the first text that holds more than
// blanks and line ends (a plain value, as from a ".txt" file). Among texts, ID3v2 frames
// in Japanese ("jpn") come before the rest; otherwise the order is the reader's. A text
// larger than kMaxLyricsFileBytes is passed over, as a lyrics file of that size is.
int ChooseTagLyrics(const std::vector<TagLyricsSource>& sources, TagReading reading,
                    const WideConverter& converter, LyricsText* lyrics);

// A text declared Latin-1, read as the ANSI bytes of a lyrics file are: plain ASCII
// stays so; other bytes are code page 932 unless the file rule takes them as UTF-8, or
// (the wide reading) as GBK.
SourceText ReadLatin1Text(std::string bytes, TagReading reading, const WideConverter& converter);

// The text of an unsynchronised source as the builder takes it: declared Latin-1 by
// ReadLatin1Text, anything else as UTF-8.
SourceText ReadTagText(const TagLyricsSource& source, TagReading reading, const WideConverter& converter);

// The lines of a synchronised frame: an entry whose text begins with a line break
// starts a new line at its time, the others go on the line before; when no entry
// begins with one, each entry is a line. Line breaks within a line are dropped. The
// lines keep the frame's order, then the end marker.
void ReadSyncedLyrics(const TagLyricsSource& source, TagReading reading, const WideConverter& converter,
                      LyricsText* lyrics);

// Where the lyrics came from, as "ID3v2 USLT, jpn, UTF-16" (format, field, language
// when there is one, declared encoding), in UTF-8.
std::string TagSourceName(const TagLyricsSource& source);
