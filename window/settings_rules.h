// The settings record, and the rules of the settings dialog: the hotkey key table and
// the lyrics folder text.
// Pure rules: no Win32 here, so they build and are tested natively too.
#pragma once

#include <cstddef>
#include <cstdint>

// The keys the dialog offers for the hotkey, in the order of its list: the name shown
// (code page 932) and the virtual-key code registered for it.
constexpr int kHotkeyKeyCount = 70;
extern const char* const keyNames[kHotkeyKeyCount];
extern const uint8_t keyCodes[kHotkeyKeyCount];

// The row whose code is virtualKey, or -1 when the table has none.
int HotkeyKeyRow(int32_t virtualKey);

// A folder text becomes a folder prefix: a backslash is appended unless the text is
// empty or its last byte already is 0x5C. Byte-wise, as the lookup joins bytes: a
// double-byte character whose trail byte is 0x5C counts as a backslash. Returns false,
// leaving the text as it is, when the buffer has no room for the backslash.
bool AppendFolderBackslash(char* folder, size_t folderSize);

// True when a LyricsPath names a folder of its own (it does not begin with a dot).
bool IsAbsoluteLyricsPath(const char* lyricsPath);

constexpr int32_t kDefaultPosition = INT32_MIN;  // CW_USEDEFAULT, 0x80000000
constexpr size_t kFontFaceSize = 32;             // at most 31 characters
constexpr size_t kSettingsPathSize = 260;        // at most 259 characters
constexpr size_t kLanguageSettingSize = 8;       // at most 7 characters
constexpr char kDefaultLyricsPath[] = ".\\";       // the track's own folder
constexpr char kDefaultWebLyricsServer[] = "https://lrclib.net";

struct SettingsColor {
    uint8_t red, green, blue;
};

// Everything the file holds, as one record.
struct SettingsRecord {
    int32_t x1, y1, x2, y2;  // the window's restored rectangle
    int32_t TopMost, TaskBar, ModKey, VirKey, FontSize;
    SettingsColor FontColor;
    char FontFace[kFontFaceSize];
    SettingsColor BGColor;
    int32_t ExStyle;  // written for information only; reading drops it
    char LyricsPath[kSettingsPathSize];
    char LyricsMasterPath[kSettingsPathSize];
    int32_t LyricsMasterAutoRun;
    int32_t WideTimeTags;  // 1: the wide reading of time tags (lyrics/wide_tags.h)
    int32_t WebLyricsAuto;  // 1: a track without lyrics has them fetched from the web
    int32_t WordWipe;       // 1 (the default): a line with word times is lit word by word
    char WebLyricsServer[kSettingsPathSize];  // the LRCLIB server's address
    char Language[kLanguageSettingSize];  // "ja" or "en" chooses the interface's; empty: the system's
};
