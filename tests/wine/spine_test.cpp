// The plugin's start and stop as the player drives them: descriptor, callbacks'
// stack balance, host folder, settings file, lyrics window, hotkey and version box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host_folder.h"
#include "pomery_version.h"
#include "../support/named_cases.h"

namespace {

using test_support::operator<<;

// The rectangle and extended style that the settings file will be written with.
void TakeWindowPlacement(HWND window, SettingsText* expected) {
    // Call this while the window still exists, so before the stop. A failed ASSERT leaves only
    // this helper, and the caller goes on with the fields that expected held before.
    WINDOWPLACEMENT placement = {};
    // Windows checks this length, and GetWindowPlacement fails if it is not set first.
    placement.length = sizeof placement;
    ASSERT_TRUE(GetWindowPlacement(window, &placement));
    // rcNormalPosition is the restored rectangle, which stays the same while the window is
    // minimised; GetWindowRect would give the minimised place.
    expected->x1 = Number(placement.rcNormalPosition.left);
    expected->y1 = Number(placement.rcNormalPosition.top);
    expected->x2 = Number(placement.rcNormalPosition.right);
    expected->y2 = Number(placement.rcNormalPosition.bottom);
    expected->exStyle = Number(GetWindowLongA(window, GWL_EXSTYLE));
}

std::string SavedSettings() {
    std::string text;
    // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT. Without
    // a file the caller gets an empty text, and its own comparison fails as well.
    EXPECT_TRUE(ReadHostFile(kSettingsFile, &text)) << "no settings file was written";
    return text;
}

// A list box without LBS_NOINTEGRALHEIGHT shortens itself to whole lines.
void ExpectListHeight(HWND window, int requested, const RECT& rect) {
    int height = rect.bottom - rect.top;
    int itemHeight = static_cast<int>(SendMessageA(window, LB_GETITEMHEIGHT, 0, 0));
    // With 300 pixels requested and lines of 16, heights from 269 to 300 pass: the list may lose
    // almost two lines but may never grow.
    EXPECT_LE(height, requested);
    EXPECT_GT(height, requested - 2 * itemHeight) << "item height " << itemHeight;
}

// True means that the helper started, not that it got the combination. That answer comes from
// StopHolding, where the tests below read 0 as held and 1 as refused.
bool HoldHotkey(int modifiers, int key, HeldByHelper* holder) {
    return StartHolding("--hold-hotkey " + Number(modifiers) + " " + Number(key), holder);
}

TEST(Descriptor, FillsExactly44BytesTheSameEachTime) {
    HMODULE module = LoadLibraryA(PluginDllPath().c_str());
    ASSERT_NE(nullptr, module);
    auto getInfo = reinterpret_cast<int32_t(__stdcall*)(void*)>(
        reinterpret_cast<void*>(GetProcAddress(module, "VISGetPluginInfo")));
    ASSERT_NE(nullptr, getInfo);
    // The 20 bytes past the 44 of the descriptor are there to show a write beyond its end.
    unsigned char first[64], second[64];
    // The two fills differ, so a byte that the plugin leaves alone is 0xCC in one buffer and 0x33
    // in the other. The comparison of 44 bytes therefore finds gaps as well as values that change
    // between calls.
    memset(first, 0xCC, sizeof first);
    memset(second, 0x33, sizeof second);
    EXPECT_EQ(0, getInfo(first));
    EXPECT_EQ(0, getInfo(second));
    EXPECT_EQ(0, memcmp(first, second, 44)) << "two calls gave different descriptors";
    for (int i = 44; i < 64; ++i) EXPECT_EQ(0xCC, first[i]) << "byte " << i << " was written";

    HostPluginInfo info;
    memcpy(&info, first, sizeof info);
    // Compared as bytes, which fixes the byte order too: read as a little-endian 32-bit number
    // they are 0x1000.
    const unsigned char header[] = {0x00, 0x10, 0x00, 0x00};
    EXPECT_EQ(0, memcmp(first, header, 4));
    EXPECT_STREQ("pomery lyrics", info.pluginName);
    EXPECT_STREQ("歌詞表示プラグイン", info.description);
    EXPECT_GT(strlen(info.authorName), 0u);
    EXPECT_STREQ(POMERY_WEB_PAGE, info.webPage) << "the build's download page, empty unless it names one";
    for (int slot = 0; slot < 6; ++slot) {
        // Null before each lookup, so a slot whose address belongs to no module fails the
        // comparison instead of passing with the owner of the slot before it.
        HMODULE owner = nullptr;
        // With FROM_ADDRESS the second argument is an address inside a module, not a name.
        // UNCHANGED_REFCOUNT takes no reference, so the one FreeLibrary below still matches the
        // one LoadLibraryA.
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<const char*>(info.slots[slot]), &owner);
        EXPECT_EQ(module, owner) << "slot " << slot << " does not point into the plugin";
    }
    FreeLibrary(module);
}

// Each slot is called with the argument list of its place in the descriptor; a slot
// in the wrong place or with the wrong convention leaves the stack unbalanced.
TEST(Descriptor, EachCallbackRemovesExactlyItsArguments) {
    // Comes first in the tests that start the plugin, before a settings file is written or the DLL
    // is loaded, because the plugin reads and writes files in the host's folder.
    RUN_IN_FRESH_HOST_FOLDER();
    LoadedPlugin plugin;
    ASSERT_TRUE(LoadPlugin(PluginDllPath().c_str(), &plugin));
    // Not zero at the start, so the first balance check cannot pass on a value that CallSlot never
    // stored.
    int32_t offset = -1;
    // With __stdcall the called function removes its own arguments: two words here mean 8 bytes,
    // and the eight words of TrackOpen below mean 32.
    const uint32_t initWords[] = {7, 9};
    EXPECT_EQ(0, CallSlot(plugin, kOnInit, initWords, 2, &offset));
    EXPECT_EQ(0, offset) << "PluginInit";
    // PluginInit returns before the window is up, so the track callbacks wait for it here.
    ASSERT_NE(nullptr, WaitForLyricsWindow(20000));

    const char* track = "C:\\no such folder\\track.mp3";
    // The path travels as one 32-bit word, and this cast compiles only where pointers are 32 bits
    // wide. The first word, 5, is the stream number that the progress and close calls repeat.
    const uint32_t openWords[] = {5, reinterpret_cast<uint32_t>(track), 1, 2, 3, 4, 5, 6};
    // The track's folder does not exist, and the callback must still return 0.
    EXPECT_EQ(0, CallSlot(plugin, kOnOpen, openWords, 8, &offset));
    EXPECT_EQ(0, offset) << "TrackOpen";
    const uint32_t progressWords[] = {5, 1000, 0};
    EXPECT_EQ(0, CallSlot(plugin, kOnProgress, progressWords, 3, &offset));
    EXPECT_EQ(0, offset) << "TrackProgress";
    const uint32_t closeWords[] = {5};
    EXPECT_EQ(0, CallSlot(plugin, kOnClose, closeWords, 1, &offset));
    EXPECT_EQ(0, offset) << "TrackClose";

    int32_t aboutOffset = -1, aboutResult = -1;
    // The call does not return until the box is closed, so it runs on its own thread while this
    // one finds the box and answers it.
    std::thread about([&] {
        const uint32_t aboutWords[] = {0};
        aboutResult = CallSlot(plugin, kOnAbout, aboutWords, 1, &aboutOffset);
    });
    HWND box = WaitForDialog("pomery lyrics", 20000);
    ASSERT_NE(nullptr, box) << "PluginAbout showed no box";
    // IDOK is the command of the OK button. It is posted, not sent, so this thread does not wait
    // for the box to handle it.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    // The thread writes aboutResult and aboutOffset by reference, so they may be read only after
    // the join.
    about.join();
    EXPECT_EQ(0, aboutResult);
    EXPECT_EQ(0, aboutOffset) << "PluginAbout";

    // PluginQuit takes no arguments, so the expected change of the stack is zero bytes. It comes
    // last because it ends the run that the other callbacks need.
    EXPECT_EQ(0, CallSlot(plugin, kOnQuit, nullptr, 0, &offset));
    EXPECT_EQ(0, offset) << "PluginQuit";
    UnloadPlugin(&plugin);
}

TEST(About, ShowsTheVersionInAnOwnerlessBox) {
    RUN_IN_FRESH_HOST_FOLDER();
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    int32_t result = -1;
    std::thread about([&] { result = HostAbout(session.plugin, nullptr); });
    HWND box = WaitForDialog("pomery lyrics", 20000);
    ASSERT_NE(nullptr, box);
    // The version is spelled out here, so a new release has to change this line, while the version
    // resource tests below follow POMERY_VERSION.
    EXPECT_EQ("pomery lyrics v0.920", MessageBoxText(box));
    EXPECT_EQ(nullptr, GetWindow(box, GW_OWNER));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    about.join();
    EXPECT_EQ(0, result);
    StopPlugin(&session);
}

struct VersionCase {
    const char* name;
    const char* file;
    const wchar_t* description;
};

// GoogleTest finds this by the type's namespace and prints the file name in failure messages;
// without it the parameter would appear as raw bytes.
void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.file; }

class VersionResource : public ::testing::TestWithParam<VersionCase> {};

std::wstring VersionText(const std::vector<char>& block, const wchar_t* key) {
    void* value = nullptr;
    UINT length = 0;
    // The strings lie in a block named by language and code page in hex: 0411 is Japanese and 04B0
    // is 1200, Unicode. A resource built under another pair yields "(missing)" for each key.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\041104B0\\") + key;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || !value) return L"(missing)";
    // The value points into the block; the returned string is a copy and does not depend on the
    // block's life.
    return static_cast<const wchar_t*>(value);
}

// Widens byte by byte, which is right for ASCII only. Japanese text has to be a wide literal, as
// the descriptions in the cases are.
std::wstring Wide(const char* ascii) { return std::wstring(ascii, ascii + strlen(ascii)); }

// What Explorer's Properties show, read back from the built file.
TEST_P(VersionResource, CarriesTheReleaseVersionDescriptionAndCopyright) {
    const VersionCase& c = GetParam();
    const std::string dll = PluginDllPath();
    // Looks for the file in the DLL's own folder. If the path has no backslash, find_last_of gives
    // npos, npos + 1 is 0, and the bare file name remains.
    const std::wstring path = Wide((dll.substr(0, dll.find_last_of('\\') + 1) + c.file).c_str());
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << c.file << " has no version resource";
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    // The root path "\\" yields the fixed part of the resource. The pointer leads into block,
    // which must stay alive and unchanged while fixed is used.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength));
    unsigned major = 0, minor = 0;
    // A version 0.920 gives major 0 and minor 920, and MAKELONG puts the minor part in the low
    // word: 0 * 65536 + 920 = 920.
    ASSERT_EQ(2, sscanf(POMERY_VERSION, "%u.%u", &major, &minor));
    EXPECT_EQ(MAKELONG(minor, major), fixed->dwFileVersionMS);
    EXPECT_EQ(0u, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
    // The numbers alone cannot tell 0.92 from 0.092, since both read as 0 and 92, so the exact
    // text is compared too.
    EXPECT_EQ(Wide(POMERY_VERSION), VersionText(block, L"FileVersion"));
    EXPECT_EQ(Wide(POMERY_VERSION), VersionText(block, L"ProductVersion"));
    EXPECT_EQ(L"pomery lyrics", VersionText(block, L"ProductName"));
    EXPECT_EQ(c.description, VersionText(block, L"FileDescription"));
    EXPECT_EQ(L"Copyright (c) 2026 pomery lyrics team", VersionText(block, L"LegalCopyright"));
    EXPECT_EQ(Wide(c.file), VersionText(block, L"OriginalFilename"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, VersionResource,
    ::testing::Values(VersionCase{"Plugin", "pomery_lyrics.dll", L"pomery lyrics 歌詞表示プラグイン"},
                      VersionCase{"LyricsCheck", "lyrics-check.exe",
                                  L"pomery lyrics 歌詞ファイル点検ツール"}),
    CaseName());

TEST(FirstStart, DefaultPlaceAndFontThenTheDefaultSettingsFile) {
    RUN_IN_FRESH_HOST_FOLDER();
    // A window of the same kind created with CW_USEDEFAULT gets the system's default size.
    HWND reference = CreateWindowExA(0, "LISTBOX", "reference", 0x00A40003, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                     nullptr, nullptr);
    RECT expectedRect;
    // Measured and destroyed before the plugin starts, so the two windows never exist together.
    GetWindowRect(reference, &expectedRect);
    DestroyWindow(reference);

    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    RECT rect;
    GetWindowRect(session.window, &rect);
    // Only the size is compared with the reference window, because the system picks a new position
    // for each window created with CW_USEDEFAULT.
    EXPECT_EQ(expectedRect.right - expectedRect.left, rect.right - rect.left);
    ExpectListHeight(session.window, expectedRect.bottom - expectedRect.top, rect);
    // The first window follows TopMost 1, which the stop writes.
    EXPECT_EQ(WS_EX_TOPMOST, GetWindowLongA(session.window, GWL_EXSTYLE) & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW));

    LOGFONTA font = WindowFont(session.window);
    EXPECT_STREQ("MS UI Gothic", font.lfFaceName);
    // A negative lfHeight asks for a character height instead of a cell height. At 96 pixels per
    // inch, 14 points are 14 * 96 / 72 = 18.67, which MulDiv rounds to 19, so the value is -19.
    EXPECT_EQ(-MulDiv(14, ScreenPixelsPerInch(), 72), font.lfHeight);
    EXPECT_EQ(SHIFTJIS_CHARSET, font.lfCharSet);
    EXPECT_EQ(FW_NORMAL, font.lfWeight);

    SettingsText expected;
    expected.wideTimeTags = "1";  // a new install reads time tags widely
    // The system chose this rectangle, so it can only be read from the live window, and the stop
    // below destroys that window.
    TakeWindowPlacement(session.window, &expected);
    EXPECT_FALSE(HostFileExists(kSettingsFile)) << "written before the stop";
    StopPlugin(&session);
    // Compares the whole file, so the order of the lines, their spacing and their line ends count
    // as well as the values.
    EXPECT_EQ(expected.Text(), SavedSettings());
}

TEST(LyricsWindow, ClassTitleStyleAndFirstLine) {
    RUN_IN_FRESH_HOST_FOLDER();
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    char className[32] = "";
    GetClassNameA(session.window, className, sizeof className);
    EXPECT_STREQ("ListBox", className);
    EXPECT_EQ("pomery lyrics", WindowText(session.window));
    // 0x00A40003 with the system's WS_CLIPSIBLINGS, shown, and without WS_CAPTION;
    // the list box keeps WS_VSCROLL only while its lines need a scroll bar.
    DWORD style = GetWindowLongA(session.window, GWL_STYLE) & ~WS_VSCROLL;
    // 0x00A40003 loses the 0x00800000 bit with WS_CAPTION and the 0x00200000 bit with the masked
    // WS_VSCROLL, which leaves 0x00040003.
    EXPECT_EQ(0x00040003u | WS_CLIPSIBLINGS | WS_VISIBLE, style) << std::hex << style;
    EXPECT_EQ(std::vector<std::string>{"Pomery lyrics"}, ListLines(session.window));
    // LB_GETCURSEL answers -1, LB_ERR, when no line is selected.
    EXPECT_EQ(-1, ListSelection(session.window));
    StopPlugin(&session);
}

// A settings file's text without the line of this key; all of it for null.
std::string WithoutLine(std::string text, const char* key) {
    if (!key) return text;
    // The key must be in the text, or erase throws for a start of npos, and it must begin its
    // line, or the part before it stays. With the key at 50 and the line feed at 61, erase(50, 12)
    // removes the line together with its line feed.
    size_t start = text.find(key);
    return text.erase(start, text.find('\n', start) + 1 - start);
}

// One start and stop: written goes into the file, the middle fields say what the window must look
// like, and saved is what the stop must write. Where written and saved differ, the plugin has
// changed or dropped a value while reading.
struct SettingsFileCase {
    const char* name;
    SettingsText written;
    const char* leftOutKey;  // a line missing from the file, or null
    // What the window shows; its rectangle is always the one written.
    bool topMost, taskbarButton;
    std::string fontFace;
    int fontSize;
    // At 14 points Wine shortens the 300-pixel list by two whole lines, which the
    // height check does not allow for.
    bool heightChecked;
    SettingsText saved;  // but for the rectangle and style, taken from the window
};

// Each SettingsText starts with its defaults, so a case names only the values it changes. No case
// changes the rectangle, since the test expects the same place and width for them all.
std::vector<SettingsFileCase> SettingsFileCases() {
    SettingsText changed;
    changed.topMost = "0";
    changed.taskBar = "1";
    changed.modKey = "6";
    changed.virKey = "113";
    changed.fontSize = "20";
    changed.fontColor = "1,2,3";
    // 31 bytes is the longest face that fits, because LOGFONTA has 32 bytes for the name with its
    // closing zero. This one must come back whole; the 40 bytes in the next case must not.
    changed.fontFace = std::string(31, 'F');
    changed.bgColor = "250,251,252";
    changed.lyricsPath = "";
    changed.lyricsMasterPath = "C:\\Program Files\\Lyrics Master\\ExtSupport.js";
    changed.autoRun = "1";

    // TopMost 2 is not top-most; the face is cut to 31 bytes, the colour to a byte.
    SettingsText wide;
    wide.topMost = "2";
    wide.taskBar = "0";
    wide.fontColor = "300,0,0";
    wide.fontFace = std::string(40, 'G');
    wide.lyricsPath = "D:\\Lyrics\\";
    SettingsText wideSaved = wide;
    wideSaved.fontFace = std::string(31, 'G');
    // Only the low byte of 300 is kept: 300 - 256 = 44.
    wideSaved.fontColor = "44,0,0";

    // The rectangle and toggles come before the missing ModKey line; everything
    // after it keeps the value of a first start.
    SettingsText gap;
    gap.topMost = "0";
    gap.taskBar = "0";
    // These two stand after the missing line, so they must have no effect: the case expects 14
    // points and MS UI Gothic in the window, and gapSaved leaves both at their defaults.
    gap.fontSize = "30";
    gap.fontFace = "Other Face";
    SettingsText gapSaved;
    gapSaved.topMost = "0";
    gapSaved.taskBar = "0";

    return {
        {"WrittenAndReadBackUnchanged", changed, nullptr, false, true, std::string(31, 'F'), 20,
         true, changed},
        {"LongFaceWideColourAndToggleValues", wide, nullptr, false, false, std::string(31, 'G'),
         14, false, wideSaved},
        {"MissingLineEndsTheReading", gap, "ModKey", false, false, "MS UI Gothic", 14, false,
         gapSaved},
    };
}

class SettingsFile : public testing::TestWithParam<SettingsFileCase> {};

TEST_P(SettingsFile, IsReadAtTheStartAndWrittenAtTheStop) {
    RUN_IN_FRESH_HOST_FOLDER();
    const SettingsFileCase& c = GetParam();
    // The file has to be there before the start, which is when the plugin reads it.
    WriteHostFile(kSettingsFile, WithoutLine(c.written.Text(), c.leftOutKey));
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    RECT rect;
    GetWindowRect(session.window, &rect);
    // The place and size are the defaults of SettingsText: left 100, top 120, width 400 and a
    // requested height of 300.
    EXPECT_EQ(100, rect.left);
    EXPECT_EQ(120, rect.top);
    EXPECT_EQ(400, rect.right - rect.left);
    if (c.heightChecked) ExpectListHeight(session.window, 300, rect);
    DWORD exStyle = GetWindowLongA(session.window, GWL_EXSTYLE);
    EXPECT_EQ(c.topMost, (exStyle & WS_EX_TOPMOST) != 0) << "TopMost " << c.written.topMost;
    // A visible top-level window without an owner has a taskbar button unless it has
    // WS_EX_TOOLWINDOW, so the style bit is the opposite of the expected flag.
    EXPECT_EQ(c.taskbarButton, !(exStyle & WS_EX_TOOLWINDOW)) << "TaskBar " << c.written.taskBar;
    LOGFONTA font = WindowFont(session.window);
    EXPECT_EQ(c.fontFace, font.lfFaceName);
    EXPECT_EQ(-MulDiv(c.fontSize, ScreenPixelsPerInch(), 72), font.lfHeight);

    // A copy, because the case is const and the rectangle and extended style must come from the
    // live window, before the stop destroys it.
    SettingsText expected = c.saved;
    TakeWindowPlacement(session.window, &expected);
    StopPlugin(&session);
    EXPECT_EQ(expected.Text(), SavedSettings());
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFile, testing::ValuesIn(SettingsFileCases()),
    CaseName());

TEST(Lifecycle, StartsAndStopsTwiceInARow) {
    RUN_IN_FRESH_HOST_FOLDER();
    SettingsText written;
    written.fontSize = "18";
    WriteHostFile(kSettingsFile, written.Text());
    // The DLL stays loaded through both runs, so whatever it keeps in its global variables passes
    // from the first run to the second. PluginSession is not used here, as each run needs only the
    // start and the stop.
    LoadedPlugin plugin;
    ASSERT_TRUE(LoadPlugin(PluginDllPath().c_str(), &plugin));
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(0, HostInit(plugin)) << "run " << run;
        HWND window = WaitForLyricsWindow(20000);
        ASSERT_NE(nullptr, window) << "run " << run;
        EXPECT_EQ(std::vector<std::string>{"Pomery lyrics"}, ListLines(window));
        EXPECT_EQ(-MulDiv(18, ScreenPixelsPerInch(), 72), WindowFont(window).lfHeight);
        EXPECT_EQ(0, HostQuit(plugin)) << "run " << run;
        // Checked without waiting: the window must be gone by the time PluginQuit returns.
        EXPECT_FALSE(IsWindow(window)) << "the window outlived its thread";
        // In the second run this value has passed through the file that the first stop wrote.
        EXPECT_NE(std::string::npos, SavedSettings().find("FontSize = 18\r\n"));
    }
    UnloadPlugin(&plugin);
    // The counter is read once at the end and covers the calls of both runs.
    EXPECT_EQ(0, unbalancedCalls);
}

// The list box cuts its height to whole lines whenever its size or frame changes.
// After the first stop the saved height holds whole lines, and later starts must give
// it back unchanged, however late the first change of the frame comes (here the scroll
// bar of a long list, shown by the repaint posted after the fill, before the stop).
TEST(Lifecycle, ASavedHeightOfWholeLinesComesBackUnchanged) {
    RUN_IN_FRESH_HOST_FOLDER();
    SettingsText written;
    written.taskBar = "0";
    // With the top at 120 this requests 431 - 120 = 311 pixels. The first run may cut that to
    // whole lines, so its result, not this file, is what the later runs are compared with.
    written.y2 = "431";
    WriteHostFile(kSettingsFile, written.Text());
    std::string lines;
    // Seconds below 10 get a leading zero, so second 7 gives "[00:07.00]line". Sixty lines are
    // more than the window can show, which forces the scroll bar.
    for (int second = 0; second < 60; ++second)
        lines += "[00:" + std::string(second < 10 ? "0" : "") + Number(second) + ".00]line\r\n";
    // Shares the base name of the Long.mp3 opened below. The test writes only the lyrics file, not
    // the track.
    WriteMusicFile("Long.lrc", lines);
    LoadedPlugin plugin;
    ASSERT_TRUE(LoadPlugin(PluginDllPath().c_str(), &plugin));
    ASSERT_EQ(0, HostInit(plugin));
    ASSERT_NE(nullptr, WaitForLyricsWindow(20000));
    ASSERT_EQ(0, HostQuit(plugin));
    // The whole file after the first stop is the reference for the three runs that follow.
    const std::string settled = SavedSettings();
    for (int run = 1; run <= 3; ++run) {
        ASSERT_EQ(0, HostInit(plugin)) << "run " << run;
        HWND window = WaitForLyricsWindow(20000);
        ASSERT_NE(nullptr, window) << "run " << run;
        EXPECT_EQ(0, HostTrackOpen(plugin, 1, TrackPath("Long.mp3").c_str()));
        // The scroll bar appears some time after the open call has returned, so its style bit is
        // polled for up to 5 seconds.
        EXPECT_TRUE(WaitFor([&] { return (GetWindowLongA(window, GWL_STYLE) & WS_VSCROLL) != 0; }, 5000))
            << "run " << run << ": no scroll bar";
        // SendMessage returns only when the window's own thread has answered, so the handler that
        // showed the scroll bar has finished before the stop begins.
        SendMessageA(window, WM_NULL, 0, 0);
        ASSERT_EQ(0, HostQuit(plugin));
        EXPECT_EQ(settled, SavedSettings()) << "run " << run;
    }
    UnloadPlugin(&plugin);
}

TEST(Lifecycle, StopRightAfterStartKeepsTheSettings) {
    RUN_IN_FRESH_HOST_FOLDER();
    SettingsText written;
    written.topMost = "0";
    written.fontFace = "Kept Face";
    WriteHostFile(kSettingsFile, written.Text());
    LoadedPlugin plugin;
    ASSERT_TRUE(LoadPlugin(PluginDllPath().c_str(), &plugin));
    EXPECT_EQ(0, HostInit(plugin));
    // Nothing waits for the window here, so the stop may arrive before the plugin's thread has
    // created it. It must still return and must not write defaults over the settings.
    EXPECT_EQ(0, HostQuit(plugin));
    EXPECT_EQ(nullptr, FindLyricsWindow());
    std::string saved = SavedSettings();
    // Only single lines are checked, because the window was never measured and its rectangle is
    // not known.
    EXPECT_NE(std::string::npos, saved.find("TopMost = 0\r\n")) << saved;
    EXPECT_NE(std::string::npos, saved.find("FontFace = Kept Face\r\n")) << saved;
    UnloadPlugin(&plugin);
}

// The second start must not take the first run's window, long destroyed, for its own.
TEST(Lifecycle, StopRightAfterASecondStartReturns) {
    RUN_IN_FRESH_HOST_FOLDER();
    LoadedPlugin plugin;
    ASSERT_TRUE(LoadPlugin(PluginDllPath().c_str(), &plugin));
    ASSERT_EQ(0, HostInit(plugin));
    // The first run must really have its window, so that a handle to a destroyed window can be
    // left behind for the second.
    ASSERT_NE(nullptr, WaitForLyricsWindow(20000));
    EXPECT_EQ(0, HostQuit(plugin));
    ASSERT_EQ(0, HostInit(plugin));
    // Called with no wait after the start, when the second run may not have a window yet. A stop
    // that relied on the old handle could wait for good.
    EXPECT_EQ(0, HostQuit(plugin));
    EXPECT_EQ(nullptr, FindLyricsWindow());
    UnloadPlugin(&plugin);
    EXPECT_EQ(0, unbalancedCalls);
}

TEST(Lifecycle, AfterStopTheTrackCallbacksDoNothing) {
    RUN_IN_FRESH_HOST_FOLDER();
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    // The handle is kept so that IsWindow can be asked after the stop.
    HWND window = session.window;
    // Only the stop, not StopPlugin, because the DLL must stay loaded for the callbacks called
    // below. That is why the test unloads it itself at the end.
    EXPECT_EQ(0, HostQuit(session.plugin));
    // After the stop, open and progress report -1, while close still returns 0.
    EXPECT_EQ(-1, HostTrackOpen(session.plugin, 1, "C:\\music\\song.mp3"));
    EXPECT_EQ(-1, HostTrackProgress(session.plugin, 1, 100));
    EXPECT_EQ(0, HostTrackClose(session.plugin, 1));
    EXPECT_FALSE(IsWindow(window));
    UnloadPlugin(&session.plugin);
}

TEST(Hotkey, HeldByAnotherProcessShowsTheErrorBeforeTheWindow) {
    RUN_IN_FRESH_HOST_FOLDER();
    HeldByHelper holder;
    // The helper must have the combination before the plugin starts, because Windows gives a
    // hotkey to one holder at a time and refuses the second.
    ASSERT_TRUE(HoldHotkey(MOD_CONTROL, VK_RETURN, &holder));
    LoadedPlugin plugin;
    ASSERT_TRUE(LoadPlugin(PluginDllPath().c_str(), &plugin));
    ASSERT_EQ(0, HostInit(plugin));
    HWND box = WaitForDialog("エラー", 20000);
    ASSERT_NE(nullptr, box) << "no error box";
    EXPECT_EQ("ホットキーがかぶってます！", MessageBoxText(box));
    // The window may already exist behind the box, but it must not be visible yet.
    HWND window = FindLyricsWindow();
    EXPECT_TRUE(window == nullptr || !IsWindowVisible(window)) << "window shown before the box";
    // Closing the box lets the start go on; the window appears only after that.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    window = WaitForLyricsWindow(20000);
    ASSERT_NE(nullptr, window) << "the window did not come up after the box";
    EXPECT_EQ(std::vector<std::string>{"Pomery lyrics"}, ListLines(window));
    EXPECT_EQ(0, HostQuit(plugin));
    // 0 confirms that the helper did hold the combination, so the box came from a real clash.
    EXPECT_EQ(0u, StopHolding(&holder));
    UnloadPlugin(&plugin);
}

TEST(Hotkey, StopWhileTheErrorBoxIsOpenReturns) {
    RUN_IN_FRESH_HOST_FOLDER();
    HeldByHelper holder;
    ASSERT_TRUE(HoldHotkey(MOD_CONTROL, VK_RETURN, &holder));
    LoadedPlugin plugin;
    ASSERT_TRUE(LoadPlugin(PluginDllPath().c_str(), &plugin));
    ASSERT_EQ(0, HostInit(plugin));
    ASSERT_NE(nullptr, WaitForDialog("エラー", 20000));
    // The box is still waiting for an answer, and nobody gives one: the stop has to close it and
    // end the plugin's thread by itself.
    EXPECT_EQ(0, HostQuit(plugin));
    // With a waiting time of 0 the box must already be gone when the stop returns.
    EXPECT_EQ(nullptr, WaitForDialog("エラー", 0)) << "the box outlived the stop";
    EXPECT_EQ(nullptr, FindLyricsWindow());
    EXPECT_TRUE(HostFileExists(kSettingsFile));
    StopHolding(&holder);
    UnloadPlugin(&plugin);
}

TEST(Hotkey, TheDefaultCombinationIsHeldByThePlugin) {
    RUN_IN_FRESH_HOST_FOLDER();
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    HeldByHelper holder;
    // This only asserts that the helper started. The refusal is expected and shows in the 1 that
    // StopHolding returns.
    ASSERT_TRUE(HoldHotkey(MOD_CONTROL, VK_RETURN, &holder));
    EXPECT_EQ(1u, StopHolding(&holder)) << "another process could take Ctrl+Enter";
    StopPlugin(&session);
    // The same attempt after the stop must succeed, which shows that the plugin gave the hotkey
    // back.
    ASSERT_TRUE(HoldHotkey(MOD_CONTROL, VK_RETURN, &holder));
    EXPECT_EQ(0u, StopHolding(&holder)) << "Ctrl+Enter still held after the stop";
}

// submenuItems decides how a row is read: 0 means a plain command, whose number is compared;
// otherwise the item opens a submenu of that many entries and command is not used.
struct MenuItemCase {
    const char* text;  // null for a separator
    UINT command;
    bool checked;
    int submenuItems;
};

void ExpectMenuItems(HMENU menu, const MenuItemCase* cases, int count, const char* where) {
    ASSERT_EQ(count, GetMenuItemCount(menu)) << where;
    for (int i = 0; i < count; ++i) {
        const MenuItemCase& expected = cases[i];
        // For an item with a submenu, the high byte of the state is the number of its entries.
        // MF_SEPARATOR, 0x800, lies in that byte and is tested only for separator rows;
        // MF_CHECKED, 0x8, lies in the low byte.
        UINT state = GetMenuState(menu, i, MF_BYPOSITION);
        if (!expected.text) {
            EXPECT_TRUE(state & MF_SEPARATOR) << where << " item " << i << " is no separator";
            continue;
        }
        char text[64] = "";
        GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(expected.text, text) << where << " item " << i;
        EXPECT_EQ(expected.checked, (state & MF_CHECKED) != 0) << where << " item " << i;
        HMENU submenu = GetSubMenu(menu, i);
        if (expected.submenuItems) {
            ASSERT_NE(nullptr, submenu) << where << " item " << i;
            EXPECT_EQ(expected.submenuItems, GetMenuItemCount(submenu));
        } else {
            // GetMenuItemID gives -1 for an item that opens a submenu, so the command is compared
            // only for the others.
            EXPECT_EQ(expected.command, GetMenuItemID(menu, i)) << where << " item " << i;
        }
    }
}

TEST(Resources, PopupMenuTextsCommandsAndMarks) {
    HMODULE module = LoadLibraryA(PluginDllPath().c_str());
    ASSERT_NE(nullptr, module);
    // Read straight from the resources without starting the plugin, so the check marks are the
    // stored ones and not those of a running window.
    HMENU menu = LoadMenuA(module, "MYPOPUP");
    ASSERT_NE(nullptr, menu);
    // The resource is a menu bar with one placeholder entry, and the popup is the submenu beneath
    // it.
    const MenuItemCase top[] = {{"ダミー", 0, false, 11}};
    ExpectMenuItems(menu, top, 1, "MYPOPUP");
    const MenuItemCase popup[] = {
        {"設定", 100, false, 0},       {"時刻タグを広く読む", 107, false, 0},
        {nullptr, 0, false, 0},        {"最前面", 101, false, 0},
        {"タスクバー", 102, true, 0},   {nullptr, 0, false, 0},
        {"LyricsMaster", 0, false, 2}, {"LRCLIB", 0, false, 2},
        {"歌詞保存", 106, false, 0},   {nullptr, 0, false, 0},
        {"最小化", 103, false, 0},
    };
    ExpectMenuItems(GetSubMenu(menu, 0), popup, 11, "popup");
    const MenuItemCase search[] = {{"自動検索", 104, false, 0}, {"歌詞検索", 105, false, 0}};
    // Positions count the separators too: 6 is LyricsMaster and 7 is LRCLIB. An entry added above
    // them moves both numbers.
    ExpectMenuItems(GetSubMenu(GetSubMenu(menu, 0), 6), search, 2, "LyricsMaster");
    const MenuItemCase web[] = {{"歌詞を取得", 109, false, 0}, {"自動取得", 108, false, 0}};
    ExpectMenuItems(GetSubMenu(GetSubMenu(menu, 0), 7), web, 2, "LRCLIB");
    // A menu that belongs to no window is not freed by itself; DestroyMenu frees its submenus with
    // it.
    DestroyMenu(menu);
    FreeLibrary(module);
}

}  // namespace
