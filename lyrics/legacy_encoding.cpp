/*
 * Settles on an encoding by elimination: plain ASCII and UTF-8 leave first, then the bytes are
 * walked by the Shift_JIS ranges and, if those lose, by the GBK ranges. A walk reports whether the
 * bytes split into whole characters and how many pairs and singles it met; ChooseLegacyEncoding
 * weighs these against the lone accented letters. Many byte strings are whole in both double-byte
 * encodings, so the order of the tests decides those that would win in either.
 */
#include "legacy_encoding.h"

#include "text_kind.h"

namespace {

bool IsHigh(unsigned char byte) { return byte >= 0x80; }

// The two gaps are Latin-1's multiplication and division signs, which are no letters.
bool IsAccentedLetter(unsigned char byte) { return byte >= 0xC0 && byte != 0xD7 && byte != 0xF7; }

// Accented letters with no high byte on either side: what Latin-1 text is made of.
size_t CountLoneAccentedLetters(const unsigned char* data, size_t size) {
    size_t count = 0;
    for (size_t at = 0; at < size; ++at)
        if (IsAccentedLetter(data[at]) && (at == 0 || !IsHigh(data[at - 1])) &&
            (at + 1 == size || !IsHigh(data[at + 1])))
            ++count;
    return count;
}

// A double-byte encoding by its byte ranges.
struct DoubleByteRanges {
    bool (*isLead)(unsigned char byte);
    bool (*isTrail)(unsigned char byte);
    // A byte from 0x80 that is a character alone.
    bool (*isHighSingle)(unsigned char byte);
};

bool IsShiftJisLead(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
bool IsShiftJisTrail(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }
// Half-width katakana.
bool IsShiftJisHighSingle(unsigned char byte) { return byte >= 0xA1 && byte <= 0xDF; }

bool IsGbkLead(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
bool IsGbkTrail(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }
// The euro sign of code page 936.
bool IsGbkHighSingle(unsigned char byte) { return byte == 0x80; }

constexpr DoubleByteRanges kShiftJis = {IsShiftJisLead, IsShiftJisTrail, IsShiftJisHighSingle};
constexpr DoubleByteRanges kGbk = {IsGbkLead, IsGbkTrail, IsGbkHighSingle};

// The counts mean something only while `whole` is true: a walk that fails stops early with partial
// ones.
struct DoubleByteReading {
    bool whole = true;  // every byte belongs to a character
    size_t highPairs = 0, highSingles = 0;
};

DoubleByteReading ReadDoubleBytes(const DoubleByteRanges& ranges, const unsigned char* data, size_t size) {
    DoubleByteReading reading;
    size_t at = 0;
    while (at < size) {
        const unsigned char byte = data[at];
        if (!IsHigh(byte)) {
            ++at;
        } else if (ranges.isHighSingle(byte)) {
            ++reading.highSingles;
            ++at;
        } else if (ranges.isLead(byte) && at + 1 < size && ranges.isTrail(data[at + 1])) {
            // A pair with an ASCII trail, such as 83 41, is stepped over but not counted, since an
            // accented letter before an ASCII letter looks the same.
            if (IsHigh(data[at + 1])) ++reading.highPairs;
            at += 2;
        } else {
            reading.whole = false;
            return reading;
        }
    }
    return reading;
}

bool HasHighByte(const unsigned char* data, size_t size) {
    for (size_t at = 0; at < size; ++at)
        if (IsHigh(data[at])) return true;
    return false;
}

}  // namespace

LegacyEncoding ChooseLegacyEncoding(const unsigned char* data, size_t size) {
    // Empty input has no high byte and so ends here as Utf8.
    if (!HasHighByte(data, size) || IsUtf8Text(data, size)) return LegacyEncoding::Utf8;
    const size_t lone = CountLoneAccentedLetters(data, size);
    const DoubleByteReading shiftJis = ReadDoubleBytes(kShiftJis, data, size);
    // D6 D0 CE C4 reads here as four half-width katakana and no pair, so 0 > 0 + 4 fails; as GBK
    // it is two pairs against no lone letter, and Gbk wins.
    if (shiftJis.whole && shiftJis.highPairs > lone + shiftJis.highSingles) return LegacyEncoding::ShiftJis;
    const DoubleByteReading gbk = ReadDoubleBytes(kGbk, data, size);
    // A tie is not enough: it falls to Western.
    if (gbk.whole && gbk.highPairs > lone) return LegacyEncoding::Gbk;
    return LegacyEncoding::Western;
}
