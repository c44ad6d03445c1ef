// The lyrics window's procedure: moving, minimising, the hotkey, the list's colours
// and the popup menu's commands. Everything else goes to the list box.
#include "../plugin/plugin_state.h"
#include "../resources/resource.h"
#include "../search/search.h"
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

// The check mark is the toggle's state: checking the item gives back the old mark.
bool WasChecked(UINT command) {
    return (CheckMenuItem(popupMenu, command, MF_BYCOMMAND | MF_CHECKED) & MF_CHECKED) != 0;
}

void SetMark(UINT command, bool checked) {
    CheckMenuItem(popupMenu, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void SetToolWindow(HWND window, bool toolWindow) {
    LONG style = GetWindowLongA(window, GWL_EXSTYLE);
    style = toolWindow ? style | WS_EX_TOOLWINDOW : style & ~WS_EX_TOOLWINDOW;
    SetWindowLongA(window, GWL_EXSTYLE, style);
}

// Restored by the hotkey, the window never has a taskbar button.
void ShowWithoutTaskbarButton(HWND window) {
    SetMark(IDM_TASKBAR, false);
    TaskBar = 0;
    OpenIcon(window);
    ShowWindow(window, SW_HIDE);
    SetToolWindow(window, true);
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

void RunSettingsDialog(HWND window) {
    if (DialogBoxParamA(moduleInstance, "IDD_CONFIG", window, SettingsDialogProc, 0) != IDC_OK)
        return;
    recolorPending = 1;
    InvalidateRect(window, nullptr, TRUE);
}

void ToggleTopMost(HWND window) {
    bool topMost = !WasChecked(IDM_TOPMOST);
    SetMark(IDM_TOPMOST, topMost);
    TopMost = topMost ? 1 : 0;
    SetWindowPos(window, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, kShowActivated);
}

// Hiding the window around the change is what makes the taskbar take the new style.
void ToggleTaskbarButton(HWND window) {
    bool taskbarButton = !WasChecked(IDM_TASKBAR);
    SetMark(IDM_TASKBAR, taskbarButton);
    TaskBar = taskbarButton ? 1 : 0;
    ShowWindow(window, SW_HIDE);
    SetToolWindow(window, !taskbarButton);
    ShowWindow(window, SW_SHOWNA);
}

void ToggleAutoSearch() {
    bool autoSearch = !WasChecked(IDM_AUTOSEARCH);
    SetMark(IDM_AUTOSEARCH, autoSearch);
    LyricsMasterAutoRun = autoSearch ? 1 : 0;
}

// Only the command in the low word counts; other commands do nothing.
void CarryOutCommand(HWND window, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case IDM_SETTINGS: RunSettingsDialog(window); break;
    case IDM_TOPMOST: ToggleTopMost(window); break;
    case IDM_TASKBAR: ToggleTaskbarButton(window); break;
    case IDM_MINIMIZE: MinimizeWithTaskbarButton(); break;
    case IDM_AUTOSEARCH: ToggleAutoSearch(); break;
    case IDM_SEARCH: StartLyricsSearch(); break;
    case IDM_SAVECLIPBOARD: SaveClipboardLyrics(); break;
    }
}

}  // namespace

LRESULT CALLBACK LyricsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN: StartMove(window, lParam); return 0;
    case WM_LBUTTONDBLCLK: MinimizeWithTaskbarButton(); return 0;
    case WM_RBUTTONDOWN: OpenPopupMenu(window, lParam); return 0;
    case WM_HOTKEY: SwitchByHotkey(window); return 0;
    case WM_COMMAND: CarryOutCommand(window, wParam); return 0;
    case WM_CTLCOLORLISTBOX:
        return reinterpret_cast<LRESULT>(SetListColors(reinterpret_cast<HDC>(wParam)));
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return CallWindowProcA(listBoxProc, window, message, wParam, lParam);
    }
}
