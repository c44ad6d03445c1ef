// The window thread and the lyrics window it owns.
#pragma once

#include <windows.h>

#include <cstdint>

// The lyrics window's global hotkey; it belongs to the window thread, which registers
// it at start and unregisters it when the window is destroyed.
constexpr int kHotkeyId = 0;

// Posted to the lyrics window when a search thread could not be started: the window
// thread shows the box (search.h). Numbered apart from lyrics_list.h's messages.
constexpr UINT kSearchNotStartedMessage = WM_APP + 16;

// Window thread. Builds the lyrics window, publishes it in lyricsWindow and runs the
// thread's message loop; returns the exit code of the WM_QUIT that ended it.
DWORD WindowThreadMain();

// Window thread. Minimises the lyrics window after giving it a taskbar button when it
// has none.
void MinimizeWithTaskbarButton();

// Window thread, for a fill without lyrics. Unless the window is minimised already:
// with TaskBar 1 minimises it (MinimizeWithTaskbarButton), else fades it out.
void HideLyricsWindow(HWND window);

// Window thread. The
// taskbar-button state: item 102 checked, no WS_EX_TOOLWINDOW and TaskBar 1 go
// together, and this is the one place that changes them. With a window, the window
// is left hidden with its new extended style (hiding it around the change is what
// makes the taskbar take it); the caller shows it again. Without one, only the mark
// and TaskBar change (the style at creation is LoadSettings' result).
void SetTaskbarButton(HWND window, bool withButton);

// Checks a popup menu item and tells whether it was checked before: the toggles'
// state is their check mark.
bool WasMenuItemChecked(UINT command);

// Window thread. The character height in pixels of a font of `points` points on the
// window's device; sizes beyond kMaxFontPoints (window_placement.h) are taken as it.
int FontHeightForPoints(HWND window, int32_t points);

LRESULT CALLBACK LyricsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
