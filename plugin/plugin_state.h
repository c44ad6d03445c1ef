// All of the plugin's state: one set of process-wide variables for the module,
// grouped by who may touch them and how that is kept safe (docs/threads.md).
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "../window/window_placement.h"
#include "settings_text.h"

// --- Host threads, under stateLock ---------------------------------------------------
// stateLock is created by DllMain and taken only by host threads, each time for the
// whole body of PluginInit, PluginQuit, TrackOpen, TrackClose and TrackProgress.
extern CRITICAL_SECTION stateLock;
extern int32_t active;
extern uint32_t currentStreamId;
extern int64_t lastPosition;
extern int32_t nextLine;
// The start times of the lines on screen (plugin/line_times.h is their one door),
// and the generation of the list they belong to.
extern std::vector<int32_t> LineTimes;
extern uint32_t lineTimesGeneration;
extern HANDLE windowThread;
extern HFONT listFont;  // also replaced by the window thread; deleted after it ended
extern int32_t comInitialized;

// The highlight a report gave and the window has not selected yet (window/lyrics_list.h):
// the line and its list's generation in one word, stored by host threads under
// stateLock; whether the window's step for it is posted; and, window thread only, the
// word the step selected last.
struct PendingHighlight {
    std::atomic<uint64_t> reported;
    std::atomic<bool> stepPosted;
    uint64_t applied;
};
extern PendingHighlight pendingHighlight;

// --- Window thread only ----------------------------------------------------------------
extern HBRUSH backgroundBrush;
extern uint8_t recolorPending;
// Counts the contents the list has been given; never reset (window/lyrics_list.h).
extern uint32_t listGeneration;

// --- Set before the window thread starts ---------------------------------------------
// Written by DllMain or PluginInit before CreateThread, which orders them before
// everything the new thread does; read-only while it runs.
extern HINSTANCE moduleInstance;
extern char hostDir[MAX_PATH];
extern char tempTextPath[MAX_PATH];
extern DWORD windowThreadId;
extern HANDLE settingsLoadedEvent;  // set by the window thread once it read the settings

// --- Written by the window thread before settingsLoadedEvent -------------------------
// What LoadSettings found, for the save at the stop; PluginInit resets it before the
// thread starts, PluginQuit reads it after the event (or the thread's end).
struct SettingsFileState {
    // false: there is no settings path (host folder too long), the settings were never
    // read, or the file exists but could not be read; then nothing is written over it.
    bool writeBack;
    // The rectangle and ExStyle as read (or the first run's), written back while there
    // is no window to read them from.
    int32_t x1, y1, x2, y2;
    int32_t exStyle;
};
extern SettingsFileState settingsFileState;

// --- Published once by the window thread -----------------------------------------------
// Stored (release) after everything the window needs is built; loaded (acquire) by
// every reader, which then also sees the values the window thread wrote before it.
extern std::atomic<HWND> lyricsWindow;
extern WNDPROC listBoxProc;  // written before the window is published
extern HMENU menuResource;   // written before the window is published
extern HMENU popupMenu;      // written before the window is published; its marks are
                             // changed by single user32 calls from either thread

// --- Any thread ----------------------------------------------------------------------
// Settings. The 32-bit ones are read and written whole.
extern std::atomic<int32_t> TopMost;
extern std::atomic<int32_t> TaskBar;
extern std::atomic<int32_t> ModKey;
extern std::atomic<int32_t> VirKey;
extern std::atomic<int32_t> FontSize;
extern std::atomic<int32_t> LyricsMasterAutoRun;
extern std::atomic<int32_t> WideTimeTags;
extern std::atomic<int32_t> WebLyricsAuto;
extern std::atomic<int32_t> lyricsPathIsAbsolute;
// Colours as the COLORREF red + green * 256 + blue * 65536, written whole.
extern std::atomic<uint32_t> FontColor;
extern std::atomic<uint32_t> BGColor;
// Text settings: read and written only through the two helpers below.
extern char FontFace[kFontFaceSize];
extern char LyricsPath[kSettingsPathSize];
extern char LyricsMasterPath[kSettingsPathSize];
extern char WebLyricsServer[kSettingsPathSize];

// Copy a text setting out or in under a small lock of its own, which is never held
// while a window message is sent or a thread is waited for.
void ReadTextSetting(const char* setting, char* copy, size_t copySize);
void WriteTextSetting(char* setting, size_t settingSize, const char* value);

// What the last lyrics lookup used, written by LoadLyrics on either thread and read
// by the clipboard capture; copied out and in whole under a small lock of its own.
// The folder and the base name are kept in UTF-16: they come from the track's real
// file, whose name code page 932 may not hold, and the capture proposes them as they
// are. The track's path stays the ANSI path the host gave; a reload finds the real file
// from it again.
struct LookupPaths {
    wchar_t lyricsFolder[MAX_PATH];
    wchar_t trackBaseName[MAX_PATH];
    char lastLoadedTrackPath[MAX_PATH];
};
LookupPaths ReadLookupPaths();
void WriteLookupPaths(const LookupPaths& paths);

// The lyrics window's last restored rectangle (window_placement.h), in the coordinates of
// GetWindowPlacement: recorded by the window thread whenever the window moves or changes
// size while restored, forgotten by LoadSettings, read by SaveSettings; copied in and out
// under a small lock of its own.
void RecordRestoredRect(ScreenRect rect);
void ForgetRestoredRect();
bool LastRestoredRect(ScreenRect* rect);

// A stop that came before the window was published (docs/threads.md).
extern std::atomic<bool> quitRequested;

// The settings as one record, and back.
SettingsRecord CurrentSettings();
void ApplySettings(const SettingsRecord& settings);

uint32_t PackColor(SettingsColor color);
SettingsColor UnpackColor(uint32_t colorRef);
