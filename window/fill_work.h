// The fill of the lyrics window and the work that comes with it: the window's shown
// state, the title's count of hidden lines and the scratch file. The fill's message
// carries it all; the window thread answers the sender first and does the rest after.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "../lyrics/lyrics_text.h"

// The ANSI form of the last UTF-16 or UTF-8 text loaded goes to the scratch file:
// its bytes, converted and written after the fill; nothing reads the file before.
struct ScratchText {
    std::vector<char> bytes;
    TextEncoding encoding;
};

// A timed file read strictly: its bytes, for the count of the lines that only the wide
// reading would show, and the count of lines the strict reading shows.
struct HiddenLinesCount {
    std::vector<char> bytes;
    size_t strictShown;
};

// What a load gives its fill besides the lines; either may be absent.
struct FillWork {
    std::unique_ptr<ScratchText> scratch;
    std::unique_ptr<HiddenLinesCount> count;
};

// Written by PluginInit before the window thread starts, read-only while it runs;
// empty when the host's folder leaves no room for it (nothing is written then).
extern char scratchFilePath[MAX_PATH];  // "pomery_lyrics.dat" in the host's folder

// Any thread, for a load: a copy of the bytes, in the buffer the last fill's work used
// when one is kept. Under Wine a copy into memory the process holds costs far less
// than one into new memory, whose pages fault in first.
std::unique_ptr<ScratchText> CopyForScratchFile(const std::vector<char>& bytes);
std::unique_ptr<HiddenLinesCount> CopyForHiddenLinesCount(const std::vector<char>& bytes);

// Any thread; from a host thread one cross-thread round trip. Fills the list
// (FillList) and answers with its new generation, or 0 without a window. Only then, on
// the window thread, out of the sender's wait: the window shown (ShowLyricsWindow) or,
// for lyrics of kind None, hidden (HideLyricsWindow); the title given the count of
// hidden lines (ShowHiddenLinesHint); the scratch file written. Without a window the
// scratch file is written here. The fill spends the lyrics' text (FillList); the times
// are left as they are.
uint32_t FillLyricsWindow(HWND window, LyricsText& lyrics, FillWork& work, uint32_t load);

// Window thread: the window procedure's handling of kFillListMessage.
LRESULT AnswerFillMessage(HWND window, WPARAM wParam, LPARAM lParam);

// Under stateLock, once the window thread has ended (StopPlugin): frees the buffers kept.
void FreeKeptFillBuffers();
