#include "settings_file.h"

#include <cstdio>
#include <vector>

#include "../resources/resource.h"
#include "../window/window_thread.h"
#include "../lyrics/file_io.h"
#include "plugin_state.h"

namespace {

// Sixteen short lines; a larger file is no settings file of this plugin's.
constexpr size_t kMaxSettingsFileBytes = 1u << 20;

// False when the host's folder gave no room for the plugin's files (SetHostPaths).
bool SettingsFilePath(char (&path)[MAX_PATH]) {
    if (!*hostDir) return false;
    snprintf(path, sizeof path, "%spomery_lyrics.cfg", hostDir);
    return true;
}

bool FileExists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ||
           (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND);
}

// The extended style and the check marks follow TopMost and TaskBar; only the
// values named here change anything, others leave the resource's marks alone.
DWORD ApplyToggleMarks() {
    DWORD extendedStyle = 0;
    if (TopMost == 1) {
        extendedStyle |= WS_EX_TOPMOST;
        CheckMenuItem(popupMenu, IDM_TOPMOST, MF_BYCOMMAND | MF_CHECKED);
    }
    if (TaskBar == 0) {
        extendedStyle |= WS_EX_TOOLWINDOW;
        SetTaskbarButton(nullptr, false);
    }
    if (LyricsMasterAutoRun == 1) CheckMenuItem(popupMenu, IDM_AUTOSEARCH, MF_BYCOMMAND | MF_CHECKED);
    if (WideTimeTags == 1) CheckMenuItem(popupMenu, IDM_WIDETIMETAGS, MF_BYCOMMAND | MF_CHECKED);
    if (WebLyricsAuto == 1) CheckMenuItem(popupMenu, IDM_WEBLYRICSAUTO, MF_BYCOMMAND | MF_CHECKED);
    return extendedStyle;
}

// A new install reads time tags widely, as most downloaded lyrics need; a settings
// file of sixteen lines (an install from before) keeps the strict reading.
void StartNewInstall() {
    WideTimeTags = 1;
    CheckMenuItem(popupMenu, IDM_WIDETIMETAGS, MF_BYCOMMAND | MF_CHECKED);
}

}  // namespace

WindowPlacementSettings LoadSettings() {
    const WindowPlacementSettings firstRun = {kDefaultPosition, kDefaultPosition, 0, 0, 0};
    settingsFileState = {false, firstRun.x1, firstRun.y1, firstRun.x2, firstRun.y2, 0};
    ForgetRestoredRect();
    char path[MAX_PATH];
    if (!SettingsFilePath(path)) return firstRun;
    SettingsRecord settings = CurrentSettings();
    std::vector<char> text;
    if (!ReadWholeFile(path, FILE_SHARE_READ | FILE_SHARE_WRITE, kMaxSettingsFileBytes, &text)) {
        // A first run writes the file at the stop; a file that is there but could not
        // be read (held by another program, too large) keeps what it holds.
        settingsFileState.writeBack = !FileExists(path);
        if (settingsFileState.writeBack) StartNewInstall();
        return firstRun;
    }

    int entriesRead = ParseSettingsText(text.data(), text.size(), &settings);
    // A minimised window's rectangle, saved by an older version, is no place to open at.
    if (IsIconicRect({settings.x1, settings.y1, settings.x2, settings.y2})) {
        settings.x1 = firstRun.x1;
        settings.y1 = firstRun.y1;
        settings.x2 = firstRun.x2;
        settings.y2 = firstRun.y2;
    }
    ApplySettings(settings);
    if (entriesRead >= kEntriesThroughLyricsPath && IsAbsoluteLyricsPath(settings.LyricsPath))
        lyricsPathIsAbsolute = 1;
    DWORD extendedStyle = ApplyToggleMarks();
    settingsFileState = {true, settings.x1, settings.y1, settings.x2, settings.y2, settings.ExStyle};
    return {settings.x1, settings.y1, settings.x2, settings.y2, extendedStyle};
}

void SaveSettings() {
    char path[MAX_PATH];
    if (!settingsFileState.writeBack || !SettingsFilePath(path)) return;
    SettingsRecord settings = CurrentSettings();
    // Without a window (a stop before it was made) the file's own values go back.
    const ScreenRect readAtStart = {settingsFileState.x1, settingsFileState.y1, settingsFileState.x2,
                                    settingsFileState.y2};
    settings.ExStyle = settingsFileState.exStyle;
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
