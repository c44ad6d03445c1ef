#include "settings_rules.h"

#include <cstring>

// The arrow names are written as code page 932 bytes, so that the native build and
// the DLL (which converts its literals to code page 932) hold the same text.
const char* const keyNames[kHotkeyKeyCount] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Enter", "Space", "Home", "End",
    "\x81\xa9", "\x81\xaa", "\x81\xa8", "\x81\xab",  // left, up, right, down arrows
    "Num0", "Num1", "Num2", "Num3", "Num4", "Num5", "Num6", "Num7", "Num8", "Num9",
    "Num*", "Num+", "Num-", "Num/",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};

const uint8_t keyCodes[kHotkeyKeyCount] = {
    65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82,
    83, 84, 85, 86, 87, 88, 89, 90,
    48, 49, 50, 51, 52, 53, 54, 55, 56, 57,
    13, 32, 36, 35,
    37, 38, 39, 40,
    96, 97, 98, 99, 100, 101, 102, 103, 104, 105,
    106, 107, 109, 111,
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,
};

int HotkeyKeyRow(int32_t virtualKey) {
    for (int row = 0; row < kHotkeyKeyCount; ++row)
        if (keyCodes[row] == virtualKey) return row;
    return -1;
}

bool AppendFolderBackslash(char* folder, size_t folderSize) {
    size_t length = strlen(folder);
    if (length == 0 || folder[length - 1] == '\\') return true;
    if (length + 2 > folderSize) return false;
    folder[length] = '\\';
    folder[length + 1] = '\0';
    return true;
}

bool IsAbsoluteLyricsPath(const char* lyricsPath) { return lyricsPath[0] != '.'; }
