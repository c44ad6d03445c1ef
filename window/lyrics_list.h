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

// Any thread; from a host thread one cross-thread round trip. Empties the list (unless
// the load's posted emptying has) and inserts every shown line of the lyrics, and a
// last line that says so when the list's bounds cut them, on the window thread, with
// redraw held off; the final repaint is posted, so the caller never waits for the
// drawing. Returns the list's new generation, or 0 when there is no window (nothing is
// sent then). On the window thread the fill is called directly, so kFillListMessage
// always comes from another thread. A fill without lyrics (kind None) first hides the
// window, on the window thread (HideLyricsWindow). The fill spends the lyrics' text: what the list has
// taken may be dropped from it (a long file's pages given back as its lines go in), so
// nothing reads the text afterwards; the times are left as they are.
uint32_t FillLyricsWindow(HWND window, LyricsText& lyrics, uint32_t load);

// Window thread: the list's first content, "Pomery lyrics", starts a new generation.
void ShowFirstLine(HWND window);

// Window thread: the window procedure's answer to the fill above.
LRESULT FillList(HWND window, LyricsText& lyrics, uint32_t load);
// Window thread: empties the list for the load, redraw held off, unless a fill of this
// load or a later one has come first (a message sent meanwhile is handled before a
// posted one), which this must not empty.
void EmptyListFor(HWND window, uint32_t load);

constexpr UINT kFillListMessage = WM_APP + 1;       // wParam: load, lParam: LyricsText*
// Loads the current track's lyrics again on the window thread, as the clipboard capture
// does after saving; the tests of that door post it.
constexpr UINT kReloadLyricsMessage = WM_APP + 3;
// WM_APP + 4 is the highlight's step (list_model.h), WM_APP + 5 the scratch file's
// (window_thread.h).
constexpr UINT kEmptyListMessage = WM_APP + 6;  // posted; wParam: the load
// The lyrics window's title: the taskbar button shows it, and says there how many
// more lines the wide reading of time tags would show, so that neither the list's
// lines nor their times change for it.
constexpr wchar_t kLyricsWindowTitle[] = L"pomery lyrics";
// While a fetch from LRCLIB runs (search/web_lyrics.h).
constexpr wchar_t kWebLyricsFetchingTitle[] = L"LRCLIBから取得中…";

// Window thread: with a count, the title names the menu item that shows the hidden
// lines; without, it is the plain one. A count for a list replaced meanwhile is dropped.
void ShowHiddenLinesHint(HWND window, size_t hiddenLines, uint32_t listGeneration);
