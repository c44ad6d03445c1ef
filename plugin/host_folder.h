// The host's folder and the plugin's files in it.
#pragma once

#include <windows.h>

// Written by PluginInit (SetHostPaths) before the window thread starts, which orders
// it before everything it does; read-only while the plugin runs. Empty when the host's
// folder leaves no room for the plugin's file names: nothing is read or written there
// then (the scratch file's path, window/fill_work.h, is empty too).
extern char hostDir[MAX_PATH];  // ends with a backslash
