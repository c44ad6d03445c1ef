#include "text_kind.h"

#include <cstring>

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Eight ASCII bytes at data[0]: two 32-bit words, the DLL's target having no wider
// registers.
bool EightAsciiBytes(const unsigned char* data) {
    uint32_t low, high;
    memcpy(&low, data, 4);
    memcpy(&high, data + 4, 4);
    return ((low | high) & 0x80808080u) == 0;
}

// A well-formed multi-byte sequence: its length, 0 when the bytes begin none, and its
// code point.
struct Utf8Sequence {
    size_t length;
    uint32_t codePoint;
};

// The sequence at data[0], a byte from 0x80, with four bytes readable there: all of its
// bytes continuation bytes but the lead, and its code point neither overlong, nor a
// surrogate, nor above U+10FFFF. The three-byte form, which every kana and kanji takes,
// is judged first, in one look at a word (the DLL's target and the native builds are
// little-endian: the lead is the low byte). Inlined into both loops, whose work it is:
// a call there made them slower.
__attribute__((always_inline)) inline Utf8Sequence ReadSequenceOfFour(const unsigned char* data) {
    uint32_t word;
    memcpy(&word, data, 4);
    // E0-EF, then two continuation bytes; below U+0800 the lead is E0 and the second
    // byte's bit 5 clear, a surrogate's lead ED with that bit set.
    const uint32_t lowBits = word & 0x200F;
    if ((word & 0xC0C0F0) == 0x8080E0 && lowBits != 0 && lowBits != 0x200D)
        return {3, (word & 0x0F) << 12 | (word & 0x3F00) >> 2 | (word & 0x3F0000) >> 16};
    const uint32_t lead = data[0];
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (IsContinuation(data[1])) return {2, (lead & 0x1F) << 6 | (data[1] & 0x3F)};
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        if (IsContinuation(data[1]) && IsContinuation(data[2]) && IsContinuation(data[3])) {
            const uint32_t codePoint =
                (lead & 0x07) << 18 | (data[1] & 0x3F) << 12 | (data[2] & 0x3F) << 6 | (data[3] & 0x3F);
            if (codePoint >= 0x10000 && codePoint <= 0x10FFFF) return {4, codePoint};
        }
    }
    return {0, 0};
}

// The same for the last bytes of a text: padded with zeros, which are no continuation
// bytes, so that no sequence reaches past the end.
Utf8Sequence ReadMultiByteSequence(const unsigned char* data, size_t size) {
    if (size >= 4) return ReadSequenceOfFour(data);
    unsigned char padded[4] = {};
    memcpy(padded, data, size);
    return ReadSequenceOfFour(padded);
}

}  // namespace

size_t DecodeUtf8(const unsigned char* data, size_t size, char16_t* units) {
    char16_t* unit = units;
    size_t at = 0;
    while (at < size) {
        if (data[at] < 0x80) {
            // ASCII eight bytes at a time, as most of a lyrics file's tags and blanks are.
            if (size - at >= 8 && EightAsciiBytes(data + at)) {
                for (size_t i = 0; i < 8; ++i) unit[i] = data[at + i];
                unit += 8;
                at += 8;
            } else {
                *unit++ = data[at++];
            }
            continue;
        }
        const Utf8Sequence sequence = ReadMultiByteSequence(data + at, size - at);
        if (sequence.length == 0) {
            *unit++ = 0xFFFD;
            ++at;
        } else if (sequence.codePoint >= 0x10000) {
            const uint32_t beyondBmp = sequence.codePoint - 0x10000;
            *unit++ = static_cast<char16_t>(0xD800 | beyondBmp >> 10);
            *unit++ = static_cast<char16_t>(0xDC00 | (beyondBmp & 0x3FF));
            at += sequence.length;
        } else {
            *unit++ = static_cast<char16_t>(sequence.codePoint);
            at += sequence.length;
        }
    }
    return static_cast<size_t>(unit - units);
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
        const size_t length = ReadMultiByteSequence(data + at, size - at).length;
        if (length == 0) return false;
        hasMultiByte = true;
        at += length;
    }
    return hasMultiByte;
}
