// The outside lyrics search and the clipboard capture.
#pragma once

// Starts a lyrics search for the current track in the background; returns at once.
void StartLyricsSearch();

// Saves the clipboard's lyrics as the track's lyrics file and shows them.
void SaveClipboardLyrics();
