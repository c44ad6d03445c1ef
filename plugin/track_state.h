// The track callbacks' state, kept by plugin/ alone (docs/threads.md).
#pragma once

#include <windows.h>

#include <cstdint>

// Created by DllMain; taken only by host threads, each time for the whole body of
// PluginInit, PluginQuit, TrackOpen, TrackClose and TrackProgress. The window thread
// never waits for it.
extern CRITICAL_SECTION stateLock;

// Host threads, under stateLock: whether the plugin runs (PluginInit to PluginQuit), and
// the stream whose reports are followed (0: none).
extern int32_t active;
extern uint32_t currentStreamId;
