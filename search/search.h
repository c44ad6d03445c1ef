// The outside lyrics search and the clipboard capture.
#pragma once

#include <windows.h>

// The window thread (command 105). Starts a lyrics search for the current track on a
// thread of its own and returns at once; failures are shown in message boxes, at most
// one open at a time. The search thread takes no lock of the plugin's state and shares
// nothing with other searches. Nothing is started, and nothing said, while a search for
// the track loaded last has not yet started its script, or while four searches of the
// menu's are alive (search_slots.h).
void StartLyricsSearch();

// A host thread under stateLock, or the window thread (LoadLyrics, for a track without
// lyrics). The same, but one automatic search at a time until its script has started,
// and four alive at most: past them, this one is skipped.
void StartAutomaticLyricsSearch();

// Window thread (kSearchNotStartedMessage): a search thread could not be started. The
// starting thread never shows the box itself: it may hold stateLock.
void ShowSearchNotStarted();

// Window thread only (command 106). Saves the clipboard's lyrics as the track's lyrics
// file and shows them, reloading through windowStart.reloadLyrics without waiting for stateLock.
void SaveClipboardLyrics();

// Any thread. The lyrics folder as a full path, made with every missing level; false
// when it is not a folder and cannot be made one (full is then empty when the path has
// no full form).
bool MakeLyricsFolder(const wchar_t* folder, wchar_t (&full)[MAX_PATH]);
