#include "wide_tags.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "timed_line.h"

namespace {

bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

// Reads from 1 to maxDigits digits at *at, and no further digit after them.
bool ReadDigits(const char* text, size_t length, size_t* at, size_t maxDigits, int32_t* value,
                size_t* count) {
    *value = 0;
    *count = 0;
    while (*at < length && IsDigit(text[*at])) {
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
    case ByteEncoding::Ansi: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case ByteEncoding::Gbk: return byte >= 0x81 && byte <= 0xFE;
    case ByteEncoding::Utf8: return false;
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
    if (length - at < wordLength) return false;
    for (size_t i = 0; i < wordLength; ++i) {
        char byte = text[at + i];
        if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
        if (byte != lowerCaseWord[i]) return false;
    }
    return true;
}

// Merges two neighbouring ordered runs, the first one's entry first on equal times,
// from both ends at once: the front takes the earliest entries and the back the
// latest, each choosing without a branch (whose turn it is depends on the data), two
// chains of choices that the processor runs side by side.
void MergeRuns(const WideTimedLines::Entry* first, const WideTimedLines::Entry* second,
               const WideTimedLines::Entry* end, WideTimedLines::Entry* to) {
    const size_t firstCount = static_cast<size_t>(second - first);
    const size_t secondCount = static_cast<size_t>(end - second);
    const size_t count = firstCount + secondCount;
    // Taken so far from the front and from the back of each run.
    size_t firstFront = 0, secondFront = 0, firstBack = 0, secondBack = 0;
    for (size_t step = 0; step < count / 2; ++step) {
        const bool takeSecond = secondFront < secondCount &&
                                (firstFront == firstCount || second[secondFront].time < first[firstFront].time);
        to[step] = takeSecond ? second[secondFront] : first[firstFront];
        secondFront += takeSecond;
        firstFront += !takeSecond;
        const bool takeFirst =
            firstBack < firstCount && (secondBack == secondCount || first[firstCount - 1 - firstBack].time >
                                                                       second[secondCount - 1 - secondBack].time);
        to[count - 1 - step] =
            takeFirst ? first[firstCount - 1 - firstBack] : second[secondCount - 1 - secondBack];
        firstBack += takeFirst;
        secondBack += !takeFirst;
    }
    // The middle entry of an odd count, the front's next.
    if (count % 2)
        to[count / 2] = secondFront < secondCount &&
                                (firstFront == firstCount || second[secondFront].time < first[firstFront].time)
                            ? second[secondFront] : first[firstFront];
}

// A stable sort by time, least significant digit first: one pass per digit moves the
// entries, each one by where its digit's bucket is filled up to, so that equal times
// keep their order. A pass counts the first digit's buckets, the first move counts the
// others': counting them all in one pass would wait on each count of a digit that the
// entries of one run often share. Times are never negative. The digits' places are
// constants, which leaves the DLL's i686 target registers enough.
constexpr unsigned kDigitBits = 12;  // a digit's counts stay in the first-level cache
constexpr size_t kBuckets = size_t(1) << kDigitBits;
using Entries = decltype(WideTimedLines::entries);

inline size_t Digit(int32_t time, unsigned pass) {
    return (static_cast<uint32_t>(time) >> (pass * kDigitBits)) & (kBuckets - 1);
}

// A digit's counts become where each of its buckets is filled from.
void ToFillPlaces(uint32_t* counts) {
    uint32_t filled = 0;
    for (size_t bucket = 0; bucket < kBuckets; ++bucket) filled += std::exchange(counts[bucket], filled);
}

// Moves the entries by the pass's digit; the first pass counts the later ones' digits.
template <unsigned pass, unsigned passes>
void MoveByDigit(const WideTimedLines::Entry* from, const WideTimedLines::Entry* end,
                 WideTimedLines::Entry* to, uint32_t* fillFrom) {
    for (; from != end; ++from) {
        to[fillFrom[pass * kBuckets + Digit(from->time, pass)]++] = *from;
        if constexpr (pass == 0)
            for (unsigned later = 1; later < passes; ++later)
                ++fillFrom[later * kBuckets + Digit(from->time, later)];
    }
}

template <unsigned passes>
void RadixSortByTime(Entries* entries) {
    using Entry = WideTimedLines::Entry;
    // Each digit's counts, then where each bucket is filled up to.
    std::vector<uint32_t> fillFrom(passes * kBuckets, 0);
    for (const Entry& entry : *entries) ++fillFrom[Digit(entry.time, 0)];
    ToFillPlaces(fillFrom.data());
    const size_t count = entries->size();
    Entries moved(count);
    Entry* from = entries->data();
    Entry* to = moved.data();
    MoveByDigit<0, passes>(from, from + count, to, fillFrom.data());
    for (unsigned later = 1; later < passes; ++later) ToFillPlaces(fillFrom.data() + later * kBuckets);
    if constexpr (passes >= 2) MoveByDigit<1, passes>(to, to + count, from, fillFrom.data());
    if constexpr (passes >= 3) MoveByDigit<2, passes>(from, from + count, to, fillFrom.data());
    if constexpr (passes % 2 == 1) entries->swap(moved);
}

// A stable sort by time for entries made of a few ordered runs. The times are cut into
// buckets, about one for every kEntriesPerBucket entries, and the buckets into slices of
// kSliceBuckets. Each slice is put together in turn from the part of each run that falls
// in it (each run's part lies in one piece, after its part of the slice before): a count
// of the slice's buckets, then one stable move of those parts into the slice's place, so
// that the writes of every run land in one small piece of the output while it is in the
// cache (a single move over all the times would write every piece of the output once
// per run). An insertion pass (strict "<", so equal times keep their order) then puts
// each entry in its place within its bucket; no entry passes its bucket's start, the
// times of every bucket before being earlier. The work is bounded: each slice looks at
// every run once, and the insertion's moves are at most the pairs of entries that share
// a bucket. Where either would be more than a few per entry (many runs, or times crowded
// into few buckets), false tells the caller to sort otherwise, the entries unmoved.
constexpr size_t kEntriesPerBucket = 2;
constexpr unsigned kSliceBits = 10;
constexpr size_t kSliceBuckets = size_t(1) << kSliceBits;
constexpr uint64_t kRunVisitsPerEntry = 1;
constexpr uint64_t kMovesPerEntry = 4;
constexpr uint32_t kCrowdedBucket = 0xFFFF;

bool SliceSortByTime(const std::vector<size_t>& runStarts, int32_t latestTime, Entries* entries) {
    using Entry = WideTimedLines::Entry;
    const size_t count = entries->size();
    const size_t runs = runStarts.size() + 1;
    const uint32_t latest = static_cast<uint32_t>(latestTime);
    const size_t buckets = std::max<size_t>(count / kEntriesPerBucket, 1);
    unsigned bucketShift = 0;
    while ((latest >> bucketShift) >= buckets) ++bucketShift;
    const unsigned sliceShift = bucketShift + kSliceBits;
    const uint64_t slices = (uint64_t(latest) >> sliceShift) + 1;
    if (slices * runs > kRunVisitsPerEntry * count) return false;
    auto bucketInSlice = [bucketShift](const Entry& entry) {
        return (static_cast<uint32_t>(entry.time) >> bucketShift) & (kSliceBuckets - 1);
    };
    // Each run's part of the slice: from where its part of the slice before ended.
    std::vector<size_t> partStarts(runs), partEnds(runs), runEnds(runs);
    partStarts[0] = 0;
    for (size_t run = 1; run < runs; ++run) partStarts[run] = runEnds[run - 1] = runStarts[run - 1];
    runEnds[runs - 1] = count;
    const Entry* const from = entries->data();
    Entries sorted(count);
    Entry* const to = sorted.data();
    uint32_t fillFrom[kSliceBuckets];
    uint64_t sharing = 0;  // pairs of entries in one bucket so far
    uint32_t placed = 0;
    for (uint64_t slice = 0; slice < slices; ++slice) {
        // No time reaches the last slice's end; the others' ends are times.
        const uint32_t sliceEnd =
            slice + 1 < slices ? static_cast<uint32_t>((slice + 1) << sliceShift) : UINT32_MAX;
        std::fill(fillFrom, fillFrom + kSliceBuckets, 0);
        for (size_t run = 0; run < runs; ++run) {
            size_t at = partStarts[run];
            for (; at < runEnds[run] && static_cast<uint32_t>(from[at].time) < sliceEnd; ++at)
                ++fillFrom[bucketInSlice(from[at])];
            partEnds[run] = at;
        }
        const uint32_t sliceStart = placed;
        for (uint32_t& place : fillFrom) {
            const uint32_t inBucket = place;
            // In 32 bits, which the DLL's target multiplies in one step: a bucket of
            // kCrowdedBucket entries alone is past the bound for any file a list holds.
            const uint32_t counted = std::min(inBucket, kCrowdedBucket);
            sharing += counted * (counted - 1) / 2;
            place = placed;
            placed += inBucket;
        }
        if (sharing > kMovesPerEntry * count) return false;
        for (size_t run = 0; run < runs; ++run) {
            for (size_t at = partStarts[run]; at < partEnds[run]; ++at)
                to[fillFrom[bucketInSlice(from[at])]++] = from[at];
            partStarts[run] = partEnds[run];
        }
        for (uint32_t index = sliceStart + 1; index < placed; ++index) {
            if (!(to[index].time < to[index - 1].time)) continue;
            const Entry held = to[index];
            uint32_t place = index;
            do {
                to[place] = to[place - 1];
                --place;
            } while (place > sliceStart && held.time < to[place - 1].time);
            to[place] = held;
        }
    }
    entries->swap(sorted);
    return true;
}

// A stable sort by time of entries made of ordered runs, each but the first starting
// at one of `runStarts` (found as the entries were read), none later than latestTime.
// Real files are in order or made of a few ordered runs (a chorus tagged again later, a
// second verse), so the runs are merged in pairs, each round in one sequential pass;
// nothing moves for a file in order. Where the rounds would be as many as the radix
// sort's passes and its count, or more (the peer file of docs/benchmarks.md: 13 runs),
// the slices above take their place, and the radix sort where they cannot.
void SortByTime(std::vector<size_t> runStarts, int32_t latestTime, Entries* entries) {
    using Entry = WideTimedLines::Entry;
    if (runStarts.empty()) return;
    const unsigned timeBits = latestTime > 0 ? 32 - __builtin_clz(static_cast<uint32_t>(latestTime)) : 1;
    const unsigned radixPasses = (timeBits + kDigitBits - 1) / kDigitBits;
    const unsigned mergeRounds = 64 - __builtin_clzll(runStarts.size());  // for size + 1 runs
    if (mergeRounds >= radixPasses + 1) {
        if (SliceSortByTime(runStarts, latestTime, entries)) return;
        switch (radixPasses) {
        case 1: return RadixSortByTime<1>(entries);
        case 2: return RadixSortByTime<2>(entries);
        default: return RadixSortByTime<3>(entries);
        }
    }
    const size_t count = entries->size();
    runStarts.insert(runStarts.begin(), 0);
    runStarts.push_back(count);
    decltype(WideTimedLines::entries) merged(count);
    Entry* from = entries->data();
    Entry* to = merged.data();
    while (runStarts.size() > 2) {
        std::vector<size_t> mergedStarts;
        size_t run = 0;
        for (; run + 2 < runStarts.size(); run += 2) {
            MergeRuns(from + runStarts[run], from + runStarts[run + 1], from + runStarts[run + 2],
                      to + runStarts[run]);
            mergedStarts.push_back(runStarts[run]);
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
    while (at < size && data[at] != '\n' && data[at] != '\r' && !(atMark && MarkClosing(data[at]))) ++at;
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

size_t BlankLength(const char* text, size_t length, ByteEncoding encoding) {
    if (length == 0) return 0;
    if (text[0] == ' ' || text[0] == '\t') return 1;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    switch (encoding) {
    case ByteEncoding::Ansi: return length >= 2 && bytes[0] == 0x81 && bytes[1] == 0x40 ? 2 : 0;
    case ByteEncoding::Gbk: return length >= 2 && bytes[0] == 0xA1 && bytes[1] == 0xA1 ? 2 : 0;
    case ByteEncoding::Utf8:
        return length >= 3 && bytes[0] == 0xE3 && bytes[1] == 0x80 && bytes[2] == 0x80 ? 3 : 0;
    }
    return 0;
}

namespace {

size_t LineStartBlankLength(const char* text, size_t length, ByteEncoding encoding) {
    if (length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) return 3;
    return BlankLength(text, length, encoding);
}

}  // namespace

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
    while (at < length && ((text[at] >= 'a' && text[at] <= 'z') || (text[at] >= 'A' && text[at] <= 'Z')))
        ++at;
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
    if (at >= length || !IsDigit(line[at])) return false;
    int64_t magnitude = 0;
    for (; at < length && IsDigit(line[at]); ++at)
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
    while (at < length && (text[at] == ' ' || text[at] == '\t')) ++at;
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
    int32_t lastTime = INT32_MIN, latestTime = 0;
    bool hasOffset = false;
    for (size_t at = 0; at < size;) {
        // Most lines begin with a tag, "[" and a digit: no blank, no offset. The zero
        // after the bytes can be looked at.
        size_t tagsStart = at;
        if (data[at] != '[' || !IsDigit(data[at + 1])) {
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
            if (entry->time < lastTime) {
                runStarts.push_back(static_cast<size_t>(entry - first));
                latestTime = std::max(latestTime, lastTime);
            }
            lastTime = entry->time;
        }
    }
    // The latest time is the last one of a run.
    latestTime = std::max(latestTime, lastTime);
    const size_t count = static_cast<size_t>(next - first);
    entries.resize(count);
    if (hasOffset) {
        for (Entry& entry : entries) entry.time = ShiftedTime(entry.time, timed->offsetMs);
        latestTime = ShiftedTime(latestTime, timed->offsetMs);
    }
    SortByTime(std::move(runStarts), latestTime, &entries);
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
