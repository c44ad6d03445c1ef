// The interface in the language the system gives (or the setting Language names), read
// back with the Unicode calls; and what stays in the system's ANSI code page for the
// player: the descriptor, the settings file, lyrics without a byte-order mark. These
// tests run in the Japanese prefix (code page 932) and in an English one (code page
// 1252, tools/run-in-1252.sh), and expect what the system they run on gives.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_folder.h"
#include "settings_dialog.h"

namespace {

using test_support::operator<<;

constexpr DWORD kWait = 20000;
constexpr uint32_t kStream = 7;
constexpr UINT kSettingsCommand = 100, kSaveClipboardCommand = 106;
// These ids are looked up by command, so they stay valid when an item moves to another position in
// the menu.
constexpr UINT kTopMostItem = 101, kTaskBarItem = 102, kAutoSearchItem = 104, kWordWipeItem = 110;

// The sublanguage is dropped, so a regional variant counts as its primary language.
bool SystemGivesJapanese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }
// Asked apart from the interface language, because the two are separate system settings: a system
// can show English and still have 932 as its ANSI code page.
bool AnsiIsJapanese() { return GetACP() == 932; }

// A null window, such as GetDlgItem gives for a missing control, yields an empty string, so the
// comparison in the test fails instead of crashing. Text beyond 511 units is cut.
std::wstring TextOfWindow(HWND window) {
    wchar_t text[512] = L"";
    GetWindowTextW(window, text, sizeof text / sizeof text[0]);
    return text;
}

// A visible "#32770" window of this process with this caption, or null after the wait.
HWND WaitForDialogW(const std::wstring& caption) {
    HWND found = nullptr;
    WaitFor(
        [&] {
            // FindWindowW looks at the top-level windows of the whole desktop, so the owning
            // process is compared below. The search runs again on each poll, since the dialog may
            // be created or shown later.
            found = FindWindowW(L"#32770", caption.c_str());
            DWORD process = 0;
            if (found) GetWindowThreadProcessId(found, &process);
            return found && IsWindowVisible(found) && process == GetCurrentProcessId();
        },
        kWait);
    return found;
}

// ---- What each language shows ----

struct InterfaceTexts {
    // One set of expected texts per language. The vectors are compared whole, so a missing, extra
    // or reordered entry fails as much as a wrong word.
    std::wstring settingsCaption, errorCaption, clipboardEmpty;
    // Entries stand in menu order with separators counted, so an index here is also the item's
    // position. The entries at 7 and 8 open the submenus listed in lyricsMaster and lrclib.
    std::vector<std::wstring> popup, lyricsMaster, lrclib;  // empty: a separator
    // Controls 200, 201, 202, 204, 209, 210, 211, 212.
    std::vector<std::wstring> labels;
    std::wstring hiddenLineTitle;  // the title with one more line for the wide reading
};

// The label for OK holds U+3000, an ideographic space, written as an escape because it is hard to
// tell from other spaces in the source.
const InterfaceTexts kJapanese = {
    L"Pomery Lyrics設定",
    L"エラー",
    L"クリップボードが空っぽです。",
    {L"設定", L"時刻タグを広く読む", L"単語ごとに色を変える", L"", L"最前面", L"タスクバー", L"", L"LyricsMaster",
     L"LRCLIB", L"歌詞保存", L"", L"最小化"},
    {L"自動検索", L"歌詞検索"},
    {L"歌詞を取得", L"自動取得"},
    {L"フォント", L"背景色", L"歌詞フォルダ", L"ホットキー", L"了\u3000解", L"キャンセル", L"Aaあぁアァ亜宇",
     L"LyricsMaster"},
    L"pomery lyrics - 右クリックのメニュー「時刻タグを広く読む」で、あと 1 行表示されます",
};

// The title quotes the menu item in curly quotation marks (U+201C and U+201D), and the wording
// between them must stay the same as popup entry 1.
const InterfaceTexts kEnglish = {
    L"Pomery Lyrics Settings",
    L"Error",
    L"The clipboard is empty.",
    {L"Settings...", L"Read time tags widely", L"Light words as they are sung", L"", L"Always on top",
     L"Taskbar button", L"", L"LyricsMaster", L"LRCLIB", L"Save lyrics from clipboard...", L"", L"Minimize"},
    {L"Search automatically", L"Search for lyrics"},
    {L"Get lyrics", L"Get automatically"},
    {L"Font...", L"Background...", L"Lyrics folder...", L"Hotkey", L"OK", L"Cancel", L"AaBbCc 123", L"LyricsMaster"},
    L"pomery lyrics - check \u201cRead time tags widely\u201d in the right-click menu to show 1 more line",
};

const InterfaceTexts& ExpectedTexts(bool japanese) { return japanese ? kJapanese : kEnglish; }

// Separators are pushed as empty strings rather than skipped, which keeps indexes equal to menu
// positions.
std::vector<std::wstring> MenuTexts(HMENU menu) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        // Cleared on each round, so a separator, for which nothing is fetched, does not repeat the
        // text of the item before it.
        wchar_t text[64] = L"";
        if (!(GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR))
            GetMenuStringW(menu, i, text, sizeof text / sizeof text[0], MF_BYPOSITION);
        texts.push_back(text);
    }
    return texts;
}

// A lookup by command also descends into submenus, so the caller need not know which menu holds
// the item.
bool IsChecked(HMENU menu, UINT item) { return (GetMenuState(menu, item, MF_BYCOMMAND) & MF_CHECKED) != 0; }

void ExpectPopupMenu(HWND window, const InterfaceTexts& expected) {
    // Posted, not sent: an open menu runs its own message loop, and a sent message would not
    // return until the menu had closed.
    PostMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    HWND menuWindow = nullptr;
    // "#32768" is the window class of menus. A failed ASSERT leaves only this helper; the calling
    // test goes on with its next step.
    ASSERT_TRUE(WaitFor([&] { return (menuWindow = FindVisibleWindow("#32768")) != nullptr; }, kWait))
        << "the popup menu did not open";
    // The menu window is asked for the HMENU it shows, so the checks read the live menu and not a
    // copy built for the test.
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
    EXPECT_EQ(expected.popup, MenuTexts(menu));
    // Positions count separators: 0 to 2 are items, 3 a separator, 4 and 5 items, 6 a separator,
    // which puts the two submenus at 7 and 8.
    EXPECT_EQ(expected.lyricsMaster, MenuTexts(GetSubMenu(menu, 7)));
    EXPECT_EQ(expected.lrclib, MenuTexts(GetSubMenu(menu, 8)));
    // The settings file's TopMost 1 and TaskBar 1 check items 101 and 102; the word
    // wipe, on by default, item 110.
    EXPECT_TRUE(IsChecked(menu, kTopMostItem));
    EXPECT_TRUE(IsChecked(menu, kTaskBarItem));
    EXPECT_TRUE(IsChecked(menu, kWordWipeItem));
    EXPECT_FALSE(IsChecked(menu, kAutoSearchItem));
    PostMessageW(menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
    // The menu must be gone before the caller's next step, which posts a command to the same
    // window.
    EXPECT_TRUE(WaitFor([&] { return FindVisibleWindow("#32768") == nullptr; }, kWait)) << "menu stayed open";
}

// The character set of the font that a control draws with, as the system mapped it.
BYTE DrawnCharset(HWND control) {
    // A fresh device context has the system font selected. The control's own font must be selected
    // first, or the character set reported would be that of the wrong font.
    HDC deviceContext = GetDC(control);
    HGDIOBJ previous = SelectObject(deviceContext, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    const BYTE charset = static_cast<BYTE>(GetTextCharset(deviceContext));
    // The font belongs to the control, so the context gets its earlier font back before it is
    // released.
    SelectObject(deviceContext, previous);
    ReleaseDC(control, deviceContext);
    return charset;
}

void ExpectSettingsDialog(HWND window, const InterfaceTexts& expected, bool japanese) {
    // Posted so that this thread can go on and look for the dialog while the window's thread is
    // busy running it.
    PostMessageW(window, WM_COMMAND, kSettingsCommand, 0);
    // The caption is the first language check: a dialog in the other language is not found, and
    // the wait ends in a failure.
    HWND dialog = WaitForDialogW(expected.settingsCaption);
    ASSERT_NE(nullptr, dialog) << "no dialog captioned " << WideToUtf8(expected.settingsCaption);
    std::vector<std::wstring> labels;
    // The order of this list is the order of InterfaceTexts::labels; a control added here needs
    // its text at the same place in both languages.
    for (int control : {kFontButton, kBackgroundButton, kFolderButton, kHotkeyLabel, kOkButton, kCancelButton,
                        kSample, kScriptButton})
        labels.push_back(TextOfWindow(GetDlgItem(dialog, control)));
    EXPECT_EQ(expected.labels, labels);
    // The folder is a setting, not interface text, so the same value is expected in both
    // languages.
    EXPECT_EQ(L".\\", TextOfWindow(GetDlgItem(dialog, kFolderText)));
    // Whatever face the system has, the Japanese labels are drawn with Japanese glyphs.
    if (japanese) {
        EXPECT_EQ(SHIFTJIS_CHARSET, DrawnCharset(GetDlgItem(dialog, kFontButton)));
    }
    Press(dialog, kCancelButton);
    EXPECT_TRUE(Closes(dialog));
}

void ExpectClipboardEmptyBox(HWND window, const InterfaceTexts& expected) {
    // The clipboard can be open in one place at a time, so it is closed again before the command
    // is posted and the plugin needs it.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    PostMessageW(window, WM_COMMAND, kSaveClipboardCommand, 0);
    HWND box = WaitForDialogW(expected.errorCaption);
    ASSERT_NE(nullptr, box) << "no box captioned " << WideToUtf8(expected.errorCaption);
    // 0xFFFF is the id that a message box gives to the static control with its message.
    EXPECT_EQ(expected.clipboardEmpty, TextOfWindow(GetDlgItem(box, 0xFFFF)));
    // The owner must be the lyrics window, so that the box stays above it and blocks it while
    // open.
    EXPECT_EQ(window, GetWindow(box, GW_OWNER));
    CloseBox(box);
}

// One line more for the wide reading: the title names the menu item that shows it.
void ExpectHiddenLineTitle(const PluginSession& session, const InterfaceTexts& expected) {
    // The two tags differ in the number of fraction digits, two against three. The expected title
    // counts one of the two lines as hidden, which needs the strict reading to be in force.
    WriteMusicFile("Song.lrc", "[00:01.00]one\r\n[00:02.500]two\r\n");
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, TrackPath("Song.mp3").c_str()));
    // The title is polled, because it may change some time after the track is opened.
    EXPECT_TRUE(WaitFor([&] { return TextOfWindow(session.window) == expected.hiddenLineTitle; }, kWait))
        << WideToUtf8(TextOfWindow(session.window));
}

struct LanguageCase {
    const char* name;
    // An empty string stands for no line; the pointer must not be null, since the test
    // dereferences it and builds strings from it.
    const char* setting;  // the value of the line Language, or none
};

// Compared as std::string, since == on two char pointers would compare addresses. An empty setting
// falls through to the system's language.
bool ExpectsJapanese(const LanguageCase& c) {
    if (std::string(c.setting) == "ja") return true;
    if (std::string(c.setting) == "en") return false;
    return SystemGivesJapanese();
}

class Interface : public testing::TestWithParam<LanguageCase> {};

// One session goes through the menu, the dialog, the box and the title, so a part that ignores the
// setting shows up beside those that follow it. Each helper closes what it opened before the next
// one starts.
TEST_P(Interface, MenuDialogBoxesAndTitleSpeakOneLanguage) {
    RUN_IN_FRESH_HOST_FOLDER();
    const LanguageCase& c = GetParam();
    const bool japanese = ExpectsJapanese(c);
    const InterfaceTexts& expected = ExpectedTexts(japanese);
    std::string settings = SettingsText().Text();
    // The line is added before the plugin starts, and only when the case names a language.
    if (*c.setting) settings += std::string("Language = ") + c.setting + "\r\n";
    WriteHostFile(kSettingsFile, settings);
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ExpectPopupMenu(session.window, expected);
    ExpectSettingsDialog(session.window, expected, japanese);
    ExpectClipboardEmptyBox(session.window, expected);
    ExpectHiddenLineTitle(session, expected);
    StopPlugin(&session);
    // Read after the plugin has stopped. With no setting, the line must still be absent: the
    // language taken from the system must not be written to the file as if the user had chosen it.
    EXPECT_EQ(*c.setting ? c.setting : "(missing)", SavedSetting("Language")) << "kept only when set";
}

// Both languages are tested on either system, and one of the two set cases goes against the
// system's own language.
INSTANTIATE_TEST_SUITE_P(Settings, Interface,
                         testing::Values(LanguageCase{"TheSystems", ""}, LanguageCase{"SetToEnglish", "en"},
                                         LanguageCase{"SetToJapanese", "ja"}),
                         CaseName());

// ---- What stays ANSI for the player ----

TEST(PlayersSide, DescriptionIsInTheAnsiCodePage) {
    LoadedPlugin plugin = {};
    ASSERT_TRUE(LoadPlugin(PluginDllPath().c_str(), &plugin));
    // Chosen by code page and not by interface language, because the player receives a char string
    // and reads it in the ANSI code page.
    EXPECT_STREQ(AnsiIsJapanese() ? "歌詞表示プラグイン" : "Lyrics display plugin", plugin.info.description);
    EXPECT_STREQ("pomery lyrics", plugin.info.pluginName);
    UnloadPlugin(&plugin);
}

// A text of the settings file that the code page cannot hold is refused with a box that
// names it; the setting keeps its value.
const wchar_t kNotHeldStart[2][200] = {
    L"この名前は設定ファイルに書けません（このシステムのコードページにない文字があるか、長すぎます）。"
    L"設定は変わりません:\r\n",
    L"This name cannot be written to the settings file: this system's code page lacks some of its "
    L"characters, or it is too long. The setting stays as it was:\r\n"};

// The wording follows the system's language, so this fits sessions whose settings have no Language
// line. The refused value follows the line break unchanged.
std::wstring NotHeldText(const std::wstring& value) {
    return std::wstring(kNotHeldStart[SystemGivesJapanese() ? 0 : 1]) + value;
}

HWND WaitForErrorBox() { return WaitForDialogW(SystemGivesJapanese() ? L"エラー" : L"Error"); }

// In the code page of each system: its ANSI bytes in the file. Hangul is in neither.
struct FolderCase {
    const char* name;
    std::wstring folder;
    bool held;
    std::string saved;  // the file's LyricsPath when held
};

// Built at run time, since the code page is known only then. In 932, U+6B4C and U+8A5E become 89
// CC and 8E 8C; in 1252, U+00C9 and U+00E9 become the single bytes C9 and E9.
std::vector<FolderCase> FolderCases() {
    std::vector<FolderCase> cases = {{"Hangul", L"C:\\\uB178\uB798\\", false, ""}};
    if (AnsiIsJapanese())
        cases.push_back({"Japanese", L"C:\\\u6B4C\u8A5E\\", true, "C:\\\x89\xCC\x8E\x8C\\"});
    else
        cases.push_back({"Western", L"C:\\\u00C9t\u00E9\\", true, "C:\\\xC9t\xE9\\"});
    return cases;
}

TEST(SettingsFileText, FolderOutsideTheCodePageIsRefusedAndTheOldOneKept) {
    RUN_IN_FRESH_HOST_FOLDER();
    for (const FolderCase& c : FolderCases()) {
        SCOPED_TRACE(c.name);
        PluginSession session;
        HWND dialog = nullptr;
        ASSERT_TRUE(StartWithSettingsDialog(SettingsText(), &session, &dialog));
        // Set through the Unicode call, so the field holds the exact characters and any loss could
        // only come later, on the way to the file.
        SetDlgItemTextW(dialog, kFolderText, c.folder.c_str());
        Press(dialog, kOkButton);
        if (c.held) {
            EXPECT_TRUE(Closes(dialog));
        } else {
            HWND box = WaitForErrorBox();
            ASSERT_NE(nullptr, box);
            EXPECT_EQ(NotHeldText(c.folder), TextOfWindow(GetDlgItem(box, 0xFFFF)));
            // Here the owner is the settings dialog, not the lyrics window: the user returns to
            // the field that was refused.
            EXPECT_EQ(dialog, GetWindow(box, GW_OWNER));
            CloseBox(box);
            EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays open, as for a taken hotkey";
            Press(dialog, kCancelButton);
            EXPECT_TRUE(Closes(dialog));
        }
        StopPlugin(&session);
        // For a refused folder the file must hold the old value, not a version with question marks
        // in place of the lost characters.
        EXPECT_EQ(c.held ? c.saved : ".\\", SavedSetting("LyricsPath"));
    }
}

// A copy of a font of the system whose only names are `family`: its name table
// replaced by one of Windows' Unicode records.
void PutBigEndian(std::string* bytes, size_t at, uint32_t value, int size) {
    // Overwrites bytes that must already exist; the string does not grow. For 0x409 in two bytes,
    // the shifts are 8 and 0, giving 04 09.
    for (int i = 0; i < size; ++i) (*bytes)[at + i] = static_cast<char>(value >> (8 * (size - 1 - i)));
}
uint32_t BigEndian(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    // Without the cast, a byte from 0x80 up would be sign-extended where char is signed and set
    // all the higher bits.
    for (int i = 0; i < size; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The new table goes at the end of the font and the directory is pointed to it. The old table's
// bytes stay where they are, unreferenced, so the offsets of the other tables remain right.
std::string RenamedFont(const std::string& font, const std::wstring& family) {
    const std::wstring names[] = {family, L"Regular", L"PomeryTestFace", family, L"PomeryTestFace"};
    // Kept in ascending order, as the records of a name table must be sorted. Both the family name
    // (1) and the full name (4) get the new name.
    const uint16_t nameIds[] = {1, 2, 3, 4, 6};
    // A 6-byte header and five 12-byte records make 66 bytes, which is also the offset of the
    // strings written into the header below.
    std::string table(6 + 12 * 5, '\0');
    std::string strings;
    PutBigEndian(&table, 2, 5, 2);
    PutBigEndian(&table, 4, static_cast<uint32_t>(table.size()), 2);
    for (int i = 0; i < 5; ++i) {
        const size_t record = 6 + 12 * i;
        PutBigEndian(&table, record, 3, 2);          // Windows
        PutBigEndian(&table, record + 2, 1, 2);      // Unicode BMP
        PutBigEndian(&table, record + 4, 0x409, 2);  // English
        PutBigEndian(&table, record + 6, nameIds[i], 2);
        PutBigEndian(&table, record + 8, static_cast<uint32_t>(names[i].size() * 2), 2);
        // The offset counts from the start of the strings, so it is taken before this name is
        // appended. With a family of three units: family at 0 (6 bytes), "Regular" at 6 (14
        // bytes), the next name at 20.
        PutBigEndian(&table, record + 10, static_cast<uint32_t>(strings.size()), 2);
        for (wchar_t unit : names[i]) {
            // Names are stored as big-endian UTF-16, the high byte first, the reverse of wchar_t
            // in memory on Windows.
            strings.push_back(static_cast<char>(unit >> 8));
            strings.push_back(static_cast<char>(unit & 0xFF));
        }
    }
    table += strings;
    std::string renamed = font;
    // Tables start on a multiple of four: a font of 5001 bytes is padded to 5004 before the new
    // table's offset is taken.
    renamed.resize((renamed.size() + 3) & ~size_t{3}, '\0');
    const uint32_t tableCount = BigEndian(font, 4, 2);
    for (uint32_t i = 0; i < tableCount; ++i) {
        // The directory follows the 12-byte file header, with 16 bytes per table: the tag at 0,
        // the offset at 8 and the length at 12.
        const size_t record = 12 + 16 * i;
        if (font.compare(record, 4, "name") != 0) continue;
        PutBigEndian(&renamed, record + 8, static_cast<uint32_t>(renamed.size()), 4);
        PutBigEndian(&renamed, record + 12, static_cast<uint32_t>(table.size()), 4);
    }
    return renamed + table;
}

// The font dialog lists it by that name for this process alone.
bool AddPrivateFontNamed(const std::wstring& family) {
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring source = std::wstring(windows) + L"\\Fonts\\tahoma.ttf";
    std::string font;
    HANDLE file = CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    font.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    // A short read counts as a failure, since a truncated font would give a broken copy.
    const bool wasRead = ReadFile(file, &font[0], static_cast<DWORD>(font.size()), &read, nullptr) && read == font.size();
    CloseHandle(file);
    if (!wasRead) return false;
    WriteHostFile("face.ttf", RenamedFont(font, family));
    const std::string path = HostFolderPath() + "face.ttf";
    return AddFontResourceExA(path.c_str(), FR_PRIVATE, nullptr) > 0;
}

// The combo box of faces in the system's font dialog, driven directly with combo box messages.
constexpr int kFaceList = 0x470;

TEST(SettingsFileText, FaceOutsideTheCodePageIsRefusedAndTheOldOneKept) {
    RUN_IN_FRESH_HOST_FOLDER();
    const std::wstring face = L"\uB178\uB798\uCCB4";  // in neither code page
    // Added before the font dialog opens, so that the face is there when the dialog fills its
    // list.
    ASSERT_TRUE(AddPrivateFontNamed(face));
    PluginSession session;
    HWND dialog = nullptr;
    ASSERT_TRUE(StartWithSettingsDialog(SettingsText(), &session, &dialog));
    Press(dialog, kFontButton);
    HWND fontDialog = WaitForOwnedDialog(dialog, kDialogWait);
    ASSERT_NE(nullptr, fontDialog);
    // The -1 starts the search at the top of the list, and the exact match keeps a face that
    // merely begins with this name from being taken.
    const LRESULT row = SendDlgItemMessageW(fontDialog, kFaceList, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(face.c_str()));
    ASSERT_GE(row, 0) << "the font dialog does not list the face";
    SendDlgItemMessageW(fontDialog, kFaceList, CB_SETCURSEL, row, 0);
    // CB_SETCURSEL does not notify the parent, so the notification is sent by hand; without it the
    // dialog would not learn of the new choice.
    SendMessageW(fontDialog, WM_COMMAND, MAKEWPARAM(kFaceList, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(fontDialog, kFaceList)));
    // Posted, because OK leads to an error box that stays open until this thread closes it; a sent
    // message could wait for that without end.
    PostMessageW(fontDialog, WM_COMMAND, IDOK, 0);
    HWND box = WaitForErrorBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(NotHeldText(face), TextOfWindow(GetDlgItem(box, 0xFFFF)));
    CloseBox(box);
    LOGFONTW sample = {};
    GetObjectW(reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, kSample, WM_GETFONT, 0, 0)), sizeof sample, &sample);
    EXPECT_STREQ(L"MS UI Gothic", sample.lfFaceName) << "the sample keeps the face it had";
    // The dialog is accepted, not cancelled, so the check of the file proves that the refused face
    // is not saved even by OK.
    Press(dialog, kOkButton);
    ASSERT_TRUE(Closes(dialog));
    StopPlugin(&session);
    EXPECT_EQ("MS UI Gothic", SavedSetting("FontFace"));
}

// ---- Lyrics without a byte-order mark ----

enum class Reading { Strict, Wide };

// A plain file's one line, and on which system it shows as the text it is.
struct BomlessCase {
    const char* name;
    std::string bytes;
    std::wstring text;
    Reading reading;
    // Whether the text comes out right under each ANSI code page; false means that the line must
    // differ from the text.
    bool rightOn932, rightOn1252;
};

class BomlessLyrics : public testing::TestWithParam<BomlessCase> {};

TEST_P(BomlessLyrics, ShowAsTheSystemReadsThem) {
    RUN_IN_FRESH_HOST_FOLDER();
    const BomlessCase& c = GetParam();
    SettingsText settings;
    settings.wideTimeTags = c.reading == Reading::Wide ? "1" : "0";
    WriteMusicFile("Song.txt", c.bytes);
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, TrackPath("Song.mp3").c_str()));
    const std::vector<std::wstring> lines = ListLinesW(session.window);
    const bool right = AnsiIsJapanese() ? c.rightOn932 : c.rightOn1252;
    // Even a misread file gives exactly one line: wrong characters are expected, a lost or split
    // line is not.
    ASSERT_EQ(1u, lines.size());
    if (right)
        EXPECT_EQ(WideToUtf8(c.text), WideToUtf8(lines[0]));
    else
        EXPECT_NE(WideToUtf8(c.text), WideToUtf8(lines[0])) << "the system's code page reads these bytes";
    StopPlugin(&session);
}

// 桜が咲く春 in Shift_JIS; 你好中国 风雨 in GBK; Ça va, Grüße, été in code page 1252.
const std::string kShiftJis = "\x8d\xf7\x82\xaa\x8d\xe7\x82\xad\x8f\x74";
// Two bytes per character, ten for the five. The last trail byte, 0x74, is also an ASCII letter,
// so the bytes cannot be split into characters by their high bit alone.
const std::wstring kShiftJisText = L"\u685C\u304C\u54B2\u304F\u6625";
const std::string kGbk = "\xc4\xe3\xba\xc3\xd6\xd0\xb9\xfa \xb7\xe7\xd3\xea";
const std::wstring kGbkText = L"\u4F60\u597D\u4E2D\u56FD \u98CE\u96E8";
// The literal is broken after \xc7 and \xdf because the letters that follow, a and e, are hex
// digits and would be taken into the escape.
const std::string kWestern = "\xc7" "a va, Gr\xfc\xdf" "e, \xe9t\xe9";
const std::wstring kWesternText = L"\u00C7a va, Gr\u00FC\u00DFe, \u00E9t\u00E9";

// The strict GBK case is wrong on both systems, as neither code page is GBK, while the wide
// reading gets it right on both. Western text read widely is expected right under 1252 alone, and
// UTF-8 is right in both readings.
INSTANTIATE_TEST_SUITE_P(
    Files, BomlessLyrics,
    testing::Values(
        BomlessCase{"ShiftJisWide", kShiftJis, kShiftJisText, Reading::Wide, true, true},
        BomlessCase{"GbkWide", kGbk, kGbkText, Reading::Wide, true, true},
        BomlessCase{"WesternWide", kWestern, kWesternText, Reading::Wide, false, true},
        BomlessCase{"Utf8Wide", "\xc3\x87" "a va \xe6\xa1\x9c", L"\u00C7a va \u685C", Reading::Wide, true, true},
        // The strict reading keeps the system's code page.
        BomlessCase{"ShiftJisStrict", kShiftJis, kShiftJisText, Reading::Strict, true, false},
        BomlessCase{"GbkStrict", kGbk, kGbkText, Reading::Strict, false, false},
        BomlessCase{"WesternStrict", kWestern, kWesternText, Reading::Strict, false, true},
        BomlessCase{"Utf8Strict", "\xc3\x87" "a va \xe6\xa1\x9c", L"\u00C7a va \u685C", Reading::Strict, true, true}),
    CaseName());

}  // namespace
