// The system's UTF-16 test of lyrics text (IsTextUnicode with all its tests), its
// conversions to the ANSI code page and to UTF-16, shared by the plugin and
// lyrics-check.exe.
#pragma once

#include <vector>

#include "lyrics_text.h"

bool SystemSaysUtf16(const std::vector<char>& bytes);

extern const AnsiConverters kSystemAnsiConverters;
extern const WideConverter kSystemWideConverter;
