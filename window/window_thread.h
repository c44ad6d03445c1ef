// The window thread and the lyrics window it owns.
#pragma once

#include <windows.h>

// Builds the lyrics window, publishes it in lyricsWindow and runs the thread's
// message loop; returns the exit code of the WM_QUIT that ended it.
DWORD WindowThreadMain();

// Minimises the lyrics window after giving it a taskbar button when it has none.
// Called on the window thread and from LoadLyrics on host threads.
void MinimizeWithTaskbarButton();

LRESULT CALLBACK LyricsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
