// The outside lyrics search and the clipboard capture.
#pragma once

// The window thread (command 105, or LoadLyrics after a reload), or a host thread under
// stateLock (LoadLyrics in TrackOpen). Starts a lyrics search for the current track on
// a thread of its own and returns at once; failures are shown in message boxes. The
// search thread takes no lock and shares nothing with other searches.
void StartLyricsSearch();

// Window thread only (command 106). Saves the clipboard's lyrics as the track's lyrics
// file and shows them, reloading through ReloadLyrics without waiting for stateLock.
void SaveClipboardLyrics();
