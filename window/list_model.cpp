#include "list_model.h"

#include <algorithm>
#include <atomic>

#include "window_thread.h"

namespace {

// Any thread: loads are numbered as they begin, from 1.
std::atomic<Generation> lastLoadNumber{0};
constexpr Generation kNoLoad = 0;

// Window thread only: the last load whose fill has come, and the load whose posted
// emptying left the list empty, until a fill puts lines in it.
Generation lastFilledLoad = kNoLoad, emptiedForLoad = kNoLoad;

// Window thread only: counts the contents the list has been given.
Generation listGeneration = 0;

// The highlight a report gave and the window has not selected yet: the line and its
// list's generation in one word (HighlightWord), stored by host threads under stateLock
// and read by the window thread; whether the window's step for it is posted, set by
// host threads and cleared by the step; and, window thread only, the word the step
// selected last.
struct PendingHighlight {
    std::atomic<uint64_t> reported;
    std::atomic<bool> stepPosted;
    uint64_t applied;
};
PendingHighlight pendingHighlight = {{0}, {false}, 0};

// The generation in the high half; 0 is none, since no list has generation 0.
uint64_t HighlightWord(int32_t line, Generation generation) {
    return static_cast<uint64_t>(generation) << 32 | static_cast<uint32_t>(line);
}
int32_t LineOf(uint64_t word) { return static_cast<int32_t>(static_cast<uint32_t>(word)); }
Generation GenerationOf(uint64_t word) { return static_cast<Generation>(word >> 32); }

// A highlight waits for the posted step only while its list is still the one shown and
// the step has not selected it yet.
bool IsPendingHighlight(uint64_t reported) {
    return reported != pendingHighlight.applied && GenerationOf(reported) == listGeneration;
}

// The list box never scrolls a line higher than a full last page allows: the top line
// is at most the line count less the whole lines that fit (at least one).
LRESULT HighestTopIndex(HWND window) {
    const LRESULT count = CallListBox(window, LB_GETCOUNT, 0, 0);
    const LRESULT itemHeight = CallListBox(window, LB_GETITEMHEIGHT, 0, 0);
    RECT client = {};
    GetClientRect(window, &client);
    const LRESULT wholeLines = itemHeight > 0 ? std::max<LRESULT>(1, client.bottom / itemHeight) : 1;
    return std::max<LRESULT>(0, count - wholeLines);
}

// A single-selection list box marks its selected line 1 and every other line 0, and
// answers LB_ERR for an index outside the list.
LRESULT SelectionMark(HWND window, WPARAM index, int32_t selected) {
    if (CallListBox(window, LB_GETSEL, index, 0) == LB_ERR) return LB_ERR;
    return static_cast<int32_t>(index) == selected ? 1 : 0;
}

}  // namespace

LRESULT CallListBox(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(listBoxProc, window, message, wParam, lParam);
}

Generation NumberNextLoad() { return lastLoadNumber.fetch_add(1, std::memory_order_relaxed) + 1; }

bool IsEmptyingDue(Generation load) { return IsNewer(load, lastFilledLoad); }

void NoteListEmptiedFor(Generation load) {
    StartNewGeneration();
    emptiedForLoad = load;
}

bool BeginFillOf(Generation load) {
    const bool emptied = emptiedForLoad == load;
    emptiedForLoad = kNoLoad;
    lastFilledLoad = load;
    return emptied;
}

Generation StartNewGeneration() {
    if (++listGeneration == 0) ++listGeneration;
    return listGeneration;
}

void StartFirstContent() {
    StartNewGeneration();
    pendingHighlight.reported.store(0);
    pendingHighlight.stepPosted.store(false);
    pendingHighlight.applied = 0;
}

bool IsShownList(Generation generation) { return generation == listGeneration; }

void HighlightLyricsLine(HWND window, int32_t line, uint32_t generation) {
    if (!window || generation == 0) return;
    pendingHighlight.reported.store(HighlightWord(line, generation));
    if (pendingHighlight.stepPosted.exchange(true)) return;
    // A full queue: the step is done at once, and waited for.
    if (!PostMessageA(window, kApplyHighlightMessage, 0, 0)) {
        pendingHighlight.stepPosted.store(false);
        SendMessageA(window, kApplyHighlightMessage, 0, 0);
    }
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
    CallListBox(window, LB_SETCURSEL, line, 0);
    CallListBox(window, LB_SETTOPINDEX, line, 0);
}

// LB_SETCURSEL moves the caret to the line it selects; LB_SETTOPINDEX moves neither.
LRESULT AnswerSelection(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const uint64_t reported = pendingHighlight.reported.load();
    if (!IsPendingHighlight(reported)) return CallListBox(window, message, wParam, lParam);
    const int32_t line = LineOf(reported);
    switch (message) {
    case LB_GETTOPINDEX: return std::min<LRESULT>(line, HighestTopIndex(window));
    case LB_GETSEL: return SelectionMark(window, wParam, line);
    default: return line;  // LB_GETCURSEL, LB_GETCARETINDEX
    }
}
