/*
 * Wording and caption come from UiString; a path is joined on in a buffer that lives until
 * MessageBoxW returns.
 */
#include "error_box.h"

#include <cwchar>
#include <vector>

void ShowErrorBox(HWND owner, UiText text) {
    MessageBoxW(owner, UiString(text), UiString(UiText::ErrorCaption), MB_OK);
}

void ShowErrorBox(HWND owner, UiText text, const wchar_t* path) {
    const wchar_t* start = UiString(text);
    // One more unit for the terminator, which wcslen leaves out.
    std::vector<wchar_t> message(wcslen(start) + wcslen(path) + 1);
    wcscpy(message.data(), start);
    wcscat(message.data(), path);
    MessageBoxW(owner, message.data(), UiString(UiText::ErrorCaption), MB_OK);
}
