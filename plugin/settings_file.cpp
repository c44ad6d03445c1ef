#include "settings_file.h"

#include <cstdio>
#include <vector>

#include "../lyrics/file_io.h"
#include "../window/settings_store.h"
#include "../window/window_thread.h"
#include "host_folder.h"
#include "settings_text.h"

namespace {

// Whether the save at the stop may write the file: false when there is no settings path
// (host folder too long), the settings were never read, or the file exists but could not
// be read, so that nothing is written over it. Reset by PluginInit before the window
// thread starts, written by LoadSettings on that thread before it sets its settings
// event, read by PluginQuit after that event (or the thread's end).
bool settingsWriteBack = false;

// Sixteen short lines; a larger file is no settings file of this plugin's.
constexpr size_t kMaxSettingsFileBytes = 1u << 20;

// False when the host's folder gave no room for the plugin's files (SetHostPaths).
bool HostFilePath(const char* name, char (&path)[MAX_PATH]) {
    if (!*hostDir) return false;
    snprintf(path, sizeof path, "%s%s", hostDir, name);
    return true;
}

bool SettingsFilePath(char (&path)[MAX_PATH]) { return HostFilePath("pomery_lyrics.cfg", path); }

// A file that could not be read in full is kept beside it, as it was, before the save at
// the stop writes the settings over it: what the user wrote there is not lost.
void KeepUnreadFile(const std::vector<char>& text) {
    char path[MAX_PATH];
    if (HostFilePath("pomery_lyrics.cfg.bak", path))
        WriteWholeFile(path, text.data(), static_cast<DWORD>(text.size()));
}

bool FileExists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ||
           (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND);
}

// The file's text over the settings.
void ReadSettingsText(const std::vector<char>& text, StoredSettings* settings) {
    SettingsRecord& record = settings->record;
    const SettingsTextRead read = ParseSettingsText(text.data(), text.size(), &record);
    if (!read.whole) KeepUnreadFile(text);
    // A minimised window's rectangle, saved by an older version, is no place to open at.
    if (IsIconicRect({record.x1, record.y1, record.x2, record.y2})) SetDefaultRectangle(&record);
    if (ReadAbsoluteLyricsPath(record, read)) settings->lyricsPathIsAbsolute = true;
}

// Reads the file over the settings; true when the save at the stop may write it.
bool ReadSettingsFile(StoredSettings* settings) {
    char path[MAX_PATH];
    if (!SettingsFilePath(path)) return false;
    std::vector<char> text;
    if (!ReadWholeFile(path, FILE_SHARE_READ | FILE_SHARE_WRITE, kMaxSettingsFileBytes, &text)) {
        // A first run writes the file at the stop; a file that is there but could not
        // be read (held by another program, too large) keeps what it holds.
        if (FileExists(path)) return false;
        // A new install reads time tags widely, as most downloaded lyrics need; a
        // settings file of sixteen lines (an install from before) keeps the strict reading.
        settings->record.WideTimeTags = 1;
        return true;
    }
    ReadSettingsText(text, settings);
    return true;
}

}  // namespace

void ForgetSettingsFile() { settingsWriteBack = false; }

// Without a file read, the system chooses the window's place and size; the settings keep
// their values. The window follows TopMost, the first one too (PlacementOf), so that the
// TopMost the stop writes is the one the user saw.
void LoadSettings() {
    ForgetRestoredRect();
    StoredSettings settings = ReadSettings();
    SetDefaultRectangle(&settings.record);
    settings.record.ExStyle = 0;
    settingsWriteBack = ReadSettingsFile(&settings);
    WriteSettings(settings);
}

void SaveSettings() {
    char path[MAX_PATH];
    if (!settingsWriteBack || !SettingsFilePath(path)) return;
    // Without a window (a stop before it was made) the file's own values go back.
    SettingsRecord settings = ReadSettings().record;
    const ScreenRect readAtStart = {settings.x1, settings.y1, settings.x2, settings.y2};
    HWND window = lyricsWindow.load(std::memory_order_acquire);
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    const bool haveNormal = window && GetWindowPlacement(window, &placement);
    if (window) settings.ExStyle = GetWindowLongA(window, GWL_EXSTYLE);
    const RECT& normal = placement.rcNormalPosition;
    ScreenRect lastRestored;
    const bool haveLastRestored = LastRestoredRect(&lastRestored);
    const ScreenRect saved = RectToSave(haveNormal, {normal.left, normal.top, normal.right, normal.bottom},
                                        haveLastRestored, lastRestored, readAtStart);
    settings.x1 = saved.left;
    settings.y1 = saved.top;
    settings.x2 = saved.right;
    settings.y2 = saved.bottom;
    std::string text = FormatSettingsText(settings);
    WriteWholeFile(path, text.data(), static_cast<DWORD>(text.size()));
}
