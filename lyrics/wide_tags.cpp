#include "wide_tags.h"

#include <algorithm>
#include <cstring>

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

constexpr int32_t kFractionWeights[] = {0, 100, 10, 1};  // by the count of fraction digits

// A stable sort by time, which is never below 0 here: three rounds of an 11-bit digit
// each, least significant first, a round skipped when every time has the same digit.
// Files are mostly in order already, and then nothing moves.
void SortByTime(std::vector<WideTimedLines::Entry>* entries) {
    using Entry = WideTimedLines::Entry;
    auto earlier = [](const Entry& a, const Entry& b) { return a.time < b.time; };
    if (std::is_sorted(entries->begin(), entries->end(), earlier)) return;
    constexpr unsigned kDigitBits = 11, kBuckets = 1u << kDigitBits;
    std::vector<Entry> sorted(entries->size());
    for (unsigned shift = 0; shift < 32; shift += kDigitBits) {
        std::vector<size_t> next(kBuckets + 1, 0);
        auto digit = [shift](const Entry& entry) {
            return static_cast<uint32_t>(entry.time) >> shift & (kBuckets - 1);
        };
        for (const Entry& entry : *entries) ++next[digit(entry) + 1];
        if (*std::max_element(next.begin(), next.end()) == entries->size()) continue;
        for (unsigned bucket = 1; bucket <= kBuckets; ++bucket) next[bucket] += next[bucket - 1];
        for (const Entry& entry : *entries) sorted[next[digit(entry)]++] = entry;
        entries->swap(sorted);
    }
}

}  // namespace

bool NextWideLine(const char* data, size_t size, WideLineCursor* cursor, size_t* start,
                  size_t* length) {
    const size_t at = cursor->offset;
    if (at >= size) return false;
    if (!cursor->lineFeedKnown || cursor->lineFeed < at) {
        const void* lineFeed = memchr(data + at, '\n', size - at);
        cursor->lineFeed = lineFeed ? static_cast<size_t>(static_cast<const char*>(lineFeed) - data) : size;
        cursor->lineFeedKnown = true;
    }
    size_t end = cursor->lineFeed;
    size_t next = end + 1;
    if (const void* carriageReturn = memchr(data + at, '\r', end - at)) {
        end = static_cast<size_t>(static_cast<const char*>(carriageReturn) - data);
        next = end + 1 < size && data[end + 1] == '\n' ? end + 2 : end + 1;
    }
    *start = at;
    *length = end - at;
    cursor->offset = next;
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

size_t MatchWideTag(const char* text, size_t length, char opening, char closing, int32_t* timeMs) {
    size_t at = 0, count;
    int32_t minutes, seconds, fraction = 0;
    if (!ReadByte(text, length, &at, opening) || !ReadDigits(text, length, &at, 3, &minutes, &count) ||
        !ReadByte(text, length, &at, ':') || !ReadDigits(text, length, &at, 2, &seconds, &count) ||
        count != 2)
        return 0;
    if (ReadByte(text, length, &at, '.') || ReadByte(text, length, &at, ':')) {
        if (!ReadDigits(text, length, &at, 3, &fraction, &count)) return 0;
        fraction *= kFractionWeights[count];
    }
    if (!ReadByte(text, length, &at, closing)) return 0;
    *timeMs = minutes * 60000 + seconds * 1000 + fraction;
    return at;
}

size_t ReadLineTags(const char* line, size_t length, ByteEncoding encoding,
                    std::vector<int32_t>* times, size_t* textStart) {
    size_t at = 0, count = 0;
    SkipBlanks(line, length, encoding, &at);
    int32_t time;
    while (size_t tagLength = MatchWideTag(line + at, length - at, '[', ']', &time)) {
        times->push_back(time);
        at += tagLength;
        ++count;
    }
    *textStart = at;
    return count;
}

size_t RemoveWordTags(char* text, size_t length) {
    char* opening = static_cast<char*>(memchr(text, '<', length));
    if (!opening) return length;
    size_t read = static_cast<size_t>(opening - text), written = read;
    while (read < length) {
        int32_t time;
        const size_t tagLength =
            text[read] == '<' ? MatchWideTag(text + read, length - read, '<', '>', &time) : 0;
        if (tagLength > 0)
            read += tagLength;
        else
            text[written++] = text[read++];
    }
    return written;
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

void ReadWideTimedLines(ByteEncoding encoding, std::vector<char>* bytes, WideTimedLines* timed) {
    char* data = bytes->data();
    const size_t size = bytes->size();
    // Room for a line per line feed: most files end their lines with one.
    const size_t lineFeeds = CountLineFeeds(data, size);
    timed->lines.reserve(lineFeeds + 1);
    timed->entries.reserve(lineFeeds + 1);
    std::vector<int32_t> tagTimes;
    WideLineCursor cursor;
    size_t start, length, textStart;
    uint32_t number = 0;
    while (NextWideLine(data, size, &cursor, &start, &length)) {
        ++number;
        char* line = data + start;
        if (!timed->hasOffset && ParseOffsetLine(line, length, encoding, &timed->offsetMs)) {
            timed->hasOffset = true;
            timed->offsetLineNumber = number;
            continue;
        }
        tagTimes.clear();
        if (ReadLineTags(line, length, encoding, &tagTimes, &textStart) == 0) continue;
        char* text = line + textStart;
        const size_t textLength = RemoveWordTags(text, length - textStart);
        const uint32_t index = static_cast<uint32_t>(timed->lines.size());
        timed->lines.push_back({static_cast<uint32_t>(text - data), static_cast<uint32_t>(textLength),
                                number});
        for (int32_t time : tagTimes) timed->entries.push_back({time, index});
    }
    if (timed->hasOffset)
        for (WideTimedLines::Entry& entry : timed->entries)
            entry.time = ShiftedTime(entry.time, timed->offsetMs);
    SortByTime(&timed->entries);
}
