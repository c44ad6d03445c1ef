// What the painted list lights: the lines that go together, where a sung line's wipe
// stands, and the position the window estimates between reports. Pure rules: no Win32
// here, so they build and are tested natively too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../lyrics/lyrics_text.h"

// --- Lines that go together ----------------------------------------------------------
// A line whose time is that of the line before it is a companion of that line (a
// translation, a romanisation, a second voice): `times` holds the lines' times.
// The first line of the group that `line` belongs to.
size_t GroupFirstLine(const int32_t* times, size_t line);
// The first line after the group that begins at `first`, of `lineCount` lines.
size_t GroupEnd(const int32_t* times, size_t lineCount, size_t first);

// A companion that holds nothing to show: only blanks, or "//" (the common mark of "no
// translation") between blanks.
bool IsEmptyCompanion(const char16_t* text, size_t length);

// --- The wipe ---------------------------------------------------------------------------
// How far the sung part of a line reaches at `positionMs`, in pixels from the text's
// start. `unitEnds[i]` is the x at which unit i of the line's `unitCount` units ends
// (GetTextExtentExPointW's). The text before the first mark is sung from the line's
// time; each word from its mark's time to the next mark's, the split moving linearly
// through its pixels; the last word ends at a mark at the end of the text, else at
// `endTimeMs` (the next line's time). Before the line's time nothing is sung, from its
// end on all of it.
int32_t WipeSplitX(const WordMark* marks, size_t markCount, const int32_t* unitEnds, size_t unitCount,
                   int32_t lineTimeMs, int32_t endTimeMs, int64_t positionMs);

// The position the window assumes `elapsedMs` after a report of `reportedMs`: the
// playback goes on at its pace, but never more than kMaxEstimateMs past the report, so
// that a pause (no further reports) stops the wipe.
constexpr int64_t kMaxEstimateMs = 300;
int64_t EstimatedPosition(int64_t reportedMs, uint32_t elapsedMs);

// A colour (0x00BBGGRR) `numerator`/`denominator` of the way from `from` to `to`.
uint32_t MixColor(uint32_t from, uint32_t to, int numerator, int denominator);
