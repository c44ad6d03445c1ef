// The errors the user sees: each a plain box (MB_OK, no icon) with the caption "エラー".
#pragma once

#include <windows.h>

constexpr char kHotkeyInUseText[] = "ホットキーがかぶってます！";

// Shows the box modally; a null owner gives an ownerless box.
void ShowErrorBox(HWND owner, const char* text);
