// Recognising UTF-8 lyrics text, so that it can be converted to the ANSI code page.
// Pure rules: no Win32 here, so they build and are tested natively too.
#pragma once

#include <cstddef>

constexpr size_t kUtf8MarkSize = 3;  // EF BB BF

bool HasUtf8Mark(const unsigned char* data, size_t size);

// True when the text starts with the UTF-8 mark, or when all of it is well-formed
// UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF) and holds at
// least one multi-byte sequence. Plain ASCII and Shift-JIS text give false.
bool IsUtf8Text(const unsigned char* data, size_t size);
