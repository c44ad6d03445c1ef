#include "ui_language.h"

#include "settings_store.h"
#include "window_thread.h"

UiLanguage CurrentUiLanguage() {
    return ChooseUiLanguage(GetUserDefaultUILanguage(), ReadSettings().record.Language);
}

const wchar_t* UiString(UiText text) {
    return reinterpret_cast<const wchar_t*>(UiTextOf(text, CurrentUiLanguage()));
}

// A loaded resource stays as long as the module; nothing is freed.
const void* UiResource(const wchar_t* type, const wchar_t* name) {
    HRSRC found = FindResourceExW(PluginModule(), type, name, LangIdOf(CurrentUiLanguage()));
    HGLOBAL loaded = found ? LoadResource(PluginModule(), found) : nullptr;
    return loaded ? LockResource(loaded) : nullptr;
}
