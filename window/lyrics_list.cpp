#include "lyrics_list.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <new>
#include <vector>

#include "../lyrics/ansi_conversion.h"
#include "../plugin/plugin_state.h"
#include "window_thread.h"

namespace {

constexpr wchar_t kFirstLine[] = L"Pomery lyrics";
// The last line of a list that its bounds cut (lyrics/lyrics_text.h); it has no time.
constexpr wchar_t kCutListLine[] = L"…（歌詞が長すぎるため、ここから先は表示しません）";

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

// The fill is the last reader of the lyrics' text, and a long file should not stay
// resident whole while the list box takes its lines: each whole page of the text goes
// back to the system (MEM_RESET: still the value's memory, freed with it, but its
// content dropped and no longer held) once the last line that reads it is in the list.
struct ListFill {
    HWND window;
    char* text;
    std::vector<SpentPiece> spent;
    size_t nextSpent;
};

constexpr uintptr_t kPageBytes = 4096;  // a 32-bit x86 process's page
// A shorter text is held whole: its pages are few, and the next load's text may take
// them again without faulting them in anew.
constexpr size_t kHandBackFrom = 1u << 20;

// Without room for the plan, the text is held whole.
ListFill StartListFill(HWND window, LyricsText& lyrics) {
    ListFill fill = {window, lyrics.text.data(), {}, 0};
    if (lyrics.text.size() < kHandBackFrom) return fill;
    const size_t firstPageEnd = kPageBytes - reinterpret_cast<uintptr_t>(fill.text) % kPageBytes;
    try {
        fill.spent = PlanSpentPieces(lyrics, firstPageEnd, kPageBytes);
    } catch (const std::bad_alloc&) {
    }
    return fill;
}

// Only whole pages: the text's first and last may hold other allocations.
void HandBack(const ListFill& fill, const SpentPiece& piece) {
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(fill.text + piece.begin) + kPageBytes - 1) & ~(kPageBytes - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(fill.text + piece.end) & ~(kPageBytes - 1);
    if (end > begin) VirtualAlloc(reinterpret_cast<void*>(begin), end - begin, MEM_RESET, PAGE_READWRITE);
}

void InsertLine(void* context, size_t index, const char16_t* line) {
    ListFill* fill = static_cast<ListFill*>(context);
    CallList(fill->window, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(line));
    while (fill->nextSpent < fill->spent.size() && fill->spent[fill->nextSpent].lastLine <= index)
        HandBack(*fill, fill->spent[fill->nextSpent++]);
}

// Loads are numbered as they begin, on any thread, from 1; a later load has the higher
// number (taken modulo 2^32).
std::atomic<uint32_t> lastLoadNumber{0};
constexpr uint32_t kNoLoad = 0;
bool IsLaterLoad(uint32_t load, uint32_t than) { return static_cast<int32_t>(load - than) > 0; }

// Window thread only: the last load whose fill has come, and the load whose posted
// emptying left the list empty, until a fill puts lines in it (a reload on this thread
// may fill it between a host load's emptying and that load's fill).
uint32_t lastFilledLoad = kNoLoad, emptiedForLoad = kNoLoad;

void EmptyList(HWND window) {
    CallList(window, WM_SETREDRAW, FALSE, 0);
    CallList(window, LB_RESETCONTENT, 0, 0);
}

// A report's highlight as one word, its generation in the high half; 0 is none, since
// no list has generation 0.
uint64_t HighlightWord(int32_t line, uint32_t generation) {
    return static_cast<uint64_t>(generation) << 32 | static_cast<uint32_t>(line);
}
int32_t LineOf(uint64_t word) { return static_cast<int32_t>(static_cast<uint32_t>(word)); }
uint32_t GenerationOf(uint64_t word) { return static_cast<uint32_t>(word >> 32); }

// A highlight waits for the posted step only while its list is still the one shown and
// the step has not selected it yet.
bool IsPendingHighlight(uint64_t reported) {
    return reported != pendingHighlight.applied && GenerationOf(reported) == listGeneration;
}

// The list box never scrolls a line higher than a full last page allows: the top line
// is at most the line count less the whole lines that fit (at least one).
LRESULT HighestTopIndex(HWND window) {
    const LRESULT count = CallList(window, LB_GETCOUNT, 0, 0);
    const LRESULT itemHeight = CallList(window, LB_GETITEMHEIGHT, 0, 0);
    RECT client = {};
    GetClientRect(window, &client);
    const LRESULT wholeLines = itemHeight > 0 ? std::max<LRESULT>(1, client.bottom / itemHeight) : 1;
    return std::max<LRESULT>(0, count - wholeLines);
}

}  // namespace

bool OnWindowThread(HWND window) { return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId(); }

uint32_t EmptyListAhead(HWND window) {
    const uint32_t load = lastLoadNumber.fetch_add(1, std::memory_order_relaxed) + 1;
    // On the window thread the fill comes before anything posted now; a post that
    // fails leaves the emptying to the fill.
    if (window && !OnWindowThread(window)) PostMessageA(window, kEmptyListMessage, load, 0);
    return load;
}

uint32_t FillLyricsWindow(HWND window, LyricsText& lyrics, uint32_t load) {
    if (!window) return 0;
    if (OnWindowThread(window)) return static_cast<uint32_t>(FillList(window, lyrics, load));
    return static_cast<uint32_t>(
        SendMessageA(window, kFillListMessage, load, reinterpret_cast<LPARAM>(&lyrics)));
}

// The emptied list is a content of its own: no highlight of the list before is
// answered or drawn on it.
void EmptyListFor(HWND window, uint32_t load) {
    if (!IsLaterLoad(load, lastFilledLoad)) return;
    EmptyList(window);
    StartNewGeneration();
    emptiedForLoad = load;
}

void HighlightLyricsLine(HWND window, int32_t line, uint32_t listGeneration) {
    if (!window || listGeneration == 0) return;
    pendingHighlight.reported.store(HighlightWord(line, listGeneration));
    if (pendingHighlight.stepPosted.exchange(true)) return;
    // A full queue: the step is done at once, and waited for.
    if (!PostMessageA(window, kApplyHighlightMessage, 0, 0)) {
        pendingHighlight.stepPosted.store(false);
        SendMessageA(window, kApplyHighlightMessage, 0, 0);
    }
}

void ShowFirstLine(HWND window) {
    CallList(window, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(kFirstLine));
    StartNewGeneration();
    // A step posted to an earlier run's window went with its thread.
    pendingHighlight.reported.store(0);
    pendingHighlight.stepPosted.store(false);
    pendingHighlight.applied = 0;
}

// Lines go in at explicit indexes: the list box sorts only what LB_ADDSTRING adds.
// The list is a Unicode one: each line is converted to UTF-16 as it goes in.
// A shown list box repaints at every change; with its redraw held off there is one
// repaint at the end, posted, so anything sent meanwhile (a selection) is handled
// first and drawn with it.
// Hidden before the fill: the fill turns the list's redraw back on and leaves it to
// repaint, which a shown window would do inside the minimise. Hiding here, in the fill's
// message, costs the host one round trip for both.
LRESULT FillList(HWND window, LyricsText& lyrics, uint32_t load) {
    if (lyrics.kind == LyricsKind::None) HideLyricsWindow(window);
    if (emptiedForLoad != load) EmptyList(window);
    emptiedForLoad = kNoLoad;
    lastFilledLoad = load;
    const size_t lineCount = lyrics.lineStarts.size();
    const size_t units = std::min(lyrics.text.size(), kMaxListUnits);
    CallList(window, LB_INITSTORAGE, lineCount + 1, static_cast<LPARAM>(units * sizeof(char16_t)));
    ListFill fill = StartListFill(window, lyrics);
    HandOverLines(lyrics, kSystemWideConverter, InsertLine, &fill);
    if (lyrics.cutLines > 0)
        CallList(window, LB_INSERTSTRING, lineCount, reinterpret_cast<LPARAM>(kCutListLine));
    PostMessageA(window, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(window, nullptr, TRUE);
    return StartNewGeneration();
}

// The list box draws the changed lines, the scrolled page and the scroll bar as it
// selects and scrolls; here nobody waits for that. The mark is cleared before the word
// is read, so a report stored after the read posts a step of its own.
void ApplyPendingHighlight(HWND window) {
    pendingHighlight.stepPosted.store(false);
    const uint64_t reported = pendingHighlight.reported.load();
    if (!IsPendingHighlight(reported)) return;
    pendingHighlight.applied = reported;
    const WPARAM line = static_cast<WPARAM>(LineOf(reported));
    CallList(window, LB_SETCURSEL, line, 0);
    CallList(window, LB_SETTOPINDEX, line, 0);
}

LRESULT AnswerListPosition(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const uint64_t reported = pendingHighlight.reported.load();
    if (!IsPendingHighlight(reported)) return CallList(window, message, wParam, lParam);
    if (message == LB_GETCURSEL) return LineOf(reported);
    return std::min<LRESULT>(LineOf(reported), HighestTopIndex(window));
}

void ShowHiddenLinesHint(HWND window, size_t hiddenLines, uint32_t generation) {
    if (generation != listGeneration) return;
    wchar_t title[160];
    if (hiddenLines == 0)
        wcscpy(title, kLyricsWindowTitle);
    else
        swprintf(title, sizeof title / sizeof title[0],
                 L"%ls - 右クリックのメニュー「時刻タグを広く読む」で、あと %u 行表示されます", kLyricsWindowTitle,
                 static_cast<unsigned>(hiddenLines));
    wchar_t shown[160] = L"";
    GetWindowTextW(window, shown, sizeof shown / sizeof shown[0]);
    if (wcscmp(shown, title) != 0) SetWindowTextW(window, title);
}
