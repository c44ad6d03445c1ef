// The settings file "pomery_lyrics.cfg" in the host's folder.
#pragma once

#include <windows.h>

#include <cstdint>

// What the window is created with, as the settings file gives it.
struct WindowPlacementSettings {
    int32_t x1, y1, x2, y2;
    DWORD extendedStyle;
};

// Reads the settings file into the settings and sets the check marks of popupMenu.
// Runs on the window thread before the window is created.
WindowPlacementSettings LoadSettings();

// Writes the sixteen lines from the settings and the lyrics window's placement.
void SaveSettings();
