// Rules of the settings dialog: the hotkey key table and the lyrics folder text.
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
