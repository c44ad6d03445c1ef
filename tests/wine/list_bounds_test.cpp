// What the list holds at most and how its readers get it, reports that never wait for
// the window's drawing, and a track after any other.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host_folder.h"
#include "../support/named_cases.h"

namespace {

using test_support::operator<<;

constexpr uint32_t kStream = 11;
// A shown line keeps this many units, then "…".
constexpr size_t kLineUnits = 500;
const std::wstring kCut = L"…";
const std::string kAnsiCut = "\x81\x63";  // "…" in code page 932
const std::wstring kCutListLine = L"…（歌詞が長すぎるため、ここから先は表示しません）";

std::string Repeated(const std::string& piece, size_t count) {
    std::string text;
    text.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i) text += piece;
    return text;
}

std::string Tag(int centiseconds) {
    char tag[16];
    snprintf(tag, sizeof tag, "[%02d:%02d.%02d]", centiseconds / 6000, centiseconds / 100 % 60,
             centiseconds % 100);
    return tag;
}

constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Lines of `tagsPerLine` tags before `textBytes` bytes of one letter each (a, b, …);
// every tag a time of its own, in the order of the file.
std::string TaggedLines(int lineCount, int tagsPerLine, size_t textBytes) {
    std::string text;
    for (int line = 0; line < lineCount; ++line) {
        for (int tag = 0; tag < tagsPerLine; ++tag) text += Tag(line * tagsPerLine + tag);
        text += std::string(textBytes, kLetters[line % (sizeof kLetters - 1)]) + "\r\n";
    }
    return text;
}

std::wstring ListLineW(HWND window, int index) {
    const LRESULT length = SendMessageW(window, LB_GETTEXTLEN, index, 0);
    std::vector<wchar_t> buffer(length > 0 ? length + 1 : 1, L'\0');
    const LRESULT copied = SendMessageW(window, LB_GETTEXT, index, reinterpret_cast<LPARAM>(buffer.data()));
    return std::wstring(buffer.data(), copied > 0 ? copied : 0);
}

// As an ANSI program reads it: the length first, then the text into a buffer of that size.
std::string ListLineA(HWND window, int index) {
    const LRESULT length = SendMessageA(window, LB_GETTEXTLEN, index, 0);
    std::vector<char> buffer(length > 0 ? length + 1 : 1, '\0');
    const LRESULT copied = SendMessageA(window, LB_GETTEXT, index, reinterpret_cast<LPARAM>(buffer.data()));
    EXPECT_LE(copied, length) << "line " << index << " is longer than its length said";
    return std::string(buffer.data(), copied > 0 ? copied : 0);
}

// A long line in a failure message: its length and its last units.
template <class Text>
std::string Describe(const Text& text) {
    std::string description = std::to_string(text.size()) + " units, ending";
    for (size_t i = text.size() > 3 ? text.size() - 3 : 0; i < text.size(); ++i)
        description += " " + std::to_string(static_cast<unsigned>(text[i]) & 0xFFFF);
    return description;
}

#define EXPECT_SAME_TEXT(expected, got)                                               \
    do {                                                                              \
        const auto gotText = (got);                                                   \
        EXPECT_TRUE((expected) == gotText) << #got << ": " << Describe(gotText)       \
                                           << ", expected " << Describe(expected);    \
    } while (0)

// --- What one line and the whole list hold ---------------------------------------------

struct BoundCase {
    const char* name;
    const char* wideTimeTags;  // "" reads strictly
    std::string lyrics;
    int lineCount;             // the list's lines, the last line of a cut list included
    std::wstring first, last;  // the first and the last lyrics line, as shown
    std::string firstAnsi;     // the first line read with the ANSI messages
    bool listCut;
};

class ListBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(ListBound, KeepsTheFirstLinesAndCutsWhatIsLonger) {
    RUN_IN_FRESH_HOST_FOLDER();
    const BoundCase& c = GetParam();
    WriteMusicFile("Song.lrc", c.lyrics);
    SettingsText settings;
    settings.wideTimeTags = c.wideTimeTags;
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, TrackPath("Song.mp3").c_str()));
    const int count = static_cast<int>(SendMessageW(session.window, LB_GETCOUNT, 0, 0));
    EXPECT_EQ(c.lineCount, count);
    const int lastLyricsLine = c.listCut ? count - 2 : count - 1;
    EXPECT_SAME_TEXT(c.first, ListLineW(session.window, 0));
    EXPECT_SAME_TEXT(c.last, ListLineW(session.window, lastLyricsLine));
    EXPECT_SAME_TEXT(c.firstAnsi, ListLineA(session.window, 0));
    EXPECT_SAME_TEXT(PlayerAnsiPath(c.last), ListLineA(session.window, lastLyricsLine));
    if (c.listCut) {
        EXPECT_EQ(kCutListLine, ListLineW(session.window, count - 1));
        EXPECT_EQ(PlayerAnsiPath(kCutListLine), ListLineA(session.window, count - 1));
    }
    // The first line lights up at its time.
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 0));
    EXPECT_EQ(0, ListSelection(session.window));
    StopPlugin(&session);
}

const std::wstring kLongJapanese = std::wstring(kLineUnits, L'あ') + kCut;
const std::wstring kLongLetters = std::wstring(kLineUnits, L'a') + kCut;
// The list's units bound (32 Mi) over what each of these lines counts (its 500 units and
// one).
constexpr int kLinesWithinTheUnits = (32 << 20) / 501;
constexpr int kTagsPerLine = 500;

INSTANTIATE_TEST_SUITE_P(
    Lines, ListBound,
    ::testing::Values(
        // 3 MB on one line; a line over 511 units brought an ANSI reader's host down.
        BoundCase{"OverlongLineStrict", "", "[00:00.00]" + Repeated("あ", 1500000) + "\r\n", 1,
                  kLongJapanese, kLongJapanese, Repeated("あ", kLineUnits) + kAnsiCut, false},
        BoundCase{"OverlongLineWide", "1", "[00:00.00]" + Repeated("あ", 1500000) + "\r\n", 1,
                  kLongJapanese, kLongJapanese, Repeated("あ", kLineUnits) + kAnsiCut, false},
        BoundCase{"JustWithinTheLineLimitIsWhole", "", "[00:00.00]" + std::string(kLineUnits, 'a'), 1,
                  std::wstring(kLineUnits, L'a'), std::wstring(kLineUnits, L'a'), std::string(kLineUnits, 'a'),
                  false},
        // 2,000 tags before 100 KB of text: each of the 2,000 lines holds the cut text once.
        BoundCase{"TagsBeforeLongText", "1", TaggedLines(1, 2000, 100000), 2000, kLongLetters, kLongLetters,
                  std::string(kLineUnits, 'a') + kAnsiCut, false},
        // 67,000 lines of 500 letters from 134 file lines (737 KB): the first ones in time
        // fill the list, the 134th file line's letter last, then the line that says it is cut.
        BoundCase{"TagsPastTheListBound", "1", TaggedLines(134, kTagsPerLine, kLineUnits),
                  kLinesWithinTheUnits + 1, std::wstring(kLineUnits, L'a'),
                  std::wstring(kLineUnits, kLetters[(kLinesWithinTheUnits - 1) / kTagsPerLine % 52]),
                  std::string(kLineUnits, 'a'), true}),
    CaseName());

// --- Reports in a burst, while the window thread is busy --------------------------------

// A hook on the window thread holds it, as a long drawing would, when it fetches the
// message the test posts, until the test lets it go.
constexpr UINT kHoldMessage = WM_APP + 0x3FF0;
HANDLE heldEvent = nullptr, releaseEvent = nullptr;

LRESULT CALLBACK HoldThread(int code, WPARAM removal, LPARAM message) {
    MSG* posted = reinterpret_cast<MSG*>(message);
    if (code == HC_ACTION && removal == PM_REMOVE && posted->message == kHoldMessage) {
        posted->message = WM_NULL;
        SetEvent(heldEvent);
        WaitForSingleObject(releaseEvent, INFINITE);
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

struct Burst {
    const LoadedPlugin* plugin;
    std::vector<int64_t> positions;
    int failed = 0;
};

DWORD WINAPI ReportBurst(void* parameter) {
    Burst* burst = static_cast<Burst*>(parameter);
    for (int64_t position : burst->positions)
        if (HostTrackProgress(*burst->plugin, kStream, position) != 0) ++burst->failed;
    return 0;
}

struct BurstCase {
    const char* name;
    std::vector<int64_t> positions;
    int selection;  // what the list answers once the reports have returned
};

class BusyWindow : public ::testing::TestWithParam<BurstCase> {};

TEST_P(BusyWindow, ReportsReturnWithoutWaitingForItAndTheSelectionFollows) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("Song.lrc", TimedLyrics(30));
    PluginSession session;
    // The strict reading, whose reports light one line each.
    ASSERT_TRUE(StartPluginWithSettings(SettingsText(), &session));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, TrackPath("Song.mp3").c_str()));
    heldEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    releaseEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, HoldThread, nullptr,
                                   GetWindowThreadProcessId(session.window, nullptr));
    ASSERT_NE(nullptr, hook);
    PostMessageA(session.window, kHoldMessage, 0, 0);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(heldEvent, 10000));
    Burst burst = {&session.plugin, GetParam().positions};
    HANDLE reporter = CreateThread(nullptr, 0, ReportBurst, &burst, 0, nullptr);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(reporter, 5000)) << "a report waited for the window thread";
    SetEvent(releaseEvent);
    WaitForSingleObject(reporter, INFINITE);
    CloseHandle(reporter);
    EXPECT_EQ(0, burst.failed);
    EXPECT_EQ(GetParam().selection, ListSelection(session.window));
    EXPECT_EQ(GetParam().selection, ListTopIndex(session.window));
    // Once drawn, the list box's own answer.
    ASSERT_TRUE(WaitForPostedMessages(session.window));
    EXPECT_EQ(GetParam().selection, ListSelection(session.window));
    UnhookWindowsHookEx(hook);
    CloseHandle(heldEvent);
    CloseHandle(releaseEvent);
    StopPlugin(&session);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, BusyWindow,
    ::testing::Values(BurstCase{"OneReport", {500}, 0},
                      BurstCase{"ABurstOneLineEach", {500, 1500, 2500, 3500, 4500}, 4},
                      // At most one line per report: the fifth report reaches line 4 only.
                      BurstCase{"ABurstThatJumps", {500, 9500, 9600, 9700, 9800}, 4}),
    CaseName());

// --- A track after any other --------------------------------------------------------------

// Bytes of a fixed pseudo-random sequence (xorshift32), the same in every run.
std::string RandomBytes(size_t size) {
    std::string bytes(size, '\0');
    uint32_t state = 2463534242u;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

struct SequenceCase {
    const char* name;
    const char* firstName;  // the first track's lyrics file, beside First.mp3
    std::string firstBytes;
};

class TrackAfterTrack : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(TrackAfterTrack, ShowsItsOwnLinesAndSelection) {
    RUN_IN_FRESH_HOST_FOLDER();
    const SequenceCase& c = GetParam();
    WriteMusicFile(c.firstName, c.firstBytes);
    WriteMusicFile("Second.lrc", "[00:01.00]一行目\r\n[00:02.00]二行目\r\n");
    const std::vector<std::string> second = {"一行目", "二行目"};
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, TrackPath("First.mp3").c_str()));
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 500));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, TrackPath("Second.mp3").c_str()));
    EXPECT_EQ(second, ListLines(session.window));
    EXPECT_EQ(LB_ERR, ListSelection(session.window));
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, -1));
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 1500));
    EXPECT_EQ(0, ListSelection(session.window));
    ASSERT_TRUE(WaitForPostedMessages(session.window));
    EXPECT_EQ(second, ListLines(session.window)) << "after what the window thread had still to do";
    EXPECT_EQ(0, ListSelection(session.window));
    StopPlugin(&session);
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, TrackAfterTrack,
    ::testing::Values(SequenceCase{"RandomMegabyteText", "First.txt", RandomBytes(1 << 20)},
                      SequenceCase{"RandomMegabyteTimed", "First.lrc", RandomBytes(1 << 20)}),
    CaseName());


// --- A long file's text given back while the list fills ---------------------------------

// Lines of 480 bytes, each its own text, so that a piece of the file given back too early
// shows as a line cut short or emptied.
std::string LongFileLine(int line) {
    char start[16];
    snprintf(start, sizeof start, "line %05d ", line);
    return start + std::string(480 - strlen(start), kLetters[line % (sizeof kLetters - 1)]);
}

struct LongFileCase {
    const char* name;
    const char* wideTimeTags;  // "" reads strictly
    int (*secondsOf)(int line);  // each line's time, all different
};

void PrintTo(const LongFileCase& c, std::ostream* out) { *out << c.name; }

class LongFile : public ::testing::TestWithParam<LongFileCase> {};

constexpr int kLongFileLines = 2600;  // 1.3 MB

TEST_P(LongFile, ShowsEveryLineWhole) {
    RUN_IN_FRESH_HOST_FOLDER();
    const LongFileCase& c = GetParam();
    std::string file;
    std::vector<std::string> expected(kLongFileLines);
    for (int line = 0; line < kLongFileLines; ++line) {
        const int seconds = c.secondsOf(line);
        file += Tag(seconds * 100) + LongFileLine(line) + "\r\n";
        expected[*c.wideTimeTags ? seconds : line] = LongFileLine(line);
    }
    WriteMusicFile("Song.lrc", file);
    SettingsText settings;
    settings.wideTimeTags = c.wideTimeTags;
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, TrackPath("Song.mp3").c_str()));
    const std::vector<std::string> shown = ListLines(session.window);
    ASSERT_EQ(expected.size(), shown.size());
    for (int line = 0; line < kLongFileLines; ++line) EXPECT_EQ(expected[line], shown[line]) << "list line " << line;
    StopPlugin(&session);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LongFile,
    ::testing::Values(LongFileCase{"StrictInFileOrder", "", [](int line) { return line; }},
                      // The list takes the lines back and forth through the file, as a file
                      // whose times wrap round does.
                      LongFileCase{"WideTimesGoingBackAndForth", "1",
                                   [](int line) { return line * 7 % kLongFileLines; }},
                      // The first file line is shown last.
                      LongFileCase{"WideFirstLineLast", "1",
                                   [](int line) { return line == 0 ? kLongFileLines - 1 : line - 1; }}),
    CaseName());

}  // namespace
