// The window thread and the lyrics window it owns.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "settings_store.h"

// What the plugin gives the window thread as it starts it: written by PluginInit before
// CreateThread, which orders it before everything the thread does, and read-only while
// the thread runs. The plugin's door is a procedure, so that window/ calls into the
// road of a track without including it.
struct WindowThreadStart {
    HANDLE settingsLoaded;  // set once the settings are read and the thread has its queue
    // The road of the track loaded last, again, on the window thread.
    void (*reloadLyrics)();
};
extern WindowThreadStart windowStart;

// The lyrics window: null until the window thread has built everything the window
// needs, then stored (release) once; loaded (acquire) by every reader, which then also
// sees what the window thread wrote before it. PluginInit clears it before the thread starts.
extern std::atomic<HWND> lyricsWindow;

// Window thread only, or any thread once lyricsWindow is loaded: written before the
// window is published. listBoxProc is the list box's own procedure; popupMenu's marks
// are changed by the window thread only.
extern WNDPROC listBoxProc;
extern HMENU popupMenu;

// Window thread only: the list's font, made at start, replaced by the settings dialog
// (which deletes the one it replaces), deleted as the thread ends.
extern HFONT listFont;

// This DLL's module: its resources, and the reference a thread of its own holds.
HINSTANCE PluginModule();

// The lyrics window's global hotkey; it belongs to the window thread, which registers
// it at start and unregisters it when the window is destroyed.
constexpr int kHotkeyId = 0;

// Posted to the lyrics window when a search thread could not be started: the window
// thread shows the box (search.h). Numbered apart from lyrics_list.h's messages.
constexpr UINT kSearchNotStartedMessage = WM_APP + 16;

// Window thread, once the settings are read (LoadSettings). Builds the lyrics window as
// the settings place it, publishes it in lyricsWindow and runs the thread's message
// loop; returns the exit code of the WM_QUIT that ended it. At its end it frees the
// window's font, brush and menu.
DWORD WindowThreadMain();

// A host thread (PluginQuit), never the window thread. Ends the window thread: a
// published window is destroyed through its procedure, which gives back the hotkey;
// before that (the hotkey error box may be open) the thread is asked to quit as soon as
// its window is built. The caller then waits for the thread.
void AskWindowThreadToEnd(DWORD windowThreadId);

// Window thread. Minimises the lyrics window after giving it a taskbar button when it
// has none; a fade under way ends first.
void MinimizeWithTaskbarButton();

// Window thread. The taskbar-button state: item 102 checked, no WS_EX_TOOLWINDOW and
// TaskBar 1 go together, and this is the one place that changes them. A fade under way
// ends first. The window is left hidden with its new extended style (hiding it around
// the change is what makes the taskbar take it); the caller shows it again.
void SetTaskbarButton(HWND window, bool withButton);

// Window thread. Draws the popup menu's marks from the settings: items 101 (the window
// top-most), 102 (TaskBar not 0), 104 (LyricsMasterAutoRun 1), 107 (WideTimeTags 1) and
// 108 (WebLyricsAuto 1).
void DrawMenuMarks(const StoredSettings& settings);

// Window thread: every change of the settings once the thread runs. Writes them
// (WriteSettings) and draws the marks from what it wrote.
void ChangeSettings(const StoredSettings& settings);

// Window thread. The character height in pixels of a font of `points` points on the
// window's device; sizes beyond kMaxFontPoints (window_placement.h) are taken as it.
int FontHeightForPoints(HWND window, int32_t points);

LRESULT CALLBACK LyricsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Window thread, as it ends: the list's background brush goes; the next run's window
// makes its own at its first paint.
void ReleaseListColors();
