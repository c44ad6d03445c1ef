#include "error_box.h"

void ShowErrorBox(HWND owner, const char* text) { MessageBoxA(owner, text, "エラー", MB_OK); }
