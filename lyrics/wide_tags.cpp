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

// The form almost every tag has, "[mm:ss.xx]", in one look; 0 for any other.
inline size_t MatchCommonTag(const char* text, size_t length, char opening, char closing,
                             int32_t* timeMs) {
    if (length < 10 || text[0] != opening || !IsDigit(text[1]) || !IsDigit(text[2]) ||
        text[3] != ':' || !IsDigit(text[4]) || !IsDigit(text[5]) ||
        (text[6] != '.' && text[6] != ':') || !IsDigit(text[7]) || !IsDigit(text[8]) ||
        text[9] != closing)
        return 0;
    *timeMs = ((text[1] - '0') * 10 + (text[2] - '0')) * 60000 +
              ((text[4] - '0') * 10 + (text[5] - '0')) * 1000 + ((text[7] - '0') * 10 + (text[8] - '0')) * 10;
    return 10;
}

// Merges two neighbouring ordered runs, the first one's entry first on equal times,
// choosing without a branch: whose turn it is depends on the data.
void MergeRuns(const WideTimedLines::Entry* first, const WideTimedLines::Entry* second,
               const WideTimedLines::Entry* end, WideTimedLines::Entry* to) {
    const WideTimedLines::Entry* secondStart = second;
    while (first != secondStart && second != end) {
        const bool takeSecond = second->time < first->time;
        *to++ = takeSecond ? *second : *first;
        second += takeSecond;
        first += !takeSecond;
    }
    to = std::copy(first, secondStart, to);
    std::copy(second, end, to);
}

// A stable sort by time. Real files are in order or made of a few ordered runs (a
// chorus tagged again later, a second verse), so the runs are found and merged in
// pairs, each round in one sequential pass; nothing moves for a file in order.
void SortByTime(std::vector<WideTimedLines::Entry>* entries) {
    using Entry = WideTimedLines::Entry;
    auto earlier = [](const Entry& a, const Entry& b) { return a.time < b.time; };
    const size_t count = entries->size();
    std::vector<size_t> runStarts = {0};
    for (size_t i = 1; i < count; ++i)
        if (earlier((*entries)[i], (*entries)[i - 1])) runStarts.push_back(i);
    if (runStarts.size() == 1) return;
    runStarts.push_back(count);
    std::vector<Entry> merged(count);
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

// The first CR or LF at or after `at`, or the size: eight bytes at a time, each byte
// looked at once, since a line ends at whichever comes first.
size_t FindLineEnd(const char* data, size_t size, size_t at) {
    constexpr uint64_t kOnes = 0x0101010101010101u, kHighBits = 0x8080808080808080u;
    while (size - at >= 8) {
        uint64_t eight;
        memcpy(&eight, data + at, 8);
        const uint64_t lineFeeds = eight ^ (kOnes * '\n'), carriageReturns = eight ^ (kOnes * '\r');
        // A zero byte in either, where a byte is LF or CR.
        if ((((lineFeeds - kOnes) & ~lineFeeds) | ((carriageReturns - kOnes) & ~carriageReturns)) &
            kHighBits)
            break;
        at += 8;
    }
    while (at < size && data[at] != '\n' && data[at] != '\r') ++at;
    return at;
}

}  // namespace

bool NextWideLine(const char* data, size_t size, WideLineCursor* cursor, size_t* start,
                  size_t* length) {
    const size_t at = cursor->offset;
    if (at >= size) return false;
    const size_t end = FindLineEnd(data, size, at);
    *start = at;
    *length = end - at;
    cursor->offset = end + 1 < size && data[end] == '\r' && data[end + 1] == '\n' ? end + 2 : end + 1;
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
    if (size_t common = MatchCommonTag(text, length, opening, closing, timeMs)) return common;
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

namespace {

// The time tags that begin a line, after blanks and with none between them: an entry
// for each, of the given line, and where the text after the last one begins. Returns
// how many there are.
size_t ReadLineTags(const char* line, size_t length, ByteEncoding encoding, uint32_t index,
                    std::vector<WideTimedLines::Entry>* entries, size_t* textStart) {
    size_t at = 0, count = 0;
    SkipBlanks(line, length, encoding, &at);
    int32_t time;
    // A text rarely begins with "[": the second look ends at its first byte.
    while (size_t tagLength = at < length && line[at] == '['
                                  ? MatchWideTag(line + at, length - at, '[', ']', &time)
                                  : 0) {
        entries->push_back({time, index});
        at += tagLength;
        ++count;
    }
    *textStart = at;
    return count;
}

bool MayBeOffsetLine(const char* line, size_t length) {
    return length > 8 && line[0] == '[' && (line[1] == 'o' || line[1] == 'O');
}

}  // namespace

void ReadWideTimedLines(ByteEncoding encoding, std::vector<char>* bytes, WideTimedLines* timed) {
    char* data = bytes->data();
    const size_t size = bytes->size();
    // Room for a line per line feed: most files end their lines with one.
    const size_t lineFeeds = CountLineFeeds(data, size);
    timed->lines.reserve(lineFeeds + 1);
    timed->entries.reserve(lineFeeds + 1);
    WideLineCursor cursor;
    size_t start, length, textStart;
    uint32_t number = 0;
    while (NextWideLine(data, size, &cursor, &start, &length)) {
        ++number;
        char* line = data + start;
        if (!timed->hasOffset && MayBeOffsetLine(line, length) &&
            ParseOffsetLine(line, length, encoding, &timed->offsetMs)) {
            timed->hasOffset = true;
            timed->offsetLineNumber = number;
            continue;
        }
        const uint32_t index = static_cast<uint32_t>(timed->lines.size());
        if (ReadLineTags(line, length, encoding, index, &timed->entries, &textStart) == 0) continue;
        char* text = line + textStart;
        const size_t textLength = RemoveWordTags(text, length - textStart);
        timed->lines.push_back({static_cast<uint32_t>(text - data), static_cast<uint32_t>(textLength),
                                number});
    }
    if (timed->hasOffset)
        for (WideTimedLines::Entry& entry : timed->entries)
            entry.time = ShiftedTime(entry.time, timed->offsetMs);
    SortByTime(&timed->entries);
}
