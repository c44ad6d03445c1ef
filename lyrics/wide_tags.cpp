#include "wide_tags.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "timed_line.h"

namespace {

// Reads from 1 to maxDigits digits at *at, and no further digit after them.
bool ReadDigits(const char* text, size_t length, size_t* at, size_t maxDigits, int32_t* value,
                size_t* count) {
    *value = 0;
    *count = 0;
    while (*at < length && IsAsciiDigit(text[*at])) {
        if (++*count > maxDigits) return false;
        *value = *value * 10 + (text[(*at)++] - '0');
    }
    return *count > 0;
}

bool ReadByte(const char* text, size_t length, size_t* at, char expected) {
    if (*at >= length || text[*at] != expected) return false;
    ++*at;
    return true;
}

void SkipBlanks(const char* text, size_t length, ByteEncoding encoding, size_t* at) {
    while (size_t blank = BlankLength(text + *at, length - *at, encoding)) *at += blank;
}

// The time between a tag's brackets, from *at: 1 to 3 minute digits, ":", 1 or 2 second
// digits, optionally "." or ":" and 1 to 6 fraction digits, a decimal fraction of a
// second cut to the millisecond.
bool ReadTagTime(const char* text, size_t length, size_t* at, int32_t* timeMs) {
    constexpr int32_t kShortFractionWeights[] = {100, 10, 1};  // for one to three digits
    constexpr int32_t kLongFractionDivisors[] = {10, 100, 1000};  // for four to six
    size_t count;
    int32_t minutes, seconds, fraction = 0;
    if (!ReadDigits(text, length, at, 3, &minutes, &count) || !ReadByte(text, length, at, ':') ||
        !ReadDigits(text, length, at, 2, &seconds, &count))
        return false;
    if (ReadByte(text, length, at, '.') || ReadByte(text, length, at, ':')) {
        if (!ReadDigits(text, length, at, 6, &fraction, &count)) return false;
        fraction = count <= 3 ? fraction * kShortFractionWeights[count - 1]
                              : fraction / kLongFractionDivisors[count - 4];
    }
    *timeMs = minutes * 60000 + seconds * 1000 + fraction;
    return true;
}

// Where a byte of code page 932 or GBK text begins a character of two bytes.
bool IsLeadByte(unsigned char byte, ByteEncoding encoding) {
    switch (encoding) {
    case ByteEncoding::Ansi:
    case ByteEncoding::ShiftJis: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case ByteEncoding::Gbk: return byte >= 0x81 && byte <= 0xFE;
    case ByteEncoding::Utf8:
    case ByteEncoding::Western: return false;
    }
    return false;
}

// The closing bracket of a time mark that the byte opens, or 0.
char MarkClosing(char byte) {
    switch (byte) {
    case '<': return '>';
    case '[': return ']';
    case '{': return '}';
    default: return 0;
    }
}

bool IsWord(const char* text, size_t length, size_t at, const char* lowerCaseWord) {
    const size_t wordLength = strlen(lowerCaseWord);
    return length - at >= wordLength && SameAsciiCaseless(text + at, lowerCaseWord, wordLength);
}

using Entries = decltype(WideTimedLines::entries);

// A stable sort by time of entries made of ordered runs, each but the first starting at
// one of `runStarts` (found as the entries were read). Real files are in order or made
// of a few ordered runs (a chorus tagged again later, a second verse), so the runs are
// merged in pairs, each round in one sequential pass; nothing moves for a file in order.
void SortByTime(std::vector<size_t> runStarts, Entries* entries) {
    using Entry = WideTimedLines::Entry;
    if (runStarts.empty()) return;
    const size_t count = entries->size();
    runStarts.insert(runStarts.begin(), 0);
    runStarts.push_back(count);
    Entries merged(count);
    Entry* from = entries->data();
    Entry* to = merged.data();
    auto earlier = [](const Entry& a, const Entry& b) { return a.time < b.time; };
    while (runStarts.size() > 2) {
        std::vector<size_t> mergedStarts;
        size_t run = 0;
        for (; run + 2 < runStarts.size(); run += 2) {
            const size_t start = runStarts[run], middle = runStarts[run + 1], end = runStarts[run + 2];
            std::merge(from + start, from + middle, from + middle, from + end, to + start, earlier);
            mergedStarts.push_back(start);
        }
        if (run + 1 < runStarts.size()) {
            std::copy(from + runStarts[run], from + count, to + runStarts[run]);
            mergedStarts.push_back(runStarts[run]);
        }
        mergedStarts.push_back(count);
        runStarts.swap(mergedStarts);
        std::swap(from, to);
    }
    if (from != entries->data()) entries->swap(merged);
}

}  // namespace

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte found is the lowest");

#if defined(__SSE2__)
// Sixteen bytes at a time, one bit of a mask for each.
constexpr size_t kScanWidth = sizeof(__m128i);

// Where the first CR, LF or (with atMark) "<", "[" or "{" of the kScanWidth bytes lies,
// or kScanWidth.
inline size_t FirstLineEndIn(const char* bytes, bool atMark) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    __m128i found =
        _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')));
    // "[" and "{" differ in bit 5 alone: one look finds both.
    if (atMark)
        found = _mm_or_si128(
            found, _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('<')),
                                _mm_cmpeq_epi8(_mm_or_si128(chunk, _mm_set1_epi8(0x20)), _mm_set1_epi8('{'))));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(found));
    return mask ? static_cast<size_t>(__builtin_ctz(mask)) : kScanWidth;
}
#else
// Without SIMD, whose vectors the compiler would take apart byte by byte: a machine
// word of bytes at a time.
constexpr size_t kScanWidth = sizeof(ByteWord);

inline size_t FirstLineEndIn(const char* bytes, bool atMark) {
    // "[" and "{" differ in bit 5 alone: one look finds both.
    constexpr ByteWord kBit5 = ~ByteWord(0) / 0xFF * 0x20;
    ByteWord word;
    memcpy(&word, bytes, kScanWidth);
    const ByteWord found =
        MayEqual(word, '\n') | MayEqual(word, '\r') |
        (atMark ? MayEqual(word, '<') | MayEqual(word | kBit5, '{') : 0);
    return found ? __builtin_ctzll(found) / 8 : kScanWidth;
}
#endif

// The first CR or LF at or after `at`, also the first byte that may open a time mark
// with `atMark`, or the size: kScanWidth bytes at a time, each byte looked at once.
inline size_t FindLineEnd(const char* data, size_t size, size_t at, bool atMark = false) {
    while (size - at >= kScanWidth) {
        const size_t found = FirstLineEndIn(data + at, atMark);
        if (found < kScanWidth) return at + found;
        at += kScanWidth;
    }
    while (at < size && !IsLineEndByte(data[at]) && !(atMark && MarkClosing(data[at]))) ++at;
    return at;
}

// Where the line after the one ending at `end` begins: past a CR LF, or past one byte.
size_t NextLineStart(const char* data, size_t size, size_t end) {
    return end + 1 < size && data[end] == '\r' && data[end + 1] == '\n' ? end + 2 : end + 1;
}

}  // namespace

bool NextWideLine(const char* data, size_t size, WideLineCursor* cursor, size_t* start,
                  size_t* length) {
    const size_t at = cursor->offset;
    if (at >= size) return false;
    const size_t end = FindLineEnd(data, size, at);
    *start = at;
    *length = end - at;
    cursor->offset = NextLineStart(data, size, end);
    return true;
}

size_t SkipLineStartBlanks(const char* text, size_t length, ByteEncoding encoding) {
    size_t at = 0;
    while (size_t blank = LineStartBlankLength(text + at, length - at, encoding)) at += blank;
    return at;
}

size_t MatchWideTag(const char* text, size_t length, char opening, char closing, int32_t* timeMs) {
    if (size_t common = MatchCommonTimeTag(text, length, opening, closing, timeMs)) return common;
    size_t at = 0;
    int32_t time;
    if (!ReadByte(text, length, &at, opening) || !ReadTagTime(text, length, &at, &time) ||
        !ReadByte(text, length, &at, closing))
        return 0;
    *timeMs = time;
    return at;
}

size_t RemoveTimeMarks(char* text, size_t length, ByteEncoding encoding) {
    size_t read = 0, written = 0;
    while (read < length) {
        const char byte = text[read];
        int32_t time;
        const char closing = MarkClosing(byte);
        const size_t markLength = closing ? MatchWideTag(text + read, length - read, byte, closing, &time) : 0;
        if (markLength > 0) {
            read += markLength;
            continue;
        }
        // The trail byte of a double-byte character may be "[" or "{": it goes with its lead.
        if (read + 1 < length && IsLeadByte(static_cast<unsigned char>(byte), encoding))
            text[written++] = text[read++];
        text[written++] = text[read++];
    }
    return written;
}

bool StartsWithInformationTag(const char* text, size_t length) {
    size_t at = 1;
    while (at < length && IsAsciiLetter(text[at])) ++at;
    return length > 0 && text[0] == '[' && at > 1 && at < length && text[at] == ':';
}

bool ParseOffsetLine(const char* line, size_t length, ByteEncoding encoding, int64_t* offsetMs) {
    size_t at = 0;
    if (!ReadByte(line, length, &at, '[') || !IsWord(line, length, at, "offset")) return false;
    at += 6;
    if (!ReadByte(line, length, &at, ':')) return false;
    SkipBlanks(line, length, encoding, &at);
    bool negative = false;
    if (at < length && (line[at] == '+' || line[at] == '-')) negative = line[at++] == '-';
    if (at >= length || !IsAsciiDigit(line[at])) return false;
    int64_t magnitude = 0;
    for (; at < length && IsAsciiDigit(line[at]); ++at)
        if (magnitude < kMaxOffsetMs) magnitude = magnitude * 10 + (line[at] - '0');
    if (magnitude > kMaxOffsetMs) magnitude = kMaxOffsetMs;
    SkipBlanks(line, length, encoding, &at);
    if (!ReadByte(line, length, &at, ']')) return false;
    SkipBlanks(line, length, encoding, &at);
    if (at != length) return false;
    *offsetMs = negative ? -magnitude : magnitude;
    return true;
}

int32_t ShiftedTime(int32_t timeMs, int64_t offsetMs) {
    const int64_t shifted = static_cast<int64_t>(timeMs) - offsetMs;
    if (shifted < 0) return 0;
    if (shifted > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(shifted);
}

namespace {

// The shortest tag, "[m:s]": a text holds at most one tag per this many bytes.
constexpr size_t kShortestTagLength = 5;

// A line's time tag in any other form than the common one: in single or doubled
// brackets, blanks allowed before the closing one.
[[gnu::noinline]] size_t MatchUncommonLineTag(const char* text, size_t length, int32_t* timeMs) {
    size_t at = 0;
    int32_t time;
    if (!ReadByte(text, length, &at, '[')) return 0;
    const bool doubled = ReadByte(text, length, &at, '[');
    if (!ReadTagTime(text, length, &at, &time)) return 0;
    while (at < length && IsAsciiBlank(text[at])) ++at;
    if (!ReadByte(text, length, &at, ']') || (doubled && !ReadByte(text, length, &at, ']'))) return 0;
    *timeMs = time;
    return at;
}

// A line's time tag, the common form looked at here without a call.
inline size_t MatchLineTag(const char* text, size_t length, int32_t* timeMs) {
    if (size_t common = MatchCommonTimeTag(text, length, '[', ']', timeMs)) return common;
    return MatchUncommonLineTag(text, length, timeMs);
}

// The time tags at `at`, with none between them: an entry for each at *next, its text
// still unknown. Returns where the text after the last one begins. No tag holds a line
// end or the zero that ends the bytes, so the rest of the bytes serves as the line.
inline size_t ReadLineTags(const char* data, size_t size, size_t at, WideTimedLines::Entry** next) {
    int32_t time;
    size_t tagLength = MatchLineTag(data + at, size - at, &time);
    if (tagLength == 0) return at;
    *(*next)++ = {time, 0};
    at += tagLength;
    // A text rarely begins with "[": the look for a further tag mostly ends at its first
    // byte.
    while (data[at] == '[' && (tagLength = MatchLineTag(data + at, size - at, &time)) != 0) {
        *(*next)++ = {time, 0};
        at += tagLength;
    }
    return at;
}

bool MayBeOffsetLine(const char* line, size_t length) {
    return length > 8 && line[0] == '[' && (line[1] == 'o' || line[1] == 'O');
}

// Why the wide reading drops a line without a time tag.
LineFate WideDropFate(const char* line, size_t length, ByteEncoding encoding) {
    int64_t ignoredOffset;
    if (length > 0 && ParseOffsetLine(line, length, encoding, &ignoredOffset)) return LineFate::LaterOffset;
    if (StartsWithInformationTag(line, length)) return LineFate::InformationTag;
    size_t at = 0;
    SkipBlanks(line, length, encoding, &at);
    return at == length ? LineFate::Empty : LineFate::NoTagAtStart;
}

void NoteLine(size_t start, size_t end, LineFate fate, size_t placeCount, LyricsVerdicts* verdicts) {
    verdicts->lines.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(end - start), fate,
                               TimedLineVerdict::Accepted, static_cast<uint32_t>(placeCount)});
}

template <bool kVerdicts>
void ReadWideLines(ByteEncoding encoding, std::vector<char>* bytes, WideTimedLines* timed,
                   LyricsVerdicts* verdicts) {
    using Entry = WideTimedLines::Entry;
    const size_t size = bytes->size();
    // The zero that ends a last line without a line end.
    bytes->push_back('\0');
    char* data = bytes->data();
    // Room for every tag the bytes can hold, so that no array grows while the lines are
    // read; the entries are written through a plain pointer, and the array cut to them.
    auto& entries = timed->entries;
    entries.resize(size / kShortestTagLength + 1);
    std::vector<size_t> runStarts;
    Entry* const first = entries.data();
    Entry* next = first;
    int32_t lastTime = INT32_MIN;
    bool hasOffset = false;
    for (size_t at = 0; at < size;) {
        // Most lines begin with a tag, "[" and a digit: no blank, no offset. The zero
        // after the bytes can be looked at.
        size_t tagsStart = at;
        if (data[at] != '[' || !IsAsciiDigit(data[at + 1])) {
            if (!hasOffset && MayBeOffsetLine(data + at, size - at)) {
                const size_t end = FindLineEnd(data, size, at);
                if (ParseOffsetLine(data + at, end - at, encoding, &timed->offsetMs)) {
                    hasOffset = true;
                    if constexpr (kVerdicts) {
                        NoteLine(at, end, LineFate::Offset, 0, verdicts);
                        verdicts->offsetMs = timed->offsetMs;
                    }
                    at = NextLineStart(data, size, end);
                    continue;
                }
            }
            tagsStart += SkipLineStartBlanks(data + at, size - at, encoding);
        }
        Entry* const lineEntries = next;
        const size_t textStart = ReadLineTags(data, size, tagsStart, &next);
        if (next == lineEntries) {
            const size_t end = FindLineEnd(data, size, textStart);
            if constexpr (kVerdicts) NoteLine(at, end, WideDropFate(data + at, end - at, encoding), 0, verdicts);
            at = NextLineStart(data, size, end);
            continue;
        }
        // One look for the line end finds the time marks too.
        size_t end = FindLineEnd(data, size, textStart, true), textEnd = end;
        if (MarkClosing(data[end])) {
            end = FindLineEnd(data, size, end);
            textEnd = textStart + RemoveTimeMarks(data + textStart, end - textStart, encoding);
        }
        if constexpr (kVerdicts) NoteLine(at, end, LineFate::Shown, static_cast<size_t>(next - lineEntries), verdicts);
        at = NextLineStart(data, size, end);
        data[textEnd] = '\0';
        // Where an entry is earlier than the one before it, a new ordered run begins;
        // the offset moves every time alike and keeps each run in order.
        for (Entry* entry = lineEntries; entry != next; ++entry) {
            entry->textStart = static_cast<uint32_t>(textStart);
            if (entry->time < lastTime) runStarts.push_back(static_cast<size_t>(entry - first));
            lastTime = entry->time;
        }
    }
    const size_t count = static_cast<size_t>(next - first);
    entries.resize(count);
    if (hasOffset)
        for (Entry& entry : entries) entry.time = ShiftedTime(entry.time, timed->offsetMs);
    SortByTime(std::move(runStarts), &entries);
}

}  // namespace

void ReadWideTimedLines(ByteEncoding encoding, std::vector<char>* bytes, WideTimedLines* timed,
                        LyricsVerdicts* verdicts) {
    if (verdicts)
        ReadWideLines<true>(encoding, bytes, timed, verdicts);
    else
        ReadWideLines<false>(encoding, bytes, timed, nullptr);
}

void ReadUntimedWideLines(ByteEncoding encoding, std::vector<char>* bytes, std::vector<uint32_t>* lineStarts) {
    // The bytes before the zero that ReadWideTimedLines added.
    const size_t size = bytes->size() - 1;
    char* data = bytes->data();
    WideLineCursor cursor;
    size_t start, length;
    while (NextWideLine(data, size, &cursor, &start, &length)) {
        const size_t blanks = SkipLineStartBlanks(data + start, length, encoding);
        if (StartsWithInformationTag(data + start + blanks, length - blanks)) continue;
        // The cursor has passed the line end, which may now become the zero.
        data[start + length] = '\0';
        lineStarts->push_back(static_cast<uint32_t>(start));
    }
}
