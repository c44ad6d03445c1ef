#include "lyrics_list.h"

#include "../plugin/plugin_state.h"

namespace {

constexpr wchar_t kFirstLine[] = L"Pomery lyrics";

// On the window thread the list box's own procedure is called directly: about a
// microsecond a line, where a message sent from another thread costs a round trip.
LRESULT CallList(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(listBoxProc, window, message, wParam, lParam);
}

// The generation starts anew with every content; it is never reset, so a line of an
// earlier run's list never matches.
uint32_t StartNewGeneration() {
    if (++listGeneration == 0) ++listGeneration;
    return listGeneration;
}

}  // namespace

uint32_t FillLyricsWindow(HWND window, const LyricsText& lyrics) {
    if (!window) return 0;
    return static_cast<uint32_t>(
        SendMessageA(window, kFillListMessage, 0, reinterpret_cast<LPARAM>(&lyrics)));
}

void HighlightLyricsLine(HWND window, int32_t line, uint32_t listGeneration) {
    SendMessageA(window, kHighlightLineMessage, static_cast<WPARAM>(line), listGeneration);
}

void ShowFirstLine(HWND window) {
    CallList(window, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(kFirstLine));
    StartNewGeneration();
}

// Lines go in at explicit indexes: the list box sorts only what LB_ADDSTRING adds.
// The list is a Unicode one and takes the UTF-16 lines as they are.
// A shown list box repaints at every change; with its redraw held off there is one
// repaint at the end, posted, so anything sent meanwhile (a selection) is handled
// first and drawn with it.
LRESULT FillList(HWND window, const LyricsText& lyrics) {
    CallList(window, WM_SETREDRAW, FALSE, 0);
    CallList(window, LB_RESETCONTENT, 0, 0);
    const size_t lineCount = lyrics.lineStarts.size();
    CallList(window, LB_INITSTORAGE, lineCount,
             static_cast<LPARAM>(lyrics.text.size() * sizeof(char16_t)));
    const wchar_t* text = reinterpret_cast<const wchar_t*>(lyrics.text.data());
    for (size_t index = 0; index < lineCount; ++index)
        CallList(window, LB_INSERTSTRING, index,
                 reinterpret_cast<LPARAM>(text + lyrics.lineStarts[index]));
    PostMessageA(window, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(window, nullptr, TRUE);
    return StartNewGeneration();
}

void HighlightLine(HWND window, int32_t line, uint32_t lineGeneration) {
    if (lineGeneration != listGeneration) return;
    CallList(window, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    CallList(window, LB_SETTOPINDEX, static_cast<WPARAM>(line), 0);
}
