// The settings dialog: every change waits in pending values, shown in the sample
// text, until OK writes them into the settings. The dialog is Unicode; the settings
// keep their texts in the ANSI code page, so a text that it cannot hold is refused.
#include "settings_dialog.h"

#include <commdlg.h>
#include <cstring>
#include <objbase.h>
#include <shlobj.h>

#include "../lyrics/file_io.h"
#include "../lyrics/guard.h"
#include "../resources/resource.h"
#include "error_box.h"
#include "settings_rules.h"
#include "settings_store.h"
#include "window_placement.h"
#include "window_thread.h"

namespace {

// The dialog's records; they live as long as the process, so what the font and
// colour dialogs keep in them (the LOGFONTW's other fields, the custom colours)
// carries over to the next opening. Only the window thread touches them.
LOGFONTW pendingFont;
CHOOSEFONTW fontChooser;    // rgbColors: the pending text colour
CHOOSECOLORW colorChooser;  // rgbResult: the pending background colour
COLORREF customColors[16];
OPENFILENAMEW scriptPicker;
wchar_t scriptFile[MAX_PATH];
int32_t pendingModKey;
int32_t pendingVirKey;
HFONT sampleFont;
HBRUSH sampleBrush;
// The open Japanese dialog's own font (GiveJapaneseFace), deleted when it ends.
HFONT dialogFont;

static_assert(sizeof(CHOOSEFONTW) == 60 && sizeof(CHOOSECOLORW) == 36,
              "the records' sizes as the 32-bit common dialogs take them");
static_assert(sizeof(OPENFILENAMEW) == 88, "the size that includes the Windows 2000 fields");

// Only files of that exact name are listed.
constexpr wchar_t kScriptFilter[] = L"js file [ExtSupport.js]\0ExtSupport.js\0";

// The key names of the table are code page 932 text on every system.
constexpr UINT kKeyNamesCodePage = 932;

struct ModifierBox {
    int control;
    int32_t bit;
};
constexpr ModifierBox kModifierBoxes[] = {
    {IDC_CTRL, MOD_CONTROL}, {IDC_SHIFT, MOD_SHIFT}, {IDC_ALT, MOD_ALT}};

HWND SampleControl(HWND dialog) { return GetDlgItem(dialog, IDC_SAMPLE); }

// A settings text into a control, from the ANSI code page.
void ShowSettingsText(HWND dialog, int control, const char* text) {
    wchar_t wide[MAX_PATH];
    WidenAnsiPath(text, wide);
    SetDlgItemTextW(dialog, control, wide);
}

BOOL CALLBACK SetControlFont(HWND control, LPARAM font) {
    SendMessageW(control, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    return TRUE;
}

// The Japanese template's face may be missing (any system but a Japanese one), and the
// face the system puts in its place has no Japanese letters; the same face asked for
// with the Japanese character set is mapped to one that has them.
void GiveJapaneseFace(HWND dialog) {
    if (CurrentUiLanguage() != UiLanguage::Japanese) return;
    LOGFONTW face = {};
    HFONT templateFont = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    if (!templateFont || !GetObjectW(templateFont, sizeof face, &face)) return;
    face.lfCharSet = SHIFTJIS_CHARSET;
    dialogFont = CreateFontIndirectW(&face);
    if (dialogFont) EnumChildWindows(dialog, SetControlFont, reinterpret_cast<LPARAM>(dialogFont));
}

void SeedFontChooser(HWND dialog, const SettingsRecord& settings) {
    WidenAnsi(settings.FontFace, strnlen(settings.FontFace, sizeof settings.FontFace), pendingFont.lfFaceName,
              LF_FACESIZE);
    pendingFont.lfHeight = FontHeightForPoints(SampleControl(dialog), settings.FontSize);

    // The font dialog is not initialised from the LOGFONTW (no CF_INITTOLOGFONTSTRUCT).
    fontChooser.lStructSize = sizeof fontChooser;
    fontChooser.lpLogFont = &pendingFont;
    fontChooser.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_FORCEFONTEXIST;
    fontChooser.rgbColors = PackColor(settings.FontColor);
    fontChooser.iPointSize = BoundedFontPoints(settings.FontSize) * 10;
}

void ShowSampleFont(HWND dialog) {
    sampleFont = CreateFontIndirectW(&pendingFont);
    SendMessageW(SampleControl(dialog), WM_SETFONT, reinterpret_cast<WPARAM>(sampleFont), 0);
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
        wchar_t name[16] = L"";
        MultiByteToWideChar(kKeyNamesCodePage, 0, keyNames[row], -1, name, sizeof name / sizeof name[0]);
        SendMessageW(keyList, CB_INSERTSTRING, row, reinterpret_cast<LPARAM>(name));
        if (keyCodes[row] == pendingVirKey) SendMessageW(keyList, CB_SETCURSEL, row, 0);
    }
}

void SeedScriptPicker(HWND dialog, const SettingsRecord& settings) {
    WidenAnsiPath(settings.LyricsMasterPath, scriptFile);
    scriptPicker.lStructSize = sizeof scriptPicker;
    scriptPicker.hwndOwner = dialog;
    scriptPicker.lpstrFilter = kScriptFilter;
    scriptPicker.lpstrFile = scriptFile;
    scriptPicker.nMaxFile = MAX_PATH;
    scriptPicker.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
}

void OpenSettings(HWND dialog) {
    const SettingsRecord settings = ReadSettings().record;
    GiveJapaneseFace(dialog);
    SeedFontChooser(dialog, settings);
    colorChooser.rgbResult = PackColor(settings.BGColor);
    ShowSampleFont(dialog);
    ShowSettingsText(dialog, IDC_FOLDER_TEXT, settings.LyricsPath);
    SeedModifierBoxes(dialog, settings);
    FillKeyList(dialog, settings);
    ShowSettingsText(dialog, IDC_SCRIPT_TEXT, settings.LyricsMasterPath);
    SeedScriptPicker(dialog, settings);
}

INT_PTR PaintSample(HDC deviceContext, HWND control) {
    if (GetWindowLongW(control, GWL_ID) != IDC_SAMPLE) return FALSE;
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
    // The controls go with the dialog once it ends; until then they keep the font.
    if (dialogFont) {
        EnumChildWindows(dialog, SetControlFont, 0);
        DeleteObject(dialogFont);
    }
    dialogFont = nullptr;
}

// A settings text that the ANSI code page cannot hold (or that does not fit its room) is
// said so, with the text; the setting keeps its value.
bool TakeSettingsText(HWND dialog, const wchar_t* text, char* setting, size_t settingSize) {
    if (NarrowWithoutLoss(text, setting, settingSize)) return true;
    ShowErrorBox(dialog, UiText::ValueNotInCodePage, text);
    return false;
}

// Starts from the stored size, not from one picked earlier in this dialog. A face that
// the settings file cannot hold is refused as if the font dialog had been cancelled.
void ChooseSampleFont(HWND dialog) {
    fontChooser.hwndOwner = dialog;
    fontChooser.iPointSize = BoundedFontPoints(ReadSettings().record.FontSize) * 10;
    const LOGFONTW before = pendingFont;
    const CHOOSEFONTW chooserBefore = fontChooser;
    if (!ChooseFontW(&fontChooser)) return;
    char face[kFontFaceSize];
    if (!TakeSettingsText(dialog, pendingFont.lfFaceName, face, sizeof face)) {
        pendingFont = before;
        fontChooser = chooserBefore;
        return;
    }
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
    if (ChooseColorW(&colorChooser)) InvalidateRect(SampleControl(dialog), nullptr, TRUE);
}

// The chosen folder goes into the text as it is; OK adds the backslash. A folder
// without a file-system path (a virtual one) leaves the text alone.
void ChooseFolder(HWND dialog) {
    wchar_t displayName[MAX_PATH];
    BROWSEINFOW folderChooser = {};
    folderChooser.hwndOwner = dialog;
    folderChooser.pszDisplayName = displayName;
    folderChooser.lpszTitle = UiString(UiText::FolderChooserTitle);
    LPITEMIDLIST chosen = SHBrowseForFolderW(&folderChooser);
    if (!chosen) return;
    wchar_t path[MAX_PATH];
    BOOL hasPath = SHGetPathFromIDListW(chosen, path);
    CoTaskMemFree(chosen);
    if (hasPath) SetDlgItemTextW(dialog, IDC_FOLDER_TEXT, path);
}

void ChooseScript(HWND dialog) {
    if (GetOpenFileNameW(&scriptPicker)) SetDlgItemTextW(dialog, IDC_SCRIPT_TEXT, scriptFile);
}

int32_t ModifierBitOf(int control) {
    for (const ModifierBox& box : kModifierBoxes)
        if (box.control == control) return box.bit;
    return 0;
}

void TakeSelectedKey(HWND dialog) {
    LRESULT row = SendDlgItemMessageW(dialog, IDC_KEY, CB_GETCURSEL, 0, 0);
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
    ShowErrorBox(dialog, UiText::HotkeyInUse);
    return false;
}

// A control's text in the ANSI code page, for a setting of `size` bytes: a longer text
// is cut to its first size - 1 characters, as the settings always were. False, with the
// box said, when the code page cannot hold it.
bool TakeControlText(HWND dialog, int control, char* setting, size_t size) {
    wchar_t text[kSettingsPathSize];
    GetDlgItemTextW(dialog, control, text, static_cast<int>(size));
    return TakeSettingsText(dialog, text, setting, size);
}

// A 259-character text has no room for the backslash and is kept as typed: no lookup
// path built on it fits 259 characters either way, and a cut would name another folder.
void TakeFolderText(const char* folder, StoredSettings* settings) {
    char* stored = settings->record.LyricsPath;
    memcpy(stored, folder, kSettingsPathSize);
    AppendFolderBackslash(stored, kSettingsPathSize);
    settings->lyricsPathIsAbsolute = IsAbsoluteLyricsPath(stored);
}

// The sample font becomes the list font; the old one is deleted once the window
// no longer uses it.
void GiveSampleFontToLyricsWindow() {
    HWND window = lyricsWindow.load(std::memory_order_acquire);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(sampleFont), 0);
    HFONT previous = listFont;
    listFont = sampleFont;
    sampleFont = nullptr;
    if (previous) DeleteObject(previous);
}

// The pending values become the settings in one write, before the lyrics window
// repaints with them. A text that the settings file cannot hold keeps the dialog open,
// as a taken hotkey does, with nothing applied.
void ApplyDialog(HWND dialog) {
    char folder[kSettingsPathSize], script[kSettingsPathSize], face[kFontFaceSize];
    if (!TakeControlText(dialog, IDC_FOLDER_TEXT, folder, sizeof folder) ||
        !TakeControlText(dialog, IDC_SCRIPT_TEXT, script, sizeof script) ||
        !TakeSettingsText(dialog, pendingFont.lfFaceName, face, sizeof face))
        return;
    TakeSelectedKey(dialog);
    StoredSettings settings = ReadSettings();
    SettingsRecord& record = settings.record;
    if (!RegisterPendingHotkey(dialog, record)) return;
    record.ModKey = pendingModKey;
    record.VirKey = pendingVirKey;
    TakeFolderText(folder, &settings);
    record.FontSize = fontChooser.iPointSize / 10;
    memcpy(record.FontFace, face, sizeof face);
    record.FontColor = UnpackColor(fontChooser.rgbColors);
    record.BGColor = UnpackColor(colorChooser.rgbResult);
    memcpy(record.LyricsMasterPath, script, sizeof script);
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
    if (SendMessageW(checkBox, BM_GETCHECK, 0, 0) == BST_CHECKED)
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
