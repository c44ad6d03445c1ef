// What the painted list lights: where a sung line's wipe stands, the position the
// window estimates between reports, the colours between. The lines that go together
// are lyrics/line_groups.h's. Pure rules: no Win32 here, so they build and are tested
// natively too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../lyrics/line_groups.h"
#include "../lyrics/lyrics_text.h"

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
