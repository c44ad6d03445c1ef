// The errors the user sees: each a plain box (MB_OK, no icon) with the caption "エラー"
// ("Error" in English), in the language of the interface.
#pragma once

#include <windows.h>

#include "ui_language.h"

// Shows the box modally; a null owner gives an ownerless box. With a path, the text is
// followed by it.
void ShowErrorBox(HWND owner, UiText text);
void ShowErrorBox(HWND owner, UiText text, const wchar_t* path);
