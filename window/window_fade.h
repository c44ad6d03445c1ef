// Showing and hiding the lyrics window: every change of its shown state, and the fades,
// on the window thread.
#pragma once

#include <windows.h>

// The fade's timer on the lyrics window; its WM_TIMER steps the fade. The list box's own
// timers take small identifiers, which this one keeps clear of.
constexpr UINT_PTR kFadeTimerId = 0x5046;
constexpr DWORD kFadeInMs = 150, kFadeOutMs = 100;

// Window thread, for a fill with lyrics: a minimised window is restored (OpenIcon), a
// hidden or fading-out one fades in (kFadeInMs) from where it is; a shown one stays.
void ShowLyricsWindow(HWND window);

// Window thread, for a fill without lyrics. Unless the window is minimised already:
// with TaskBar 1 it is minimised (MinimizeWithTaskbarButton), else it fades out
// (kFadeOutMs) from where it is and is hidden at the end.
void HideLyricsWindow(HWND window);

// Window thread, kFadeTimerId's WM_TIMER: the fade's next step, the last one at its end.
void StepFade(HWND window);

// Window thread, before anything else changes the window's shown state: a fade under
// way ends at once where it was going (a fade-out hidden, a fade-in shown), drawn opaque.
void StopFade(HWND window);
