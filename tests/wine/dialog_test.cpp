// The settings dialog as the user drives it: its template, what it shows on opening,
// what OK applies and what cancel, the close box and Escape leave alone, the hotkey
// change, and the font, colour, folder and script pickers.
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host_folder.h"
#include "settings_dialog.h"
#include "../support/named_cases.h"

namespace {

using test_support::operator<<;

using Lines = std::vector<std::string>;

std::string ControlText(HWND dialog, int control) {
    return WindowText(GetDlgItem(dialog, control));
}

// SendDlgItemMessageA returns once the control has handled the message, so the new text is in
// place before the caller presses a button.
void SetControlText(HWND dialog, int control, const std::string& text) {
    SendDlgItemMessageA(dialog, control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool Ticked(HWND dialog, int control) {
    return SendDlgItemMessageA(dialog, control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The box ticks itself and tells the dialog, as a click does.
void Click(HWND dialog, int control) { SendDlgItemMessageA(dialog, control, BM_CLICK, 0, 0); }

std::string SelectedKey(HWND dialog) {
    // CB_GETCURSEL gives CB_ERR, which is -1, when no row is selected. That becomes "(none)", the
    // answer the KeyNotInTheTable case expects.
    LRESULT row = SendDlgItemMessageA(dialog, kKeyList, CB_GETCURSEL, 0, 0);
    if (row < 0) return "(none)";
    // CB_GETLBTEXT takes no buffer size, so a key name must fit here with its final zero: 31 bytes
    // at most.
    char name[32] = "";
    SendDlgItemMessageA(dialog, kKeyList, CB_GETLBTEXT, row, reinterpret_cast<LPARAM>(name));
    return name;
}

// CB_SETCURSEL changes the row without sending CBN_SELCHANGE, so the dialog gets no notice of the
// new choice. A failed ASSERT_GE leaves this helper but not the calling test, which then goes on
// with the old selection.
void SelectKey(HWND dialog, const char* name) {
    // A start row of -1 searches the whole list. The match must be exact: a prefix search for "F1"
    // could stop at "F12".
    LRESULT row = SendDlgItemMessageA(dialog, kKeyList, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(name));
    ASSERT_GE(row, 0) << name << " is not in the list";
    SendDlgItemMessageA(dialog, kKeyList, CB_SETCURSEL, row, 0);
}

// Asks a window for its colours as a paint would, with a device context of this thread.
struct ColourAnswer {
    HBRUSH brush;
    COLORREF text, background;
};

// The window fills in the device context and returns a brush, just as it would for a real paint.
// The brush still belongs to that window, so callers compare it or read its colour but must not
// delete it.
ColourAnswer AskColours(HWND window, UINT message, HWND control) {
    HDC deviceContext = GetDC(control);
    // Marker colours: if the window leaves the context alone, the answer reads RGB(1,1,1) and
    // RGB(2,2,2), which no test expects, instead of a default that could match by chance.
    SetTextColor(deviceContext, RGB(1, 1, 1));
    SetBkColor(deviceContext, RGB(2, 2, 2));
    HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageA(window, message,
                                                         reinterpret_cast<WPARAM>(deviceContext),
                                                         reinterpret_cast<LPARAM>(control)));
    // The colours live in the device context, so they are copied out before it is released.
    ColourAnswer answer = {brush, GetTextColor(deviceContext), GetBkColor(deviceContext)};
    ReleaseDC(control, deviceContext);
    return answer;
}

// The window is asked about itself, as both the receiver of the message and the control to be
// coloured.
HBRUSH ListBrush(HWND window) { return AskColours(window, WM_CTLCOLORLISTBOX, window).brush; }

// Sends the keys down in order and up in reverse, as the user presses them.
void PressKeys(const std::vector<WORD>& keys) {
    // For Ctrl, Shift and F9 this builds six events: Ctrl down, Shift down, F9 down, F9 up, Shift
    // up, Ctrl up. The modifiers are thus held for as long as the main key is down.
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.push_back(input);
    }
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *key;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    // All events go in with one call, so no other keyboard input can fall between them and break
    // up the combination.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Another process tries to register the combination; true when it could.
bool FreeForOthers(int modifiers, int key) {
    HeldByHelper holder;
    if (!StartHolding("--hold-hotkey " + Number(modifiers) + " " + Number(key), &holder)) {
        // Some callers expect false, so the return value alone would let them pass. This recorded
        // failure is what makes the test fail when the helper never ran.
        ADD_FAILURE() << "the helper did not start";
        return false;
    }
    return StopHolding(&holder) == 0;
}

// ---- The template ----

struct TemplateReader {
    // Each read moves this pointer on, so the fields must be read in exactly the order in which
    // the resource stores them, including those whose value is not checked.
    const BYTE* at;

    WORD Word() {
        WORD value;
        memcpy(&value, at, 2);
        at += 2;
        return value;
    }
    DWORD Dword() {
        DWORD value;
        // memcpy copes with any address. It is needed here: the dialog's x and y are read together
        // as one DWORD at offset 18, which is not a multiple of 4.
        memcpy(&value, at, 4);
        at += 4;
        return value;
    }
    std::string Text() {  // a UTF-16 string, returned in code page 932
        std::wstring wide;
        // The closing zero is read too, which leaves the pointer on the field after the string.
        for (WORD unit; (unit = Word()) != 0;) wide.push_back(static_cast<wchar_t>(unit));
        char text[256] = "";
        // The length of -1 converts the final zero as well, so the buffer holds up to 255 bytes of
        // text.
        WideCharToMultiByte(932, 0, wide.c_str(), -1, text, sizeof text, nullptr, nullptr);
        return text;
    }
    // A class given by ordinal or by name, as its name.
    std::string ClassName() {
        WORD first;
        // This WORD is looked at without moving on: if it is not the 0xFFFF mark, it is already
        // the first character of a class name and Text must read it again.
        memcpy(&first, at, 2);
        if (first != 0xFFFF) return Text();
        at += 2;
        static const char* const kOrdinals[] = {"Button",  "Edit",      "Static",
                                                "ListBox", "ScrollBar", "ComboBox"};
        WORD ordinal = Word();
        // 0x80 gives "Button" and 0x85 gives "ComboBox". Any other ordinal becomes a text that
        // equals no class name in the table, so the comparison fails instead of indexing past the
        // array.
        return ordinal >= 0x80 && ordinal <= 0x85 ? kOrdinals[ordinal - 0x80]
                                                  : "ordinal " + Number(ordinal);
    }
    // Each control record starts on a multiple of 4 counted from the start of the template, not
    // from address zero. An offset of 70 moves to 72, and 72 stays as it is.
    void AlignToDword(const BYTE* start) {
        while ((at - start) % 4) ++at;
    }
};

// One expected record of the template. The test compares for equality, so an extra style bit such
// as WS_TABSTOP fails it as well as a missing one.
struct ControlCase {
    int id;
    const char* className;
    DWORD kindStyle;  // besides WS_CHILD | WS_VISIBLE
    DWORD exStyle;
    const char* text;
    // In dialog units, as the template stores them, not in pixels.
    short x, y, cx, cy;
};

// The rows stand in the order of the records in the template, since the test walks both side by
// side. A control moved in the resource has to be moved here too, or every row from there on is
// compared with the wrong record.
const ControlCase kControls[] = {
    {200, "Button", BS_DEFPUSHBUTTON, 0, "フォント", 20, 12, 58, 16},
    {201, "Button", BS_DEFPUSHBUTTON, 0, "背景色", 20, 38, 58, 16},
    {202, "Button", BS_DEFPUSHBUTTON, 0, "歌詞フォルダ", 20, 64, 58, 16},
    {203, "Edit", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, "相対ﾊﾟｽの場合'.'(ﾄﾞｯﾄ)から記載", 86, 64, 180,
     16},
    {204, "Static", SS_LEFT | SS_NOTIFY | SS_CENTERIMAGE, 0, "ホットキー", 30, 112, 42, 16},
    {205, "Button", BS_AUTOCHECKBOX, 0, "Ctrl", 90, 116, 30, 8},
    {206, "Button", BS_AUTOCHECKBOX, 0, "Shift", 122, 116, 32, 8},
    {207, "Button", BS_AUTOCHECKBOX, 0, "Alt", 159, 116, 26, 8},
    {208, "ComboBox", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 0, "Key", 191, 114, 76, 14},
    {209, "Button", BS_DEFPUSHBUTTON, 0, "了　解", 59, 136, 58, 16},
    {210, "Button", BS_DEFPUSHBUTTON, 0, "キャンセル", 168, 136, 58, 16},
    {211, "Static", SS_CENTER | SS_NOTIFY, 0, "Aaあぁアァ亜宇", 86, 12, 178, 42},
    {212, "Button", BS_DEFPUSHBUTTON, 0, "LyricsMaster", 20, 89, 58, 16},
    {213, "Edit", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, "C:\\LyricsMaster\\LyricsMaster.exe", 86, 88,
     180, 16},
};

// Reads the raw bytes of the resource and creates no dialog, so it sees styles, sizes and texts as
// stored, before any code has filled in the controls.
TEST(Resources, SettingsDialogTemplate) {
    HMODULE module = LoadLibraryA(PluginDllPath().c_str());
    ASSERT_NE(nullptr, module);
    // MAKELANGID puts the sublanguage above the ten bits of the language: 1 * 1024 + 17 = 1041,
    // the number in the message below.
    HRSRC resource = FindResourceExA(module, reinterpret_cast<LPCSTR>(RT_DIALOG), "IDD_CONFIG",
                                     MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
    ASSERT_NE(nullptr, resource) << "no IDD_CONFIG of language 1041";
    const BYTE* start = static_cast<const BYTE*>(LockResource(LoadResource(module, resource)));
    TemplateReader reader = {start};
    // The extended template opens with version 1 and the mark 0xFFFF. The older layout has other
    // fields in other places, so the test stops here rather than misread everything after it.
    ASSERT_EQ(1, reader.Word()) << "not a DLGTEMPLATEEX";
    ASSERT_EQ(0xFFFF, reader.Word());
    reader.Dword();  // help identifier
    EXPECT_EQ(static_cast<DWORD>(WS_EX_DLGMODALFRAME), reader.Dword());
    // DS_SETFONT is what makes the font fields follow the caption. Without it the reads of point
    // size, weight and face below would run into the first control.
    EXPECT_EQ(static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT),
              reader.Dword());
    WORD count = reader.Word();
    // Fatal on a mismatch, because the loop below reads one record for each of the 14 rows of
    // kControls and must not run past the last one.
    ASSERT_EQ(14, count);
    reader.Dword();  // x, y
    EXPECT_EQ(286, static_cast<short>(reader.Word()));
    EXPECT_EQ(166, static_cast<short>(reader.Word()));
    // A single zero WORD means that there is no menu, and the next one that the standard dialog
    // class is used. Anything else takes up more bytes and would shift all later reads.
    EXPECT_EQ(0, reader.Word()) << "a menu";
    EXPECT_EQ(0, reader.Word()) << "a class of its own";
    EXPECT_EQ(kSettingsCaption, reader.Text());
    EXPECT_EQ(9, reader.Word()) << "point size";
    reader.Word();  // weight
    reader.Word();  // italic, character set
    EXPECT_EQ("ＭＳ 明朝", reader.Text());

    for (const ControlCase& expected : kControls) {
        reader.AlignToDword(start);
        reader.Dword();  // help identifier
        EXPECT_EQ(expected.exStyle, reader.Dword()) << expected.id;
        EXPECT_EQ(WS_CHILD | WS_VISIBLE | expected.kindStyle, reader.Dword()) << expected.id;
        // The four values are read in this order because each declarator is finished before the
        // next one starts. As arguments of a single call they would have no fixed order.
        short x = reader.Word(), y = reader.Word(), cx = reader.Word(), cy = reader.Word();
        EXPECT_EQ(expected.id, static_cast<int>(reader.Dword()));
        EXPECT_EQ(0, _stricmp(expected.className, reader.ClassName().c_str())) << expected.id;
        EXPECT_EQ(expected.text, reader.Text()) << expected.id;
        // Creation data would follow this count and would have to be skipped to reach the next
        // record, so it must be zero for the walk to go on correctly.
        EXPECT_EQ(0, reader.Word()) << "creation data of " << expected.id;
        EXPECT_EQ(expected.x, x) << expected.id;
        EXPECT_EQ(expected.y, y) << expected.id;
        EXPECT_EQ(expected.cx, cx) << expected.id;
        EXPECT_EQ(expected.cy, cy) << expected.id;
    }
    // Comes last because the reader points straight into the loaded module.
    FreeLibrary(module);
}

// ---- Opening ----

struct SeedCase {
    const char* name;
    // The sum of the RegisterHotKey modifiers: 1 for Alt, 2 for Ctrl, 4 for Shift. "5" is
    // therefore Shift and Alt. The key beside it is a virtual-key code in decimal.
    const char* modKey;
    const char* virKey;
    const char* selectedKey;
    bool ctrl, shift, alt;
};

class Opening : public testing::TestWithParam<SeedCase> {};

TEST_P(Opening, ShowsTheSettings) {
    RUN_IN_FRESH_HOST_FOLDER();
    const SeedCase& c = GetParam();
    SettingsText settings;
    settings.modKey = c.modKey;
    settings.virKey = c.virKey;
    settings.fontFace = "Tahoma";
    settings.fontSize = "12";
    settings.fontColor = "10,20,30";
    settings.bgColor = "200,210,220";
    settings.lyricsPath = "D:\\歌詞\\";
    settings.lyricsMasterPath = "E:\\LM\\ExtSupport.js";
    PluginSession session;
    HWND dialog = nullptr;
    ASSERT_TRUE(StartWithSettingsDialog(settings, &session, &dialog));
    // The lyrics window must own the dialog, which keeps the dialog above it.
    EXPECT_EQ(session.window, GetWindow(dialog, GW_OWNER));

    EXPECT_EQ(c.selectedKey, SelectedKey(dialog));
    EXPECT_EQ(c.ctrl, Ticked(dialog, kCtrlBox));
    EXPECT_EQ(c.shift, Ticked(dialog, kShiftBox));
    EXPECT_EQ(c.alt, Ticked(dialog, kAltBox));
    ASSERT_EQ(70, SendDlgItemMessageA(dialog, kKeyList, CB_GETCOUNT, 0, 0));
    // Rows count from zero, so "Home" has to be the 39th of the 70 entries.
    EXPECT_EQ(38, SendDlgItemMessageA(dialog, kKeyList, CB_FINDSTRINGEXACT, -1,
                                      reinterpret_cast<LPARAM>("Home")))
        << "the list is not in the table's order";
    EXPECT_EQ("D:\\歌詞\\", ControlText(dialog, kFolderText));
    EXPECT_EQ("E:\\LM\\ExtSupport.js", ControlText(dialog, kScriptText));

    HWND sample = GetDlgItem(dialog, kSample);
    LOGFONTA font = WindowFont(sample);
    EXPECT_STREQ("Tahoma", font.lfFaceName);
    // A negative height asks for a character height instead of a cell height. At 96 pixels per
    // inch, 12 points give 12 * 96 / 72 = 16, so -16 is expected.
    EXPECT_EQ(-MulDiv(12, ScreenPixelsPerInch(), 72), font.lfHeight);
    ColourAnswer colours = AskColours(dialog, WM_CTLCOLORSTATIC, sample);
    EXPECT_EQ(RGB(10, 20, 30), colours.text);
    EXPECT_EQ(RGB(200, 210, 220), colours.background);
    EXPECT_EQ(RGB(200, 210, 220), BrushColor(colours.brush));
    // The same message is sent for another static control, so the dialog has to tell the two apart
    // by the control's handle.
    HBRUSH labelBrush =
        AskColours(dialog, WM_CTLCOLORSTATIC, GetDlgItem(dialog, kHotkeyLabel)).brush;
    EXPECT_NE(RGB(200, 210, 220), BrushColor(labelBrush)) << "the label is painted as the sample";

    Press(dialog, kCancelButton);
    EXPECT_TRUE(Closes(dialog));
    StopPlugin(&session);
}

// The codes are 13 for Enter, 37 for the left arrow and 123 for F12. Code 200 has no entry in the
// list, so no row may be selected, while its modifier "1" must still tick Alt.
INSTANTIATE_TEST_SUITE_P(
    Hotkeys, Opening,
    testing::Values(SeedCase{"CtrlEnter", "2", "13", "Enter", true, false, false},
                    SeedCase{"AllModifiersAndAnArrow", "7", "37", "←", true, true, true},
                    SeedCase{"ShiftAltF12", "5", "123", "F12", false, true, true},
                    SeedCase{"KeyNotInTheTable", "1", "200", "(none)", false, false, true}));

// ---- OK, cancel, close box, Escape ----

struct UntouchedCase {
    const char* name;
    const char* virKey;
};

class OkUntouched : public testing::TestWithParam<UntouchedCase> {};

// The settings file without its first four lines, the window's rectangle: a new font
// makes the list box fit its height to whole lines again.
std::string SettingsWithoutRectangle() {
    std::string text;
    EXPECT_TRUE(ReadHostFile(kSettingsFile, &text));
    size_t start = 0;
    // Each pass moves to the start of the next line. If no newline is left, npos + 1 wraps to 0
    // and the search begins again at the top, so a short file gives a wrong text to compare but no
    // exception.
    for (int line = 0; line < 4; ++line) start = text.find('\n', start) + 1;
    return text.substr(start);
}

// A first run writes the file as the plugin sees it; a second one with an untouched
// dialog confirmed must write the same settings.
TEST_P(OkUntouched, KeepsEverySettingButRenewsTheListFont) {
    RUN_IN_FRESH_HOST_FOLDER();
    SettingsText settings;
    settings.topMost = "0";
    settings.modKey = "6";
    settings.virKey = GetParam().virKey;
    settings.fontSize = "15";
    settings.fontColor = "1,2,3";
    settings.fontFace = "Tahoma";
    settings.bgColor = "250,251,252";
    settings.lyricsPath = ".\\歌詞\\";
    settings.lyricsMasterPath = "C:\\Program Files\\LM\\ExtSupport.js";
    settings.autoRun = "1";
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    StopPlugin(&session);
    // The file is read after the plugin has stopped, and this text, not the seeded values, is the
    // yardstick for the second run.
    std::string firstRun = SettingsWithoutRectangle();

    ASSERT_TRUE(StartPlugin(&session));
    // Taken before the dialog opens, so that the handle can later be checked both for being
    // replaced and for being deleted.
    HFONT listFont = reinterpret_cast<HFONT>(SendMessageA(session.window, WM_GETFONT, 0, 0));
    HWND dialog = nullptr;
    ASSERT_TRUE(OpenSettingsDialog(session.window, &dialog));
    Press(dialog, kOkButton);
    ASSERT_TRUE(Closes(dialog)) << "OK did not end the dialog";
    HFONT newFont = reinterpret_cast<HFONT>(SendMessageA(session.window, WM_GETFONT, 0, 0));
    EXPECT_NE(listFont, newFont);
    EXPECT_STREQ("Tahoma", WindowFont(session.window).lfFaceName);
    // GetObjectType gives 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(0u, GetObjectType(listFont)) << "the old list font was not deleted";
    StopPlugin(&session);
    EXPECT_EQ(firstRun, SettingsWithoutRectangle());
}

// 120 is F9 and has a row in the list. 200 has none, so OK is pressed with nothing selected and
// must still write 200 back.
INSTANTIATE_TEST_SUITE_P(Settings, OkUntouched,
                         testing::Values(UntouchedCase{"KeyInTheList", "120"},
                                         UntouchedCase{"KeyNotInTheList", "200"}));

struct EndCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    // Whether the changes must take effect. The test compares each outcome with this flag, so
    // cancelling has to prove that the brush, font and settings stayed the same.
    bool applied;
};

class Ending : public testing::TestWithParam<EndCase> {};

// Changes are made, then the dialog ends: only OK writes them and rebuilds the brush.
TEST_P(Ending, AppliesOnlyOnOk) {
    RUN_IN_FRESH_HOST_FOLDER();
    const EndCase& c = GetParam();
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    HBRUSH brush = ListBrush(session.window);
    // Asking twice must give the same brush. If the window made a new one for each paint, a
    // different handle after the dialog would say nothing about OK.
    ASSERT_EQ(brush, ListBrush(session.window));
    HFONT listFont = reinterpret_cast<HFONT>(SendMessageA(session.window, WM_GETFONT, 0, 0));
    HWND dialog = nullptr;
    ASSERT_TRUE(OpenSettingsDialog(session.window, &dialog));
    SetControlText(dialog, kFolderText, ".\\other");
    SetControlText(dialog, kScriptText, "D:\\ExtSupport.js");
    Click(dialog, kAltBox);
    SelectKey(dialog, "F5");
    // PostMessageA returns at once, perhaps with the dialog still open, so nothing may be checked
    // until Closes has succeeded.
    PostMessageA(dialog, c.message, c.wParam, 0);
    ASSERT_TRUE(Closes(dialog));

    HBRUSH after = ListBrush(session.window);
    HFONT fontAfter = reinterpret_cast<HFONT>(SendMessageA(session.window, WM_GETFONT, 0, 0));
    EXPECT_EQ(c.applied, after != brush) << "brush rebuilt";
    // The old brush must be gone after OK, or it would leak, and must still exist after a cancel,
    // as the list goes on painting with it.
    EXPECT_EQ(c.applied, GetObjectType(brush) == 0) << "old brush deleted";
    EXPECT_EQ(c.applied, fontAfter != listFont) << "font given";
    StopPlugin(&session);
    EXPECT_EQ(c.applied ? ".\\other\\" : ".\\", SavedSetting("LyricsPath"));
    EXPECT_EQ(c.applied ? "D:\\ExtSupport.js" : "C:\\LyricsMaster\\ExtSupport.js",
              SavedSetting("LyricsMasterPath"));
    // The box adds Alt to the default Ctrl: 2 + 1 = 3. F5 is 116 and the default Enter is 13.
    EXPECT_EQ(c.applied ? "3" : "2", SavedSetting("ModKey"));
    EXPECT_EQ(c.applied ? "116" : "13", SavedSetting("VirKey"));
}

// The buttons are given as the WM_COMMAND they cause: the control's number in the low word and
// BN_CLICKED, which is 0, in the high word. The close box arrives as a system command instead.
INSTANTIATE_TEST_SUITE_P(Ends, Ending,
                         testing::Values(EndCase{"Ok", WM_COMMAND, kOkButton, true},
                                         EndCase{"CancelButton", WM_COMMAND, kCancelButton, false},
                                         EndCase{"CloseBox", WM_SYSCOMMAND, SC_CLOSE, false}));

TEST(Dialog, EscapeDoesNothing) {
    RUN_IN_FRESH_HOST_FOLDER();
    PluginSession session;
    HWND dialog = nullptr;
    ASSERT_TRUE(StartWithSettingsDialog(&session, &dialog));
    // Posted, so that it passes through the dialog's message loop, where IsDialogMessage would
    // turn Escape into an IDCANCEL command.
    PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
    // Posted after the key, so handled after it: once the box is ticked, the key is done.
    PostMessageA(GetDlgItem(dialog, kAltBox), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return Ticked(dialog, kAltBox); }, kDialogWait));
    EXPECT_TRUE(IsWindowVisible(dialog)) << "Escape closed the dialog";
    // The command that Escape would lead to, now sent directly. SendMessageA returns after it has
    // been handled, so the next check needs no wait.
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(IsWindowVisible(dialog)) << "IDCANCEL closed the dialog";
    Press(dialog, kCancelButton);
    EXPECT_TRUE(Closes(dialog));
    StopPlugin(&session);
}

TEST(Dialog, StopWhileItIsOpenEndsIt) {
    RUN_IN_FRESH_HOST_FOLDER();
    PluginSession session;
    HWND dialog = nullptr;
    ASSERT_TRUE(StartWithSettingsDialog(&session, &dialog));
    StopPlugin(&session);
    // Checked without waiting: the dialog has to be gone by the time StopPlugin returns.
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ("13", SavedSetting("VirKey"));
}

// ---- The lyrics folder ----

struct FolderCase {
    const char* name;
    std::string startPath;  // "{H}" stands for the host's folder
    std::string text;
    std::string savedPath;
    Lines lines;  // what the track's lookup then shows
};

// The host's folder is known only at run time, so the case table holds a mark for it. The folder
// path ends in a backslash, so "{H}abs" becomes the folder "abs" inside it. The 3 is the length of
// the mark.
std::string InHostFolder(std::string text) {
    size_t at = text.find("{H}");
    return at == std::string::npos ? text : text.replace(at, 3, HostFolderPath());
}

class FolderText : public testing::TestWithParam<FolderCase> {};

// Each place holds a lyrics file of its own, so the line shown tells where the lookup
// went: a relative folder lies in the track's folder, an absolute one is used as it
// is (an empty one is then the current folder).
TEST_P(FolderText, GetsItsBackslashAndDecidesTheLookup) {
    RUN_IN_FRESH_HOST_FOLDER();
    const FolderCase& c = GetParam();
    const std::string host = HostFolderPath();
    // An empty lyrics folder leaves a bare file name, which Windows looks up in the current
    // folder. It is set here so that this case finds a known file.
    ASSERT_TRUE(SetCurrentDirectoryA(host.c_str()));
    // "music" comes before "music\\lyrics" because CreateDirectoryA makes one level at a time.
    for (const char* folder : {"music", "music\\lyrics", "lyrics", "abs"})
        CreateDirectoryA((host + folder).c_str(), nullptr);
    WriteHostFile("song.txt", "current folder\n");
    // No case expects this line or the one from "lyrics" further down. The two files are there to
    // show up if the lookup takes a wrong turn.
    WriteHostFile("music\\song.txt", "track folder\n");
    WriteHostFile("music\\lyrics\\song.txt", "relative folder\n");
    WriteHostFile("lyrics\\song.txt", "current folder's lyrics\n");
    WriteHostFile("abs\\song.txt", "absolute folder\n");

    SettingsText settings;
    // The start folder differs from the typed one, so the line shown also proves that OK took
    // effect. In the RelativeGetsABackslash case, a folder left unchanged would show "absolute
    // folder".
    settings.lyricsPath = InHostFolder(c.startPath);
    PluginSession session;
    HWND dialog = nullptr;
    ASSERT_TRUE(StartWithSettingsDialog(settings, &session, &dialog));
    SetControlText(dialog, kFolderText, InHostFolder(c.text));
    Press(dialog, kOkButton);
    ASSERT_TRUE(Closes(dialog));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, 1, (host + "music\\song.mp3").c_str()));
    EXPECT_EQ(c.lines, ListLines(session.window));
    StopPlugin(&session);
    EXPECT_EQ(InHostFolder(c.savedPath), SavedSetting("LyricsPath"));
}

// 3 + 256 = 259 characters, which with the final zero fill MAX_PATH, 260, exactly. One more
// backslash would need 261.
const std::string k259 = "D:\\" + std::string(256, 'a');

INSTANTIATE_TEST_SUITE_P(
    Texts, FolderText,
    testing::Values(
        FolderCase{"EmptyIsAbsolute", ".\\", "", "", {"current folder"}},
        FolderCase{
            "RelativeGetsABackslash", "{H}abs\\", ".\\lyrics", ".\\lyrics\\", {"relative folder"}},
        FolderCase{"AbsoluteGetsABackslash", ".\\", "{H}abs", "{H}abs\\", {"absolute folder"}},
        FolderCase{
            "AbsoluteWithBackslashStaysAsItIs", ".\\", "{H}abs\\", "{H}abs\\", {"absolute folder"}},
        // No room for the backslash: kept as typed; nothing that long can be found.
        FolderCase{"259CharactersKeptAsTyped", ".\\", k259, k259, {}}));

// ---- The hotkey ----

TEST(Hotkey, ChangedInTheDialogFreesTheOldAndTakesTheNew) {
    RUN_IN_FRESH_HOST_FOLDER();
    PluginSession session;
    HWND dialog = nullptr;
    ASSERT_TRUE(StartWithSettingsDialog(&session, &dialog));
    // Ctrl is already ticked by default, so this makes Ctrl+Shift: 2 + 4 = 6, the ModKey checked
    // at the end. F9 is 120.
    Click(dialog, kShiftBox);
    SelectKey(dialog, "F9");
    Press(dialog, kOkButton);
    ASSERT_TRUE(Closes(dialog)) << "the new combination was refused";

    // Another process has to ask, since a combination belongs to one holder in the whole system.
    // One check shows that the old one was released, the other that the new one is really held.
    EXPECT_TRUE(FreeForOthers(MOD_CONTROL, VK_RETURN)) << "Ctrl+Enter is still held";
    EXPECT_FALSE(FreeForOthers(MOD_CONTROL | MOD_SHIFT, VK_F9)) << "Ctrl+Shift+F9 is not held";
    PressKeys({VK_CONTROL, VK_SHIFT, VK_F9});
    // The hotkey reaches the window as a posted message and the window then minimises itself, so
    // the state is polled rather than read once.
    EXPECT_TRUE(WaitFor([&] { return IsIconic(session.window) != FALSE; }, kDialogWait))
        << "Ctrl+Shift+F9 did not reach the window";
    StopPlugin(&session);
    EXPECT_EQ("6", SavedSetting("ModKey"));
    EXPECT_EQ("120", SavedSetting("VirKey"));
}

TEST(Hotkey, TakenCombinationIsRefusedAndTheOldOneStays) {
    RUN_IN_FRESH_HOST_FOLDER();
    HeldByHelper holder;
    ASSERT_TRUE(StartHolding(
        "--hold-hotkey " + Number(MOD_CONTROL | MOD_SHIFT) + " " + Number(VK_F9), &holder));
    PluginSession session;
    HWND dialog = nullptr;
    ASSERT_TRUE(StartWithSettingsDialog(&session, &dialog));
    // A change that has nothing to do with the hotkey. The refused OK followed by Cancel must not
    // let it through, as the last check of LyricsPath shows.
    SetControlText(dialog, kFolderText, ".\\other");
    Click(dialog, kShiftBox);
    SelectKey(dialog, "F9");
    Press(dialog, kOkButton);
    HWND box = WaitForOwnedDialog(dialog, kDialogWait);
    ASSERT_NE(nullptr, box) << "no conflict message";
    EXPECT_EQ("エラー", WindowText(box));
    EXPECT_EQ("ホットキーがかぶってます！", MessageBoxText(box));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(Closes(box));
    EXPECT_TRUE(IsWindowVisible(dialog)) << "the dialog closed";
    // After the refusal the user can correct the choice, so the dialog must still show what was
    // entered rather than go back to the stored values.
    EXPECT_TRUE(Ticked(dialog, kShiftBox)) << "the pending values were lost";
    Press(dialog, kCancelButton);
    ASSERT_TRUE(Closes(dialog));

    // The refused attempt must leave the old combination registered. The key press below then
    // shows that it still reaches the lyrics window too.
    EXPECT_FALSE(FreeForOthers(MOD_CONTROL, VK_RETURN)) << "Ctrl+Enter was let go";
    PressKeys({VK_CONTROL, VK_RETURN});
    EXPECT_TRUE(WaitFor([&] { return IsIconic(session.window) != FALSE; }, kDialogWait))
        << "Ctrl+Enter no longer reaches the window";
    StopPlugin(&session);
    // Zero means that the helper did get the combination, so the refusal above really came from a
    // conflict.
    EXPECT_EQ(0u, StopHolding(&holder));
    EXPECT_EQ("2", SavedSetting("ModKey"));
    EXPECT_EQ("13", SavedSetting("VirKey"));
    EXPECT_EQ(".\\", SavedSetting("LyricsPath"));
}

// Another program took Ctrl+Enter before the start; confirming it unchanged is no conflict.
TEST(Hotkey, UnchangedCombinationHeldElsewhereIsAccepted) {
    RUN_IN_FRESH_HOST_FOLDER();
    HeldByHelper holder;
    ASSERT_TRUE(
        StartHolding("--hold-hotkey " + Number(MOD_CONTROL) + " " + Number(VK_RETURN), &holder));
    // The plugin is started step by step because the start itself puts up the conflict message,
    // which is answered before the test waits for the lyrics window.
    LoadedPlugin plugin;
    ASSERT_TRUE(LoadPlugin(PluginDllPath().c_str(), &plugin));
    ASSERT_EQ(0, HostInit(plugin));
    HWND startBox = WaitForDialog("エラー", kDialogWait);
    ASSERT_NE(nullptr, startBox);
    PostMessageA(startBox, WM_COMMAND, IDOK, 0);
    HWND window = WaitForLyricsWindow(kDialogWait);
    ASSERT_NE(nullptr, window);
    HWND dialog = nullptr;
    ASSERT_TRUE(OpenSettingsDialog(window, &dialog));
    // Gives OK something visible to store, so the last line proves that the settings were applied
    // and not merely that the dialog closed.
    SetControlText(dialog, kFolderText, ".\\other");
    Press(dialog, kOkButton);
    EXPECT_TRUE(Closes(dialog)) << "refused";
    EXPECT_EQ(0, HostQuit(plugin));
    UnloadPlugin(&plugin);
    EXPECT_EQ(0u, StopHolding(&holder));
    EXPECT_EQ(".\\other\\", SavedSetting("LyricsPath"));
}

// ---- The pickers ----

// Presses the button and waits for the chooser it opens over the dialog.
::testing::AssertionResult OpenPicker(HWND dialog, int button, HWND* picker) {
    // On failure *picker is null. Callers wrap this in ASSERT_TRUE, so they stop before they send
    // messages to a missing window.
    Press(dialog, button);
    *picker = WaitForOwnedDialog(dialog, kDialogWait);
    if (*picker) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected a chooser from button " << button << ", got none within " << kDialogWait
           << " ms";
}

// The font dialog's face, size and colour lists (Wine and Windows alike).
constexpr int kFaceList = 0x470, kSizeList = 0x472, kColourList = 0x473;

// Selects a row as the user does, so that the font dialog takes notice.
void ChooseRow(HWND fontDialog, int list, LRESULT row) {
    // Catches both the -1 of a failed text search and the -1 that ChooseColour passes when no row
    // has the colour.
    ASSERT_GE(row, 0) << "no such row in list " << list;
    // A combo box sends CBN_SELCHANGE for the user's choice but not for this message, so the
    // notice is sent by hand below, with the list's number in the low word and the code in the
    // high word.
    SendDlgItemMessageA(fontDialog, list, CB_SETCURSEL, row, 0);
    SendMessageA(fontDialog, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(fontDialog, list)));
}

void ChooseText(HWND fontDialog, int list, const char* text) {
    ChooseRow(fontDialog, list,
              SendDlgItemMessageA(fontDialog, list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>(text)));
}

// Looks for the colour value stored with each row, not for the row's name, which depends on the
// language of the system.
void ChooseColour(HWND fontDialog, COLORREF colour) {
    LRESULT count = SendDlgItemMessageA(fontDialog, kColourList, CB_GETCOUNT, 0, 0);
    LRESULT row = 0;
    while (row < count && static_cast<COLORREF>(SendDlgItemMessageA(
                              fontDialog, kColourList, CB_GETITEMDATA, row, 0)) != colour)
        ++row;
    ChooseRow(fontDialog, kColourList, row < count ? row : -1);
}

TEST(Pickers, FontFaceSizeAndColour) {
    RUN_IN_FRESH_HOST_FOLDER();
    PluginSession session;
    HWND dialog = nullptr;
    ASSERT_TRUE(StartWithSettingsDialog(&session, &dialog));
    HWND fontDialog = nullptr;
    ASSERT_TRUE(OpenPicker(dialog, kFontButton, &fontDialog));
    // The face goes first, because the font dialog fills its size list anew for the face chosen.
    ChooseText(fontDialog, kFaceList, "Tahoma");
    ChooseText(fontDialog, kSizeList, "20");
    ChooseColour(fontDialog, RGB(255, 0, 0));
    PostMessageA(fontDialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(Closes(fontDialog));
    // The sample must follow the pick at once, before OK hands it to the lyrics window.
    EXPECT_STREQ("Tahoma", WindowFont(GetDlgItem(dialog, kSample)).lfFaceName);
    EXPECT_EQ(RGB(255, 0, 0),
              AskColours(dialog, WM_CTLCOLORSTATIC, GetDlgItem(dialog, kSample)).text);
    Press(dialog, kOkButton);
    ASSERT_TRUE(Closes(dialog));
    LOGFONTA font = WindowFont(session.window);
    EXPECT_STREQ("Tahoma", font.lfFaceName);
    // At 96 pixels per inch, 20 * 96 / 72 is 26.67, which MulDiv rounds to 27, so the height is
    // -27.
    EXPECT_EQ(-MulDiv(20, ScreenPixelsPerInch(), 72), font.lfHeight);
    StopPlugin(&session);
    EXPECT_EQ("Tahoma", SavedSetting("FontFace"));
    EXPECT_EQ("20", SavedSetting("FontSize"));
    EXPECT_EQ("255,0,0", SavedSetting("FontColor"));
}

// The colour dialog's red, green and blue boxes.
constexpr int kRedBox = 706, kGreenBox = 707, kBlueBox = 708;

struct BackgroundCase {
    const char* name;
    bool cancelASecondPick;
    const char* saved;
};

class Background : public testing::TestWithParam<BackgroundCase> {};

// Each press starts from the stored colour, so a cancelled second press drops the first pick.
TEST_P(Background, PickedColourPaintsTheSampleAndTheList) {
    RUN_IN_FRESH_HOST_FOLDER();
    const BackgroundCase& c = GetParam();
    PluginSession session;
    HWND dialog = nullptr;
    ASSERT_TRUE(StartWithSettingsDialog(&session, &dialog));
    HWND colourDialog = nullptr;
    ASSERT_TRUE(OpenPicker(dialog, kBackgroundButton, &colourDialog));
    // Setting the text makes an edit box send EN_CHANGE to its dialog, so the colour dialog takes
    // up the three numbers as if they had been typed.
    SetControlText(colourDialog, kRedBox, "12");
    SetControlText(colourDialog, kGreenBox, "34");
    SetControlText(colourDialog, kBlueBox, "56");
    PostMessageA(colourDialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(Closes(colourDialog));
    ColourAnswer sample = AskColours(dialog, WM_CTLCOLORSTATIC, GetDlgItem(dialog, kSample));
    EXPECT_EQ(RGB(12, 34, 56), sample.background);
    EXPECT_EQ(RGB(12, 34, 56), BrushColor(sample.brush));
    // The first pick was accepted and already shows in the sample, yet cancelling the second
    // chooser must bring back the stored white.
    if (c.cancelASecondPick) {
        ASSERT_TRUE(OpenPicker(dialog, kBackgroundButton, &colourDialog));
        PostMessageA(colourDialog, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(Closes(colourDialog));
    }
    Press(dialog, kOkButton);
    ASSERT_TRUE(Closes(dialog));
    // The std::string makes this a comparison of characters, where two plain pointers would
    // compare addresses. Without the first pick, the list keeps its default white.
    EXPECT_EQ(c.saved == std::string("12,34,56") ? RGB(12, 34, 56) : RGB(255, 255, 255),
              BrushColor(ListBrush(session.window)));
    StopPlugin(&session);
    EXPECT_EQ(c.saved, SavedSetting("BGColor"));
}

INSTANTIATE_TEST_SUITE_P(Presses, Background,
                         testing::Values(BackgroundCase{"OnePick", false, "12,34,56"},
                                         BackgroundCase{"SecondPressCancelled", true,
                                                        "255,255,255"}));

// The name of the folder selected in the chooser's tree.
std::string SelectedFolderName(HWND chooser) {
    // FindWindowExA looks at direct children only, so the tree has to lie directly on the chooser.
    HWND tree = FindWindowExA(chooser, nullptr, "SysTreeView32", nullptr);
    char name[MAX_PATH] = "";
    TVITEMA item = {};
    item.mask = TVIF_TEXT;
    // TVGN_CARET asks for the selected item. With nothing selected there is no item to read, the
    // name stays empty and the caller's wait goes on.
    item.hItem = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    item.pszText = name;
    item.cchTextMax = sizeof name;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return name;
}

// Wine's chooser now and then misses a selection that comes as it starts; the
// selection is asked for until the tree shows it.
TEST(Pickers, FolderChooserFillsTheTextWithoutABackslash) {
    RUN_IN_FRESH_HOST_FOLDER();
    std::string folder = HostFolderPath() + "lyrics";
    CreateDirectoryA(folder.c_str(), nullptr);
    PluginSession session;
    HWND dialog = nullptr;
    ASSERT_TRUE(StartWithSettingsDialog(&session, &dialog));
    HWND chooser = nullptr;
    ASSERT_TRUE(OpenPicker(dialog, kFolderButton, &chooser));
    ASSERT_TRUE(WaitFor(
        [&] {
            // TRUE says that the last argument is a path string and not an item identifier list.
            SendMessageA(chooser, BFFM_SETSELECTIONA, TRUE,
                         reinterpret_cast<LPARAM>(folder.c_str()));
            return SelectedFolderName(chooser) == "lyrics";
        },
        kDialogWait))
        << "the chooser did not select " << folder;
    PostMessageA(chooser, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(Closes(chooser));
    // Compared without regard to case, as Windows file names are. No backslash is expected at the
    // end here, while the saved path below has one, added by OK.
    EXPECT_EQ(0, _stricmp(folder.c_str(), ControlText(dialog, kFolderText).c_str()))
        << ControlText(dialog, kFolderText);
    Press(dialog, kOkButton);
    ASSERT_TRUE(Closes(dialog));
    StopPlugin(&session);
    EXPECT_EQ(0, _stricmp((folder + "\\").c_str(), SavedSetting("LyricsPath").c_str()));
}

// The open dialog's file name box: cmb13 on the Explorer-style dialog, edt1 on older ones.
constexpr int kFileNameCombo = 0x47c, kFileNameEdit = 0x480;

TEST(Pickers, ScriptPickerFillsTheScriptPath) {
    RUN_IN_FRESH_HOST_FOLDER();
    std::string script = HostFolderPath() + "ExtSupport.js";
    WriteHostFile("ExtSupport.js", "// search\r\n");
    PluginSession session;
    HWND dialog = nullptr;
    ASSERT_TRUE(StartWithSettingsDialog(&session, &dialog));
    HWND picker = nullptr;
    ASSERT_TRUE(OpenPicker(dialog, kScriptButton, &picker));
    HWND nameBox = GetDlgItem(picker, kFileNameCombo);
    // GetDlgItem gives null for a control the dialog lacks, so the combo box is tried first and
    // the plain edit box second.
    if (!nameBox) nameBox = GetDlgItem(picker, kFileNameEdit);
    ASSERT_NE(nullptr, nameBox);
    // The full path is entered, so it does not matter which folder the picker happens to show.
    SendMessageA(nameBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(script.c_str()));
    PostMessageA(picker, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(Closes(picker));
    EXPECT_EQ(0, _stricmp(script.c_str(), ControlText(dialog, kScriptText).c_str()))
        << ControlText(dialog, kScriptText);
    Press(dialog, kOkButton);
    ASSERT_TRUE(Closes(dialog));
    StopPlugin(&session);
    // Unlike the lyrics folder, this path names a file, so it is saved as picked, with no
    // backslash added.
    EXPECT_EQ(0, _stricmp(script.c_str(), SavedSetting("LyricsMasterPath").c_str()));
}

}  // namespace
