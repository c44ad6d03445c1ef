// All of the plugin's state: one set of process-wide variables for the module.
// How each one is made safe between threads is written down in docs/threads.md.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "settings_text.h"

// Settings. The 32-bit ones are read and written whole from any thread.
extern std::atomic<int32_t> TopMost;
extern std::atomic<int32_t> TaskBar;
extern std::atomic<int32_t> ModKey;
extern std::atomic<int32_t> VirKey;
extern std::atomic<int32_t> FontSize;
extern std::atomic<int32_t> LyricsMasterAutoRun;
extern std::atomic<int32_t> lyricsPathIsAbsolute;
// Colours as the COLORREF red + green * 256 + blue * 65536, written whole.
extern std::atomic<uint32_t> FontColor;
extern std::atomic<uint32_t> BGColor;
// Text settings: read and written only through the two helpers below.
extern char FontFace[kFontFaceSize];
extern char LyricsPath[kSettingsPathSize];
extern char LyricsMasterPath[kSettingsPathSize];

// Copies a text setting out or in under a small lock of its own, which is never
// held while a window message is sent or a thread is waited for.
void ReadTextSetting(const char* setting, char* copy, size_t copySize);
void WriteTextSetting(char* setting, size_t settingSize, const char* value);

// Paths. hostDir and tempTextPath are set by PluginInit before the window thread
// starts; the three lookup fields are written by LoadLyrics.
extern char hostDir[MAX_PATH];
extern char tempTextPath[MAX_PATH];
extern char lyricsFolder[MAX_PATH];
extern char trackBaseName[MAX_PATH];
extern char lastLoadedTrackPath[MAX_PATH];

// Track state, guarded by stateLock.
extern CRITICAL_SECTION stateLock;
extern int32_t active;
extern uint32_t currentStreamId;
extern int64_t lastPosition;
extern int32_t nextLine;
extern std::vector<int32_t> LineTimes;

// Windows, handles and flags.
extern HINSTANCE moduleInstance;
extern HANDLE windowThread;
extern DWORD windowThreadId;
extern std::atomic<HWND> lyricsWindow;  // published once by the window thread
extern WNDPROC listBoxProc;
extern HMENU menuResource;
extern HMENU popupMenu;
extern HFONT listFont;
extern HBRUSH backgroundBrush;
extern uint8_t recolorPending;
extern int32_t comInitialized;

// Start-up and stop of the window thread (see docs/threads.md).
extern HANDLE settingsLoadedEvent;     // set once the thread has read the settings file
extern std::atomic<bool> quitRequested;

// The settings as one record, and back.
SettingsRecord CurrentSettings();
void ApplySettings(const SettingsRecord& settings);

uint32_t PackColor(SettingsColor color);
SettingsColor UnpackColor(uint32_t colorRef);
