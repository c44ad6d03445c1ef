// Lyrics fetched from an LRCLIB server: the menu's two commands, and what a stand-in
// server on 127.0.0.1 sees, what is saved and what is shown for each of its answers.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_folder.h"
#include "lrclib_stand_in.h"
#include "../support/named_cases.h"

namespace {

using test_support::operator<<;

using Lines = std::vector<std::string>;

// Ids carried by WM_COMMAND. Item 108 switches automatic fetching and carries the check mark in
// the popup menu; item 109 asks the server for the open track at once.
constexpr UINT kWebLyricsAutoItem = 108, kWebLyricsItem = 109;
// In milliseconds: the search for the temporary file compares it with a difference of
// GetTickCount64 values.
constexpr DWORD kWait = 20000;

// GetMenuState gives -1 for an item the menu does not have, and that has the MF_CHECKED bit set.
// An absent item therefore reads as checked, so the expectations of an unmarked item also need it
// to exist.
bool IsChecked(HMENU menu, UINT item) { return (GetMenuState(menu, item, MF_BYCOMMAND) & MF_CHECKED) != 0; }

// The mark of item 108 as the open popup menu shows it.
::testing::AssertionResult ReadAutoMark(HWND window, bool* checked) {
    // Posted, not sent: an open popup menu runs its own message loop until it closes, so a sent
    // click could hold this thread before it has looked at the menu.
    PostMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    HWND menuWindow = nullptr;
    // "#32768" is the window class of menus in Windows. The search keeps the handle it finds,
    // because the menu itself has to be asked for its HMENU.
    if (!WaitFor([&] { return (menuWindow = FindVisibleWindow("#32768")) != nullptr; }, kWait))
        return ::testing::AssertionFailure() << "the popup menu did not open";
    *checked = IsChecked(reinterpret_cast<HMENU>(SendMessageA(menuWindow, MN_GETHMENU, 0, 0)), kWebLyricsAutoItem);
    // Escape closes the menu without choosing an item, so reading the mark does not run a command.
    // The wait that follows keeps the next read from finding this menu again.
    PostMessageA(menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
    if (!WaitFor([&] { return FindVisibleWindow("#32768") == nullptr; }, kWait))
        return ::testing::AssertionFailure() << "the popup menu stayed open";
    return ::testing::AssertionSuccess();
}

// Gives the last size bytes of the settings file, or the whole file if it is shorter: 100 bytes
// saved and a size of 30 start the copy at 70. The std::min keeps the unsigned subtraction from
// wrapping.
std::string SavedTail(size_t size) {
    std::string saved;
    if (!ReadHostFile(kSettingsFile, &saved)) return "(no settings file)";
    return saved.substr(saved.size() - std::min(saved.size(), size));
}

// Two runs share one settings file. The first turns the mark on and saves it as it stops, the
// second must read it back, turn it off and save again. Each stop has to come before the look at
// the file.
TEST(WebLyricsAuto, TheCommandFlipsTheMarkAndOnlyTheOnValueIsSaved) {
    RUN_IN_FRESH_HOST_FOLDER();
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(SettingsText(), &session));
    // Starts as the opposite of the expected value, so the check below cannot pass on the initial
    // value.
    bool checked = true;
    ASSERT_TRUE(ReadAutoMark(session.window, &checked));
    EXPECT_FALSE(checked);
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kWebLyricsAutoItem, 0));
    ASSERT_TRUE(ReadAutoMark(session.window, &checked));
    EXPECT_TRUE(checked);
    StopPlugin(&session);
    // The leading line break makes the match start at a whole line, and comparing the file's very
    // end shows that nothing follows WebLyricsAuto.
    const std::string onTail = "\r\nLyricsMasterAutoRun = 0\r\nWebLyricsAuto = 1\r\n";
    EXPECT_EQ(onTail, SavedTail(onTail.size()));

    // Started without writing settings, so this run reads what the first one saved.
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_TRUE(ReadAutoMark(session.window, &checked));
    EXPECT_TRUE(checked) << "read from the line after the sixteen";
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kWebLyricsAutoItem, 0));
    ASSERT_TRUE(ReadAutoMark(session.window, &checked));
    EXPECT_FALSE(checked);
    StopPlugin(&session);
    // The off state is saved as the absence of the line: LyricsMasterAutoRun is the last line
    // again, with no "WebLyricsAuto = 0" after it.
    const std::string offTail = "\r\nLyricsMasterAutoRun = 0\r\n";
    EXPECT_EQ(offTail, SavedTail(offTail.size()));
}

}  // namespace

namespace {

using Lines = std::vector<std::string>;
using Paths = std::vector<std::string>;

// The stream number given to the plugin as a track opens; the position reports must use the same
// one.
constexpr uint32_t kStream = 9;
const char kAgent[] = "pomery lyrics v0.920";
// The UTF-8 byte-order mark, expected at the start of each lyrics file that a fetch saves.
const char kMark[] = "\xEF\xBB\xBF";

// "アーティスト - 曲名": the artist and the title as the file name gives them.
const char kTrack[] = "アーティスト - 曲名";
// The UTF-8 bytes of the file name's parts, percent-encoded: the part after " - " becomes
// track_name (曲 is E6 9B B2) and the part before it artist_name. The base name contributes no
// album or duration.
const std::string kTrackGet =
    "/api/get?track_name=%E6%9B%B2%E5%90%8D&artist_name=%E3%82%A2%E3%83%BC%E3%83%86%E3%82%A3%E3%82%B9%E3%83%88";
// The same query for the search, which is expected only after the get was answered with 404.
const std::string kTrackSearch =
    "/api/search?track_name=%E6%9B%B2%E5%90%8D&artist_name=%E3%82%A2%E3%83%BC%E3%83%86%E3%82%A3%E3%82%B9%E3%83%88";

const std::string kSynced = u8"[00:01.00]一行目\n[00:02.00]二行目";
// In these raw strings \n stays a backslash and an n, which is the JSON escape for a line break.
// The record holds both kinds of lyrics, so a test that expects the time-tagged file also shows
// that the synced text is preferred to the plain one.
const std::string kRecord =
    u8R"({"id":7,"trackName":"曲名","artistName":"アーティスト","albumName":"盤","duration":200.0,)"
    u8R"("instrumental":false,"plainLyrics":"一行目\n二行目","syncedLyrics":"[00:01.00]一行目\n[00:02.00]二行目"})";
// What is saved for the record: a mark in front, line feeds turned into CR LF, and no line break
// at the end because the reply has none there.
const std::string kSyncedFile = std::string(kMark) + u8"[00:01.00]一行目\r\n[00:02.00]二行目";

// Sets the status, body and delay only; the other members of the answer keep their defaults, which
// the helpers further down change.
StandInAnswer Answer(int status, const std::string& body, DWORD delayMs = 0) {
    StandInAnswer answer;
    answer.status = status;
    answer.body = body;
    answer.delayMs = delayMs;
    return answer;
}

const StandInAnswer kNotFound;  // the service's 404

// The result of the read is ignored on purpose: "(missing)" is what the tests expect for a file
// that is not there, and it differs from the empty string of an empty file.
std::string MusicFile(const std::string& name) {
    std::string bytes = "(missing)";
    ReadHostFile("music\\" + name, &bytes);
    return bytes;
}

Paths RequestPaths(LrclibStandIn* server) {
    Paths paths;
    for (const StandInRequest& request : StandInRequests(server)) {
        paths.push_back(request.path);
        EXPECT_EQ(kAgent, request.userAgent) << request.path;
    }
    return paths;
}

// The plugin started with the stand-in as its server.
::testing::AssertionResult StartWithListeningStandIn(LrclibStandIn* server, PluginSession* session,
                                                     const std::string& autoLine = "") {
    // The automatic-fetch line goes between the usual settings and the server's address. It has to
    // end in CR LF, or the address would run on in the same line.
    WriteHostFile(kSettingsFile,
                  SettingsText().Text() + autoLine + "WebLyricsServer = " + StandInAddress(*server) + "\r\n");
    return StartPlugin(session);
}

// The same, with the stand-in listening first.
::testing::AssertionResult StartWithStandIn(LrclibStandIn* server, PluginSession* session,
                                            const std::string& autoLine = "") {
    if (!StartStandIn(server)) return ::testing::AssertionFailure() << "the stand-in could not listen";
    return StartWithListeningStandIn(server, session, autoLine);
}

// Passes a path only and creates no audio file. A test that needs real tags writes the file itself
// before the call.
int32_t OpenTrack(const PluginSession& session, const std::string& baseName) {
    const std::string track = TrackPath(baseName + ".mp3");
    return HostTrackOpen(session.plugin, kStream, track.c_str());
}

// Waits for the list to equal the lines, as a fetch fills it some time after its command has
// returned. An empty expectation can hold at once, so the failing cases wait for their box before
// they come here.
bool ShowsLines(HWND window, const Lines& lines) {
    return WaitFor([&] { return ListLines(window) == lines; }, kWait);
}

// The client beside the host, replaying the player's artist and title.
void PrepareTrackInfoFromPlayer(const std::string& artist, const std::string& title) {
    const std::string dll = PluginDllPath();
    const std::string build = dll.substr(0, dll.find_last_of('\\') + 1);
    SetCurrentDirectoryA(HostFolderPath().c_str());
    ASSERT_TRUE(CopyFileA((build + "DDEClientC.exe").c_str(), (HostFolderPath() + "DDEClientC.exe").c_str(), FALSE));
    CreateDirectoryA((HostFolderPath() + "client-runs").c_str(), nullptr);
    // The replies are numbered from 1 in the order of the list: 1.reply holds the artist and
    // 2.reply the title. Changing the order would swap the two names.
    int run = 1;
    for (const std::string& value : {artist, title})
        WriteHostFile("client-runs\\" + std::to_string(run++) + ".reply",
                      "XTYP_REQUEST\r\n戻り値:\r\n" + value + "\r\n");
}

// One row of the table of answers. The rows are filled by position, so a new field in the middle
// would shift the values of each row after it.
struct FetchCase {
    const char* name;
    // The answers to /api/get and /api/search. The second matters only where the first is a 404.
    StandInAnswer get, search;
    bool fromPlayer;           // the player names the track "夜の歌" by "歌手"
    const char* existingFile;  // written after the track opened, before 109
    // The exact requests in order; a search that should not have been sent makes the row fail.
    Paths requests;
    const char* savedFile;  // null: none of the track's two is written
    // Compared only if savedFile is set; rows that save nothing pass an empty string.
    std::string savedBytes;
    Lines lines;
    const char* boxText;  // null: no box
};

class WebFetch : public ::testing::TestWithParam<FetchCase> {};

// Runs one row: open a track without lyrics, send command 109, close the box if one is due, then
// compare the list, the requests and both possible files. The box comes first because it marks the
// end of a failed fetch; the requests and files are looked at once the outcome has shown.
TEST_P(WebFetch, AsksSavesAndShowsOrSaysWhy) {
    RUN_IN_FRESH_HOST_FOLDER();
    const FetchCase& c = GetParam();
    if (c.fromPlayer) PrepareTrackInfoFromPlayer("歌手", "夜の歌");
    LrclibStandIn server;
    server.get = c.get;
    server.search = c.search;
    PluginSession session;
    ASSERT_TRUE(StartWithStandIn(&server, &session));
    ASSERT_EQ(0, OpenTrack(session, kTrack));
    // The list is empty before the command, so lines seen later come from the fetch and not from
    // opening the track.
    EXPECT_EQ(Lines{}, ListLines(session.window));
    // Written only after the list was seen empty. The fetch must then find the file, leave it
    // alone and show it in place of its own reply.
    if (c.existingFile) WriteMusicFile(std::string(kTrack) + c.existingFile, "[00:01.00]前からある\r\n");

    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kWebLyricsItem, 0));
    if (c.boxText) {
        HWND box = nullptr;
        // An expectation rather than an assertion, so that a missing box still lets the test go on
        // to stop the plugin and the server.
        EXPECT_TRUE(ErrorBoxIsShown(session.window, c.boxText, &box));
        if (box) CloseBox(box);
    }
    EXPECT_TRUE(ShowsLines(session.window, c.lines));
    // Only rows that save a two-line .lrc have times to check. Its tags are at 1000 and 2000 ms,
    // so a report of 999 lights no line (-1), 1000 the first and 2000 the second.
    if (c.lines.size() == 2 && c.savedFile && std::string(c.savedFile) == ".lrc")
        ExpectReports(session, kStream, {{999, -1}, {1000, 0}, {2000, 1}});
    EXPECT_EQ(c.requests, RequestPaths(&server));
    // Both names are checked in each row, so lyrics saved under the wrong extension fail twice:
    // one file is missing and the other is unexpected. With an existing .txt and nothing saved,
    // .txt must still hold its old bytes and .lrc must be "(missing)".
    for (const char* extension : {".lrc", ".txt"}) {
        const bool saved = c.savedFile && std::string(c.savedFile) == extension;
        const bool existing = c.existingFile && std::string(c.existingFile) == extension;
        const std::string expected =
            saved ? c.savedBytes : existing ? std::string("[00:01.00]前からある\r\n") : std::string("(missing)");
        EXPECT_EQ(expected, MusicFile(std::string(kTrack) + extension)) << extension;
    }
    StopPlugin(&session);
    StopStandIn(&server);
}

// With syncedLyrics null the plain text is used and saved as .txt. The doubled line break must
// survive as an empty line in the file and in the list.
const std::string kPlainRecord = u8R"({"instrumental":false,"plainLyrics":"平文の一行目\n\n二行目","syncedLyrics":null})";
// Well-formed JSON with 3,145,728 letters, so its size is the only reason to refuse it. The test
// of saving below expects a reply of about 1.8 million bytes to be accepted.
const std::string kThreeMiB = R"({"plainLyrics":")" + std::string(3 << 20, 'a') + R"("})";
const char kNotFoundText[] = "LRCLIBに歌詞が見つかりませんでした";
const char kNotTheServiceText[] = "LRCLIBのサーバーの答えを読めませんでした";
// The query made from the player's replies: 夜の歌 as the title and 歌手 as the artist, not the names
// in the file name.
const std::string kPlayerGet = "/api/get?track_name=%E5%A4%9C%E3%81%AE%E6%AD%8C&artist_name=%E6%AD%8C%E6%89%8B";

const char kTimedOutText[] = "LRCLIBのサーバーが時間内に答えませんでした";
const char kBusyText[] = "LRCLIBのサーバーが混んでいます。しばらくしてからもう一度どうぞ";

// The record's headers and its first bytes, then silence or a reset.
StandInAnswer Ending(StandInAnswer::Ending ending, size_t bodyBytes) {
    // Starts from the good record, so the broken ending alone accounts for the failure. A
    // bodyBytes of 0 stops after the headers, and 40 stops inside the JSON.
    StandInAnswer answer = Answer(200, kRecord);
    answer.ending = ending;
    answer.bodyBytes = bodyBytes;
    return answer;
}

// The headers are passed as raw text, and the rows end each one with CR LF.
StandInAnswer Refusal(int status, const std::string& headers) {
    StandInAnswer answer = Answer(status, R"({"code":429,"name":"TooManyRequests"})");
    answer.headers = headers;
    return answer;
}

StandInAnswer NeverAnswers() {
    StandInAnswer answer;
    answer.never = true;
    return answer;
}

// A 200 or an error ends the asking; only a 404 leads on to the search. Hence the record with
// nothing but a NUL reports "not found" after one request, and the 500 does not search either. In
// the search row the second result wins although the first has plain lyrics, because it is the one
// with synced text. In the control character row NUL, BEL and ESC vanish while the tab stays, both
// in the file and in the list.
INSTANTIATE_TEST_SUITE_P(
    Answers, WebFetch,
    ::testing::Values(
        FetchCase{"SyncedByGetWithTheFileNamesJapanese", Answer(200, kRecord), kNotFound, false, nullptr,
                  {kTrackGet}, ".lrc", kSyncedFile, {"一行目", "二行目"}, nullptr},
        FetchCase{"TitleAndArtistFromThePlayer", Answer(200, kRecord), kNotFound, true, nullptr, {kPlayerGet},
                  ".lrc", kSyncedFile, {"一行目", "二行目"}, nullptr},
        FetchCase{"OnlyTheSearchHasItAndSyncedWins", kNotFound,
                  Answer(200, u8R"([{"duration":10,"plainLyrics":"平文"},{"duration":300,"syncedLyrics":")" +
                                      std::string(u8"[00:01.00]一行目\\n[00:02.00]二行目") + R"("}])"),
                  false, nullptr, {kTrackGet, kTrackSearch}, ".lrc", kSyncedFile, {"一行目", "二行目"}, nullptr},
        FetchCase{"PlainOnlyIsAText", Answer(200, kPlainRecord), kNotFound, false, nullptr, {kTrackGet}, ".txt",
                  std::string(kMark) + u8"平文の一行目\r\n\r\n二行目", {"平文の一行目", "", "二行目"}, nullptr},
        FetchCase{"Instrumental", Answer(200, R"({"instrumental":true,"plainLyrics":null,"syncedLyrics":null})"),
                  kNotFound, false, nullptr, {kTrackGet}, nullptr, "", {}, "インストゥルメンタルの曲です"},
        FetchCase{"NotFound", kNotFound, Answer(200, "[]"), false, nullptr, {kTrackGet, kTrackSearch}, nullptr, "",
                  {}, kNotFoundText},
        FetchCase{"ServerError", Answer(500, "Internal Server Error"), kNotFound, false, nullptr, {kTrackGet},
                  nullptr, "", {}, kNotTheServiceText},
        FetchCase{"NeverAnswersUntilTheTimeLimit", NeverAnswers(), kNotFound, false, nullptr, {kTrackGet}, nullptr,
                  "", {}, kTimedOutText},
        FetchCase{"ThreeMiBReply", Answer(200, kThreeMiB), kNotFound, false, nullptr, {kTrackGet}, nullptr, "", {},
                  kNotTheServiceText},
        FetchCase{"BrokenJson", Answer(200, R"({"syncedLyrics":"[00:01.00]a)"), kNotFound, false, nullptr,
                  {kTrackGet}, nullptr, "", {}, kNotTheServiceText},
        FetchCase{"AFileThatAppearedMeanwhileIsKept", Answer(200, kRecord), kNotFound, false, ".txt", {kTrackGet},
                  nullptr, "", {"[00:01.00]前からある"}, nullptr},
        FetchCase{"ControlCharactersAreDropped",
                  Answer(200, u8R"({"syncedLyrics":"[00:01.00]\u0000一行目\u0007\n[00:02.00]二\u001b行目\t"})"), kNotFound,
                  false, nullptr, {kTrackGet}, ".lrc", kSyncedFile + "\t", {"一行目", "二行目\t"}, nullptr},
        FetchCase{"OnlyANulIsNoLyrics", Answer(200, R"({"syncedLyrics":"\u0000","plainLyrics":null})"), kNotFound,
                  false, nullptr, {kTrackGet}, nullptr, "", {}, kNotFoundText},
        FetchCase{"HeadersThenSilenceIsATimeOut", Ending(StandInAnswer::Silent, 0), kNotFound, false, nullptr,
                  {kTrackGet}, nullptr, "", {}, kTimedOutText},
        FetchCase{"AResetMidBodyIsABrokenReply", Ending(StandInAnswer::Reset, 40), kNotFound, false, nullptr,
                  {kTrackGet}, nullptr, "", {}, "LRCLIBのサーバーの答えが途中で切れました"},
        FetchCase{"TooManyRequests", Refusal(429, "Retry-After: 3600\r\n"), kNotFound, false, nullptr, {kTrackGet},
                  nullptr, "", {}, kBusyText}),
    CaseName());

// Leaves out the user agent check of RequestPaths, so polling with it does not repeat that
// expectation.
size_t RequestCount(LrclibStandIn* server) { return StandInRequests(server).size(); }

// A track whose own tags name it: their title (Shift_JIS bytes declared Latin-1), artist
// and album are asked before the player's, with the length of its audio (1 s).
TEST(WebLyricsQuery, TheTracksOwnTagsComeFirst) {
    RUN_IN_FRESH_HOST_FOLDER();
    // The player offers other names, and neither of them may appear in the requests below.
    PrepareTrackInfoFromPlayer("歌手", "夜の歌");
    const std::string tagged = TagFixtureBytes("mp3-names.mp3");
    ASSERT_FALSE(tagged.empty()) << "no tag fixture mp3-names.mp3";
    // The tags are read from the audio file, so here it has to exist before the track is opened.
    WriteMusicFile("タグの曲.mp3", tagged);
    LrclibStandIn server;
    // The get keeps its default answer, the 404, so the search is sent too and its empty array
    // ends in "not found". One run thus shows both queries.
    server.search = Answer(200, "[]");
    PluginSession session;
    ASSERT_TRUE(StartWithStandIn(&server, &session));
    ASSERT_EQ(0, OpenTrack(session, "タグの曲"));
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kWebLyricsItem, 0));
    HWND box = nullptr;
    EXPECT_TRUE(ErrorBoxIsShown(session.window, kNotFoundText, &box));
    if (box) CloseBox(box);
    // The title is 星の歌, the artist 歌う人 and the album 盤. Album and duration narrow the get only;
    // the search carries just title and artist.
    EXPECT_EQ((Paths{"/api/get?track_name=%E6%98%9F%E3%81%AE%E6%AD%8C&artist_name=%E6%AD%8C%E3%81%86%E4%BA%BA"
                     "&album_name=%E7%9B%A4&duration=1",
                     "/api/search?track_name=%E6%98%9F%E3%81%AE%E6%AD%8C&artist_name=%E6%AD%8C%E3%81%86%E4%BA%BA"}),
              RequestPaths(&server));
    StopPlugin(&session);
    StopStandIn(&server);
}

// "#32770" is the window class of dialogs and message boxes. This looks at a single moment, so the
// tests first wait until a box would have had time to open.
bool NoBoxIsShown() { return FindVisibleWindow("#32770") == nullptr; }

struct QuitCase {
    const char* name;
    StandInAnswer get;
};

class QuitDuringAFetch : public ::testing::TestWithParam<QuitCase> {};

// The stop does not wait for the server, and what the server says after it is not saved.
TEST_P(QuitDuringAFetch, ReturnsPromptlyAndNothingIsWrittenAfterIt) {
    RUN_IN_FRESH_HOST_FOLDER();
    LrclibStandIn server;
    server.get = GetParam().get;
    PluginSession session;
    ASSERT_TRUE(StartWithStandIn(&server, &session));
    ASSERT_EQ(0, OpenTrack(session, kTrack));
    // Taken before the command, so the 3000 ms of the delayed server are counted from slightly
    // before its request. The additional 1000 ms below make up for that.
    const ULONGLONG asked = GetTickCount64();
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kWebLyricsItem, 0));
    // The quit has to meet a request that is already with the server; any earlier there might be
    // no fetch to abandon.
    ASSERT_TRUE(WaitFor([&] { return RequestCount(&server) == 1; }, kWait));
    const ULONGLONG quitStart = GetTickCount64();
    // Calls the plugin's quit directly, so the time measured covers the quit alone and not the
    // unloading after it.
    EXPECT_EQ(0, HostQuit(session.plugin));
    const ULONGLONG quitTook = GetTickCount64() - quitStart;
    // Half of the delayed server's 3000 ms: a quit that waited for that answer could not stay
    // under it.
    EXPECT_LT(quitTook, 1500u) << "the stop waited for the server";
    UnloadPlugin(&session.plugin);
    // Past the moment the delayed server answers.
    const ULONGLONG answered = asked + 3000 + 1000;
    if (GetTickCount64() < answered) Sleep(static_cast<DWORD>(answered - GetTickCount64()));
    // Looked for only after the late answer was due, since a file missing earlier would prove
    // nothing.
    EXPECT_EQ("(missing)", MusicFile(std::string(kTrack) + ".lrc"));
    EXPECT_EQ("(missing)", MusicFile(std::string(kTrack) + ".txt"));
    EXPECT_EQ(Paths{kTrackGet}, RequestPaths(&server));
    StopStandIn(&server);
}

// The first server would hold up a quit that waits for its answer. The second sends a complete
// record after the quit, one that would be saved if the fetch were still being followed.
INSTANTIATE_TEST_SUITE_P(Servers, QuitDuringAFetch,
                         ::testing::Values(QuitCase{"NeverAnswers", NeverAnswers()},
                                           QuitCase{"AnswersLater", Answer(200, kRecord, 3000)}),
                         CaseName());

// The answer for a track the player left is saved for that track and shown only when
// it comes back; the fetch shows no box.
TEST(WebLyricsAutomatic, SavesForItsOwnTrackAndShowsOnlyWhileItIsCurrent) {
    RUN_IN_FRESH_HOST_FOLDER();
    LrclibStandIn server;
    // The 800 ms leave time to open the other track while the first one's answer is still
    // outstanding.
    server.get = Answer(200, kRecord, 800);
    // This track has lyrics of its own, so opening it needs no request and the list of requests
    // stays at one.
    WriteMusicFile("Other.lrc", "[00:01.00]別の曲\r\n[00:05.00]その二行目\r\n");
    PluginSession session;
    ASSERT_TRUE(StartWithStandIn(&server, &session, "WebLyricsAuto = 1\r\n"));
    ASSERT_EQ(0, OpenTrack(session, kTrack));
    // The track may change only after its request has gone out; a track that is left earlier is
    // not asked about, as the test with the burst of opens shows.
    ASSERT_TRUE(WaitFor([&] { return RequestCount(&server) == 1; }, kWait)) << "no automatic fetch";
    ASSERT_EQ(0, OpenTrack(session, "Other"));
    const Lines other = {"別の曲", "その二行目"};
    EXPECT_TRUE(ShowsLines(session.window, other));
    // Besides checking the times, the report of 1000 leaves the first line selected. The check of
    // the selection further down relies on that.
    ExpectReports(session, kStream, {{-1, -1}, {1000, 0}});
    EXPECT_TRUE(WaitFor([&] { return MusicFile(std::string(kTrack) + ".lrc") == kSyncedFile; }, kWait));
    // The file appears before the window necessarily hears of it. The pause and the wait for
    // posted messages give a wrong update the chance to happen before the list is compared.
    Sleep(200);
    ASSERT_TRUE(WaitForPostedMessages(session.window));
    EXPECT_EQ(other, ListLines(session.window)) << "the other track's answer was shown";
    EXPECT_EQ(0, ListSelection(session.window)) << "the current track's lyrics were loaded again";
    EXPECT_TRUE(NoBoxIsShown());

    // Now the lyrics come from the saved file: they are there as soon as the open returns, and no
    // second request is made.
    ASSERT_EQ(0, OpenTrack(session, kTrack));
    EXPECT_EQ((Lines{"一行目", "二行目"}), ListLines(session.window));
    ExpectReports(session, kStream, {{-1, -1}, {1000, 0}, {2000, 1}});
    EXPECT_EQ(Paths{kTrackGet}, RequestPaths(&server));
    StopPlugin(&session);
    StopStandIn(&server);
}

// Long enough for an automatic fetch that was due to start: the wait after a track's
// load and the interval since the last start.
constexpr DWORD kPastAnAutomaticStart = 11000;

// Nothing is sent while it is off; on, each track without lyrics is asked once until
// the stop, with no box; command 109 asks again.
TEST(WebLyricsAutomatic, AsksEachTrackOnceAndNothingWhileOff) {
    RUN_IN_FRESH_HOST_FOLDER();
    LrclibStandIn server;
    server.search = Answer(200, "[]");
    PluginSession session;
    ASSERT_TRUE(StartWithStandIn(&server, &session));
    ASSERT_EQ(0, OpenTrack(session, kTrack));
    Sleep(500);
    EXPECT_EQ(0u, RequestCount(&server)) << "a request while automatic fetching is off";

    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kWebLyricsAutoItem, 0));
    ASSERT_EQ(0, OpenTrack(session, kTrack));
    // An unknown track costs two requests, the get and then the search. The counts add up over the
    // test, so the next track brings the total to 4.
    ASSERT_TRUE(WaitFor([&] { return RequestCount(&server) == 2; }, kWait));
    // The search is counted as it arrives; the pause lets its answer be handled before the track
    // changes.
    Sleep(300);
    ASSERT_EQ(0, OpenTrack(session, "Other"));
    ASSERT_TRUE(WaitFor([&] { return RequestCount(&server) == 4; }, kWait));
    Sleep(300);
    ASSERT_EQ(0, OpenTrack(session, kTrack));
    // The absence of a request can only be shown by waiting longer than an automatic start could
    // take.
    Sleep(kPastAnAutomaticStart);
    // "Other" has no " - " in its name, so the whole of it is the title and no artist is sent.
    const Paths automatic = {kTrackGet, kTrackSearch, "/api/get?track_name=Other", "/api/search?track_name=Other"};
    EXPECT_EQ(automatic, RequestPaths(&server)) << "a track asked twice";
    EXPECT_TRUE(NoBoxIsShown());

    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kWebLyricsItem, 0));
    HWND box = nullptr;
    EXPECT_TRUE(ErrorBoxIsShown(session.window, kNotFoundText, &box));
    if (box) CloseBox(box);
    Paths all = automatic;
    // The command asks for the current track again although the automatic fetch had already given
    // up on it, and this time the failure is shown in a box.
    all.insert(all.end(), {kTrackGet, kTrackSearch});
    EXPECT_EQ(all, RequestPaths(&server));
    StopPlugin(&session);
    StopStandIn(&server);
}


// Command 109 without a track to fetch for, or for one whose lyrics file no name can give.
struct RefusalCase {
    const char* name;
    const char* baseName;  // null: no track is opened
    // 0 leaves the path as it is.
    size_t pathLength;     // with a base name: the track path padded to this many characters
    std::string boxText;
};

class WebFetchRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(WebFetchRefused, SaysWhyAndAsksNothing) {
    RUN_IN_FRESH_HOST_FOLDER();
    const RefusalCase& c = GetParam();
    LrclibStandIn server;
    // The server has a good record ready, so a refusal can only come from the track and not from
    // the answer.
    server.get = Answer(200, kRecord);
    PluginSession session;
    ASSERT_TRUE(StartWithStandIn(&server, &session));
    if (c.baseName) {
        std::string track = TrackPath(std::string(c.baseName) + ".mp3");
        // Puts the padding right before the base name, so folder and extension stay intact. A path
        // of 60 characters ending in long.mp3, to be padded to 300, gets 240 times 'x' at index
        // 52.
        if (c.pathLength > track.size()) track.insert(track.size() - 4 - strlen(c.baseName), c.pathLength - track.size(), 'x');
        ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, track.c_str()));
    }
    // The box opens inside the command: a sent one would wait for it.
    PostMessageA(session.window, WM_COMMAND, kWebLyricsItem, 0);
    HWND box = nullptr;
    EXPECT_TRUE(ErrorBoxIsShown(session.window, c.boxText, &box));
    if (box) CloseBox(box);
    EXPECT_EQ(Paths{}, RequestPaths(&server));
    StopPlugin(&session);
    StopStandIn(&server);
}

// The track's base name follows on the second line, spelled as it was opened: "nul" stays in lower
// case.
const std::string kReservedText = "Windowsが予約している名前なので、歌詞ファイルを作れません:\r\n";

// The reserved names are refused in either case of letters. Of the two long rows, 300 is over the
// limit with the track's own path, whereas 258 is still within 259 and must be refused all the
// same.
INSTANTIATE_TEST_SUITE_P(
    Tracks, WebFetchRefused,
    ::testing::Values(RefusalCase{"NoTrackOpen", nullptr, 0, "曲が開かれていません"},
                      RefusalCase{"Con", "CON", 0, kReservedText + "CON"},
                      RefusalCase{"NulInLowerCase", "nul", 0, kReservedText + "nul"},
                      RefusalCase{"Com1", "COM1", 0, kReservedText + "COM1"},
                      RefusalCase{"TrackPathOver259", "long", 300, "曲のパスが長すぎて、歌詞ファイルを作れません"},
                      RefusalCase{"LyricsPathOver259", "long", 258, "曲のパスが長すぎて、歌詞ファイルを作れません"}),
    CaseName());

// While a fetch runs the title says so; it comes back as the fetch ends.
TEST(WebLyricsTitle, SaysAFetchRunsAndComesBack) {
    RUN_IN_FRESH_HOST_FOLDER();
    LrclibStandIn server;
    // The delay keeps the fetch running long enough for its title to be read.
    server.get = Answer(200, kRecord, 1500);
    PluginSession session;
    ASSERT_TRUE(StartWithStandIn(&server, &session));
    ASSERT_EQ(0, OpenTrack(session, kTrack));
    // Taken after the open, so that it is the title the window has for this track.
    const std::string before = WindowText(session.window);
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kWebLyricsItem, 0));
    // Read without waiting: the title has to be in place when the command returns.
    EXPECT_EQ("LRCLIBから取得中…", WindowText(session.window));
    EXPECT_TRUE(ShowsLines(session.window, {"一行目", "二行目"}));
    // The lines may appear before the title is restored, so this is a wait of its own.
    EXPECT_TRUE(WaitFor([&] { return WindowText(session.window) == before; }, kWait))
        << "the title stayed \"" << WindowText(session.window) << "\"";
    StopPlugin(&session);
    StopStandIn(&server);
}

// A lyrics file that the user makes while the fetch writes its own is kept: the fetch's
// move replaces nothing. The reply is large, so that its write takes a while.
TEST(WebLyricsSave, AFileMadeDuringTheWriteIsKept) {
    RUN_IN_FRESH_HOST_FOLDER();
    std::string synced;
    for (int line = 0; synced.size() < (1800u << 10); ++line)
        synced += "[00:" + std::string(line % 60 < 10 ? "0" : "") + std::to_string(line % 60) + ".00]line\\n";
    LrclibStandIn server;
    server.get = Answer(200, R"({"syncedLyrics":")" + synced + R"("})");
    PluginSession session;
    ASSERT_TRUE(StartWithStandIn(&server, &session));
    ASSERT_EQ(0, OpenTrack(session, kTrack));
    const std::string users = "[00:01.00]ユーザーの歌詞\r\n";
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kWebLyricsItem, 0));
    // Looked for without a pause: the temporary file lives for milliseconds.
    const std::string temporaries = HostFolderPath() + "music\\pom*.tmp";
    const ULONGLONG start = GetTickCount64();
    bool seen = false;
    // Ends with the first match or after kWait, so a fetch that never writes a temporary file
    // fails the test instead of hanging it.
    while (!seen && GetTickCount64() - start < kWait) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(temporaries.c_str(), &found);
        seen = search != INVALID_HANDLE_VALUE;
        if (seen) FindClose(search);
    }
    ASSERT_TRUE(seen) << "no temporary file was seen";
    // CREATE_NEW fails if the file exists, which tells that the fetch's move came first and the
    // case was not reached. The share mode of 0 keeps others from opening the file until the
    // user's text is complete.
    HANDLE file = CreateFileA((HostFolderPath() + "music\\" + kTrack + ".lrc").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << "the fetch's file came first";
    DWORD written = 0;
    WriteFile(file, users.data(), static_cast<DWORD>(users.size()), &written, nullptr);
    CloseHandle(file);
    // The fetch ends by showing the file that is there, so the list has the user's single line and
    // not the reply's thousands.
    EXPECT_TRUE(ShowsLines(session.window, {"ユーザーの歌詞"}));
    const std::string kept = MusicFile(std::string(kTrack) + ".lrc");
    // Compared inside EXPECT_TRUE, so a failure prints two sizes instead of more than a megabyte
    // of lyrics.
    EXPECT_TRUE(kept == users) << "the file holds " << kept.size() << " bytes, not the user's " << users.size();
    EXPECT_TRUE(NoBoxIsShown());
    StopPlugin(&session);
    StopStandIn(&server);
}

// A fetch that timed out leaves its worker blocked (Wine's WinHTTP waits for an answer
// past its limits). While it is, command 109 starts no fetch and says so; once the
// worker ends, the next track's reply is saved whole.
TEST(WebLyricsWorkers, NoFetchWhileAWorkerIsLeftBehind) {
    RUN_IN_FRESH_HOST_FOLDER();
    const std::string longLine = std::string(20000, 'a');
    std::string plain;
    // Ten lines of 20,001 characters, each led by its own digit. About 200 KB make a cut-off reply
    // noticeable, and the digits show a lost or exchanged line.
    for (int line = 0; line < 10; ++line) plain += std::to_string(line) + longLine + "\\n";
    const std::string wholeRecord = R"({"plainLyrics":")" + plain + R"("})";
    LrclibStandIn server;
    // The answer is chosen by a piece of the query, so the held track and the good one can share a
    // server.
    server.byPath = {{"track_name=Held", NeverAnswers()}, {"track_name=Next", Answer(200, wholeRecord)}};
    PluginSession session;
    ASSERT_TRUE(StartWithStandIn(&server, &session));
    ASSERT_EQ(0, OpenTrack(session, "Held"));
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kWebLyricsItem, 0));
    HWND box = nullptr;
    EXPECT_TRUE(ErrorBoxIsShown(session.window, kTimedOutText, &box));
    if (box) CloseBox(box);

    ASSERT_EQ(0, OpenTrack(session, "Next"));
    const char leftBehind[] = "前の取得がまだ終わっていません。しばらくしてからもう一度どうぞ";
    // Several attempts show that being refused does not itself clear the way for the next fetch.
    for (int attempt = 0; attempt < 3; ++attempt) {
        PostMessageA(session.window, WM_COMMAND, kWebLyricsItem, 0);
        EXPECT_TRUE(ErrorBoxIsShown(session.window, leftBehind, &box));
        if (box) CloseBox(box);
    }
    // The refused commands sent nothing: the held request is still the only one.
    EXPECT_EQ(Paths{"/api/get?track_name=Held"}, RequestPaths(&server));

    ReleaseHeldAnswers(&server);
    // The worker ends once its connection closes; until then the box comes again.
    ASSERT_TRUE(WaitFor(
        [&] {
            // Each round posts the command and waits for one of two results: the second request,
            // which ends the wait, or the refusal's box, which is closed before the next round.
            PostMessageA(session.window, WM_COMMAND, kWebLyricsItem, 0);
            HWND again = nullptr;
            WaitFor([&] { return RequestCount(&server) == 2 || (again = FindVisibleWindow("#32770")) != nullptr; },
                    kWait);
            if (again) CloseBox(again);
            return RequestCount(&server) == 2;
        },
        kWait));
    // The reply's text ends with a line break, so here the saved file ends with CR LF too.
    std::string expected = std::string(kMark);
    for (int line = 0; line < 10; ++line) expected += std::to_string(line) + longLine + "\r\n";
    EXPECT_TRUE(WaitFor([&] { return MusicFile("Next.txt") == expected; }, kWait))
        << MusicFile("Next.txt").size() << " bytes saved";
    EXPECT_EQ((Paths{"/api/get?track_name=Held", "/api/get?track_name=Next"}), RequestPaths(&server));
    StopPlugin(&session);
    StopStandIn(&server);
}

// A burst of opens of tracks without lyrics asks only about the track that is still
// current once the burst is over.
TEST(WebLyricsAutomatic, ABurstOfOpensAsksOnlyForTheLastTrack) {
    RUN_IN_FRESH_HOST_FOLDER();
    LrclibStandIn server;
    // With the default 404 for the get, the last track causes exactly two requests.
    server.search = Answer(200, "[]");
    PluginSession session;
    ASSERT_TRUE(StartWithStandIn(&server, &session, "WebLyricsAuto = 1\r\n"));
    constexpr int kOpens = 1000;
    for (int track = 0; track < kOpens; ++track) ASSERT_EQ(0, OpenTrack(session, "Burst" + std::to_string(track)));
    // Waits for at least two rather than exactly two, and then for a further automatic start, so
    // that requests for earlier tracks would show up in the comparison.
    ASSERT_TRUE(WaitFor([&] { return RequestCount(&server) >= 2; }, kWait));
    Sleep(kPastAnAutomaticStart);
    EXPECT_EQ((Paths{"/api/get?track_name=Burst999", "/api/search?track_name=Burst999"}), RequestPaths(&server));
    EXPECT_TRUE(NoBoxIsShown());
    StopPlugin(&session);
    StopStandIn(&server);
}

// A 429 stops automatic fetching for its Retry-After; command 109 still asks, and its
// box says the server is busy.
TEST(WebLyricsAutomatic, ARefusalHoldsAutomaticFetchesBack) {
    RUN_IN_FRESH_HOST_FOLDER();
    LrclibStandIn server;
    // An hour, far longer than the test runs, so automatic fetching cannot resume in the meantime.
    server.get = Refusal(429, "Retry-After: 3600\r\n");
    PluginSession session;
    ASSERT_TRUE(StartWithStandIn(&server, &session, "WebLyricsAuto = 1\r\n"));
    ASSERT_EQ(0, OpenTrack(session, "First"));
    ASSERT_TRUE(WaitFor([&] { return RequestCount(&server) == 1; }, kWait));
    // The track has no lyrics and was not asked about yet, so only the server's refusal can hold
    // its automatic fetch back.
    ASSERT_EQ(0, OpenTrack(session, "Second"));
    Sleep(kPastAnAutomaticStart);
    EXPECT_EQ(Paths{"/api/get?track_name=First"}, RequestPaths(&server));
    EXPECT_TRUE(NoBoxIsShown());
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kWebLyricsItem, 0));
    HWND box = nullptr;
    EXPECT_TRUE(ErrorBoxIsShown(session.window, kBusyText, &box));
    if (box) CloseBox(box);
    // The command asks for the track that is current now, not for the one that was refused.
    EXPECT_EQ((Paths{"/api/get?track_name=First", "/api/get?track_name=Second"}), RequestPaths(&server));
    StopPlugin(&session);
    StopStandIn(&server);
}

// A track the service does not know is remembered beside the settings: the next run's
// automatic fetch does not ask about it again.
TEST(WebLyricsAutomatic, AnUnknownTrackIsNotAskedAgainInTheNextRun) {
    RUN_IN_FRESH_HOST_FOLDER();
    LrclibStandIn server;
    server.search = Answer(200, "[]");
    PluginSession session;
    ASSERT_TRUE(StartWithStandIn(&server, &session, "WebLyricsAuto = 1\r\n"));
    ASSERT_EQ(0, OpenTrack(session, kTrack));
    ASSERT_TRUE(WaitFor([&] { return RequestCount(&server) == 2; }, kWait));
    // The search has been received, but its result still has to reach the plugin. The title
    // changing back marks the end of the fetch; a stop before it might come too early for the
    // track to be remembered.
    EXPECT_TRUE(WaitFor([&] { return WindowText(session.window) != "LRCLIBから取得中…"; }, kWait));
    StopPlugin(&session);
    EXPECT_TRUE(HostFileExists("pomery_lyrics.lrclib"));

    ASSERT_TRUE(StartWithListeningStandIn(&server, &session, "WebLyricsAuto = 1\r\n"));
    ASSERT_EQ(0, OpenTrack(session, kTrack));
    Sleep(kPastAnAutomaticStart);
    EXPECT_EQ((Paths{kTrackGet, kTrackSearch}), RequestPaths(&server));
    StopPlugin(&session);
    StopStandIn(&server);
}

}  // namespace
