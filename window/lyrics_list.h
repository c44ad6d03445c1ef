// The lyrics window's list: filled in one hand-off, highlighted by generation
// (list_model.h: the loads, the generations and the highlight).
#pragma once

#include <windows.h>

#include <cstdint>

#include "../lyrics/lyrics_text.h"
#include "list_model.h"

// Any thread, as a load begins, before it reads its file. Gives the load its number and,
// from a thread other than the window's, posts the window thread the emptying of the
// list (the list box frees each line), so that it runs while the file is read and the
// load's fill only inserts.
uint32_t EmptyListAhead(HWND window);

// True on the thread that owns the window.
bool OnWindowThread(HWND window);

// Window thread: the list's first content, "Pomery lyrics", starts a new generation.
void ShowFirstLine(HWND window);

// Window thread, for FillLyricsWindow (fill_work.h): empties the list (unless the load's
// posted emptying has) and inserts every shown line of the lyrics, and a last line that
// says so when the list's bounds cut them, with redraw held off; the final repaint is
// posted, so the sender never waits for the drawing. Returns the list's new generation.
// The fill spends the lyrics' text: what the list has taken may be dropped from it (a
// long file's pages given back as its lines go in), so nothing reads the text
// afterwards; the times are left as they are.
LRESULT FillList(HWND window, LyricsText& lyrics, uint32_t load);
// Window thread: empties the list for the load, redraw held off, unless a fill of this
// load or a later one has come first (a message sent meanwhile is handled before a
// posted one), which this must not empty.
void EmptyListFor(HWND window, uint32_t load);

// Sent only by FillLyricsWindow (fill_work.h), always from another thread than the
// window's.
constexpr UINT kFillListMessage = WM_APP + 1;
// Loads the current track's lyrics again on the window thread, as the clipboard capture
// does after saving; the tests of that door post it.
constexpr UINT kReloadLyricsMessage = WM_APP + 3;
// WM_APP + 4 is the highlight's step (list_model.h).
constexpr UINT kEmptyListMessage = WM_APP + 6;  // posted; wParam: the load
// The lyrics window's title: the taskbar button shows it, and says there how many
// more lines the wide reading of time tags would show, so that neither the list's
// lines nor their times change for it.
constexpr wchar_t kLyricsWindowTitle[] = L"pomery lyrics";
// While a fetch from LRCLIB runs (search/web_lyrics.h), the title is
// UiText::WebLyricsFetchingTitle.

// Window thread: with a count, the title names the menu item that shows the hidden
// lines; without, it is the plain one. A count for a list replaced meanwhile is dropped.
void ShowHiddenLinesHint(HWND window, size_t hiddenLines, uint32_t listGeneration);
