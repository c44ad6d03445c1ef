// The outside lyrics search through the real DLL: the player's DDE client (our
// stand-in, replaying what each case prepares, or asking this host over DDE) and
// Wine's real wscript.exe running a script that records its arguments.
#include <windows.h>

#include <tlhelp32.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handle_census.h"
#include "host_folder.h"
#include "../support/named_cases.h"

namespace {

using test_support::operator<<;

constexpr UINT kSearchCommand = 105, kAutoSearchCommand = 104;
constexpr uint32_t kStream = 3;
constexpr DWORD kWait = 20000;
constexpr char kMarker[] = "戻り値:";
constexpr char kClientRuns[] = "client-runs\\";

std::string BuildFolder() {
    std::string dll = PluginDllPath();
    return dll.substr(0, dll.find_last_of('\\') + 1);
}

std::string HostPath(const std::string& name) { return HostFolderPath() + name; }

bool Exists(const std::string& name) { return HostFileExists(name); }

// The client and the script beside the host, as the player has them; the current
// folder is the host's, so that nothing else is found by a bare name.
void InstallSearchPrograms(bool withClient = true) {
    SetCurrentDirectoryA(HostFolderPath().c_str());
    if (withClient) {
        ASSERT_TRUE(CopyFileA((BuildFolder() + "DDEClientC.exe").c_str(), HostPath("DDEClientC.exe").c_str(), FALSE));
    }
    CreateDirectoryA(HostPath(kClientRuns).c_str(), nullptr);
    ASSERT_TRUE(CopyFileA((BuildFolder() + "search_script.js").c_str(), HostPath("search_script.js").c_str(), FALSE));
}

SettingsText SearchSettings() {
    SettingsText settings;
    settings.lyricsMasterPath = HostPath("search_script.js");
    return settings;
}

std::string Reply(const std::string& value) { return std::string("XTYP_REQUEST\r\n") + kMarker + "\r\n" + value + "\r\n"; }

void PrepareReply(int run, const std::string& bytes) {
    WriteHostFile(kClientRuns + std::to_string(run) + ".reply", bytes);
}

void PrepareTrackInfo(int firstRun, const std::string& artist, const std::string& title) {
    PrepareReply(firstRun, Reply(artist));
    PrepareReply(firstRun + 1, Reply(title));
}

std::string Utf16ToCp932(const std::string& bytes) {
    size_t skipped = bytes.compare(0, 2, "\xFF\xFE") == 0 ? 2 : 0;
    std::wstring wide(reinterpret_cast<const wchar_t*>(bytes.data() + skipped), (bytes.size() - skipped) / 2);
    int size = WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(size, '\0');
    WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), &text[0], size, nullptr, nullptr);
    return text;
}

// The record of the script's run number `run` in `folder` of the host's, once it can be
// read: the script's rename holds the new name open for a moment after it appears.
::testing::AssertionResult WaitForScriptRecord(int run, std::string* record, const std::string& folder = "") {
    std::string name = folder + "search-args-" + std::to_string(run) + ".txt", bytes;
    if (!WaitFor([&] { return ReadHostFile(name, &bytes); }, kWait))
        return ::testing::AssertionFailure() << "the script did not run a " << run << ". time";
    *record = Utf16ToCp932(bytes);
    return ::testing::AssertionSuccess();
}

std::string SystemScriptHost() {
    char folder[MAX_PATH] = "";
    GetSystemDirectoryA(folder, sizeof folder);
    return std::string(folder) + "\\wscript.exe";
}

// What the script records: the program that ran it, then its arguments after the script.
std::string ScriptRecord(const std::string& title, const std::string& artist) {
    return SystemScriptHost() + "\r\n3\r\n[multi]\r\n[" + title + "]\r\n[" + artist + "]\r\n";
}

int ScriptRuns() {
    int runs = 0;
    while (Exists("search-run-" + std::to_string(runs + 1))) ++runs;
    return runs;
}

void PressSearch(const PluginSession& session) {
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kSearchCommand, 0));
}

// The command lines the client runs were started with, and what they got.
std::string ClientRecord(int run) {
    std::string record;
    ReadHostFile(kClientRuns + std::to_string(run) + ".txt", &record);
    return record;
}

// ---------------------------------------------------------------------------

struct ReplyCase {
    const char* name;
    const char* artistReply;  // what the client writes for each run
    const char* titleReply;
    bool clientMissing;
    bool clientGoneAfterArtist;
    const char* boxText;  // null: the search runs the script
    const char* artist;
    const char* title;
};

class TrackInfoReply : public ::testing::TestWithParam<ReplyCase> {};

const std::string kLong(300, 'L');
const std::string kHalfLong(150, 'H');
const std::string kTwoMarkers = std::string(kMarker) + "\r\nfirst\r\n" + kMarker + "\r\nsecond\r\n";
const std::string kLongArtist = kLong + kMarker + "\r\nlong artist\r\n";
const std::string kLongTitle = kMarker + std::string("\r\n") + kHalfLong + "\r\n" + kHalfLong;
const std::string kLongTitleValue = kHalfLong + "\r\n" + kHalfLong.substr(0, 148);
const std::string kElevenBytes = std::string(kMarker) + "abcd";
const std::string kTitleTooLong = Reply(std::string(600, 't'));

const char kNoReply[] = "DDEClientC.exeとのプロセス間通信に失敗しました";
const char kNoClient[] = "DDEClientC.exeの実行に失敗しました";
const char kNoScript[] = "LyricsMasterの実行に失敗しました";

TEST_P(TrackInfoReply, GivesTheValuesOrTheMessage) {
    RUN_IN_FRESH_HOST_FOLDER();
    const ReplyCase& c = GetParam();
    InstallSearchPrograms(!c.clientMissing);
    PrepareReply(1, c.artistReply);
    PrepareReply(2, c.titleReply);
    if (c.clientGoneAfterArtist) WriteHostFile(kClientRuns + std::string("1.vanish"), "");
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(SearchSettings(), &session));
    PressSearch(session);
    if (c.boxText) {
        HWND box = nullptr;
        EXPECT_TRUE(ErrorBoxIsShown(session.window, c.boxText, &box));
        if (box) CloseBox(box);
        Sleep(200);
        EXPECT_EQ(0, ScriptRuns()) << "a script ran after a failed query";
    } else {
        std::string record;
        ASSERT_TRUE(WaitForScriptRecord(1, &record));
        EXPECT_EQ(ScriptRecord(c.title, c.artist), record);
        EXPECT_EQ(nullptr, WaitForDialog("エラー", 0));
    }
    // The title run always takes place, unless the client is gone.
    EXPECT_EQ(!c.clientMissing && !c.clientGoneAfterArtist, Exists(kClientRuns + std::string("2.txt")));
    StopPlugin(&session);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, TrackInfoReply,
    ::testing::Values(
        ReplyCase{"ValuesExact", "XTYP_REQUEST\r\n戻り値:\r\nアーティスト\r\n", "戻り値:\r\n曲名\r\n", false, false,
                  nullptr, "アーティスト", "曲名"},
        ReplyCase{"ElevenBytesFromTheMarkerGiveEmpty", kElevenBytes.c_str(), kElevenBytes.c_str(), false,
                  false, nullptr, "", ""},
        ReplyCase{"TheLaterOfTwoMarkers", kTwoMarkers.c_str(), "戻り値:\r\ntitle\r\n", false, false, nullptr,
                  "second", "title"},
        ReplyCase{"LongRepliesAreReadWholeAndStayInTheirRun", kLongArtist.c_str(), kLongTitle.c_str(),
                  false, false, nullptr, "long artist", kLongTitleValue.c_str()},
        ReplyCase{"NoMarkerInTheArtist", "no marker\r\n", "戻り値:\r\ntitle\r\n", false, false, kNoReply,
                  nullptr, nullptr},
        ReplyCase{"NoMarkerInTheTitle", "戻り値:\r\nartist\r\n", "no marker", false, false, kNoReply,
                  nullptr, nullptr},
        ReplyCase{"NothingWrittenDoesNotWait", "", "", false, false, kNoReply, nullptr, nullptr},
        ReplyCase{"ClientMissing", "", "", true, false, kNoClient, nullptr, nullptr},
        ReplyCase{"NoReplyThenStartFailure", "no marker", "戻り値:\r\ntitle\r\n", false, true, kNoClient,
                  nullptr, nullptr},
        ReplyCase{"CommandLineTooLongRunsNothing", "戻り値:\r\nartist\r\n", kTitleTooLong.c_str(), false,
                  false, kNoScript, nullptr, nullptr}),
    CaseName());

// wscript.exe would be started for a script that is not there and end without a word
// under Wine; the plugin says it cannot run the search and starts nothing.
struct ScriptPathCase {
    const char* name;
    const char* path;  // in the host's folder, which also holds "a folder"
};

void PrintTo(const ScriptPathCase& c, std::ostream* out) { *out << c.path; }

class SearchScriptPath : public ::testing::TestWithParam<ScriptPathCase> {};

TEST_P(SearchScriptPath, NamingNoFileShowsTheMessageAndRunsNothing) {
    RUN_IN_FRESH_HOST_FOLDER();
    InstallSearchPrograms();
    PrepareTrackInfo(1, "artist", "title");
    CreateDirectoryA(HostPath("a folder").c_str(), nullptr);
    SettingsText settings = SearchSettings();
    settings.lyricsMasterPath = HostPath(GetParam().path);
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    PressSearch(session);
    HWND box = nullptr;
    EXPECT_TRUE(ErrorBoxIsShown(session.window, kNoScript, &box)) << settings.lyricsMasterPath;
    if (box) CloseBox(box);
    EXPECT_EQ(0, ScriptRuns());
    StopPlugin(&session);
}

INSTANTIATE_TEST_SUITE_P(Paths, SearchScriptPath,
                         ::testing::Values(ScriptPathCase{"MissingFile", "missing.js"},
                                           ScriptPathCase{"Folder", "a folder"}),
                         CaseName());

TEST(TrackInfoClient, RunsTwiceWithTheFixedCommandLinesAndOnlyStandardError) {
    RUN_IN_FRESH_HOST_FOLDER();
    InstallSearchPrograms();
    PrepareTrackInfo(1, "artist", "title");
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(SearchSettings(), &session));
    PressSearch(session);
    std::string record;
    ASSERT_TRUE(WaitForScriptRecord(1, &record));
    const std::string startup = "flags 257 show 0 input 0 output 0 error 1\r\n";  // 257: show window, std handles
    EXPECT_EQ("DDEClientC.exe XTYP_REQUEST /fileinfo Artist\r\n" + startup, ClientRecord(1));
    EXPECT_EQ("DDEClientC.exe XTYP_REQUEST /fileinfo Title\r\n" + startup, ClientRecord(2));
    StopPlugin(&session);
}

// The host answers over DDE; a wscript.exe in the host's folder, which is also the
// current one, is not the one that runs.
TEST(Search, AsksTheHostOverDdeAndRunsTheSystemScriptHost) {
    RUN_IN_FRESH_HOST_FOLDER();
    InstallSearchPrograms();
    ASSERT_TRUE(CopyFileA(HostPath("DDEClientC.exe").c_str(), HostPath("wscript.exe").c_str(), FALSE));
    const std::string artist = "歌い\"手\\", title = "星の\"歌\\ソ";
    ASSERT_TRUE(StartTrackInfoServer(artist, title));
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(SearchSettings(), &session));
    PressSearch(session);
    std::string record;
    ASSERT_TRUE(WaitForScriptRecord(1, &record));
    EXPECT_EQ(ScriptRecord("星の歌\\ソ", "歌い手\\"), record);
    EXPECT_FALSE(Exists(kClientRuns + std::string("3.txt"))) << "the wscript.exe of the host's folder ran";
    StopPlugin(&session);
}

struct QuotingCase {
    const char* name;
    std::string title, artist;              // what the host reports
    std::string titleSeen, artistSeen;      // what the script receives
};

// Each value arrives as one argument, equal to itself without its double quotes.
TEST(Search, EveryTitleAndArtistArriveAsOneArgumentEach) {
    RUN_IN_FRESH_HOST_FOLDER();
    const QuotingCase cases[] = {
        {"Quote", "\"", "\"", "", ""},
        {"Backslash", "\\", "\\", "\\", "\\"},
        {"BackslashQuote", "\\\"", "a\\\"", "\\", "a\\"},
        {"TrailingBackslashes", "t\\\\", "a\\\\", "t\\\\", "a\\\\"},
        {"BreakOut", "\" /x \"", "x\" \"y", " /x ", "x y"},
        {"Variables", "%PATH%", "%TEMP%", "%PATH%", "%TEMP%"},
        {"ShellCharacters", "^&|<>", "^&|<>", "^&|<>", "^&|<>"},
        {"BlanksAndTabs", " a\tb ", "\t c  ", " a\tb ", "\t c  "},
        {"TrailBytes5C", "表ソ能", "能\\表", "表ソ能", "能\\表"},
        {"TrailByte5CLast", "ソ", "表", "ソ", "表"},
        {"Empty", "", "", "", ""},
        {"HostOptions", "//B //X", "//H:cscript", "//B //X", "//H:cscript"},
        {"LeadByteAtTheEnd", "a\x95", "b\x95", "a", "b"},
    };
    InstallSearchPrograms();
    // The script's path is quoted by the same rule; a blank in it must stay.
    CreateDirectoryA(HostPath("search script").c_str(), nullptr);
    ASSERT_TRUE(MoveFileA(HostPath("search_script.js").c_str(), HostPath("search script\\search_script.js").c_str()));
    SettingsText settings;
    settings.lyricsMasterPath = HostPath("search script\\search_script.js");
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    int run = 0;
    for (const QuotingCase& c : cases) {
        ++run;
        PrepareTrackInfo(2 * run - 1, c.artist, c.title);
        PressSearch(session);
        std::string record;
        ASSERT_TRUE(WaitForScriptRecord(run, &record, "search script\\")) << c.name;
        EXPECT_EQ(ScriptRecord(c.titleSeen, c.artistSeen), record) << c.name;
    }
    StopPlugin(&session);
}

bool ModuleIsLoaded() { return GetModuleHandleA("pomery_lyrics.dll") != nullptr; }

// Two searches at once, each waiting for its script: the window answers, the callbacks
// go on, the stop does not wait; the searches end after the unload, and the plugin
// loads again.
TEST(Search, TwoSearchesWaitForTheirScriptsOnTheirOwnThreads) {
    RUN_IN_FRESH_HOST_FOLDER();
    InstallSearchPrograms();
    // The two searches' runs interleave: every run gives the same value.
    for (int run = 1; run <= 4; ++run) PrepareReply(run, Reply("value"));
    WriteHostFile("search-hold", "");
    CreateDirectoryA(HostPath("music").c_str(), nullptr);
    WriteHostFile("music\\Song.lrc", "[00:01.00]one\r\n[00:02.00]two\r\n");
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(SearchSettings(), &session));
    PressSearch(session);
    PressSearch(session);
    std::string record;
    // What a missing script run leaves to tell why: the clients that ran, and the box of
    // a search that failed before its script.
    auto searchesSoFar = [] {
        std::string said = "; client runs 1 to 4 recorded: ";
        for (int run = 1; run <= 4; ++run) said += Exists(kClientRuns + std::to_string(run) + ".txt") ? '+' : '-';
        HWND box = WaitForDialog("エラー", 0);
        return said + (box ? "; a box says " + MessageBoxText(box) : "; no error box");
    };
    ASSERT_TRUE(WaitForScriptRecord(1, &record)) << searchesSoFar();
    ASSERT_TRUE(WaitForScriptRecord(2, &record)) << searchesSoFar();
    EXPECT_EQ(ScriptRecord("value", "value"), record);

    DWORD_PTR count = 0;
    EXPECT_NE(0, SendMessageTimeoutA(session.window, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &count))
        << "the window does not answer";
    std::string track = HostPath("music\\Song.mp3");
    EXPECT_EQ(0, HostTrackOpen(session.plugin, kStream, track.c_str()));
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 1500));
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), ListLines(session.window));
    EXPECT_EQ(0, ListSelection(session.window));

    StopPlugin(&session);
    EXPECT_FALSE(Exists("search-done-1.txt") || Exists("search-done-2.txt")) << "the stop waited for a script";
    EXPECT_TRUE(ModuleIsLoaded()) << "the waiting searches hold no reference to the plugin";
    WriteHostFile("search-release", "");
    EXPECT_TRUE(WaitFor([] { return !ModuleIsLoaded(); }, kWait)) << "a search did not give its reference back";
    EXPECT_TRUE(Exists("search-done-1.txt") && Exists("search-done-2.txt"));
    ASSERT_TRUE(StartPlugin(&session));
    StopPlugin(&session);
}

// Each search has its own pipes, processes and thread: none of their handles may stay.
TEST(Search, LeavesNoHandleOpenOnceItsScriptHasEnded) {
    RUN_IN_FRESH_HOST_FOLDER();
    InstallSearchPrograms();
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(SearchSettings(), &session));
    auto search = [&](int run) {
        PrepareTrackInfo(2 * run - 1, "artist", "title");
        PressSearch(session);
        ASSERT_TRUE(WaitFor([&] { return Exists("search-done-" + std::to_string(run) + ".txt"); }, kWait))
            << "search " << run;
    };
    // A search waits for its script with the script's process handle open.
    auto noSearchWaits = [] { return TakeHandleCensus().count("Process") == 0; };
    // The first search loads what Wine keeps loaded afterwards.
    search(1);
    ASSERT_TRUE(WaitFor(noSearchWaits, kWait));
    const HandleKinds before = TakeHandleCensus();
    for (int run = 2; run <= 11; ++run) search(run);
    WaitFor([&] { return TakeHandleCensus() == before; }, 5000);
    EXPECT_EQ(before, TakeHandleCensus());
    StopPlugin(&session);
}

TEST(Search, UnloadWhileItsErrorBoxIsOpen) {
    RUN_IN_FRESH_HOST_FOLDER();
    InstallSearchPrograms(false);
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(SearchSettings(), &session));
    PressSearch(session);
    HWND box = nullptr;
    EXPECT_TRUE(ErrorBoxIsShown(session.window, kNoClient, &box));
    StopPlugin(&session);
    EXPECT_TRUE(ModuleIsLoaded()) << "the box's thread holds no reference to the plugin";
    if (box && IsWindow(box)) CloseBox(box);
    EXPECT_TRUE(WaitFor([] { return !ModuleIsLoaded(); }, kWait)) << "the search did not give its reference back";
    ASSERT_TRUE(StartPlugin(&session));
    StopPlugin(&session);
}

// Only a track without a lyrics file starts a search, and only with the setting on.
TEST(Search, StartsByItselfOnlyForATrackWithoutLyricsAndWithTheSettingOn) {
    RUN_IN_FRESH_HOST_FOLDER();
    InstallSearchPrograms();
    PrepareTrackInfo(1, "artist", "Missing");
    CreateDirectoryA(HostPath("music").c_str(), nullptr);
    WriteHostFile("music\\Found.txt", "lyrics\r\n");
    SettingsText settings = SearchSettings();
    settings.autoRun = "1";
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    auto open = [&](const char* name) {
        std::string track = HostPath(std::string("music\\") + name);
        EXPECT_EQ(0, HostTrackOpen(session.plugin, kStream, track.c_str())) << name;
    };
    open("Found.mp3");                                      // lyrics: no search
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kAutoSearchCommand, 0));
    open("Missing.mp3");                                    // setting off: no search
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kAutoSearchCommand, 0));
    open("Missing.mp3");                                    // the one search
    std::string record;
    ASSERT_TRUE(WaitForScriptRecord(1, &record));
    EXPECT_EQ(ScriptRecord("Missing", "artist"), record);
    Sleep(500);
    EXPECT_EQ(1, ScriptRuns());
    EXPECT_FALSE(Exists(kClientRuns + std::string("3.txt"))) << "more than one search asked the host";
    StopPlugin(&session);
}

// --- Hostile clients and failing automatic searches -------------------------------------

// Toolhelp's count of the processes with this name.
int ProcessesNamed(const char* name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    int processes = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        processes += lstrcmpiA(entry.szExeFile, name) == 0;
    CloseHandle(snapshot);
    return processes;
}

BOOL CALLBACK CountErrorBox(HWND window, LPARAM parameter) {
    char caption[16] = "";
    GetWindowTextA(window, caption, sizeof caption);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) && strcmp(caption, "エラー") == 0)
        ++*reinterpret_cast<int*>(parameter);
    return TRUE;
}

int ErrorBoxesOpen() {
    int boxes = 0;
    EnumWindows(CountErrorBox, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

struct HostileClientCase {
    const char* name;
    const char* mode;  // the file each run gets: N.<mode>
    const char* content;
};

class HostileClient : public ::testing::TestWithParam<HostileClientCase> {};

// A client that writes too much, or never ends, gives no usable reply within a few
// seconds: the inter-process message, no script, and no client left running.
TEST_P(HostileClient, GivesNoReplyWithinItsLimitsAndIsEnded) {
    RUN_IN_FRESH_HOST_FOLDER();
    InstallSearchPrograms();
    for (int run = 1; run <= 2; ++run)
        WriteHostFile(kClientRuns + std::to_string(run) + "." + GetParam().mode, GetParam().content);
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(SearchSettings(), &session));
    PressSearch(session);
    HWND box = nullptr;
    EXPECT_TRUE(ErrorBoxIsShown(session.window, kNoReply, &box));
    EXPECT_EQ(0, ProcessesNamed("DDEClientC.exe")) << "a client was left running";
    if (box) CloseBox(box);
    EXPECT_EQ(0, ScriptRuns());
    StopPlugin(&session);
}

INSTANTIATE_TEST_SUITE_P(Clients, HostileClient,
                         ::testing::Values(HostileClientCase{"ReplyOfOneMegabyte", "size", "1048576"},
                                           HostileClientCase{"FloodThatNeverEnds", "flood", ""},
                                           HostileClientCase{"NeverEnds", "hang", ""}),
                         CaseName());

// With the automatic search on and the client missing, every track without lyrics would
// start a search that fails: one search runs at a time, one box is open at a time, and
// it is never shown on the host's thread.
TEST(AutomaticSearch, FailingForManyTracksKeepsOneSearchAndOneBox) {
    RUN_IN_FRESH_HOST_FOLDER();
    InstallSearchPrograms(false);
    SettingsText settings = SearchSettings();
    settings.autoRun = "1";
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    const int threadsBefore = CountThreadsOfThisProcess();
    const std::string track = HostPath("music\\Missing.mp3");
    for (int open = 0; open < 30; ++open) EXPECT_EQ(0, HostTrackOpen(session.plugin, kStream, track.c_str()));
    HWND box = nullptr;
    ASSERT_TRUE(ErrorBoxIsShown(session.window, kNoClient, &box));
    EXPECT_NE(GetCurrentThreadId(), GetWindowThreadProcessId(box, nullptr)) << "the box is on the host's thread";
    for (int open = 0; open < 30; ++open) EXPECT_EQ(0, HostTrackOpen(session.plugin, kStream, track.c_str()));
    PressSearch(session);
    Sleep(500);
    EXPECT_EQ(1, ErrorBoxesOpen());
    EXPECT_LE(CountThreadsOfThisProcess(), threadsBefore + 1) << "searches pile up";
    CloseBox(box);
    // Once the box is closed, the next track's search may report again.
    EXPECT_EQ(0, HostTrackOpen(session.plugin, kStream, track.c_str()));
    ASSERT_TRUE(ErrorBoxIsShown(session.window, kNoClient, &box));
    CloseBox(box);
    StopPlugin(&session);
}

// --- Bounds on searches asked for again and again ----------------------------------------

void PostSearches(const PluginSession& session, int count) {
    for (int search = 0; search < count; ++search) PostMessageA(session.window, WM_COMMAND, kSearchCommand, 0);
    ASSERT_TRUE(WaitForPostedMessages(session.window));
}

void OpenMissingTrack(const PluginSession& session, int number) {
    const std::string track = TrackPath("Missing" + Number(number) + ".mp3");
    EXPECT_EQ(0, HostTrackOpen(session.plugin, kStream, track.c_str()));
}

// A client that answers and scripts that wait: of 1,000 searches asked for one track
// at once, one runs; asked for eight more tracks, four searches are alive at most. The
// rest are refused without a word, and once the scripts have ended a search starts again.
TEST(Search, SearchesAskedForAgainAndAgainAreBounded) {
    RUN_IN_FRESH_HOST_FOLDER();
    InstallSearchPrograms();
    WriteHostFile(kClientRuns + std::string("every.reply"), Reply("value"));
    WriteHostFile("search-hold", "");
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(SearchSettings(), &session));
    // Wine may start one thread of its own in the process meanwhile.
    const int threadsBefore = CountThreadsOfThisProcess() + 1;
    OpenMissingTrack(session, 1);
    PostSearches(session, 1000);
    EXPECT_LE(CountThreadsOfThisProcess(), threadsBefore + 1)
        << "searches for one track pile up; threads at the start and one more " << threadsBefore;
    std::string record;
    ASSERT_TRUE(WaitForScriptRecord(1, &record));
    Sleep(500);
    EXPECT_EQ(1, ScriptRuns());
    EXPECT_FALSE(Exists(kClientRuns + std::string("3.txt"))) << "more than one search asked the host";

    for (int track = 2; track <= 9; ++track) {
        OpenMissingTrack(session, track);
        PostSearches(session, 10);
    }
    EXPECT_LE(CountThreadsOfThisProcess(), threadsBefore + 4)
        << "more than four searches are alive; threads at the start and one more " << threadsBefore;
    ASSERT_TRUE(WaitForScriptRecord(4, &record));
    Sleep(500);
    EXPECT_EQ(4, ScriptRuns());
    EXPECT_FALSE(Exists(kClientRuns + std::string("9.txt"))) << "a fifth search asked the host";
    EXPECT_EQ(nullptr, WaitForDialog("エラー", 0)) << "a refused search said something";

    WriteHostFile("search-release", "");
    EXPECT_TRUE(WaitFor([&] {
        PressSearch(session);
        return WaitFor([] { return Exists("search-run-5"); }, 300);
    }, kWait)) << "no search starts once the others have ended";
    StopPlugin(&session);
}

// The next track's automatic search runs while the last one's script goes on, and the
// stop does not wait for either script.
TEST(AutomaticSearch, AScriptThatDoesNotEndHoldsBackNeitherTheNextTrackNorTheStop) {
    RUN_IN_FRESH_HOST_FOLDER();
    InstallSearchPrograms();
    WriteHostFile(kClientRuns + std::string("every.reply"), Reply("value"));
    WriteHostFile("search-hold", "");
    SettingsText settings = SearchSettings();
    settings.autoRun = "1";
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    std::string record;
    OpenMissingTrack(session, 1);
    ASSERT_TRUE(WaitForScriptRecord(1, &record));
    OpenMissingTrack(session, 2);
    EXPECT_TRUE(WaitForScriptRecord(2, &record)) << "the first script held back the next track's search";
    StopPlugin(&session);
    EXPECT_FALSE(Exists("search-done-1.txt") || Exists("search-done-2.txt")) << "the stop waited for a script";
    WriteHostFile("search-release", "");
    EXPECT_TRUE(WaitFor([] { return !ModuleIsLoaded(); }, kWait)) << "a search did not give its reference back";
}

}  // namespace
