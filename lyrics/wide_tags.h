// The wide reading of time tags, which the setting WideTimeTags turns on for ".lrc"
// files: the forms real lyrics files are written in beside the strict "[mm:ss.xx]".
// Pure rules: no Win32 here, so they build and are tested natively too. They work on
// bytes in which ASCII stays ASCII (code page 932, GBK or UTF-8): no trail byte of
// those encodings is a line end, a blank, a bracket, a digit or a separator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lyrics_text.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

// Reads the lines of a text one after the other: a line ends at CR LF, LF or a lone CR,
// and a line end at the very end adds no further line.
struct WideLineCursor {
    size_t offset = 0;
};
// Gives the next line's start and length; false at the end.
bool NextWideLine(const char* data, size_t size, WideLineCursor* cursor, size_t* start,
                  size_t* length);

// The length of all the blanks at the start of the text (LineStartBlankLength's).
size_t SkipLineStartBlanks(const char* text, size_t length, ByteEncoding encoding);

// A tag at the start of the text: the opening byte, 1 to 3 minute digits, ":", 1 or 2
// second digits, optionally "." or ":" and 1 to 6 fraction digits (a decimal fraction
// of a second, cut to the millisecond: ".7" is 700 ms, ".770004" 770 ms), the closing
// byte. Returns its length and its time, or 0.
size_t MatchWideTag(const char* text, size_t length, char opening, char closing, int32_t* timeMs);

// Where the word times of a line's text go as its time marks are removed: the line's
// text begins at `textStart` of the bytes, and its first tag's time is `lineTimeMs`.
struct WordStampSink {
    std::vector<WordStamp>* words;
    uint32_t textStart;
    int32_t lineTimeMs;
};

// Removes the time marks "<m:ss.xx>", "[m:ss.xx]" and "{m:ss.xx}" (MatchWideTag's rules)
// from the text of a line in place and returns its new length; nothing else changes. A
// "[" or "{" that is the second byte of a code page 932 or GBK character opens none.
// With a sink, each word stamp ("<m:ss.xx>" anywhere, the others after text) is
// appended to it: where the text goes on after it, and its time after the line's, held
// at least that of the stamp before (a stamp earlier than that takes its time); of
// stamps at one place the last counts.
size_t RemoveTimeMarks(char* text, size_t length, ByteEncoding encoding, const WordStampSink* sink = nullptr);

// An information tag such as "[ti:...]", "[ar:...]" or "[offset:...]" at the start of
// the text: "[", ASCII letters and ":".
bool StartsWithInformationTag(const char* text, size_t length);

// A line "[offset:N]": the word in any letter case, blanks around N, N a signed decimal
// count of milliseconds with an optional "+", nothing after the "]" but blanks. Gives N,
// held within +-kMaxOffsetMs.
constexpr int64_t kMaxOffsetMs = 100000000000;
bool ParseOffsetLine(const char* line, size_t length, ByteEncoding encoding, int64_t* offsetMs);

// A tag's time moved by the offset (-N), held within 0 and the largest time a list holds.
int32_t ShiftedTime(int32_t timeMs, int64_t offsetMs);

// An allocator whose vectors leave new elements of plain types unset, so that room
// sized ahead is not written twice.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <typename U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* place) noexcept(noexcept(U())) {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Arguments>
    void construct(U* place, Arguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};

// What the wide reading takes from a timed file.
struct WideTimedLines {
    // One per tag, in the order of the list: the time, offset applied, and where the
    // text of its line begins in the bytes: the text after the line's last tag, without
    // the time marks, ended by a zero in place. The entries of one line share its text.
    struct Entry {
        int32_t time;
        uint32_t textStart;
    };
    std::vector<Entry, UnsetAllocator<Entry>> entries;
    int64_t offsetMs = 0;
    // The word stamps of the timed lines (RemoveTimeMarks), in file order; each line's
    // relative to its first tag, so the line's copies at its other tags shift with them.
    std::vector<WordStamp> words;
    // The bytes of the longest of those texts, up to its zero (or more, where the text
    // holds a zero byte of its own).
    size_t longestText = 0;
};

// Reads the bytes by the rules above: a line is timed when it begins, after blanks, with
// time tags without blanks between them, each in single or doubled brackets ("[m:ss]",
// "[[m:ss]]", blanks allowed before the closing bracket), and shows once per tag the
// text after the last one. A zero is added after the bytes, so that a last line without
// a line end is ended too; the time marks are removed and each shown text is ended by a
// zero, both in place. The entries are in the order of their times, equal times in
// file order. With `verdicts`, each line's verdict too, in file order: a shown line's
// count of entries, but not yet its places.
void ReadWideTimedLines(ByteEncoding encoding, std::vector<char>* bytes, WideTimedLines* timed,
                        LyricsVerdicts* verdicts = nullptr);

// A file in which ReadWideTimedLines found no timed line (the bytes as it left them,
// with the zero after them) shows as plain text: each line as it is, ended by a zero in
// place, but for the lines that begin, after blanks, with an information tag. Gives
// where each shown line begins, in file order.
void ReadUntimedWideLines(ByteEncoding encoding, std::vector<char>* bytes, std::vector<uint32_t>* lineStarts);
