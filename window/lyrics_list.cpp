#include "lyrics_list.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <vector>

#include "../lyrics/ansi_conversion.h"
#include "painted_list.h"
#include "ui_language.h"
#include "window_thread.h"

namespace {

constexpr wchar_t kFirstLine[] = L"Pomery lyrics";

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
    CallListBox(fill->window, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(line));
    while (fill->nextSpent < fill->spent.size() && fill->spent[fill->nextSpent].lastLine <= index)
        HandBack(*fill, fill->spent[fill->nextSpent++]);
}

void EmptyList(HWND window) {
    CallListBox(window, WM_SETREDRAW, FALSE, 0);
    CallListBox(window, LB_RESETCONTENT, 0, 0);
    ForgetListTimes();
    UpdateWipeTimer(window);
}

}  // namespace

bool OnWindowThread(HWND window) { return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId(); }

uint32_t EmptyListAhead(HWND window) {
    const uint32_t load = NumberNextLoad();
    // On the window thread the fill comes before anything posted now; a post that
    // fails leaves the emptying to the fill.
    if (window && !OnWindowThread(window)) PostMessageA(window, kEmptyListMessage, load, 0);
    return load;
}

// The emptied list is a content of its own: no highlight of the list before is
// answered or drawn on it.
void EmptyListFor(HWND window, uint32_t load) {
    if (!IsEmptyingDue(load)) return;
    EmptyList(window);
    NoteListEmptiedFor(load);
}

void ShowFirstLine(HWND window) {
    CallListBox(window, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(kFirstLine));
    ForgetListTimes();
    StartFirstContent();
}

// Lines go in at explicit indexes: the list box sorts only what LB_ADDSTRING adds.
// The list is a Unicode one: each line is converted to UTF-16 as it goes in.
// A shown list box repaints at every change; with its redraw held off there is one
// repaint at the end, posted, so anything sent meanwhile (a selection) is handled
// first and drawn with it.
LRESULT FillList(HWND window, LyricsText& lyrics, uint32_t load) {
    if (!BeginFillOf(load)) EmptyList(window);
    // A selection or a key handled since the load's emptying may have let the list box
    // draw again (painted_list.h), and each line would cost a repaint.
    CallListBox(window, WM_SETREDRAW, FALSE, 0);
    const size_t lineCount = lyrics.lineStarts.size();
    const size_t units = std::min(lyrics.text.size(), kMaxListUnits);
    CallListBox(window, LB_INITSTORAGE, lineCount + 1, static_cast<LPARAM>(units * sizeof(char16_t)));
    TakeListTimes(lyrics);
    ListFill fill = StartListFill(window, lyrics);
    HandOverLines(lyrics, kSystemWideConverter, InsertLine, &fill);
    // The last line of a list that its bounds cut (lyrics/lyrics_text.h); it has no time.
    if (lyrics.cutLines > 0)
        CallListBox(window, LB_INSERTSTRING, lineCount, reinterpret_cast<LPARAM>(UiString(UiText::CutListLine)));
    PostMessageA(window, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(window, nullptr, TRUE);
    UpdateWipeTimer(window);
    return StartNewGeneration();
}

void ShowHiddenLinesHint(HWND window, size_t hiddenLines, uint32_t generation) {
    if (!IsShownList(generation)) return;
    wchar_t title[160];
    if (hiddenLines == 0)
        wcscpy(title, kLyricsWindowTitle);
    else
        swprintf(title, sizeof title / sizeof title[0],
                 UiString(hiddenLines == 1 ? UiText::HiddenLineHint : UiText::HiddenLinesHint), kLyricsWindowTitle,
                 static_cast<unsigned>(hiddenLines));
    wchar_t shown[160] = L"";
    GetWindowTextW(window, shown, sizeof shown / sizeof shown[0]);
    if (wcscmp(shown, title) != 0) SetWindowTextW(window, title);
}
