// The export and the six callbacks of the descriptor. The host calls them with the
// standard calling convention, so each argument list's size is part of the interface.
// They run on host threads; all but VISGetPluginInfo and PluginAbout hold stateLock
// for their whole body, and may wait for the window thread while they hold it.
#pragma once

#include <windows.h>

#include <cstdint>

extern "C" int32_t __stdcall VISGetPluginInfo(void* hostBuffer);

int32_t __stdcall PluginInit(int32_t unused1, int32_t unused2);
int32_t __stdcall PluginQuit();
// 32 bytes of arguments: the stream, the track's path and 24 bytes the plugin ignores.
int32_t __stdcall TrackOpen(uint32_t streamId, const char* trackPath, uint32_t, uint32_t,
                            uint32_t, uint32_t, uint32_t, uint32_t);
int32_t __stdcall TrackClose(uint32_t streamId);
int32_t __stdcall TrackProgress(uint32_t streamId, int64_t positionMs);
int32_t __stdcall PluginAbout(HWND owner);

// The window thread's start routine (window/window_thread.h).
DWORD WINAPI WindowThreadEntry(void* unused);
