#include "search.h"

// The outside search and the clipboard capture are not part of this build yet:
// the popup menu and the lookup already call them, and they do nothing for now.
void StartLyricsSearch() {}

void SaveClipboardLyrics() {}
