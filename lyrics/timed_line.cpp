#include "timed_line.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kShortTagLength = 7;   // [mm:ss]
constexpr size_t kLongTagLength = 10;   // [mm:ss.xx]

bool ByteIs(const char* line, size_t length, size_t at, char expected) {
    return at < length && line[at] == expected;
}

// Adds the digit at `at` times its place's weight; false when that byte is no ASCII digit.
bool AddDigit(const char* line, size_t length, size_t at, int32_t weight, int32_t* time) {
    if (at >= length || !IsAsciiDigit(line[at])) return false;
    *time += (line[at] - '0') * weight;
    return true;
}

// Places of the tag's bytes; the long form's fraction follows the seconds.
constexpr size_t kMinutesEnd = 3, kSecondsEnd = 6, kFractionEnd = 9;

// Marks the place that is checked next, when the caller wants to know where a tag
// breaks; the plain match keeps no place, so that accepting a line costs nothing more.
template <bool kTrackPlace>
void MarkPlace(size_t* place, size_t value) {
    if constexpr (kTrackPlace) *place = value;
}

// Matches the tag byte by byte. True with the tag's length when it fits. When it does
// not, and kTrackPlace is set, *place is the first byte that does not fit (the line's
// length when it ends early).
template <bool kTrackPlace>
bool MatchTag(const char* line, size_t length, int32_t* time, size_t* place) {
    MarkPlace<kTrackPlace>(place, 0);
    if (!ByteIs(line, length, 0, '[')) return false;
    MarkPlace<kTrackPlace>(place, 1);
    if (!AddDigit(line, length, 1, 600000, time)) return false;
    MarkPlace<kTrackPlace>(place, 2);
    if (!AddDigit(line, length, 2, 60000, time)) return false;
    MarkPlace<kTrackPlace>(place, kMinutesEnd);
    if (!ByteIs(line, length, kMinutesEnd, ':')) return false;
    MarkPlace<kTrackPlace>(place, 4);
    if (!AddDigit(line, length, 4, 10000, time)) return false;
    MarkPlace<kTrackPlace>(place, 5);
    if (!AddDigit(line, length, 5, 1000, time)) return false;
    if (ByteIs(line, length, kSecondsEnd, ']')) {
        *place = kShortTagLength;
        return true;
    }
    MarkPlace<kTrackPlace>(place, kSecondsEnd);
    if (!ByteIs(line, length, kSecondsEnd, '.') && !ByteIs(line, length, kSecondsEnd, ':'))
        return false;
    MarkPlace<kTrackPlace>(place, 7);
    if (!AddDigit(line, length, 7, 100, time)) return false;
    MarkPlace<kTrackPlace>(place, 8);
    if (!AddDigit(line, length, 8, 10, time)) return false;
    MarkPlace<kTrackPlace>(place, kFractionEnd);
    if (!ByteIs(line, length, kFractionEnd, ']')) return false;
    *place = kLongTagLength;
    return true;
}

// The strict rule knows no encoding: its blanks are code page 932's.
bool IsBlankStart(const char* line, size_t length) {
    return BlankLength(line, length, ByteEncoding::Ansi) != 0;
}

// Why the first byte that does not fit breaks the tag. A digit pair that meets its
// following separator one byte early has one digit; a digit where that separator
// belongs makes three. Out of line: only rejected lines come here.
[[gnu::noinline]] TimedLineVerdict MisfitVerdict(const char* line, size_t length) {
    int32_t time = 0;
    size_t place;
    MatchTag<true>(line, length, &time, &place);
    if (length == 0) return TimedLineVerdict::EmptyLine;
    if (place == 0)
        return IsBlankStart(line, length) ? TimedLineVerdict::BlankBeforeTag
                                          : TimedLineVerdict::NoTagAtFirstByte;
    if (place >= length) return TimedLineVerdict::CutBeforeClosing;
    const char byte = line[place];
    switch (place) {
        case 2:
            return byte == ':' ? TimedLineVerdict::OneMinuteDigit : TimedLineVerdict::NotADigit;
        case 5:
            return byte == ']' || byte == '.' || byte == ':' ? TimedLineVerdict::OneSecondDigit
                                                             : TimedLineVerdict::NotADigit;
        case 8:
            return byte == ']' ? TimedLineVerdict::OneFractionDigit : TimedLineVerdict::NotADigit;
        case kMinutesEnd:
            return IsAsciiDigit(byte) ? TimedLineVerdict::ThreeMinuteDigits
                                 : TimedLineVerdict::WrongSeparator;
        case kSecondsEnd:
            return IsAsciiDigit(byte) ? TimedLineVerdict::ThreeSecondDigits
                                 : TimedLineVerdict::WrongSeparator;
        case kFractionEnd:
            return IsAsciiDigit(byte) ? TimedLineVerdict::ThreeFractionDigits
                                 : TimedLineVerdict::WrongSeparator;
        default:
            return TimedLineVerdict::NotADigit;
    }
}

// The one judgement both entry points share, inlined into each: the line parser of
// every load must not pay for a call to the judging one.
[[gnu::always_inline]] inline TimedLineVerdict Judge(const char* line, size_t length,
                                                     int32_t* timeMs, size_t* tagLength) {
    int32_t time = 0;
    if (!MatchTag<false>(line, length, &time, tagLength)) return MisfitVerdict(line, length);
    *timeMs = time;
    return TimedLineVerdict::Accepted;
}

}  // namespace

TimedLineVerdict JudgeTimedLine(const char* line, size_t length, int32_t* timeMs,
                                size_t* tagLength) {
    return Judge(line, length, timeMs, tagLength);
}

bool ParseUncommonTimedLine(const char* line, size_t length, int32_t* timeMs,
                            const char** text, size_t* textLength) {
    size_t tagLength = 0;
    if (Judge(line, length, timeMs, &tagLength) != TimedLineVerdict::Accepted) return false;
    *text = line + tagLength;
    *textLength = length - tagLength;
    return true;
}

bool NextTextLine(const char* data, size_t size, size_t* offset,
                  const char** line, size_t* length) {
    const size_t start = *offset;
    if (start >= size) return false;
    const size_t lineFeed = LineFeedOrEnd(data, size, start);
    *line = data + start;
    *length = StreamLineEnd(data, size, start, lineFeed) - start;
    *offset = lineFeed < size ? lineFeed + 1 : size;
    return true;
}

// Sixteen byte-wide counters, emptied before they can overflow, let the compiler
// compare sixteen bytes at a time.
size_t CountLineFeeds(const char* data, size_t size) {
    constexpr size_t kLanes = 16, kRoundsBeforeOverflow = 255;
    size_t total = 0, at = 0;
    while (size - at >= kLanes) {
        const size_t rounds = std::min((size - at) / kLanes, kRoundsBeforeOverflow);
        unsigned char lanes[kLanes] = {};
        for (size_t round = 0; round < rounds; ++round, at += kLanes)
            for (size_t lane = 0; lane < kLanes; ++lane) lanes[lane] += data[at + lane] == '\n';
        for (unsigned char lane : lanes) total += lane;
    }
    for (; at < size; ++at) total += data[at] == '\n';
    return total;
}

size_t EstimateLineFeeds(const char* data, size_t size) {
    if (size <= kLineFeedSampleBytes) return CountLineFeeds(data, size);
    const uint64_t scaled =
        static_cast<uint64_t>(CountLineFeeds(data, kLineFeedSampleBytes)) * size / kLineFeedSampleBytes;
    return static_cast<size_t>(scaled + scaled / 8);
}
