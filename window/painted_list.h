// The lyrics list as the plugin paints it: the list box keeps its lines, its selection
// and every answer about them; its rows are drawn here, in the settings' font and
// colours, into a memory device context. The current line's group is lit, its
// companions a little dimmer, and a line with word times is wiped as it is sung.
#pragma once

#include <windows.h>

#include <cstdint>

#include "../lyrics/lyrics_text.h"

// Window thread, as a fill begins, while the lyrics' text is whole: the times of the
// list's lines, whether equal times go together, and each line's word marks.
void TakeListTimes(const LyricsText& lyrics);
// Window thread: the list holds lines without times (emptied, or its first line).
void ForgetListTimes();

// Window thread: WM_PAINT (into `target` when the message gives one, else the window's
// update region) and WM_PRINTCLIENT (the whole client area into `target`) paint the
// same rows the same way.
void PaintList(HWND window, HDC target);

// Window thread: runs an operation that makes the list box draw rows at once (a
// selection, the caret, the focus, a key) with its drawing held off; the rows are
// painted here afterwards. Returns the operation's result.
void HoldListBoxDrawing(HWND window, bool held);
template <typename Operation>
LRESULT WithListBoxDrawingHeld(HWND window, Operation operation) {
    HoldListBoxDrawing(window, true);
    const LRESULT result = operation();
    HoldListBoxDrawing(window, false);
    return result;
}

// Window thread, whenever the lit line, the list or the setting WordWipe may have
// changed: the wipe's timer runs while a lit line has word times and the wipe is on,
// and at no other time.
void UpdateWipeTimer(HWND window);
// Window thread: WM_TIMER. True for the wipe's timer, whose tick repaints only the lit
// rows with word times; false for the list box's own timers.
bool TickWipe(HWND window, WPARAM timerId);

// Host thread, under stateLock (TrackProgress for the current stream): the position the
// window estimates from between reports. A report of the same position keeps the time
// of the first, so a player that repeats it while paused stops the wipe too.
void NotePlaybackPosition(int64_t positionMs);
