// The interface in the language it is shown in: its texts, and its resources found in
// that language explicitly, since the system (and Wine, which ignores
// SetThreadUILanguage) would pick them by the user's UI language alone.
#pragma once

#include <windows.h>

#include "ui_texts.h"

// Any thread: by the user's UI language and the setting Language (ChooseUiLanguage).
UiLanguage CurrentUiLanguage();

// A text of the interface in that language.
const wchar_t* UiString(UiText text);

// The resource of that type and name in that language; null when the module has none.
const void* UiResource(const wchar_t* type, const wchar_t* name);
