/*
 * The text's type picks the box: ANSI code page or UTF-16.
 */
#include "error_box.h"

void ShowErrorBox(HWND owner, const char* text) { MessageBoxA(owner, text, "エラー", MB_OK); }

void ShowErrorBox(HWND owner, const wchar_t* text) { MessageBoxW(owner, text, L"エラー", MB_OK); }
