#include "window_thread.h"

#include <objbase.h>

#include <algorithm>

#include "../resources/resource.h"
#include "error_box.h"
#include "ui_language.h"
#include "lyrics_list.h"
#include "window_fade.h"
#include "window_placement.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

WindowThreadStart windowStart = {nullptr, nullptr};
std::atomic<HWND> lyricsWindow{nullptr};
WNDPROC listBoxProc = nullptr;
HMENU popupMenu = nullptr;
HFONT listFont = nullptr;

namespace {

// Window thread only: the menu resource popupMenu belongs to.
HMENU menuResource = nullptr;

// A stop that came before the window was published: it posted WM_QUIT, which the hotkey
// error box may have taken. Set by the stopping host thread, read by the window thread
// once the window is built.
std::atomic<bool> quitRequested{false};

// What the window is created with, as the settings give it.
struct WindowPlacementSettings {
    int32_t x1, y1, x2, y2;
    DWORD extendedStyle;
};

constexpr DWORD kLyricsWindowStyle = 0x00A40003;  // border, scroll bar, sizing frame, sort, notify

// Gives the thread its message queue, so that a stop can post WM_QUIT to it at once.
void CreateMessageQueue() {
    MSG message;
    PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

// In the interface's language, which the settings read before it give.
void LoadPopupMenu() {
    const void* menuTemplate = UiResource(reinterpret_cast<const wchar_t*>(RT_MENU), L"MYPOPUP");
    menuResource = menuTemplate ? LoadMenuIndirectW(menuTemplate) : nullptr;
    popupMenu = GetSubMenu(menuResource, 0);
}

ScreenRect VirtualScreen() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// A rectangle that cannot open as it is (OpensAsSaved: a screen unplugged since it was
// saved, or a damaged file) is moved onto the nearest monitor's work area, its size
// clamped to it; the system's choice at a first run is left to the system.
void PullOntoAMonitor(WindowPlacementSettings* placement) {
    const ScreenRect saved = {placement->x1, placement->y1, placement->x2, placement->y2};
    if (IsSystemChosenRect(saved)) return;
    RECT rect = {std::min(saved.left, saved.right), std::min(saved.top, saved.bottom),
                 std::max(saved.left, saved.right), std::max(saved.top, saved.bottom)};
    if (OpensAsSaved(saved, VirtualScreen(), MonitorFromRect(&rect, MONITOR_DEFAULTTONULL) != nullptr)) return;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const RECT& work = monitor.rcWork;
    const ScreenRect moved = MoveIntoArea(saved, {work.left, work.top, work.right, work.bottom});
    placement->x1 = moved.left;
    placement->y1 = moved.top;
    placement->x2 = moved.right;
    placement->y2 = moved.bottom;
}

// Width and height are 32-bit differences that wrap, so the rectangle of a first
// start gives CW_USEDEFAULT for all four values.
SIZE WindowSize(const WindowPlacementSettings& placement) {
    return {static_cast<LONG>(static_cast<uint32_t>(placement.x2) - static_cast<uint32_t>(placement.x1)),
            static_cast<LONG>(static_cast<uint32_t>(placement.y2) - static_cast<uint32_t>(placement.y1))};
}

// A Unicode list box, subclassed as one, so that every character of the lyrics reaches
// the screen; programs that read it with the ANSI messages get code page 932 text.
HWND CreateLyricsWindow(const WindowPlacementSettings& placement) {
    const SIZE size = WindowSize(placement);
    HWND window = CreateWindowExW(placement.extendedStyle, L"LISTBOX", kLyricsWindowTitle,
                                  kLyricsWindowStyle, placement.x1, placement.y1, size.cx, size.cy,
                                  nullptr, nullptr, PluginModule(), nullptr);
    SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) & ~WS_CAPTION);
    listBoxProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LyricsWindowProc));
    return window;
}

// The rectangle the settings file's load left, and the style that TopMost and TaskBar
// give; only the values named here change anything.
WindowPlacementSettings PlacementOf(const StoredSettings& settings) {
    const SettingsRecord& record = settings.record;
    DWORD extendedStyle = 0;
    if (settings.record.TopMost == 1) extendedStyle |= WS_EX_TOPMOST;
    if (record.TaskBar == 0) extendedStyle |= WS_EX_TOOLWINDOW;
    return {record.x1, record.y1, record.x2, record.y2, extendedStyle};
}

void RegisterLyricsHotkey(HWND window, const SettingsRecord& settings) {
    if (!RegisterHotKey(window, kHotkeyId, settings.ModKey, settings.VirKey))
        ShowErrorBox(window, UiText::HotkeyInUse);
}

void ApplyListFont(HWND window, const SettingsRecord& settings) {
    listFont = CreateFontA(FontHeightForPoints(window, settings.FontSize), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                           SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, 0, settings.FontFace);
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(listFont), 0);
}

// The list box cuts its height down to whole lines whenever its size changes. At its
// creation it did so with a caption frame and the system font; the frame without the
// caption takes effect at the next change of the frame, which may come at any later
// time (a scroll bar shown), and each such cut could take up to a line more off the
// saved height at every start. So the window gets its saved size once more here, with
// its final frame and font: the cut is then the same at every start, and a height that
// holds whole lines comes back unchanged.
void SizeToWholeLines(HWND window, const WindowPlacementSettings& placement) {
    SIZE size = WindowSize(placement);
    RECT rect;
    if (placement.x1 == kDefaultPosition && GetWindowRect(window, &rect))
        size = {rect.right - rect.left, rect.bottom - rect.top};
    SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

DWORD RunMessageLoop() {
    MSG message;
    BOOL result;
    while ((result = GetMessageW(&message, nullptr, 0, 0)) != 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<DWORD>(message.wParam);
}

// The thread's window goes with the thread; what it alone used goes here.
void ReleaseThreadResources() {
    DestroyMenu(menuResource);
    if (listFont) DeleteObject(listFont);
    listFont = nullptr;
    ReleaseListColors();
}

}  // namespace

HINSTANCE PluginModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

DWORD WindowThreadMain() {
    // The folder chooser of the settings dialog needs COM in a single-threaded apartment
    // on the thread that opens it.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CreateMessageQueue();
    quitRequested = false;
    SetEvent(windowStart.settingsLoaded);
    LoadPopupMenu();

    const StoredSettings settings = ReadSettings();
    WindowPlacementSettings placement = PlacementOf(settings);
    PullOntoAMonitor(&placement);
    HWND window = CreateLyricsWindow(placement);
    RegisterLyricsHotkey(window, settings.record);
    ApplyListFont(window, settings.record);
    SizeToWholeLines(window, placement);
    ShowFirstLine(window);
    lyricsWindow.store(window, std::memory_order_release);
    ShowWindow(window, SW_SHOWNA);

    // A stop that came before the window was published posted WM_QUIT, which the
    // hotkey error box may have taken; the flag covers that case.
    DWORD exitCode = quitRequested ? 0 : RunMessageLoop();
    // The system destroys the window with its thread without calling the list box, so
    // the list box frees its lines here: else each start and stop would keep them.
    CallWindowProcW(listBoxProc, window, LB_RESETCONTENT, 0, 0);
    ReleaseThreadResources();
    if (SUCCEEDED(com)) CoUninitialize();
    return exitCode;
}

void AskWindowThreadToEnd(DWORD windowThreadId) {
    HWND window = lyricsWindow.load(std::memory_order_acquire);
    if (window) {
        SendMessageA(window, WM_DESTROY, 0, 0);
    } else {
        quitRequested = true;
        PostThreadMessageA(windowThreadId, WM_QUIT, 0, 0);
    }
}

void MinimizeWithTaskbarButton() {
    HWND window = lyricsWindow.load(std::memory_order_acquire);
    StopFade(window);
    if (ReadSettings().record.TaskBar == 0) {
        SetTaskbarButton(window, true);
        ShowWindow(window, SW_SHOWNA);
    }
    CloseWindow(window);
}

void SetTaskbarButton(HWND window, bool withButton) {
    StopFade(window);
    StoredSettings settings = ReadSettings();
    settings.record.TaskBar = withButton ? 1 : 0;
    ChangeSettings(settings);
    ShowWindow(window, SW_HIDE);
    LONG style = GetWindowLongA(window, GWL_EXSTYLE);
    style = withButton ? style & ~WS_EX_TOOLWINDOW : style | WS_EX_TOOLWINDOW;
    SetWindowLongA(window, GWL_EXSTYLE, style);
}

void DrawMenuMarks(const StoredSettings& settings) {
    const SettingsRecord& record = settings.record;
    const struct {
        UINT command;
        bool checked;
    } marks[] = {
        {IDM_TOPMOST, record.TopMost == 1},
        {IDM_TASKBAR, record.TaskBar != 0},
        {IDM_AUTOSEARCH, record.LyricsMasterAutoRun == 1},
        {IDM_WIDETIMETAGS, record.WideTimeTags == 1},
        {IDM_WEBLYRICSAUTO, record.WebLyricsAuto == 1},
        {IDM_WORDWIPE, record.WordWipe == 1},
    };
    for (const auto& mark : marks)
        CheckMenuItem(popupMenu, mark.command, MF_BYCOMMAND | (mark.checked ? MF_CHECKED : MF_UNCHECKED));
}

void ChangeSettings(const StoredSettings& settings) {
    WriteSettings(settings);
    DrawMenuMarks(settings);
}

int FontHeightForPoints(HWND window, int32_t points) {
    HDC deviceContext = GetDC(window);
    int pixelsPerInch = GetDeviceCaps(deviceContext, LOGPIXELSY);
    ReleaseDC(window, deviceContext);
    return -MulDiv(BoundedFontPoints(points), pixelsPerInch, 72);
}
