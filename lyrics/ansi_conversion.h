// The system's UTF-16 test of lyrics text (IsTextUnicode with all its tests) and its
// conversions to the ANSI code page, shared by the plugin and lyrics-check.exe.
#pragma once

#include <vector>

#include "lyrics_text.h"

bool SystemSaysUtf16(const std::vector<char>& bytes);

extern const AnsiConverters kSystemAnsiConverters;
