#include "painted_list.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "lit_lines.h"
#include "list_model.h"
#include "settings_store.h"

namespace {

// Window thread only: the shown list's line times (with the end marker; empty for a
// list without times), and its lines' word marks, line i's from firstMark[i] to
// firstMark[i + 1] (both empty when no line has any).
struct ListTimes {
    std::vector<int32_t> times;
    bool groupsEqualTimes = false;
    std::vector<uint32_t> firstMark;
    std::vector<WordMark> marks;
};
ListTimes listTimes;

constexpr UINT_PTR kWipeTimerId = 0x5749;  // apart from the list box's own timers
constexpr UINT kWipeFrameMs = 40;
// The window the wipe's timer runs on, or null; a timer goes with its window.
HWND wipeTimerWindow = nullptr;

// The last report: its position (held within 32 bits) in the high half, the tick count
// it came at in the low half. Written by host threads under stateLock, read by the
// window thread.
std::atomic<uint64_t> lastReport{0};

int64_t EstimatedNow() {
    const uint64_t report = lastReport.load(std::memory_order_relaxed);
    const uint32_t elapsed = GetTickCount() - static_cast<uint32_t>(report);
    return EstimatedPosition(static_cast<int32_t>(report >> 32), elapsed);
}

size_t TimedLineCount() { return listTimes.times.empty() ? 0 : listTimes.times.size() - 1; }

size_t MarkCount(size_t line) {
    if (line + 1 >= listTimes.firstMark.size()) return 0;
    return listTimes.firstMark[line + 1] - listTimes.firstMark[line];
}

// The rows lit with the selection: its group, or the selected row alone; of a group
// that runs past the page, the rows to the page's end.
struct LitRows {
    LRESULT first, end;
};
LitRows CurrentLitRows(HWND window) {
    const LRESULT selected = CallListBox(window, LB_GETCURSEL, 0, 0);
    if (selected < 0) return {0, 0};
    const size_t line = static_cast<size_t>(selected);
    if (!listTimes.groupsEqualTimes || line >= TimedLineCount()) return {selected, selected + 1};
    RECT client;
    GetClientRect(window, &client);
    const LRESULT itemHeight = std::max<LRESULT>(1, CallListBox(window, LB_GETITEMHEIGHT, 0, 0));
    const size_t pageEnd = static_cast<size_t>(CallListBox(window, LB_GETTOPINDEX, 0, 0)) +
                           static_cast<size_t>(client.bottom / itemHeight) + 1;
    return {selected,
            static_cast<LRESULT>(GroupEnd(listTimes.times.data(), std::min(TimedLineCount(), pageEnd), line))};
}

bool WipeIsOn() { return ReadSettings().record.WordWipe == 1; }

bool LitRowsHaveWords(const LitRows& lit) {
    for (LRESULT row = lit.first; row < lit.end; ++row)
        if (MarkCount(static_cast<size_t>(row)) > 0) return true;
    return false;
}

bool IsCompanionRow(size_t row) {
    return listTimes.groupsEqualTimes && row > 0 && row < TimedLineCount() &&
           listTimes.times[row - 1] == listTimes.times[row];
}

struct RowColors {
    COLORREF text, background;
};

// A row's text: the list holds no longer line than the cut one and its mark, so a paint
// needs no memory of its own.
struct RowText {
    wchar_t units[kMaxShownLineUnits + 2];
    size_t size;
};

// The text at x, drawn opaque within `clip` in the text colour.
void DrawRowText(HDC dc, const RECT& clip, int x, const RowText& text, COLORREF color) {
    SetTextColor(dc, color);
    ExtTextOutW(dc, x, clip.top, ETO_OPAQUE | ETO_CLIPPED, &clip, text.units, static_cast<UINT>(text.size), nullptr);
}

constexpr int kTextIndent = 2;

// A lit row with word times: the sung part in the text colour, the rest halfway to the
// background, split where the estimated position has reached.
void DrawWipedRow(HDC dc, const RECT& rect, size_t line, const RowText& text, const RowColors& colors,
                  int64_t position) {
    static_assert(sizeof(INT) == sizeof(int32_t), "the extents are the split's units");
    INT unitEnds[kMaxShownLineUnits + 2];
    SIZE size;
    if (!GetTextExtentExPointW(dc, text.units, static_cast<int>(text.size), 0, nullptr, unitEnds, &size)) return;
    // The next line's time: that of the first line after the group.
    const int32_t endTime = listTimes.times[GroupEnd(listTimes.times.data(), TimedLineCount(), line)];
    const int32_t split = WipeSplitX(listTimes.marks.data() + listTimes.firstMark[line], MarkCount(line),
                                     reinterpret_cast<const int32_t*>(unitEnds), text.size, listTimes.times[line],
                                     endTime, position);
    const int x = rect.left + kTextIndent;
    RECT sung = rect, rest = rect;
    sung.right = std::min<LONG>(rect.right, x + split);
    rest.left = sung.right;
    DrawRowText(dc, rest, x, text, MixColor(colors.text, colors.background, 1, 2));
    DrawRowText(dc, sung, x, text, colors.text);
}

// What one paint draws every row with.
struct RowPaint {
    RowColors normal;
    bool wipe;
    int64_t position;
};

// A lit row is drawn as the list box draws its selection.
void PaintRow(HWND window, HDC dc, const RECT& rect, size_t row, bool lit, const RowPaint& paint) {
    RowColors colors = lit ? RowColors{GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT)} : paint.normal;
    SetBkColor(dc, colors.background);
    RowText text;
    const LRESULT length = CallListBox(window, LB_GETTEXTLEN, row, 0);
    const LRESULT got = length > 0 && static_cast<size_t>(length) < sizeof text.units / sizeof text.units[0]
                            ? CallListBox(window, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.units))
                            : 0;
    text.size = got > 0 ? static_cast<size_t>(got) : 0;
    const bool companion = IsCompanionRow(row);
    if (companion && IsEmptyCompanion(reinterpret_cast<const char16_t*>(text.units), text.size)) text.size = 0;
    if (companion) colors.text = MixColor(colors.text, colors.background, 1, 3);
    if (lit && paint.wipe && MarkCount(row) > 0 && text.size > 0)
        DrawWipedRow(dc, rect, row, text, colors, paint.position);
    else
        DrawRowText(dc, rect, rect.left + kTextIndent, text, colors.text);
}

// The rows that meet `area` (client coordinates), and the background below the last.
void PaintRows(HWND window, HDC dc, const RECT& area) {
    const SettingsRecord settings = ReadSettings().record;
    SelectObject(dc, reinterpret_cast<HFONT>(CallListBox(window, WM_GETFONT, 0, 0)));
    SetBkMode(dc, OPAQUE);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    const LitRows lit = CurrentLitRows(window);
    const RowPaint paint = {{PackColor(settings.FontColor), PackColor(settings.BGColor)}, settings.WordWipe == 1,
                            EstimatedNow()};
    const LRESULT count = CallListBox(window, LB_GETCOUNT, 0, 0);
    RECT client;
    GetClientRect(window, &client);
    LONG paintedTo = client.top;
    for (LRESULT row = CallListBox(window, LB_GETTOPINDEX, 0, 0); row >= 0 && row < count; ++row) {
        RECT rect;
        if (CallListBox(window, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect)) == LB_ERR ||
            rect.top >= client.bottom)
            break;
        paintedTo = rect.bottom;
        RECT meets;
        if (IntersectRect(&meets, &rect, &area))
            PaintRow(window, dc, rect, static_cast<size_t>(row), row >= lit.first && row < lit.end, paint);
    }
    RECT below = {area.left, std::max(paintedTo, area.top), area.right, area.bottom};
    if (below.bottom > below.top) {
        SetBkColor(dc, paint.normal.background);
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &below, nullptr, 0, nullptr);
    }
}

// Drawn off screen and copied in one go, so no row is ever seen half drawn. Without
// memory for the copy, the rows are drawn straight into the target.
void PaintArea(HWND window, HDC target, const RECT& area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return;
    HDC memory = CreateCompatibleDC(target);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(target, width, height) : nullptr;
    if (!bitmap) {
        if (memory) DeleteDC(memory);
        PaintRows(window, target, area);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    SetViewportOrgEx(memory, -area.left, -area.top, nullptr);
    PaintRows(window, memory, area);
    BitBlt(target, area.left, area.top, width, height, memory, area.left, area.top, SRCCOPY);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

}  // namespace

void TakeListTimes(const LyricsText& lyrics) {
    ListTimes taken;
    if (lyrics.kind == LyricsKind::Timed) {
        taken.times = lyrics.times;
        taken.groupsEqualTimes = lyrics.groupsEqualTimes;
    }
    if (!lyrics.words.empty()) {
        const size_t lines = lyrics.lineStarts.size();
        taken.firstMark.reserve(lines + 1);
        taken.marks.reserve(lyrics.words.size());
        size_t wordHint = 0;
        for (size_t index = 0; index < lines; ++index) {
            taken.firstMark.push_back(static_cast<uint32_t>(taken.marks.size()));
            ShownLineWords(lyrics, index, &taken.marks, &wordHint);
        }
        taken.firstMark.push_back(static_cast<uint32_t>(taken.marks.size()));
    }
    listTimes = std::move(taken);
}

void ForgetListTimes() { listTimes = ListTimes(); }

void PaintList(HWND window, HDC target) {
    RECT client;
    GetClientRect(window, &client);
    if (target) {
        PaintArea(window, target, client);
        return;
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc) PaintArea(window, dc, paint.rcPaint);
    EndPaint(window, &paint);
}

void HoldListBoxDrawing(HWND window, bool held) {
    CallListBox(window, WM_SETREDRAW, held ? FALSE : TRUE, 0);
    if (!held) InvalidateRect(window, nullptr, FALSE);
}

void UpdateWipeTimer(HWND window) {
    const bool due = !listTimes.marks.empty() && LitRowsHaveWords(CurrentLitRows(window)) && WipeIsOn();
    if (due == (wipeTimerWindow == window)) return;
    if (due) {
        wipeTimerWindow = SetTimer(window, kWipeTimerId, kWipeFrameMs, nullptr) ? window : nullptr;
    } else {
        KillTimer(window, kWipeTimerId);
        wipeTimerWindow = nullptr;
    }
}

bool TickWipe(HWND window, WPARAM timerId) {
    if (timerId != kWipeTimerId) return false;
    const LitRows lit = CurrentLitRows(window);
    for (LRESULT row = lit.first; row < lit.end; ++row) {
        RECT rect;
        if (MarkCount(static_cast<size_t>(row)) > 0 &&
            CallListBox(window, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect)) != LB_ERR)
            InvalidateRect(window, &rect, FALSE);
    }
    return true;
}

void NotePlaybackPosition(int64_t positionMs) {
    const int32_t position = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(positionMs, INT32_MAX)));
    const uint64_t before = lastReport.load(std::memory_order_relaxed);
    if (before != 0 && static_cast<int32_t>(before >> 32) == position) return;
    lastReport.store(static_cast<uint64_t>(static_cast<uint32_t>(position)) << 32 | GetTickCount(),
                     std::memory_order_relaxed);
}
