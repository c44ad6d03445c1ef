// The settings dialog: every change waits in pending values, shown in the sample
// text, until OK writes them into the settings.
#include "settings_dialog.h"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include "../lyrics/guard.h"
#include "../resources/resource.h"
#include "error_box.h"
#include "settings_rules.h"
#include "settings_store.h"
#include "window_placement.h"
#include "window_thread.h"

namespace {

// The dialog's records; they live as long as the process, so what the font and
// colour dialogs keep in them (the LOGFONTA's other fields, the custom colours)
// carries over to the next opening. Only the window thread touches them.
LOGFONTA pendingFont;
CHOOSEFONTA fontChooser;    // rgbColors: the pending text colour
CHOOSECOLORA colorChooser;  // rgbResult: the pending background colour
COLORREF customColors[16];
OPENFILENAMEA scriptPicker;
char scriptFile[MAX_PATH];
int32_t pendingModKey;
int32_t pendingVirKey;
HFONT sampleFont;
HBRUSH sampleBrush;

static_assert(sizeof(CHOOSEFONTA) == 60 && sizeof(CHOOSECOLORA) == 36,
              "the records' sizes as the 32-bit common dialogs take them");
static_assert(sizeof(OPENFILENAMEA) == 88, "the size that includes the Windows 2000 fields");

// Only files of that exact name are listed.
constexpr char kScriptFilter[] = "js file [ExtSupport.js]\0ExtSupport.js\0";

struct ModifierBox {
    int control;
    int32_t bit;
};
constexpr ModifierBox kModifierBoxes[] = {
    {IDC_CTRL, MOD_CONTROL}, {IDC_SHIFT, MOD_SHIFT}, {IDC_ALT, MOD_ALT}};

HWND SampleControl(HWND dialog) { return GetDlgItem(dialog, IDC_SAMPLE); }

void SeedFontChooser(HWND dialog, const SettingsRecord& settings) {
    lstrcpynA(pendingFont.lfFaceName, settings.FontFace, sizeof pendingFont.lfFaceName);
    pendingFont.lfHeight = FontHeightForPoints(SampleControl(dialog), settings.FontSize);

    // The font dialog is not initialised from the LOGFONTA (no CF_INITTOLOGFONTSTRUCT).
    fontChooser.lStructSize = sizeof fontChooser;
    fontChooser.lpLogFont = &pendingFont;
    fontChooser.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_FORCEFONTEXIST;
    fontChooser.rgbColors = PackColor(settings.FontColor);
    fontChooser.iPointSize = BoundedFontPoints(settings.FontSize) * 10;
}

void ShowSampleFont(HWND dialog) {
    sampleFont = CreateFontIndirectA(&pendingFont);
    SendMessageA(SampleControl(dialog), WM_SETFONT, reinterpret_cast<WPARAM>(sampleFont), 0);
}

void SeedModifierBoxes(HWND dialog, const SettingsRecord& settings) {
    pendingModKey = settings.ModKey;
    for (const ModifierBox& box : kModifierBoxes)
        if (pendingModKey & box.bit) CheckDlgButton(dialog, box.control, BST_CHECKED);
}

// Inserted by index, so the list keeps the table's order whatever its sort style says.
void FillKeyList(HWND dialog, const SettingsRecord& settings) {
    pendingVirKey = settings.VirKey;
    HWND keyList = GetDlgItem(dialog, IDC_KEY);
    for (int row = 0; row < kHotkeyKeyCount; ++row) {
        SendMessageA(keyList, CB_INSERTSTRING, row, reinterpret_cast<LPARAM>(keyNames[row]));
        if (keyCodes[row] == pendingVirKey) SendMessageA(keyList, CB_SETCURSEL, row, 0);
    }
}

void SeedScriptPicker(HWND dialog, const SettingsRecord& settings) {
    lstrcpynA(scriptFile, settings.LyricsMasterPath, sizeof scriptFile);
    scriptPicker.lStructSize = sizeof scriptPicker;
    scriptPicker.hwndOwner = dialog;
    scriptPicker.lpstrFilter = kScriptFilter;
    scriptPicker.lpstrFile = scriptFile;
    scriptPicker.nMaxFile = sizeof scriptFile;
    scriptPicker.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
}

void OpenSettings(HWND dialog) {
    const SettingsRecord settings = ReadSettings().record;
    SeedFontChooser(dialog, settings);
    colorChooser.rgbResult = PackColor(settings.BGColor);
    ShowSampleFont(dialog);
    SetDlgItemTextA(dialog, IDC_FOLDER_TEXT, settings.LyricsPath);
    SeedModifierBoxes(dialog, settings);
    FillKeyList(dialog, settings);
    SetDlgItemTextA(dialog, IDC_SCRIPT_TEXT, settings.LyricsMasterPath);
    SeedScriptPicker(dialog, settings);
}

INT_PTR PaintSample(HDC deviceContext, HWND control) {
    if (GetWindowLongA(control, GWL_ID) != IDC_SAMPLE) return FALSE;
    SetTextColor(deviceContext, fontChooser.rgbColors);
    SetBkColor(deviceContext, colorChooser.rgbResult);
    if (sampleBrush) DeleteObject(sampleBrush);
    sampleBrush = CreateSolidBrush(colorChooser.rgbResult);
    return reinterpret_cast<INT_PTR>(sampleBrush);
}

// A font that was not handed to the lyrics window goes with the dialog.
void EndSettingsDialog(HWND dialog, INT_PTR result) {
    if (sampleFont) DeleteObject(sampleFont);
    sampleFont = nullptr;
    EndDialog(dialog, result);
}

// Starts from the stored size, not from one picked earlier in this dialog.
void ChooseSampleFont(HWND dialog) {
    fontChooser.hwndOwner = dialog;
    fontChooser.iPointSize = BoundedFontPoints(ReadSettings().record.FontSize) * 10;
    if (!ChooseFontA(&fontChooser)) return;
    DeleteObject(sampleFont);
    ShowSampleFont(dialog);
    InvalidateRect(SampleControl(dialog), nullptr, TRUE);
}

// Starts from the stored colour on every press; a cancel leaves that colour pending.
void ChooseBackground(HWND dialog) {
    colorChooser.lStructSize = sizeof colorChooser;
    colorChooser.hwndOwner = dialog;
    colorChooser.rgbResult = PackColor(ReadSettings().record.BGColor);
    colorChooser.lpCustColors = customColors;
    colorChooser.Flags = CC_RGBINIT;
    if (ChooseColorA(&colorChooser)) InvalidateRect(SampleControl(dialog), nullptr, TRUE);
}

// The chosen folder goes into the text as it is; OK adds the backslash. A folder
// without a file-system path (a virtual one) leaves the text alone.
void ChooseFolder(HWND dialog) {
    char displayName[MAX_PATH];
    BROWSEINFOA folderChooser = {};
    folderChooser.hwndOwner = dialog;
    folderChooser.pszDisplayName = displayName;
    folderChooser.lpszTitle = "歌詞フォルダの選択";
    LPITEMIDLIST chosen = SHBrowseForFolderA(&folderChooser);
    if (!chosen) return;
    char path[MAX_PATH];
    BOOL hasPath = SHGetPathFromIDListA(chosen, path);
    CoTaskMemFree(chosen);
    if (hasPath) SetDlgItemTextA(dialog, IDC_FOLDER_TEXT, path);
}

void ChooseScript(HWND dialog) {
    if (GetOpenFileNameA(&scriptPicker)) SetDlgItemTextA(dialog, IDC_SCRIPT_TEXT, scriptFile);
}

int32_t ModifierBitOf(int control) {
    for (const ModifierBox& box : kModifierBoxes)
        if (box.control == control) return box.bit;
    return 0;
}

void TakeSelectedKey(HWND dialog) {
    LRESULT row = SendDlgItemMessageA(dialog, IDC_KEY, CB_GETCURSEL, 0, 0);
    if (row >= 0 && row < kHotkeyKeyCount) pendingVirKey = keyCodes[row];
}

// Registering again with the same window and identifier keeps the old combination
// on Windows (Wine replaces it), so it is unregistered first and put back when the
// new one is refused. A refused combination that is the stored one counts as
// accepted: it is already the plugin's own, or was already taken at the start.
bool RegisterPendingHotkey(HWND dialog, const SettingsRecord& stored) {
    HWND window = lyricsWindow.load(std::memory_order_acquire);
    UnregisterHotKey(window, kHotkeyId);
    if (RegisterHotKey(window, kHotkeyId, pendingModKey, pendingVirKey)) return true;
    if (pendingModKey == stored.ModKey && pendingVirKey == stored.VirKey) return true;
    RegisterHotKey(window, kHotkeyId, stored.ModKey, stored.VirKey);
    ShowErrorBox(dialog, kHotkeyInUseText);
    return false;
}

// A 259-character text has no room for the backslash and is kept as typed: no lookup
// path built on it fits 259 characters either way, and a cut would name another folder.
void TakeFolderText(HWND dialog, StoredSettings* settings) {
    char* folder = settings->record.LyricsPath;
    GetDlgItemTextA(dialog, IDC_FOLDER_TEXT, folder, kSettingsPathSize);
    AppendFolderBackslash(folder, kSettingsPathSize);
    settings->lyricsPathIsAbsolute = IsAbsoluteLyricsPath(folder);
}

// The sample font becomes the list font; the old one is deleted once the window
// no longer uses it.
void GiveSampleFontToLyricsWindow() {
    HWND window = lyricsWindow.load(std::memory_order_acquire);
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(sampleFont), 0);
    HFONT previous = listFont;
    listFont = sampleFont;
    sampleFont = nullptr;
    if (previous) DeleteObject(previous);
}

// The pending values become the settings in one write, before the lyrics window
// repaints with them.
void ApplyDialog(HWND dialog) {
    TakeSelectedKey(dialog);
    StoredSettings settings = ReadSettings();
    SettingsRecord& record = settings.record;
    if (!RegisterPendingHotkey(dialog, record)) return;
    record.ModKey = pendingModKey;
    record.VirKey = pendingVirKey;
    TakeFolderText(dialog, &settings);
    record.FontSize = fontChooser.iPointSize / 10;
    lstrcpynA(record.FontFace, pendingFont.lfFaceName, sizeof record.FontFace);
    record.FontColor = UnpackColor(fontChooser.rgbColors);
    record.BGColor = UnpackColor(colorChooser.rgbResult);
    GetDlgItemTextA(dialog, IDC_SCRIPT_TEXT, record.LyricsMasterPath, sizeof record.LyricsMasterPath);
    ChangeSettings(settings);
    GiveSampleFontToLyricsWindow();
    EndSettingsDialog(dialog, IDC_OK);
}

// Only the control counts, not the notification; IDCANCEL (Escape) does nothing.
void CarryOutControl(HWND dialog, int control) {
    switch (control) {
    case IDC_FONT: ChooseSampleFont(dialog); break;
    case IDC_BACKGROUND: ChooseBackground(dialog); break;
    case IDC_FOLDER_BUTTON: ChooseFolder(dialog); break;
    case IDC_CTRL:
    case IDC_SHIFT:
    case IDC_ALT:
        UpdateModifierBit(GetDlgItem(dialog, control), ModifierBitOf(control), &pendingModKey);
        break;
    case IDC_OK: ApplyDialog(dialog); break;
    case IDC_CANCEL: EndSettingsDialog(dialog, IDC_CANCEL); break;
    case IDC_SCRIPT_BUTTON: ChooseScript(dialog); break;
    }
}

}  // namespace

void UpdateModifierBit(HWND checkBox, int32_t bit, int32_t* modifiers) {
    if (SendMessageA(checkBox, BM_GETCHECK, 0, 0) == BST_CHECKED)
        *modifiers |= bit;
    else
        *modifiers &= ~bit;
}

namespace {

INT_PTR HandleDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: OpenSettings(dialog); return TRUE;
    case WM_CLOSE: EndSettingsDialog(dialog, IDC_CANCEL); return TRUE;
    case WM_CTLCOLORSTATIC:
        return PaintSample(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_COMMAND: CarryOutControl(dialog, LOWORD(wParam)); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

// A message whose handling throws counts as not handled.
INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return RunGuarded([&] { return HandleDialogMessage(dialog, message, wParam, lParam); },
                      [] { return INT_PTR{FALSE}; });
}
