// Which list the lyrics window shows and what it highlights: the loads' numbers, the
// list's generations, the highlight a report leaves for the window's posted step, and
// the answers about the selection while that step waits. The state is this file's own;
// each operation names its thread.
#pragma once

#include <windows.h>

#include <cstdint>

#include "list_generation.h"

constexpr UINT kApplyHighlightMessage = WM_APP + 4;  // posted by a report (lyrics_list.h numbers the others)

// Window thread: the list box's own procedure, called directly, where a message sent
// from another thread would cost a round trip.
LRESULT CallListBox(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// --- Loads and generations ---------------------------------------------------------
// Any thread, as a load begins: its number, newer than that of every load begun before.
Generation NumberNextLoad();

// Window thread, for the emptying a load posted as it began: due unless a fill of this
// load or a later one has come first (a message sent meanwhile is handled before a
// posted one), which the emptying must not undo.
bool IsEmptyingDue(Generation load);
// Window thread, once the list is emptied for the load: the empty list is a content of
// its own, and the load's fill finds it empty unless another fill puts lines in first
// (a reload on this thread may come between a host load's emptying and its fill).
void NoteListEmptiedFor(Generation load);
// Window thread, as the load's fill begins: whether the list is still as the load's
// emptying left it. From then on the load counts as filled.
bool BeginFillOf(Generation load);

// Window thread: the list has a new content; returns its generation. Never reset and
// never 0, so that a line of an earlier content, or of an earlier run's, never matches.
Generation StartNewGeneration();
// Window thread: the first content of a run's window, a new generation; a step posted
// to an earlier run's window went with its thread, so no highlight waits.
void StartFirstContent();
// Window thread: whether the generation is that of the list on screen.
bool IsShownList(Generation generation);

// --- The highlight --------------------------------------------------------------------
// Host thread, under stateLock (TrackProgress). Notes the line as the list's highlight
// and posts the window thread the step that draws it, unless one is posted already: the
// host never waits for the window thread, busy drawing or not. From then on the window
// answers about the selection as if the line were selected and scrolled to the top
// (AnswerSelection), and the step selects, scrolls and draws it. A line of another
// generation than the list on screen (a list replaced or emptied meanwhile) is ignored.
void HighlightLyricsLine(HWND window, int32_t line, uint32_t listGeneration);

// Window thread: the posted step; selects and scrolls the waiting highlight, if any. A
// burst of highlights before the step has run leaves only the last one to draw.
void ApplyPendingHighlight(HWND window);

// Window thread: the answer to LB_GETCURSEL, LB_GETTOPINDEX, LB_GETSEL or
// LB_GETCARETINDEX. While a highlight waits, what the list box answers once the step
// has selected and scrolled it; otherwise the list box's own.
LRESULT AnswerSelection(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
