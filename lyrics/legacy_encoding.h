// Which encoding text that names none of its own reads as: a tag's text declared
// Latin-1, which taggers fill with whatever their system wrote, or a lyrics file without
// a byte-order mark. Pure rules: no Win32 here, so they build and are tested natively too.
#pragma once

#include <cstddef>

enum class LegacyEncoding {
    Utf8,      // UTF-8
    ShiftJis,  // Shift_JIS, code page 932
    Gbk,       // GBK, code page 936
    Western,   // Latin-1 (ISO 8859-1), whose letters code page 1252 holds at the same bytes
};

// Takes bytes without a byte-order mark and says which of the four they read as:
// - Utf8: every byte is ASCII (the text then reads the same in all four), or the bytes
//   are well-formed UTF-8 (IsUtf8Text);
// - ShiftJis: else the bytes are whole Shift_JIS characters (by its byte ranges; the
//   code page's unassigned pairs are not told apart) and its double-byte characters of
//   two bytes from 0x80 outnumber the lone accented letters (a byte from C0 to FF but
//   D7 and F7, with no byte from 0x80 next to it) and the half-width katakana (A1 to DF
//   alone) together;
// - Gbk: else the bytes are whole GBK characters and its double-byte characters of two
//   bytes from 0x80 outnumber the lone accented letters;
// - Western: else.
// Latin-1 text puts its accented letters between ASCII letters, which no double-byte
// character of two high bytes holds; Japanese and Chinese text is made of such pairs,
// and GBK text read as Shift_JIS is full of half-width katakana, which Japanese text
// rarely uses. Text of nothing but katakana whose second bytes are ASCII ("アイス")
// reads as Western. One pass over the bytes per encoding; no allocation.
LegacyEncoding ChooseLegacyEncoding(const unsigned char* data, size_t size);
