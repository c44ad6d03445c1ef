// Lines that go together: in a timed list whose equal times group its lines
// (LyricsText::groupsEqualTimes), a line whose time is that of the line before it is a
// companion of that line (a translation, a romanisation, a second voice). Pure rules: no
// Win32 here, so they build and are tested natively too.
#pragma once

#include <cstddef>
#include <cstdint>

// `times` holds the lines' times. The first line of the group that `line` belongs to.
size_t GroupFirstLine(const int32_t* times, size_t line);
// The first line after the group that begins at `first`, of `lineCount` lines.
size_t GroupEnd(const int32_t* times, size_t lineCount, size_t first);

// A companion that holds nothing to show: only blanks, or "//" (the common mark of "no
// translation") between blanks.
bool IsEmptyCompanion(const char16_t* text, size_t length);

