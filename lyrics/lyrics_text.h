// A track's lyrics as one value, made from the bytes of its lyrics file.
// Pure rules: no Win32 here, so they build and are tested natively too.
//
// The road of the bytes: the file's encoding is chosen (ChooseTextEncoding); UTF-16
// is turned into UTF-8 without loss and a UTF-8 mark is dropped (DecodeLyricsBytes),
// so that the builder always cuts bytes in which ASCII stays ASCII (code page 932,
// GBK or UTF-8): tags, blanks and line ends are all found on bytes. The builder cuts
// the lines in place, each shown line ended by a zero, and the value keeps them in the
// file's encoding. Its hand-off to the list (HandOverLines) converts each shown line
// once to UTF-16 through the caller's converter as the line goes in, so that the text
// is never held twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text_bytes.h"
#include "timed_line.h"

// A lyrics file larger than this counts as no lyrics file and is not read: real
// lyrics are a few kilobytes, and reading and converting 64 MiB stays well within
// what a 32-bit process can allocate.
constexpr size_t kMaxLyricsFileBytes = 64u << 20;

// What the list is given at most, so that memory stays in proportion to the file
// whatever its lines and tags: a shown line of more UTF-16 units than
// kMaxShownLineUnits is cut there and ended by kCutMark ("…"); the list takes at most
// kMaxListLines lines, and lines whose units (each counted as at most the limit and its
// mark, plus one) come to at most kMaxListUnits. The lines past either bound are not
// shown: the list keeps the first ones in its order and counts the rest (cutLines).
// Real lyrics lines are under a few hundred characters, real files a few thousand lines
// (a million lines of 30 bytes still fit the units);
// and a program that reads the list with the ANSI messages gets each line through a
// buffer of 512 units under Wine, which a longer line overruns.
constexpr size_t kMaxShownLineUnits = 500;
constexpr char16_t kCutMark = u'\u2026';
constexpr size_t kMaxListLines = 1000000;
constexpr size_t kMaxListUnits = 32u << 20;

// What the lookup found: a timed ".lrc" file, a plain ".txt" file, or nothing.
enum class LyricsKind { None, Timed, Plain };

// How the time tags of a timed file are read: the strict rule of every release, or
// the wide one that the setting WideTimeTags turns on (lyrics/wide_tags.h).
enum class TagReading { Strict, Wide };


struct SourceText {
    ByteEncoding encoding = ByteEncoding::Ansi;
    std::vector<char> bytes;
};

// The conversion of bytes to UTF-16, given by the caller: in the plugin the system's
// code page tables and its own UTF-8 decoder (lyrics/ansi_conversion.h), a stand-in in
// native tests.
struct WideConverter {
    // Writes the UTF-16 form of the bytes to `units`, which has room for `size` units
    // (no encoding here takes more units than bytes), and returns how many it wrote;
    // what cannot be converted becomes a replacement character.
    size_t (*toUtf16)(ByteEncoding encoding, const char* bytes, size_t size, char16_t* units);
    // True when every byte belongs to a character of the encoding.
    bool (*isValid)(ByteEncoding encoding, const char* bytes, size_t size);
    // The code page that ByteEncoding::Ansi stands for (932 on a Japanese system).
    uint32_t ansiCodePage;
};

// A word's time in a timed line (the wide reading's word stamps, a syllable frame's
// entries): where the word begins in `LyricsText::text`, and how long after the time of
// its line's first tag, never less than the word before it. A stamp at the end of a
// line's text ends its last word. 8 bytes a word.
struct WordStamp {
    uint32_t textOffset;
    int32_t afterLineMs;
};

// A word of a shown line as the list shows it: where it begins in the line's UTF-16
// units, and when it is sung.
struct WordMark {
    uint32_t unit;
    int32_t timeMs;
};

struct LyricsText {
    LyricsKind kind = LyricsKind::None;
    ByteEncoding encoding = ByteEncoding::Ansi;
    // The source text, each shown line ended by a zero in place.
    std::vector<char> text;
    // Where each shown line begins in `text`, in the order of the list; the lines of a
    // wide line's tags share its text.
    std::vector<uint32_t> lineStarts;
    // Timed lyrics: each shown line's start time, then the end marker; else empty.
    std::vector<int32_t> times;
    // The lines the list's bounds left out, after the shown ones.
    size_t cutLines = 0;
    // The word times of the text, in the order of their offsets (the lines of a wide
    // line's tags share them); empty when no line has any.
    std::vector<WordStamp> words;
    // Whether a line whose time is that of the line before it goes with that line (the
    // wide reading, and a synchronised frame): lit with it, never highlighted alone.
    bool groupsEqualTimes = false;
};

// What the reading made of one line of the source text, for lyrics-check.
enum class LineFate : uint8_t {
    Shown,           // at its places in the list
    Empty,           // dropped: nothing but blanks of its encoding, or nothing at all
    Rejected,        // the strict reading dropped it: the tag rule's reason (LineVerdict::why)
    NoTagAtStart,    // the wide reading dropped it: no time tag after its blanks
    InformationTag,  // "[ti:...]" and the like: never shown
    Offset,          // the wide reading's offset line: every time moved by it
    LaterOffset,     // an offset line after the first one: dropped
};

struct LineVerdict {
    // The line's bytes in the source text, without its line end.
    uint32_t start;
    uint32_t length;
    LineFate fate;
    // Rejected: why; a line that begins with a blank of its encoding has BlankBeforeTag.
    TimedLineVerdict why;
    // Shown: how many places in the list it has, the next ones of LyricsVerdicts::places.
    uint32_t placeCount;
};

// Every line of the source text, in file order, with what became of it.
struct LyricsVerdicts {
    std::vector<LineVerdict> lines;
    // The places in the list of the shown lines, line after line, each line's in rising
    // order; a place at or past the list's size is one that the list's bounds left out.
    std::vector<uint32_t> places;
    // The Offset line's offset.
    int64_t offsetMs = 0;
};

// Takes the source text over and cuts it into lines. Strict: lines end at LF (a CR
// just before it goes with it), as a text-mode stream reads them (see NextTextLine),
// and only the lines with a time tag at their first byte are shown, with the text
// after the tag, in file order. Wide (timed files only): the rules of
// lyrics/wide_tags.h, one shown line per tag, in the order of their times, equal times
// in file order; a file in which no line is timed shows as Plain, its information-tag
// lines left out (ReadUntimedWideLines), unless no line left holds text. Timed times
// are closed by the end marker. Plain: every line is shown as it is; read widely, a lone
// CR ends a line too (NextWideLine). None: nothing is
// shown. A line shows up to its first zero byte. Either way the list's bounds
// (kMaxListLines, kMaxListUnits) keep the first lines. With `verdicts`, also says what
// became of each line of the source; without, it costs nothing.
void BuildLyricsText(LyricsKind kind, TagReading reading, SourceText source, LyricsText* lyrics,
                     LyricsVerdicts* verdicts = nullptr);

// The hand-off: each shown line, in the order of the list, converted once to UTF-16
// (ended by a zero, valid until the next call) and given to `take` with its index. A
// line of more than kMaxShownLineUnits units is cut there (never between the two units
// of a surrogate pair) and ends with kCutMark; only the bytes that can give the units
// kept are converted.
using TakeLine = void (*)(void* context, size_t index, const char16_t* line);
void HandOverLines(const LyricsText& lyrics, const WideConverter& converter, TakeLine take,
                   void* context);

// The hand-off's last reading of each piece of the text, so that a long text need not be
// held whole while the list takes its lines: the text cut at `firstPieceEnd` (at most
// `pieceBytes`) and every `pieceBytes` after it, each piece with the last shown line whose
// hand-off may read any of its bytes, in the order of those lines (a piece no line reads
// goes with line 0). Once `take` has been given that line, HandOverLines reads nothing
// of the piece again.
struct SpentPiece {
    size_t lastLine;
    size_t begin, end;
};
std::vector<SpentPiece> PlanSpentPieces(const LyricsText& lyrics, size_t firstPieceEnd, size_t pieceBytes);

// The units the hand-off gives the list for its line at `index`, in *units (grown as it
// needs, without the zero); returns their count.
size_t ShownLineUnits(const LyricsText& lyrics, const WideConverter& converter, size_t index,
                      std::vector<char16_t>* units);

// The word times of the shown line at `index` as the list shows it (ShownLineUnits'
// units, counted from the bytes), appended to *marks: each stamp's unit and its time
// (the line's time and the stamp's time after it); a word past a cut line's units is
// left out. Returns how many it appended. With `wordHint`, the word after the last one
// it took is kept there, where the search for the next line's words begins: lines taken
// in file order then cost no search.
size_t ShownLineWords(const LyricsText& lyrics, size_t index, std::vector<WordMark>* marks,
                      size_t* wordHint = nullptr);

// How the bytes of a lyrics file are taken.
enum class TextEncoding { Ansi, Utf16, Utf16BigEndian, Utf8, Gbk, ShiftJis, Western };

// UTF-16 big-endian when the file begins with its mark FE FF; UTF-16 (little-endian)
// when the system's statistical test (IsTextUnicode) said so; else UTF-8 when the
// bytes are UTF-8 text (see IsUtf8Text); else ANSI. The wide reading, in a plain file
// too, reads the rest by the system's code page: where that is 932, it takes ANSI
// bytes that are not valid code page 932 but are valid GBK as GBK; elsewhere the bytes
// say what they are (ChooseLegacyEncoding): Shift_JIS, GBK, or else Western, the
// system's own code page (1252 and the like) without characters of two bytes.
TextEncoding ChooseTextEncoding(const unsigned char* data, size_t size, bool isTextUnicode,
                                TagReading reading, const WideConverter& converter);

// The bytes the builder cuts: UTF-16 (a leading mark FF FE or FE FF and an odd last
// byte dropped) as UTF-8, each unpaired surrogate as U+FFFD; UTF-8 without its mark;
// ANSI, GBK, Shift_JIS and Western as they are.
SourceText DecodeLyricsBytes(std::vector<char> bytes, TextEncoding encoding);

// The one reading of a lyrics file's bytes, for the list and for lyrics-check alike:
// decoded in the encoding chosen for them (DecodeLyricsBytes), then cut
// (BuildLyricsText).
void ReadLyricsText(LyricsKind kind, TagReading reading, TextEncoding encoding, std::vector<char> bytes,
                    LyricsText* lyrics, LyricsVerdicts* verdicts = nullptr);

// How many lines the list shows of a timed file's bytes read widely, in the encoding
// the wide reading chooses (*encoding): what tells how many more it shows than the
// strict reading.
size_t CountWideTimedLines(std::vector<char> bytes, bool isTextUnicode, const WideConverter& converter,
                           TextEncoding* encoding);

// UTF-16 units as UTF-8, each unpaired surrogate as U+FFFD.
void AppendUtf8(const char16_t* units, size_t count, std::vector<char>* utf8);

// The system's conversions to the ANSI code page (code page 932 on the users' machines),
// given by the caller, for the scratch file. Each returns false when it cannot convert.
struct AnsiConverters {
    bool (*fromUtf16)(const char* littleEndianUnits, size_t unitCount, std::vector<char>* ansi);
    bool (*fromUtf8)(const char* bytes, size_t size, std::vector<char>* ansi);
};

// The ANSI form of a UTF-16 or UTF-8 file, for the scratch file: its text without a
// leading byte-order mark and an odd last byte, big-endian units in their order; ANSI,
// GBK, Shift_JIS and Western bytes as they are. A conversion that fails gives an empty text.
std::vector<char> ConvertToAnsiText(const std::vector<char>& bytes, TextEncoding encoding,
                                    const AnsiConverters& converters);
