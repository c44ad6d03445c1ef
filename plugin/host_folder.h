// The host's folder and the plugin's files in it.
#pragma once

#include <windows.h>

// Written by PluginInit (SetHostPaths) before the window thread starts, which orders
// them before everything it does; read-only while the plugin runs. Both are empty when
// the host's folder leaves no room for the plugin's file names: nothing is read or
// written there then.
extern char hostDir[MAX_PATH];          // ends with a backslash
extern char scratchFilePath[MAX_PATH];  // "pomery_lyrics.dat" in it
