// Support for tests that drive the real DLL as the player would.
//
// Each such test runs again in a child process whose executable is a copy of this
// test program in a fresh folder: the plugin takes that folder as the host's folder
// (settings file, scratch file). Hotkeys and window activation are shared by all
// processes of a Wine desktop, so these tests run one at a time (see the build).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../support/named_cases.h"
#include "plugin_host.h"

bool IsTestChild();
// True under Wine (its ntdll has wine_get_version): where Wine and Windows are known to
// differ, a test asserts the behaviour of the system it runs on.
bool RunningUnderWine();
// With a length, the host's folder is made that long (its final backslash included)
// with nested folders inside the fresh one.
void RunCurrentTestInFreshHostFolder(size_t folderLength = 0);

// A child run leaves a mark in its folder as its tests end: a child that Wine's own
// crash took down reports no exit code of its own, and counts as failed without it.
void MarkChildFinished();

#define RUN_IN_FRESH_HOST_FOLDER() RUN_IN_FRESH_HOST_FOLDER_OF_LENGTH(0)

#define RUN_IN_FRESH_HOST_FOLDER_OF_LENGTH(length)      \
    do {                                                \
        if (!IsTestChild()) {                           \
            RunCurrentTestInFreshHostFolder(length);    \
            return;                                     \
        }                                               \
    } while (0)

// The DLL under test; it lies outside the host's folder.
std::string PluginDllPath();
// The bytes of a tagged track that make-tag-fixtures.sh made beside the DLL under test
// (in the build and in the test pack alike); empty when it is not there.
std::string TagFixtureBytes(const std::string& name);
std::string HostFolderPath();
void WriteHostFile(const std::string& name, const std::string& bytes);
bool ReadHostFile(const std::string& name, std::string* bytes);
bool HostFileExists(const std::string& name);

constexpr char kSettingsFile[] = "pomery_lyrics.cfg";

// The host's folder holds a music folder; a track file itself need not exist, only
// the lyrics files beside it.
std::string TrackPath(const std::string& name);
void WriteMusicFile(const std::string& name, const std::string& bytes);
// The music folder in UTF-16, and a file of it by a name that code page 932 may not hold
// ("노래\사랑.lrc"), with the folders it lies in.
std::wstring WideMusicFolder();
void WriteRealMusicFile(const std::wstring& name, const std::string& bytes);

std::string Number(long value);

// A timed lyrics file of lineCount lines: line i reads "line i" and starts at i seconds.
std::string TimedLyrics(int lineCount);

// The sixteen lines of a settings file with the given values; the ones not set are
// the defaults of a first start. A seventeenth, WideTimeTags, only when it is given.
struct SettingsText {
    std::string x1 = "100", y1 = "120", x2 = "500", y2 = "420";
    std::string topMost = "1", taskBar = "1", modKey = "2", virKey = "13", fontSize = "14";
    std::string fontColor = "0,0,0", fontFace = "MS UI Gothic", bgColor = "255,255,255";
    std::string exStyle = "0", lyricsPath = ".\\", lyricsMasterPath = "C:\\LyricsMaster\\ExtSupport.js";
    std::string autoRun = "0";
    std::string wideTimeTags;  // empty: no such line

    std::string Text() const;
};

// Runs this test program with the given arguments as a helper process.
HANDLE StartHelperProcess(const std::string& arguments);
// The helper modes, run from main() before the tests.
bool RunHelperMode(int argc, char** argv, int* exitCode);

// Another process that holds something until it is released: a hotkey
// ("--hold-hotkey MOD VK"), a file opened for exclusive reading ("--hold-file PATH") or
// one opened for reading and writing, sharing both but not deletion ("--share-file PATH").
struct HeldByHelper {
    HANDLE process = nullptr, ready = nullptr, release = nullptr;
};
// Returns once the helper holds it (or failed to).
bool StartHolding(const std::string& what, HeldByHelper* holder);
// Releases it; returns the helper's exit code, 0 when it did hold it.
DWORD StopHolding(HeldByHelper* holder);

// The plugin loaded and started, with its lyrics window shown.
struct PluginSession {
    LoadedPlugin plugin = {};
    HWND window = nullptr;
};
::testing::AssertionResult StartPlugin(PluginSession* session);
// Stops the plugin (expecting 0) and unloads it. StartPlugin lays Windows' thread
// rules over the DLL (windows_rules.h); StopPlugin expects no call to have broken them.
void StopPlugin(PluginSession* session);

// Returns once the window has reached the shown state that what was sent or posted to
// it before asks: its thread has handled all of it, and no fade is under way. False
// after the timeout.
bool WaitForShownState(HWND window);

// Reports of increasing positions on one stream, each followed by the selection it
// leaves in the list.
struct Report {
    int64_t position;
    int selection;
};
void ExpectReports(const PluginSession& session, uint32_t streamId, const std::vector<Report>& reports);

// A visible top-level window of this process with this class that the condition
// (when given) accepts, or null.
HWND FindVisibleWindow(const char* className,
                       const std::function<bool(HWND)>& accepted = nullptr);
// A visible dialog ("#32770") of this process with this caption, or null after the timeout.
HWND WaitForDialog(const char* caption, DWORD timeoutMs);
// The text of a message box.
std::string MessageBoxText(HWND box);
std::string WindowText(HWND window);

// The font a window uses (WM_GETFONT), the colour of a solid brush, the screen's
// vertical resolution.
LOGFONTA WindowFont(HWND window);
COLORREF BrushColor(HBRUSH brush);
int ScreenPixelsPerInch();

// Waits until the condition holds; false after the timeout.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs);
// The value of a "key = value" line of a settings file's text, or "(missing)".
std::string SettingsValue(const std::string& text, const char* key);
// Names the cases of a table in the test names by their member "name".
using test_support::CaseName;
// Writes the settings file, then starts the plugin.
::testing::AssertionResult StartPluginWithSettings(const SettingsText& settings, PluginSession* session);
// The value of a key in the settings file that the plugin wrote.
std::string SavedSetting(const char* key);

// An error box with this text, caption "エラー", one OK button and no icon, owned by
// `owner`; it is left open and returned in *shown.
::testing::AssertionResult ErrorBoxIsShown(HWND owner, const std::string& text, HWND* shown);
// Presses the box's OK button and waits until it is gone.
void CloseBox(HWND box);
