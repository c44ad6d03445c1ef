// The reference host: loads the plugin DLL the way the player does, calls its
// descriptor's callbacks with the exact argument sizes, and reads the lyrics window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The descriptor as the player reads it: 44 bytes, little-endian, no padding.
#pragma pack(push, 1)
struct HostPluginInfo {
    uint32_t headerValue;
    const char* pluginName;
    const char* authorName;
    const char* description;
    const char* webPage;
    const void* slots[6];
};
#pragma pack(pop)
static_assert(sizeof(HostPluginInfo) == 44, "the descriptor is 44 bytes");

enum PluginSlot { kOnInit, kOnQuit, kOnOpen, kOnClose, kOnProgress, kOnAbout };

struct LoadedPlugin {
    HMODULE module;
    HostPluginInfo info;
};

// Loads the DLL and reads its descriptor through VISGetPluginInfo.
bool LoadPlugin(const char* dllPath, LoadedPlugin* plugin);
void UnloadPlugin(LoadedPlugin* plugin);

// Calls a slot as a stdcall function with the given 32-bit argument words (first
// word at the lowest address). *stackOffset is how far the stack pointer moved
// across the call: 0 when the callee removed exactly its arguments.
int32_t CallSlot(const LoadedPlugin& plugin, PluginSlot slot, const uint32_t* words, int count,
                 int32_t* stackOffset);

// The callbacks with the player's argument lists. Each call whose stack did not
// balance is counted in unbalancedCalls.
extern int unbalancedCalls;
int32_t HostInit(const LoadedPlugin& plugin);
int32_t HostQuit(const LoadedPlugin& plugin);
int32_t HostTrackOpen(const LoadedPlugin& plugin, uint32_t streamId, const char* trackPath);
int32_t HostTrackClose(const LoadedPlugin& plugin, uint32_t streamId);
int32_t HostTrackProgress(const LoadedPlugin& plugin, uint32_t streamId, int64_t positionMs);
int32_t HostAbout(const LoadedPlugin& plugin, HWND owner);

// The lyrics window of this process (class ListBox, title "pomery lyrics" or that with
// a hint after a blank), or null.
HWND FindLyricsWindow();
// Waits until the lyrics window is published and shown; null after the timeout.
HWND WaitForLyricsWindow(DWORD timeoutMs);

// The list's lines read with the ANSI messages (code page 932), or with the Unicode ones.
std::vector<std::string> ListLines(HWND window);
std::vector<std::wstring> ListLinesW(HWND window);
int ListSelection(HWND window);
int ListTopIndex(HWND window);
// Returns once the list's thread has handled what was posted to the list before the
// call (the drawing of a highlight): posts a mark behind it, the list's horizontal
// extent, and waits until the list holds it. False after the timeout.
bool WaitForPostedMessages(HWND list, DWORD timeoutMs = 10000);

// What the window shows, for people: lines, selection, top index and styles.
std::string DescribeLyricsWindow(HWND window);

// Answers DDE requests as the player does for its current track: service "PomeryHost",
// topic "fileinfo", items "Artist" and "Title" in CF_TEXT, with these values, on a
// thread of its own for the rest of the process. False when it could not start.
bool StartTrackInfoServer(const std::string& artist, const std::string& title);

// Opens the clipboard with this owner, empties it and puts the text on it in CF_TEXT,
// or in CF_UNICODETEXT.
bool PutTextOnClipboard(HWND owner, const std::string& text);
bool PutUnicodeTextOnClipboard(HWND owner, const std::wstring& text);

// A visible dialog ("#32770") owned by this window, or null after the timeout. With a
// control id, only a dialog holding that control counts (a message box of the same
// owner does not).
HWND WaitForOwnedDialog(HWND owner, DWORD timeoutMs, int requiredControl = 0);

// The folder of this process's executable, ending with a backslash.
std::string ExecutableFolder();

// Converts code page 932 text, or UTF-16 text, to UTF-8 for a Linux terminal.
std::string Cp932ToUtf8(const std::string& text);
std::string WideToUtf8(const std::wstring& wide);

// Between the ANSI code page and UTF-16 as the player converts a track's path: the
// system code page, with its default character and best fit ("??.mp3" for "사랑.mp3").
std::wstring AnsiToWide(const std::string& ansi);
std::string PlayerAnsiPath(const std::wstring& path);
