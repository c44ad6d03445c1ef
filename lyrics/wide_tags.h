// The wide reading of time tags, which the setting WideTimeTags turns on for ".lrc"
// files: the forms real lyrics files are written in beside the strict "[mm:ss.xx]".
// Pure rules: no Win32 here, so they build and are tested natively too. They work on
// bytes in which ASCII stays ASCII (code page 932, GBK or UTF-8): no trail byte of
// those encodings is a line end, a blank, a bracket, a digit or a separator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lyrics_text.h"

#include <vector>

// Reads the lines of a text one after the other: a line ends at CR LF, LF or a lone CR,
// and a line end at the very end adds no further line.
struct WideLineCursor {
    size_t offset = 0;
};
// Gives the next line's start and length; false at the end.
bool NextWideLine(const char* data, size_t size, WideLineCursor* cursor, size_t* start,
                  size_t* length);

// The length of the blank at the start of the text (a space, a tab or the ideographic
// space U+3000 in the text's encoding), or 0.
size_t BlankLength(const char* text, size_t length, ByteEncoding encoding);

// A tag at the start of the text: the opening byte, 1 to 3 minute digits, ":", 2 second
// digits, optionally "." or ":" and 1 to 3 fraction digits (tenths, hundredths or
// thousandths), the closing byte. Returns its length and its time, or 0.
size_t MatchWideTag(const char* text, size_t length, char opening, char closing, int32_t* timeMs);

// Removes the word-timing tags "<m:ss.xx>" (MatchWideTag's rules) from the text in
// place and returns its new length; nothing else changes.
size_t RemoveWordTags(char* text, size_t length);

// A line "[offset:N]": the word in any letter case, blanks around N, N a signed decimal
// count of milliseconds with an optional "+", nothing after the "]" but blanks. Gives N,
// held within +-kMaxOffsetMs.
constexpr int64_t kMaxOffsetMs = 100000000000;
bool ParseOffsetLine(const char* line, size_t length, ByteEncoding encoding, int64_t* offsetMs);

// A tag's time moved by the offset (-N), held within 0 and the largest time a list holds.
int32_t ShiftedTime(int32_t timeMs, int64_t offsetMs);

// What the wide reading takes from a timed file.
struct WideTimedLines {
    // Each line with time tags: its text after the last tag without the word tags, and
    // its number in the file (from 1).
    struct Line {
        uint32_t start, length, number;
    };
    // One per tag, in the order of the list: the time, offset applied, and the line.
    struct Entry {
        int32_t time;
        uint32_t line;
    };
    std::vector<Line> lines;
    std::vector<Entry> entries;
    bool hasOffset = false;
    int64_t offsetMs = 0;
    uint32_t offsetLineNumber = 0;
};

// Reads the bytes by the rules above: a line is timed when it begins, after blanks, with
// time tags without blanks between them, and shows once per tag the text after the
// last one. The word tags are removed from the bytes in place. The entries are in the
// order of their times, equal times in file order.
void ReadWideTimedLines(ByteEncoding encoding, std::vector<char>* bytes, WideTimedLines* timed);
