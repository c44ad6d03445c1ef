// Time tags of timed lyrics lines, and the splitting of lyrics text into lines.
// Pure rules: no Win32 here, so they build and are tested natively too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text_bytes.h"

// The end marker that closes LineTimes of a timed file: 100 minutes, no line of its own.
constexpr int32_t kEndMarkerMs = 6000000;

// What the time tag rule says of one line: accepted, or the first way in which the
// line's start breaks "[mm:ss]" / "[mm:ss.xx]" / "[mm:ss:xx]".
enum class TimedLineVerdict : uint8_t {
    Accepted,
    EmptyLine,
    BlankBeforeTag,       // a space, tab or ideographic space at the first byte
    NoTagAtFirstByte,     // any other first byte than "["
    CutBeforeClosing,     // the line ends before the tag's "]"
    NotADigit,            // a letter or other byte where a digit belongs
    OneMinuteDigit,       // "[m:"
    ThreeMinuteDigits,    // "[mmm"
    OneSecondDigit,       // "[mm:s]", "[mm:s." or "[mm:s:"
    ThreeSecondDigits,    // "[mm:sss"
    OneFractionDigit,     // "[mm:ss.x]"
    ThreeFractionDigits,  // "[mm:ss.xxx"
    WrongSeparator,       // another byte where ":", ".", ":" or "]" belongs
};

// Judges the time tag at the very first byte of one line (without its line end):
// two digits per field, no range limits. When accepted, gives the tag's time in
// milliseconds and its length; the line's text is what follows it.
TimedLineVerdict JudgeTimedLine(const char* line, size_t length, int32_t* timeMs,
                                size_t* tagLength);

// The form almost every tag has, "[mm:ss.xx]" or "[mm:ss:xx]" between the given
// brackets, in one look without a call: its length (10) and time, or 0 for any other.
inline size_t MatchCommonTimeTag(const char* text, size_t length, char opening, char closing,
                                 int32_t* timeMs) {
    if (length < 10 || text[0] != opening || !IsAsciiDigit(text[1]) || !IsAsciiDigit(text[2]) ||
        text[3] != ':' || !IsAsciiDigit(text[4]) || !IsAsciiDigit(text[5]) ||
        (text[6] != '.' && text[6] != ':') || !IsAsciiDigit(text[7]) || !IsAsciiDigit(text[8]) ||
        text[9] != closing)
        return 0;
    *timeMs = ((text[1] - '0') * 10 + (text[2] - '0')) * 60000 +
              ((text[4] - '0') * 10 + (text[5] - '0')) * 1000 + ((text[7] - '0') * 10 + (text[8] - '0')) * 10;
    return 10;
}

// Every other accepted line of JudgeTimedLine; ParseTimedLine's slow path.
bool ParseUncommonTimedLine(const char* line, size_t length, int32_t* timeMs,
                            const char** text, size_t* textLength);

// The accepted case of JudgeTimedLine: true, the tag's time and the text after the
// closing bracket (pointer into the line, byte for byte, possibly empty).
inline bool ParseTimedLine(const char* line, size_t length, int32_t* timeMs,
                           const char** text, size_t* textLength) {
    if (size_t tagLength = MatchCommonTimeTag(line, length, '[', ']', timeMs)) {
        *text = line + tagLength;
        *textLength = length - tagLength;
        return true;
    }
    return ParseUncommonTimedLine(line, length, timeMs, text, textLength);
}

// The count of line feeds in the text.
size_t CountLineFeeds(const char* data, size_t size);

// About the count of line feeds in the text, for reserving room for its lines without
// reading it all once more for the count alone: exact for a text of up to
// kLineFeedSampleBytes, else the count in its first kLineFeedSampleBytes scaled to its
// size and an eighth more, so that a text of even lines fits.
constexpr size_t kLineFeedSampleBytes = 64 << 10;
size_t EstimateLineFeeds(const char* data, size_t size);

// Reads the next line of text starting at *offset, the way a text-mode stream does:
// a line ends at LF, a CR directly before that LF is dropped, a last line without
// LF counts, and a LF at the very end adds no further line. Returns false at the end.
bool NextTextLine(const char* data, size_t size, size_t* offset,
                  const char** line, size_t* length);
