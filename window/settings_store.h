// The plugin's settings: one record under one lock. Any thread reads a whole snapshot;
// every change is written whole through WriteSettings, by the window thread (the file's
// load, the popup menu's toggles, the hotkey's restore, the settings dialog) or by
// PluginInit before it starts that thread, so two writers never meet.
#pragma once

#include <windows.h>

#include "settings_rules.h"
#include "window_placement.h"

// What the store holds: what the settings file holds, and what follows from it.
struct StoredSettings {
    // The rectangle and ExStyle are the ones the file's load read (or a first run's):
    // the save's values while there is no window to read them from.
    SettingsRecord record;
    // LyricsPath names a folder of its own: set by the file's load only for a LyricsPath
    // it read, and by the settings dialog for every one it stores; never by PluginInit.
    bool lyricsPathIsAbsolute;
};

// Any thread: a copy of the whole store, taken under the shared lock. A reader takes
// one copy per operation and keeps no pointer into the store.
StoredSettings ReadSettings();

// The window thread, or PluginInit before it starts that thread: replaces the whole
// store under the exclusive lock. The lock is held only for the copy, never while a
// message is sent or a thread waited for.
void WriteSettings(const StoredSettings& settings);

// A colour as GDI takes it, and back.
COLORREF PackColor(SettingsColor color);
SettingsColor UnpackColor(COLORREF colorRef);

// The lyrics window's last restored rectangle (window_placement.h), in the coordinates of
// GetWindowPlacement: recorded by the window thread whenever the window moves or changes
// size while restored, forgotten by the settings file's load, read by the save at the
// stop; copied in and out under a small lock of its own.
void RecordRestoredRect(ScreenRect rect);
void ForgetRestoredRect();
bool LastRestoredRect(ScreenRect* rect);
