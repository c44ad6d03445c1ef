// The outside lyrics search and the clipboard capture.
#pragma once

// Starts a lyrics search for the current track on a thread of its own and returns at
// once; failures are shown in message boxes.
void StartLyricsSearch();

// Saves the clipboard's lyrics as the track's lyrics file and shows them.
void SaveClipboardLyrics();
