// The plugin under hostile input, faults and a careless host: track paths, lyrics
// files and settings that no player or user should give, stops in the wrong order,
// files that cannot be read or replaced, and host folders too long for the plugin's
// files. Each case runs in a fresh host folder, so that one case cannot hide another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "host_folder.h"
#include "../support/named_cases.h"

namespace {

using test_support::operator<<;

using Lines = std::vector<std::string>;

constexpr uint32_t kStream = 7;
constexpr char kGoodLyrics[] = "[00:01.00]歌の一行目\r\n[00:02.00]二行目ソ\r\n";
const Lines kGoodLines = {"歌の一行目", "二行目ソ"};
// The largest lyrics file the plugin reads.
constexpr uint32_t kMaxLyricsFileBytes = 64u << 20;

void WriteMusicFile(const std::string& name, const std::string& bytes) {
    CreateDirectoryA((HostFolderPath() + "music").c_str(), nullptr);
    WriteHostFile("music\\" + name, bytes);
}

// A file of `size` bytes that begins with `header`; the rest is a hole, so that it
// costs no disk.
void WriteSparseMusicFile(const std::string& name, const std::string& header, uint32_t size) {
    WriteMusicFile(name, header);
    HANDLE file = CreateFileA((HostFolderPath() + "music\\" + name).c_str(), GENERIC_WRITE, 0,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    SetFilePointer(file, static_cast<LONG>(size), nullptr, FILE_BEGIN);
    EXPECT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
}

std::string SettingsBytes() {
    std::string text;
    EXPECT_TRUE(ReadHostFile(kSettingsFile, &text)) << "no settings file";
    return text;
}

// After a hostile call the plugin still works: a track with lyrics shows them.
void ExpectGoodTrackShown(PluginSession* session) {
    WriteMusicFile("Good.lrc", kGoodLyrics);
    std::string good = TrackPath("Good.mp3");
    EXPECT_EQ(0, HostTrackOpen(session->plugin, kStream, good.c_str()));
    EXPECT_EQ(kGoodLines, ListLines(session->window));
    EXPECT_TRUE(WaitForShownState(session->window));
    EXPECT_FALSE(IsIconic(session->window));
}

// --- What the host gives TrackOpen -----------------------------------------------------

struct TrackCase {
    const char* name;
    const char* track;       // the file name in the music folder; null: a null path
    std::string lyrics;      // the bytes of music\Song.lrc; empty: no file
    uint32_t lyricsSize;     // when not 0, the file is this long (a hole after the bytes)
};

class HostileTrack : public ::testing::TestWithParam<TrackCase> {};

TEST_P(HostileTrack, CountsAsNoLyricsFileAndThePluginGoesOn) {
    RUN_IN_FRESH_HOST_FOLDER();
    const TrackCase& c = GetParam();
    if (c.lyricsSize)
        WriteSparseMusicFile("Song.lrc", c.lyrics, c.lyricsSize);
    else if (!c.lyrics.empty())
        WriteMusicFile("Song.lrc", c.lyrics);
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    const std::string track = c.track && *c.track ? TrackPath(c.track) : "";
    EXPECT_EQ(0, HostTrackOpen(session.plugin, kStream, c.track ? track.c_str() : nullptr));
    EXPECT_EQ(Lines{}, ListLines(session.window)) << "lyrics were shown";
    EXPECT_TRUE(WaitForShownState(session.window));
    EXPECT_TRUE(IsIconic(session.window)) << "not handled as a track without lyrics";
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 1500));
    ExpectGoodTrackShown(&session);
    StopPlugin(&session);
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, HostileTrack,
    ::testing::Values(TrackCase{"NullPath", nullptr, "", 0}, TrackCase{"EmptyPath", "", "", 0},
                      TrackCase{"LyricsFileOverTheLimit", "Song.mp3", "[00:01.00]huge\n",
                                kMaxLyricsFileBytes + 1}),
    CaseName());

// --- Settings the file gives -------------------------------------------------------------

struct FontSizeCase {
    const char* name;
    const char* fontSize;  // as the file holds it
    int boundPoints;       // the size the font is made with
};

class HostileFontSize : public ::testing::TestWithParam<FontSizeCase> {};

// The bound is 500 points; the setting is taken as the bound, and saved so.
TEST_P(HostileFontSize, MakesABoundedFontAndSavesTheBound) {
    RUN_IN_FRESH_HOST_FOLDER();
    SettingsText written;
    written.fontSize = GetParam().fontSize;
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(written, &session));
    EXPECT_EQ(-MulDiv(GetParam().boundPoints, ScreenPixelsPerInch(), 72),
              WindowFont(session.window).lfHeight);
    StopPlugin(&session);
    EXPECT_EQ(Number(GetParam().boundPoints), SavedSetting("FontSize"));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, HostileFontSize,
    ::testing::Values(FontSizeCase{"Huge", "30000", 500}, FontSizeCase{"HugeNegative", "-30000", -500},
                      FontSizeCase{"Largest", "2147483647", 500},
                      FontSizeCase{"PastThirtyTwoBits", "99999999999", 500},
                      FontSizeCase{"AtTheBound", "500", 500}),
    CaseName());

struct RectangleCase {
    const char* name;
    int x1, y1, x2, y2;
    bool pulledOnScreen;  // else the window opens exactly where the file says
};

class SavedRectangle : public ::testing::TestWithParam<RectangleCase> {};

RECT WorkArea() {
    RECT area = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

TEST_P(SavedRectangle, OnNoMonitorOpensOnTheWorkAreaWithItsSizeClamped) {
    RUN_IN_FRESH_HOST_FOLDER();
    const RectangleCase& c = GetParam();
    SettingsText written;
    written.x1 = Number(c.x1);
    written.y1 = Number(c.y1);
    written.x2 = Number(c.x2);
    written.y2 = Number(c.y2);
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(written, &session));
    RECT rect, area = WorkArea();
    GetWindowRect(session.window, &rect);
    const int64_t areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    const int64_t width = std::min<int64_t>(std::abs(int64_t{c.x2} - c.x1), areaWidth);
    if (c.pulledOnScreen) {
        EXPECT_TRUE(rect.left >= area.left && rect.right <= area.right && rect.top >= area.top &&
                    rect.bottom <= area.bottom)
            << "window at " << rect.left << "," << rect.top << "-" << rect.right << ","
            << rect.bottom << ", work area " << area.right << "x" << area.bottom;
        EXPECT_EQ(width, rect.right - rect.left);
        // The list box shortens itself to whole lines.
        EXPECT_GT(rect.bottom - rect.top, std::min<int64_t>(std::abs(int64_t{c.y2} - c.y1), areaHeight) - 40);
    } else {
        EXPECT_EQ(c.x1, rect.left);
        EXPECT_EQ(c.y1, rect.top);
        EXPECT_EQ(width, rect.right - rect.left);
    }
    StopPlugin(&session);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SavedRectangle,
    ::testing::Values(RectangleCase{"FarRight", 60000, 120, 60400, 420, true},
                      RectangleCase{"FarUpAndLeft", -60000, -60000, -59600, -59700, true},
                      RectangleCase{"OffScreenAndLargerThanIt", 50000, 50000, 60000, 60000, true},
                      RectangleCase{"TopAtTheLargestNumber", 100, 2147483647, 500, 420, true},
                      RectangleCase{"WidestSides", -2147483647, -2147483647, 2147483647, 2147483647, true},
                      RectangleCase{"PartlyOnScreenIsKept", -200, 100, 200, 400, false}),
    CaseName());

// --- Lines after the sixteen, where a hand-edit puts them ---------------------------------

SettingsText UsersSixteen() {
    SettingsText settings;
    settings.fontSize = "20";
    settings.lyricsPath = "D:\\Lyrics\\";
    return settings;
}

const std::string kPrivateServer = "WebLyricsServer = http://127.0.0.1:9";

struct LaterLinesCase {
    const char* name;
    std::string file;
    const char* savedServer;  // the WebLyricsServer the stop writes
    const char* savedFontSize;
    bool keptAsBak;  // the file could not be read in full
};

class HandEditedSettings : public ::testing::TestWithParam<LaterLinesCase> {};

// What the file said is either taken and written back, or kept beside it as
// pomery_lyrics.cfg.bak; a server line that cannot be read leaves no server, never
// the public one.
TEST_P(HandEditedSettings, AreTakenOrKept) {
    RUN_IN_FRESH_HOST_FOLDER();
    const LaterLinesCase& c = GetParam();
    WriteHostFile(kSettingsFile, c.file);
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    StopPlugin(&session);
    EXPECT_EQ(c.savedServer, SavedSetting("WebLyricsServer"));
    EXPECT_EQ(c.savedFontSize, SavedSetting("FontSize"));
    std::string kept = "(none)";
    ReadHostFile(std::string(kSettingsFile) + ".bak", &kept);
    EXPECT_EQ(c.keptAsBak ? c.file : "(none)", kept);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, HandEditedSettings,
    ::testing::Values(
        LaterLinesCase{"ServerLineFirst", kPrivateServer + "\r\n" + UsersSixteen().Text() + "WebLyricsAuto = 0\r\n",
                       "http://127.0.0.1:9", "20", false},
        LaterLinesCase{"LaterLinesEndingInCrAlone",
                       UsersSixteen().Text() + "WideTimeTags = 1\rWebLyricsAuto = 0\r" + kPrivateServer + "\r",
                       "http://127.0.0.1:9", "20", false},
        LaterLinesCase{"AServerLineWithoutItsEqualsSign",
                       UsersSixteen().Text() + "WebLyricsServer http://127.0.0.1:9\r\n", "", "20", true},
        LaterLinesCase{"ALineBeforeTheSixteen", "[settings]\r\n" + UsersSixteen().Text(), "(missing)", "14",
                       true}),
    CaseName());

// A fetch with a server line that could not be read asks nobody, and says why.
TEST(HandEditedSettings, AnUnreadableServerLineStopsTheFetchWithABox) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteHostFile(kSettingsFile, UsersSixteen().Text() + "WebLyricsServer: http://127.0.0.1:9\r\n");
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    const std::string track = TrackPath("Unknown.mp3");
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, track.c_str()));
    ASSERT_TRUE(PostMessageA(session.window, WM_COMMAND, 109, 0));
    HWND box = nullptr;
    EXPECT_TRUE(ErrorBoxIsShown(session.window,
                                "pomery_lyrics.cfgのWebLyricsServerの行を読めないので、LRCLIBから取得しません", &box));
    if (box) CloseBox(box);
    StopPlugin(&session);
    EXPECT_FALSE(HostFileExists("music\\Unknown.lrc"));
}

// --- Stops in the wrong order, and settings that could not be read ----------------------

// The file of a user who saved the window at 100,120 with some extended style: nothing
// here may change it.
std::string UsersSettingsFile() {
    SettingsText settings;
    settings.topMost = "0";
    settings.fontFace = "Users Face";
    settings.exStyle = "1234";
    return settings.Text();
}

// The current folder of a careless host, where a settings file must not appear either.
std::string UseCurrentFolderInside() {
    std::string folder = HostFolderPath() + "current\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    SetCurrentDirectoryA(folder.c_str());
    return folder;
}

bool HoldHotkey(HeldByHelper* holder) {
    return StartHolding("--hold-hotkey " + Number(MOD_CONTROL) + " " + Number(VK_RETURN), holder);
}

void QuitWithoutStart(const LoadedPlugin& plugin) { EXPECT_EQ(0, HostQuit(plugin)); }

// The hotkey error box holds the window thread before the window exists.
void QuitWhileTheHotkeyBoxIsOpen(const LoadedPlugin& plugin) {
    HeldByHelper holder;
    ASSERT_TRUE(HoldHotkey(&holder));
    ASSERT_EQ(0, HostInit(plugin));
    EXPECT_NE(nullptr, WaitForDialog("エラー", 20000)) << "no hotkey error box";
    EXPECT_EQ(0, HostQuit(plugin));
    EXPECT_EQ(0u, StopHolding(&holder));
}

// Another program holds the file without sharing while the plugin starts, and lets it
// go before the stop.
void QuitAfterTheFileWasHeldAtStart(const LoadedPlugin& plugin) {
    HeldByHelper holder;
    ASSERT_TRUE(StartHolding("--hold-file \"" + HostFolderPath() + kSettingsFile + "\"", &holder));
    ASSERT_EQ(0, HostInit(plugin));
    HWND window = WaitForLyricsWindow(20000);
    ASSERT_NE(nullptr, window);
    EXPECT_STREQ("MS UI Gothic", WindowFont(window).lfFaceName) << "the held file was read";
    EXPECT_EQ(0u, StopHolding(&holder));
    EXPECT_EQ(0, HostQuit(plugin));
}

struct StopCase {
    const char* name;
    void (*run)(const LoadedPlugin& plugin);
};

class HostileStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(HostileStop, LeavesTheSettingsFileAsItWas) {
    RUN_IN_FRESH_HOST_FOLDER();
    const std::string users = UsersSettingsFile();
    WriteHostFile(kSettingsFile, users);
    std::string current = UseCurrentFolderInside();
    LoadedPlugin plugin;
    ASSERT_TRUE(LoadPlugin(PluginDllPath().c_str(), &plugin));
    GetParam().run(plugin);
    EXPECT_EQ(nullptr, FindLyricsWindow());
    UnloadPlugin(&plugin);
    EXPECT_EQ(users, SettingsBytes());
    EXPECT_FALSE(HostFileExists(std::string("current\\") + kSettingsFile))
        << "a settings file was written into the current folder";
    EXPECT_EQ(0, unbalancedCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, HostileStop,
    ::testing::Values(StopCase{"QuitWithoutStart", QuitWithoutStart},
                      StopCase{"QuitWhileTheHotkeyBoxIsOpen", QuitWhileTheHotkeyBoxIsOpen},
                      StopCase{"FileHeldAtStart", QuitAfterTheFileWasHeldAtStart}),
    CaseName());

TEST(HostileStop, ASecondQuitChangesNothing) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteHostFile(kSettingsFile, UsersSettingsFile());
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    EXPECT_EQ(0, HostQuit(session.plugin));
    const std::string saved = SettingsBytes();
    EXPECT_EQ("Users Face", SettingsValue(saved, "FontFace"));
    EXPECT_EQ(0, HostQuit(session.plugin));
    EXPECT_EQ(saved, SettingsBytes());
    UnloadPlugin(&session.plugin);
}

// A stop right after the start (before the window exists, most of the time) is in
// the cycles below.

// Stops that come at every moment of the start, in one process and across loads of the
// module: a file the plugin wrote itself comes back byte for byte.
TEST(HostileStop, ManyStartsAndStopsLeaveTheFileUnchanged) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("Song.lrc", kGoodLyrics);
    const std::string track = TrackPath("Song.mp3");
    // A first run's file changes once more at the next run: that first window is not
    // yet top-most, and the height the system chose for it is not a whole number of
    // lines. From the second run on the file is what the plugin reads back.
    for (int run = 0; run < 2; ++run) {
        PluginSession session;
        ASSERT_TRUE(StartPlugin(&session));
        StopPlugin(&session);
    }
    const std::string written = SettingsBytes();

    auto cycle = [&](const LoadedPlugin& plugin, int index) {
        ASSERT_EQ(0, HostInit(plugin));
        if (index % 4 == 1) {
            ASSERT_NE(nullptr, WaitForLyricsWindow(20000));
            EXPECT_EQ(0, HostTrackOpen(plugin, kStream, track.c_str()));
        } else if (index % 4 == 2) {
            EXPECT_EQ(0, HostTrackOpen(plugin, kStream, track.c_str()));
        }
        EXPECT_EQ(0, HostQuit(plugin));
    };
    LoadedPlugin plugin;
    ASSERT_TRUE(LoadPlugin(PluginDllPath().c_str(), &plugin));
    for (int index = 0; index < 200; ++index) {
        cycle(plugin, index);
        ASSERT_EQ(written, SettingsBytes()) << "changed by start and stop " << index;
    }
    UnloadPlugin(&plugin);
    for (int index = 0; index < 50; ++index) {
        ASSERT_TRUE(LoadPlugin(PluginDllPath().c_str(), &plugin));
        cycle(plugin, index);
        UnloadPlugin(&plugin);
        ASSERT_EQ(written, SettingsBytes()) << "changed by load and unload " << index;
    }
    EXPECT_EQ(0, unbalancedCalls);
}

// --- Writing the settings file -----------------------------------------------------------

uint64_t FileIdentity(const std::string& name) {
    HANDLE file = CreateFileA((HostFolderPath() + name).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION information = {};
    GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    return uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow;
}

// The name of the settings file's temporary twin in earlier versions.
const std::string kOldTemporaryName = std::string(kSettingsFile) + ".tmp";

std::wstring OwnFolderWide() {
    wchar_t path[1024] = L"";
    GetModuleFileNameW(nullptr, path, 1024);
    std::wstring folder = path;
    return folder.substr(0, folder.rfind(L'\\') + 1);
}

std::set<std::string> FilesIn(const std::wstring& folder) {
    std::set<std::string> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.insert(std::string(entry.cFileName, entry.cFileName + wcslen(entry.cFileName)));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

// A write in place truncates the file first, so that a failure or a crash in the middle
// leaves part of it; a new file moved over the old one leaves one or the other whole.
TEST(SettingsWrite, ANewFileReplacesTheOldOneWhole) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteHostFile(kSettingsFile, UsersSettingsFile());
    const uint64_t before = FileIdentity(kSettingsFile);
    const std::set<std::string> files = FilesIn(OwnFolderWide());
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    StopPlugin(&session);
    EXPECT_NE(before, FileIdentity(kSettingsFile)) << "the old file was written over in place";
    EXPECT_EQ("Users Face", SettingsValue(SettingsBytes(), "FontFace"));
    EXPECT_EQ(files, FilesIn(OwnFolderWide())) << "a temporary file was left";
}

// Something of another program's at the settings file's place while the plugin stops.
void StopWhileHeld(const char* mode, PluginSession* session) {
    HeldByHelper holder;
    ASSERT_TRUE(StartHolding(std::string(mode) + " \"" + HostFolderPath() + kSettingsFile + "\"", &holder));
    EXPECT_EQ(0, HostQuit(session->plugin));
    EXPECT_EQ(0u, StopHolding(&holder));
}

void StopWhileHeldWithoutSharing(PluginSession* session) { StopWhileHeld("--hold-file", session); }
void StopWhileHeldSharingReadAndWrite(PluginSession* session) { StopWhileHeld("--share-file", session); }

// What an older version left behind, under the name its temporary file had.
void StopBesideAFolderNamedLikeTheOldTemporaryFile(PluginSession* session) {
    ASSERT_TRUE(CreateDirectoryA((HostFolderPath() + kOldTemporaryName).c_str(), nullptr));
    EXPECT_EQ(0, HostQuit(session->plugin));
}

struct SettingsWriteCase {
    const char* name;
    void (*stop)(PluginSession* session);
    bool saved;  // else the old file stays whole
};

class SettingsWriteInTheWay : public ::testing::TestWithParam<SettingsWriteCase> {};

// The settings are saved whenever the file can be written at all, through a temporary
// file of the plugin's own or else in place; a file that cannot be written at all stays
// whole. No temporary file of the plugin's is left behind.
TEST_P(SettingsWriteInTheWay, SavesWhereverTheFileCanBeWritten) {
    RUN_IN_FRESH_HOST_FOLDER();
    const std::string users = UsersSettingsFile();
    WriteHostFile(kSettingsFile, users);
    const std::set<std::string> before = FilesIn(OwnFolderWide());
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    SendMessageA(session.window, WM_COMMAND, 101, 0);  // TopMost 0 becomes 1
    GetParam().stop(&session);
    UnloadPlugin(&session.plugin);
    if (GetParam().saved) {
        EXPECT_EQ("1", SettingsValue(SettingsBytes(), "TopMost"));
        EXPECT_EQ("Users Face", SettingsValue(SettingsBytes(), "FontFace"));
    } else {
        EXPECT_EQ(users, SettingsBytes());
    }
    EXPECT_EQ(before, FilesIn(OwnFolderWide()));
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, SettingsWriteInTheWay,
    ::testing::Values(SettingsWriteCase{"FileHeldWithoutSharing", StopWhileHeldWithoutSharing, false},
                      SettingsWriteCase{"FileHeldSharingReadAndWrite", StopWhileHeldSharingReadAndWrite, true},
                      SettingsWriteCase{"FolderNamedLikeTheOldTemporaryFile",
                                        StopBesideAFolderNamedLikeTheOldTemporaryFile, true}),
    CaseName());

// --- Host folders too long for the plugin's files ------------------------------------------

// The longest host folder (final backslash included) that leaves room for the
// plugin's longest file name there, "pomery_lyrics.cfg.tmp", within 259 characters.
constexpr size_t kLongestHostFolder = 259 - 21;

std::string ReadWide(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string bytes(4096, '\0');
    DWORD read = 0;
    if (file != INVALID_HANDLE_VALUE) ReadFile(file, &bytes[0], 4096, &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

void WriteWide(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::string Utf16WithMark(const std::string& cp932) {
    int units = MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), nullptr, 0);
    std::wstring wide(units, L'\0');
    MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), &wide[0], units);
    return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
}

class LongHostFolder : public ::testing::TestWithParam<size_t> {};

// Too long a folder is never cut into another path: the plugin then works with the
// defaults and writes nothing, neither the settings nor the scratch file.
TEST_P(LongHostFolder, FitsOrIsNotUsedAtAll) {
    RUN_IN_FRESH_HOST_FOLDER_OF_LENGTH(GetParam());
    const std::wstring folder = OwnFolderWide();
    ASSERT_EQ(GetParam(), folder.size());
    const bool fits = folder.size() <= kLongestHostFolder;
    SettingsText users;
    users.fontSize = "30";
    WriteWide(folder + L"pomery_lyrics.cfg", users.Text());
    const std::set<std::string> before = FilesIn(folder);

    // The lyrics lie in a short folder of their own.
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string music = std::string(temp) + "pomery-long-" + Number(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(music.c_str(), nullptr);
    WriteWide(std::wstring(music.begin(), music.end()) + L"Song.lrc", Utf16WithMark(kGoodLyrics));

    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    EXPECT_EQ(-MulDiv(fits ? 30 : 14, ScreenPixelsPerInch(), 72), WindowFont(session.window).lfHeight);
    const std::string track = music + "Song.mp3";
    EXPECT_EQ(0, HostTrackOpen(session.plugin, kStream, track.c_str()));
    EXPECT_EQ(kGoodLines, ListLines(session.window));
    SendMessageA(session.window, WM_COMMAND, 101, 0);  // a change that would be saved
    StopPlugin(&session);

    std::set<std::string> expected = before;
    if (fits) expected.insert("pomery_lyrics.dat");
    EXPECT_EQ(expected, FilesIn(folder));
    if (!fits) {
        EXPECT_EQ(users.Text(), ReadWide(folder + L"pomery_lyrics.cfg"));
    }
    DeleteFileA((music + "Song.lrc").c_str());
    RemoveDirectoryA(music.c_str());
}

INSTANTIATE_TEST_SUITE_P(Folders, LongHostFolder,
                         ::testing::Values(kLongestHostFolder, kLongestHostFolder + 1, 243, 251),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return "Length" + std::to_string(info.param);
                         });

}  // namespace
