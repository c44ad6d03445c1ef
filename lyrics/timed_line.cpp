#include "timed_line.h"

#include <cstring>

namespace {

constexpr size_t kShortTagLength = 7;   // [mm:ss]
constexpr size_t kLongTagLength = 10;   // [mm:ss.xx]

bool ByteIs(const char* line, size_t length, size_t at, char expected) {
    return at < length && line[at] == expected;
}

// Adds the digit at `at` times its place's weight; false when that byte is no ASCII digit.
bool AddDigit(const char* line, size_t length, size_t at, int32_t weight, int32_t* time) {
    if (at >= length || line[at] < '0' || line[at] > '9') return false;
    *time += (line[at] - '0') * weight;
    return true;
}

// "[mm:ss", the part both forms share.
bool ReadMinutesAndSeconds(const char* line, size_t length, int32_t* time) {
    return ByteIs(line, length, 0, '[') && AddDigit(line, length, 1, 600000, time) &&
           AddDigit(line, length, 2, 60000, time) && ByteIs(line, length, 3, ':') &&
           AddDigit(line, length, 4, 10000, time) && AddDigit(line, length, 5, 1000, time);
}

// ".xx]" or ":xx]" after the seconds.
bool ReadFraction(const char* line, size_t length, int32_t* time) {
    return (ByteIs(line, length, 6, '.') || ByteIs(line, length, 6, ':')) &&
           AddDigit(line, length, 7, 100, time) && AddDigit(line, length, 8, 10, time) &&
           ByteIs(line, length, 9, ']');
}

}  // namespace

bool ParseTimedLine(const char* line, size_t length, int32_t* timeMs,
                    const char** text, size_t* textLength) {
    int32_t time = 0;
    if (!ReadMinutesAndSeconds(line, length, &time)) return false;
    size_t tagLength = kShortTagLength;
    if (!ByteIs(line, length, 6, ']')) {
        if (!ReadFraction(line, length, &time)) return false;
        tagLength = kLongTagLength;
    }
    *timeMs = time;
    *text = line + tagLength;
    *textLength = length - tagLength;
    return true;
}

bool NextTextLine(const char* data, size_t size, size_t* offset,
                  const char** line, size_t* length) {
    if (*offset >= size) return false;
    const char* start = data + *offset;
    const size_t rest = size - *offset;
    const char* lineFeed = static_cast<const char*>(memchr(start, '\n', rest));
    if (lineFeed == nullptr) {
        // The last line without a line end; a lone CR in it is text.
        *line = start;
        *length = rest;
        *offset = size;
        return true;
    }
    size_t lineLength = static_cast<size_t>(lineFeed - start);
    *offset += lineLength + 1;
    if (lineLength > 0 && start[lineLength - 1] == '\r') --lineLength;
    *line = start;
    *length = lineLength;
    return true;
}
