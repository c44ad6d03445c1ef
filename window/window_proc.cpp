// The lyrics window's procedure: moving, minimising, the hotkey, the list's colours
// and the popup menu's commands. Everything else goes to the list box.
#include "../lyrics/load_lyrics.h"
#include "../lyrics/guard.h"
#include "../plugin/plugin_state.h"
#include "../resources/resource.h"
#include "../search/search.h"
#include "../search/web_lyrics.h"
#include "lyrics_list.h"
#include "settings_dialog.h"
#include "window_thread.h"

namespace {

constexpr UINT kShowActivated = SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW;  // 0x0043

// The system moves the window as if its title bar had been grabbed; the list box
// never sees the click, so a click never selects a line.
void StartMove(HWND window, LPARAM position) {
    PostMessageA(window, WM_NCLBUTTONDOWN, HTCAPTION, position);
}

void OpenPopupMenu(HWND window, LPARAM position) {
    POINT point = {LOWORD(position), HIWORD(position)};
    ClientToScreen(window, &point);
    TrackPopupMenu(popupMenu, TPM_BOTTOMALIGN | TPM_LEFTALIGN | TPM_LEFTBUTTON, point.x, point.y, 0,
                   window, nullptr);
}

void SetMark(UINT command, bool checked) {
    CheckMenuItem(popupMenu, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// Restored by the hotkey, the window never has a taskbar button.
void ShowWithoutTaskbarButton(HWND window) {
    OpenIcon(window);
    SetTaskbarButton(window, false);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, kShowActivated);
}

void SwitchByHotkey(HWND window) {
    if (IsIconic(window))
        ShowWithoutTaskbarButton(window);
    else
        MinimizeWithTaskbarButton();
}

// The brush is made again only after a confirmed settings dialog, not at each paint.
HBRUSH SetListColors(HDC deviceContext) {
    SetTextColor(deviceContext, FontColor);
    SetBkColor(deviceContext, BGColor);
    if (recolorPending) {
        recolorPending = 0;
        if (backgroundBrush) DeleteObject(backgroundBrush);
        backgroundBrush = CreateSolidBrush(BGColor);
    }
    return backgroundBrush;
}

// The hotkey belongs to this thread, so it is given back here; the window itself goes
// with the thread when its loop ends.
void EndWindowThread(HWND window) {
    UnregisterHotKey(window, kHotkeyId);
    PostQuitMessage(0);
}

void RunSettingsDialog(HWND window) {
    if (DialogBoxParamA(moduleInstance, "IDD_CONFIG", window, SettingsDialogProc, 0) != IDC_OK)
        return;
    recolorPending = 1;
    InvalidateRect(window, nullptr, TRUE);
}

void ToggleTopMost(HWND window) {
    bool topMost = !WasMenuItemChecked(IDM_TOPMOST);
    SetMark(IDM_TOPMOST, topMost);
    TopMost = topMost ? 1 : 0;
    SetWindowPos(window, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, kShowActivated);
}

void ToggleTaskbarButton(HWND window) {
    SetTaskbarButton(window, !WasMenuItemChecked(IDM_TASKBAR));
    ShowWindow(window, SW_SHOWNA);
}

void ToggleAutoSearch() {
    bool autoSearch = !WasMenuItemChecked(IDM_AUTOSEARCH);
    SetMark(IDM_AUTOSEARCH, autoSearch);
    LyricsMasterAutoRun = autoSearch ? 1 : 0;
}

void ToggleWebLyricsAuto() {
    bool automatic = !WasMenuItemChecked(IDM_WEBLYRICSAUTO);
    SetMark(IDM_WEBLYRICSAUTO, automatic);
    WebLyricsAuto = automatic ? 1 : 0;
}

// The current track's lyrics are read again at once in the new way, through the same
// door as the clipboard capture's reload; before any track there is nothing to read.
void ToggleWideTimeTags() {
    bool wide = !WasMenuItemChecked(IDM_WIDETIMETAGS);
    SetMark(IDM_WIDETIMETAGS, wide);
    WideTimeTags = wide ? 1 : 0;
    if (*ReadLookupPaths().lastLoadedTrackPath) ReloadLyrics();
}

// The normal rectangle while the window is restored, for the save at the stop: a window
// minimised while boxes it owns are open may later report the iconic one as its normal
// rectangle.
void RememberRestoredRect(HWND window) {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (IsIconic(window) || !GetWindowPlacement(window, &placement)) return;
    const RECT& normal = placement.rcNormalPosition;
    const ScreenRect rect = {normal.left, normal.top, normal.right, normal.bottom};
    if (IsRestoredRect(rect)) RecordRestoredRect(rect);
}

// The settings dialog and the clipboard capture run modal loops of their own, in which
// this procedure still gets posted commands: while one is open, a further modal
// command brings the open one to the front instead of opening another inside it.
bool modalCommandOpen = false;

void RunModalCommand(HWND window, void (*command)(HWND)) {
    if (modalCommandOpen) {
        SetForegroundWindow(GetLastActivePopup(window));
        return;
    }
    modalCommandOpen = true;
    RunGuarded([&] { command(window); }, [] {});
    modalCommandOpen = false;
}

// Only the command in the low word counts; other commands do nothing.
void CarryOutCommand(HWND window, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case IDM_SETTINGS: RunModalCommand(window, RunSettingsDialog); break;
    case IDM_TOPMOST: ToggleTopMost(window); break;
    case IDM_TASKBAR: ToggleTaskbarButton(window); break;
    case IDM_MINIMIZE: MinimizeWithTaskbarButton(); break;
    case IDM_AUTOSEARCH: ToggleAutoSearch(); break;
    case IDM_SEARCH: StartLyricsSearch(); break;
    case IDM_SAVECLIPBOARD: RunModalCommand(window, [](HWND) { SaveClipboardLyrics(); }); break;
    case IDM_WIDETIMETAGS: ToggleWideTimeTags(); break;
    case IDM_WEBLYRICSAUTO: ToggleWebLyricsAuto(); break;
    case IDM_WEBLYRICS: StartWebLyricsFetch(); break;
    }
}

LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN: StartMove(window, lParam); return 0;
    case WM_LBUTTONDBLCLK: MinimizeWithTaskbarButton(); return 0;
    case WM_RBUTTONDOWN: OpenPopupMenu(window, lParam); return 0;
    case WM_HOTKEY: SwitchByHotkey(window); return 0;
    case WM_COMMAND: CarryOutCommand(window, wParam); return 0;
    case WM_CTLCOLORLISTBOX:
        return reinterpret_cast<LRESULT>(SetListColors(reinterpret_cast<HDC>(wParam)));
    case WM_DESTROY: EndWindowThread(window); return 0;
    case WM_WINDOWPOSCHANGED:
        RememberRestoredRect(window);
        return CallWindowProcW(listBoxProc, window, message, wParam, lParam);
    case kFillListMessage: {
        const uint32_t load = static_cast<uint32_t>(wParam);
        const LRESULT generation = FillList(window, *reinterpret_cast<LyricsText*>(lParam), load);
        // From a host thread (ReloadLyrics fills directly): its wait ends with the fill,
        // and the count of hidden lines is not in it.
        ReplyMessage(generation);
        ShowHiddenLinesOf(window, load, static_cast<uint32_t>(generation));
        return generation;
    }
    case kEmptyListMessage: EmptyListFor(window, static_cast<uint32_t>(wParam)); return 0;
    case kApplyHighlightMessage: ApplyPendingHighlight(window); return 0;
    case kWriteScratchFileMessage: WriteScratchFileOf(lParam); return 0;
    case LB_GETCURSEL:
    case LB_GETTOPINDEX: return AnswerListPosition(window, message, wParam, lParam);
    case kReloadLyricsMessage: ReloadLyrics(); return 0;
    case kSearchNotStartedMessage: ShowSearchNotStarted(); return 0;
    case kWebLyricsDoneMessage: FinishWebLyricsFetch(); return 0;
    case kWebLyricsAutomaticMessage: StartPendingWebLyricsFetch(); return 0;
    default: return CallWindowProcW(listBoxProc, window, message, wParam, lParam);
    }
}

}  // namespace

// A message whose handling throws gets the list box's own answer.
LRESULT CALLBACK LyricsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return RunGuarded([&] { return HandleMessage(window, message, wParam, lParam); },
                      [&] { return CallWindowProcW(listBoxProc, window, message, wParam, lParam); });
}
