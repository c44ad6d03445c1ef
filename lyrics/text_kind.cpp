#include "text_kind.h"

#include <cstring>

namespace {

// What a lead byte allows: the sequence's length and the range of its second byte,
// which is narrower than 80-BF where overlong forms, surrogates or code points above
// U+10FFFF would otherwise begin.
struct Utf8Lead {
    size_t length;
    unsigned char secondLow, secondHigh;
};

bool ReadUtf8Lead(unsigned char byte, Utf8Lead* lead) {
    if (byte >= 0xC2 && byte <= 0xDF) *lead = {2, 0x80, 0xBF};
    else if (byte == 0xE0) *lead = {3, 0xA0, 0xBF};
    else if (byte == 0xED) *lead = {3, 0x80, 0x9F};
    else if (byte >= 0xE1 && byte <= 0xEF) *lead = {3, 0x80, 0xBF};
    else if (byte == 0xF0) *lead = {4, 0x90, 0xBF};
    else if (byte >= 0xF1 && byte <= 0xF3) *lead = {4, 0x80, 0xBF};
    else if (byte == 0xF4) *lead = {4, 0x80, 0x8F};
    else return false;
    return true;
}

bool IsContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// Length of the well-formed multi-byte sequence at data[0], or 0 when there is none.
size_t MultiByteSequenceLength(const unsigned char* data, size_t size) {
    Utf8Lead lead;
    if (!ReadUtf8Lead(data[0], &lead) || size < lead.length) return 0;
    if (data[1] < lead.secondLow || data[1] > lead.secondHigh) return 0;
    for (size_t i = 2; i < lead.length; ++i)
        if (!IsContinuation(data[i])) return 0;
    return lead.length;
}

}  // namespace

size_t DecodeUtf8(const unsigned char* data, size_t size, char16_t* units) {
    size_t at = 0, written = 0;
    while (at < size) {
        // ASCII eight bytes at a time, as most of a lyrics file's tags and blanks are.
        uint64_t eight;
        if (size - at >= 8 && (memcpy(&eight, data + at, 8), (eight & 0x8080808080808080u) == 0)) {
            for (size_t i = 0; i < 8; ++i) units[written++] = data[at++];
            continue;
        }
        if (data[at] < 0x80) {
            units[written++] = data[at++];
            continue;
        }
        const size_t length = MultiByteSequenceLength(data + at, size - at);
        if (length == 0) {
            units[written++] = 0xFFFD;
            ++at;
            continue;
        }
        // The lead byte's own bits, then six from each continuation byte.
        uint32_t codePoint = data[at] & (0x7F >> length);
        for (size_t i = 1; i < length; ++i) codePoint = codePoint << 6 | (data[at + i] & 0x3F);
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            units[written++] = static_cast<char16_t>(0xD800 | codePoint >> 10);
            units[written++] = static_cast<char16_t>(0xDC00 | (codePoint & 0x3FF));
        } else {
            units[written++] = static_cast<char16_t>(codePoint);
        }
        at += length;
    }
    return written;
}

bool HasUtf8Mark(const unsigned char* data, size_t size) {
    return size >= kUtf8MarkSize && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
}

bool IsUtf8Text(const unsigned char* data, size_t size) {
    if (HasUtf8Mark(data, size)) return true;
    bool hasMultiByte = false;
    size_t at = 0;
    while (at < size) {
        if (data[at] < 0x80) {
            ++at;
            continue;
        }
        const size_t length = MultiByteSequenceLength(data + at, size - at);
        if (length == 0) return false;
        hasMultiByte = true;
        at += length;
    }
    return hasMultiByte;
}
