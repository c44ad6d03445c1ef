// The byte rules every reading shares: digits, letters and their case, blanks in each
// encoding, path separators, line ends. Pure rules: no Win32 here, so they build and
// are tested natively too. They work on bytes in which ASCII stays ASCII (code page
// 932, GBK or UTF-8): no trail byte of those encodings is a digit, a blank or a line
// end; one of code page 932 or GBK may be a letter or "\", which the path rules step
// over with its lead byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The bytes a reading cuts: ANSI (code page 932, the system's), GBK (code page 936)
// or UTF-8.
// Ansi: the system's code page (932 on a Japanese system); ShiftJis: code page 932 on
// a system whose code page is another; Western: the system's code page, on such a
// system, for text that has no characters of two bytes (code page 1252 and the like).
enum class ByteEncoding { Ansi, Gbk, Utf8, ShiftJis, Western };

inline bool IsAsciiDigit(char byte) { return byte >= '0' && byte <= '9'; }

inline bool IsAsciiLetter(char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

inline char AsciiLowerCase(char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

// The `length` bytes at `text` are `lowerCaseWord`'s in any ASCII letter case.
inline bool SameAsciiCaseless(const char* text, const char* lowerCaseWord, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (AsciiLowerCase(text[i]) != lowerCaseWord[i]) return false;
    return true;
}

// A space or a tab.
inline bool IsAsciiBlank(char byte) { return byte == ' ' || byte == '\t'; }

// The length of the blank at the start of the text, or 0: a space, a tab, or the
// ideographic space U+3000 in the text's encoding (81 40 in code page 932, A1 A1 in
// GBK, E3 80 80 in UTF-8).
inline size_t BlankLength(const char* text, size_t length, ByteEncoding encoding) {
    if (length == 0) return 0;
    if (IsAsciiBlank(text[0])) return 1;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    switch (encoding) {
    case ByteEncoding::Ansi:
    case ByteEncoding::ShiftJis: return length >= 2 && bytes[0] == 0x81 && bytes[1] == 0x40 ? 2 : 0;
    case ByteEncoding::Gbk: return length >= 2 && bytes[0] == 0xA1 && bytes[1] == 0xA1 ? 2 : 0;
    case ByteEncoding::Utf8:
        return length >= 3 && bytes[0] == 0xE3 && bytes[1] == 0x80 && bytes[2] == 0x80 ? 3 : 0;
    case ByteEncoding::Western: break;
    }
    return 0;
}

// At the start of a line a byte-order mark (U+FEFF, whose UTF-8 bytes EF BB BF are what
// a file put after the first line of another leaves there) is a blank too.
inline size_t LineStartBlankLength(const char* text, size_t length, ByteEncoding encoding) {
    if (length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) return 3;
    return BlankLength(text, length, encoding);
}

// "\" or "/", in a path of bytes or of UTF-16 units.
template <class Char>
inline bool IsPathSeparator(Char c) {
    return c == '\\' || c == '/';
}

inline bool IsLineEndByte(char byte) { return byte == '\r' || byte == '\n'; }

// Where a byte of code page 932 or GBK text begins a character of two bytes.
inline bool IsLeadByte(unsigned char byte, ByteEncoding encoding) {
    switch (encoding) {
    case ByteEncoding::Ansi:
    case ByteEncoding::ShiftJis: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case ByteEncoding::Gbk: return byte >= 0x81 && byte <= 0xFE;
    case ByteEncoding::Utf8:
    case ByteEncoding::Western: return false;
    }
    return false;
}

// The UTF-16 units that whole characters of the encoding give: each character of code
// page 932 and GBK one, of UTF-8 one, or two beyond the Basic Multilingual Plane.
inline size_t Utf16UnitCount(const char* text, size_t size, ByteEncoding encoding) {
    size_t units = 0;
    if (encoding == ByteEncoding::Utf8) {
        // A unit for each byte that begins a character, and one more for each of four bytes.
        for (size_t at = 0; at < size; ++at) {
            const unsigned char byte = static_cast<unsigned char>(text[at]);
            units += (byte & 0xC0) != 0x80;
            units += byte >= 0xF0;
        }
        return units;
    }
    for (size_t at = 0; at < size; ++units) at += IsLeadByte(static_cast<unsigned char>(text[at]), encoding) ? 2 : 1;
    return units;
}

// Bytes a machine word at a time, where the target has no SIMD: the high bit of each
// byte of the word that may be `byte` (a byte whose difference from it is 0); the
// lowest one set is, as a false mark only follows a true one.
using ByteWord = uintptr_t;
inline ByteWord MayEqual(ByteWord word, char byte) {
    constexpr ByteWord kOnes = ~ByteWord(0) / 0xFF, kHighBits = kOnes * 0x80;
    const ByteWord differences = word ^ (kOnes * static_cast<unsigned char>(byte));
    return (differences - kOnes) & ~differences & kHighBits;
}

// FindByte's loop a machine word at a time; a call of its own, so that the short
// search of each line stays small where it is inlined.
[[gnu::noinline]] inline const char* FindByteByWords(const char* data, size_t size, char byte) {
    size_t at = 0;
    for (; size - at >= sizeof(ByteWord); at += sizeof(ByteWord)) {
        ByteWord word;
        memcpy(&word, data + at, sizeof word);
        if (MayEqual(word, byte)) break;
    }
    while (at < size && data[at] != byte) ++at;
    return at < size ? data + at : nullptr;
}

// The first `byte` in the `size` bytes at `data`, or null, as memchr. Where the target
// has SSE2, the C library's memchr, vectorised there; on the DLL's i686 target, whose
// msvcrt (under Wine) compares a byte at a time, FindByteByWords, a machine word at a
// time. Inline, as it runs once per line.
inline const char* FindByte(const char* data, size_t size, char byte) {
#if defined(__SSE2__)
    return static_cast<const char*>(memchr(data, byte, size));
#else
    return FindByteByWords(data, size, byte);
#endif
}

// Lines cut at their line feeds, as a text-mode stream reads them. Where the line that
// starts at `start` meets its line feed, or the text's end.
inline size_t LineFeedOrEnd(const char* data, size_t size, size_t start) {
    const char* lineFeed = FindByte(data + start, size - start, '\n');
    return lineFeed ? static_cast<size_t>(lineFeed - data) : size;
}

// The end of a line's text before `lineEnd`: a CR just before it goes with the line end.
inline size_t TextEndBefore(const char* data, size_t start, size_t lineEnd) {
    return lineEnd > start && data[lineEnd - 1] == '\r' ? lineEnd - 1 : lineEnd;
}

// The end of a line's text that meets its line feed, or the text's end, at `lineFeed`:
// a CR in a last line without a line feed is text.
inline size_t StreamLineEnd(const char* data, size_t size, size_t start, size_t lineFeed) {
    return lineFeed < size ? TextEndBefore(data, start, lineFeed) : lineFeed;
}
