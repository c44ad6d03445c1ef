#include "settings_file.h"

#include <cstdio>
#include <vector>

#include "../resources/resource.h"
#include "../window/window_thread.h"
#include "file_io.h"
#include "plugin_state.h"

namespace {

// Sixteen short lines; a larger file is no settings file of this plugin's.
constexpr size_t kMaxSettingsFileBytes = 1u << 20;

void SettingsFilePath(char (&path)[MAX_PATH]) {
    snprintf(path, sizeof path, "%spomery_lyrics.cfg", hostDir);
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
    return extendedStyle;
}

}  // namespace

WindowPlacementSettings LoadSettings() {
    char path[MAX_PATH];
    SettingsFilePath(path);
    SettingsRecord settings = CurrentSettings();
    std::vector<char> text;
    if (!ReadWholeFile(path, FILE_SHARE_READ | FILE_SHARE_WRITE, kMaxSettingsFileBytes, &text))
        return {kDefaultPosition, kDefaultPosition, 0, 0, 0};

    int entriesRead = ParseSettingsText(text.data(), text.size(), &settings);
    ApplySettings(settings);
    if (entriesRead >= kEntriesThroughLyricsPath && IsAbsoluteLyricsPath(settings.LyricsPath))
        lyricsPathIsAbsolute = 1;
    DWORD extendedStyle = ApplyToggleMarks();
    return {settings.x1, settings.y1, settings.x2, settings.y2, extendedStyle};
}

void SaveSettings() {
    SettingsRecord settings = CurrentSettings();
    HWND window = lyricsWindow.load(std::memory_order_acquire);
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (window && GetWindowPlacement(window, &placement)) {
        settings.x1 = placement.rcNormalPosition.left;
        settings.y1 = placement.rcNormalPosition.top;
        settings.x2 = placement.rcNormalPosition.right;
        settings.y2 = placement.rcNormalPosition.bottom;
        settings.ExStyle = GetWindowLongA(window, GWL_EXSTYLE);
    } else {
        // No window yet: keep the system's choice of place for the next start.
        settings.ExStyle = 0;
    }

    char path[MAX_PATH];
    SettingsFilePath(path);
    std::string text = FormatSettingsText(settings);
    WriteWholeFile(path, text.data(), static_cast<DWORD>(text.size()));
}
