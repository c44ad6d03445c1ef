// Recognising UTF-8 lyrics text, so that it can be converted to the ANSI code page.
// Pure rules: no Win32 here, so they build and are tested natively too.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kUtf8MarkSize = 3;  // EF BB BF

bool HasUtf8Mark(const unsigned char* data, size_t size);

// UTF-8 bytes as UTF-16 units at `units`, which has room for `size` units (no sequence
// takes more units than bytes); each byte that begins no well-formed sequence becomes
// U+FFFD. Returns how many units it wrote.
size_t DecodeUtf8(const unsigned char* data, size_t size, char16_t* units);

// True when the text starts with the UTF-8 mark, or when all of it is well-formed
// UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF) and holds at
// least one multi-byte sequence. Plain ASCII and Shift-JIS text give false.
bool IsUtf8Text(const unsigned char* data, size_t size);
