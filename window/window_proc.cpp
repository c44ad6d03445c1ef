// The lyrics window's procedure: moving, minimising, the hotkey, the list's colours
// and the popup menu's commands. Everything else goes to the list box.
#include "../lyrics/guard.h"
#include "../resources/resource.h"
#include "../search/search.h"
#include "../search/web_lyrics.h"
#include "fill_work.h"
#include "lyrics_list.h"
#include "painted_list.h"
#include "settings_dialog.h"
#include "settings_store.h"
#include "ui_language.h"
#include "window_fade.h"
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
    DrawMenuMarks(ReadSettings());
    TrackPopupMenu(popupMenu, TPM_BOTTOMALIGN | TPM_LEFTALIGN | TPM_LEFTBUTTON, point.x, point.y, 0,
                   window, nullptr);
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

// Window thread only: the list's background brush, and whether it is to be made again
// at the next paint (at the start and after a confirmed settings dialog), not at each.
HBRUSH backgroundBrush = nullptr;
uint8_t recolorPending = 1;

HBRUSH SetListColors(HDC deviceContext) {
    const SettingsRecord settings = ReadSettings().record;
    SetTextColor(deviceContext, PackColor(settings.FontColor));
    SetBkColor(deviceContext, PackColor(settings.BGColor));
    if (recolorPending) {
        recolorPending = 0;
        if (backgroundBrush) DeleteObject(backgroundBrush);
        backgroundBrush = CreateSolidBrush(PackColor(settings.BGColor));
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
    const void* dialogTemplate = UiResource(reinterpret_cast<const wchar_t*>(RT_DIALOG), L"IDD_CONFIG");
    if (!dialogTemplate ||
        DialogBoxIndirectParamW(PluginModule(), static_cast<LPCDLGTEMPLATEW>(dialogTemplate), window,
                                SettingsDialogProc, 0) != IDC_OK)
        return;
    recolorPending = 1;
    InvalidateRect(window, nullptr, TRUE);
}

void ToggleTopMost(HWND window) {
    StoredSettings settings = ReadSettings();
    const bool topMost = settings.record.TopMost != 1;
    settings.record.TopMost = topMost ? 1 : 0;
    ChangeSettings(settings);
    SetWindowPos(window, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 kShowActivated);
}

void ToggleTaskbarButton(HWND window) {
    SetTaskbarButton(window, ReadSettings().record.TaskBar == 0);
    ShowWindow(window, SW_SHOWNA);
}

// A setting whose value 1 means on becomes 1, or 0 from any other value.
void ToggleSetting(int32_t SettingsRecord::*setting) {
    StoredSettings settings = ReadSettings();
    int32_t& value = settings.record.*setting;
    value = value == 1 ? 0 : 1;
    ChangeSettings(settings);
}

// The current track's lyrics are read again at once in the new way, through the same
// door as the clipboard capture's reload; before any track there is nothing to read.
void ToggleWideTimeTags() {
    ToggleSetting(&SettingsRecord::WideTimeTags);
    if (*ReadLookupPaths().lastLoadedTrackPath) windowStart.reloadLyrics();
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
    case IDM_AUTOSEARCH: ToggleSetting(&SettingsRecord::LyricsMasterAutoRun); break;
    case IDM_SEARCH: StartLyricsSearch(); break;
    case IDM_SAVECLIPBOARD: RunModalCommand(window, [](HWND) { SaveClipboardLyrics(); }); break;
    case IDM_WIDETIMETAGS: ToggleWideTimeTags(); break;
    case IDM_WEBLYRICSAUTO: ToggleSetting(&SettingsRecord::WebLyricsAuto); break;
    case IDM_WEBLYRICS: StartWebLyricsFetch(); break;
    case IDM_WORDWIPE:
        ToggleSetting(&SettingsRecord::WordWipe);
        UpdateWipeTimer(window);
        InvalidateRect(window, nullptr, FALSE);
        break;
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
    case WM_PAINT: PaintList(window, reinterpret_cast<HDC>(wParam)); return 0;
    case WM_PRINTCLIENT: PaintList(window, reinterpret_cast<HDC>(wParam)); return 0;
    // Every pixel is painted with the rows: nothing is erased first, so nothing flickers.
    case WM_ERASEBKGND: return 1;
    case LB_SETCURSEL:
    case LB_SETSEL:
    case LB_SETCARETINDEX:
    case LB_SETTOPINDEX:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_KEYDOWN:
    case WM_CHAR: {
        const LRESULT result =
            WithListBoxDrawingHeld(window, [&] { return CallListBox(window, message, wParam, lParam); });
        UpdateWipeTimer(window);
        return result;
    }
    case WM_DESTROY: EndWindowThread(window); return 0;
    case WM_WINDOWPOSCHANGED:
        RememberRestoredRect(window);
        return CallWindowProcW(listBoxProc, window, message, wParam, lParam);
    case kFillListMessage: return AnswerFillMessage(window, wParam, lParam);
    case WM_TIMER:
        if (wParam == kFadeTimerId) {
            StepFade(window);
            return 0;
        }
        if (wParam == kWebLyricsTimerId) {
            StartDueWebLyricsFetch();
            return 0;
        }
        if (TickWipe(window, wParam)) return 0;
        return CallWindowProcW(listBoxProc, window, message, wParam, lParam);
    case kEmptyListMessage: EmptyListFor(window, static_cast<uint32_t>(wParam)); return 0;
    case kApplyHighlightMessage:
        WithListBoxDrawingHeld(window, [&] {
            ApplyPendingHighlight(window);
            return 0;
        });
        UpdateWipeTimer(window);
        return 0;
    case LB_GETCURSEL:
    case LB_GETTOPINDEX:
    case LB_GETSEL:
    case LB_GETCARETINDEX: return AnswerSelection(window, message, wParam, lParam);
    case kReloadLyricsMessage: windowStart.reloadLyrics(); return 0;
    case kSearchNotStartedMessage: ShowSearchNotStarted(); return 0;
    case kWebLyricsDoneMessage: FinishWebLyricsFetch(); return 0;
    case kWebLyricsAutomaticMessage: StartPendingWebLyricsFetch(); return 0;
    default: return CallWindowProcW(listBoxProc, window, message, wParam, lParam);
    }
}

}  // namespace

void ReleaseListColors() {
    if (backgroundBrush) DeleteObject(backgroundBrush);
    backgroundBrush = nullptr;
    recolorPending = 1;
}

// A message whose handling throws gets the list box's own answer.
LRESULT CALLBACK LyricsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return RunGuarded([&] { return HandleMessage(window, message, wParam, lParam); },
                      [&] { return CallWindowProcW(listBoxProc, window, message, wParam, lParam); });
}
