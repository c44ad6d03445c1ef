// Lyrics loaded again on the window thread (as after a clipboard capture) replace the
// list and the times the callbacks follow, without the window thread waiting for the
// callbacks' lock, and a track opened meanwhile wins.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "../../window/lyrics_list.h"
#include "handle_census.h"
#include "host_folder.h"

namespace {

using Lines = std::vector<std::string>;

constexpr uint32_t kStream = 3;

int32_t Open(PluginSession* session, const char* trackName) {
    return HostTrackOpen(session->plugin, kStream, TrackPath(trackName).c_str());
}

void ReloadOnTheWindowThread(HWND window) { SendMessageA(window, kReloadLyricsMessage, 0, 0); }

TEST(Reload, ReplacesTheLinesAndTheTimesTheReportsFollow) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("Song.lrc", "[00:00.10]one\n[00:00.50]two\n[00:00.90]three\n");
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, Open(&session, "Song.mp3"));
    // A new install reads widely: a report lights the last line it reached.
    ExpectReports(session, kStream, {{0, -1}, {120, 0}, {950, 2}, {960, 2}});

    WriteMusicFile("Song.lrc", "[00:02.00]new one\r\n[00:03.00]new two\r\n");
    ReloadOnTheWindowThread(session.window);
    EXPECT_EQ((Lines{"new one", "new two"}), ListLines(session.window));
    // The new times start from their first line, however far the track has played.
    ExpectReports(session, kStream, {{1000, -1}, {2000, 0}, {2500, 0}, {3000, 1}, {9000, 1}});
    StopPlugin(&session);
}

// Three minutes into a track, a reload does not start the highlight again at its first
// line: the next report lights the position's line, in either reading. Read widely, a
// seek forward lands there at once too.
TEST(Reload, TheNextReportLightsTheLineOfThePosition) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("Song.lrc", TimedLyrics(300));
    for (const bool wide : {false, true}) {
        SettingsText settings;
        settings.wideTimeTags = wide ? "1" : "0";
        PluginSession session;
        ASSERT_TRUE(StartPluginWithSettings(settings, &session));
        ASSERT_EQ(0, Open(&session, "Song.mp3"));
        ASSERT_EQ(0, HostTrackProgress(session.plugin, kStream, -1));
        // Line i starts at i seconds: the strict reading moves one line per report.
        ExpectReports(session, kStream, {{0, 0}, {180500, wide ? 180 : 1}});
        ReloadOnTheWindowThread(session.window);
        ExpectReports(session, kStream, {{180600, 180}, {180700, 180}, {181000, 181}});
        ReloadOnTheWindowThread(session.window);
        // A player that stands still reports the same position again.
        ExpectReports(session, kStream, {{181000, 181}});
        StopPlugin(&session);
    }
}

TEST(Reload, OfAPlainFileLeavesNothingToHighlight) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("Song.lrc", "[00:00.10]one\n[00:00.50]two\n");
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, Open(&session, "Song.mp3"));
    ExpectReports(session, kStream, {{120, 0}});

    ASSERT_TRUE(DeleteFileA(TrackPath("Song.lrc").c_str()));
    WriteMusicFile("Song.txt", "[00:00.60]plain\n");
    ReloadOnTheWindowThread(session.window);
    EXPECT_EQ(Lines{"[00:00.60]plain"}, ListLines(session.window));
    ExpectReports(session, kStream, {{600, -1}, {5000, -1}});
    StopPlugin(&session);
}

// Reloads asked of the window thread without waiting and tracks opened by the host
// interleave; whatever the order, the list and the times that follow it are the last
// track's. A message sent without waiting is still handled before the next one that
// this thread sends, so every reload is over once the last open has returned.
TEST(Reload, ATrackOpenedMeanwhileWins) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("A.lrc", "[00:01.00]a1\n[00:02.00]a2\n[00:03.00]a3\n");
    WriteMusicFile("B.lrc", "[00:00.50]b1\n[00:01.50]b2\n");
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    for (int round = 0; round < 40; ++round) {
        SendNotifyMessageA(session.window, kReloadLyricsMessage, 0, 0);
        ASSERT_EQ(0, Open(&session, round % 2 ? "B.mp3" : "A.mp3"));
        HostTrackProgress(session.plugin, kStream, 1000 + round);
    }
    SendNotifyMessageA(session.window, kReloadLyricsMessage, 0, 0);
    ASSERT_EQ(0, Open(&session, "B.mp3"));
    EXPECT_EQ((Lines{"b1", "b2"}), ListLines(session.window));
    ExpectReports(session, kStream, {{0, -1}, {500, 0}, {1000, 0}, {1500, 1}, {3000, 1}});
    StopPlugin(&session);
}

// Lines a hundredth of a second apart: every report of a position 10 ms on highlights one.
std::string DenseLyrics() {
    std::string text;
    char line[32];
    for (int i = 0; i < 1000; ++i) {
        snprintf(line, sizeof line, "[%02d:%02d.%02d]d%d\r\n", i / 6000, i / 100 % 60, i % 100, i);
        text += line;
    }
    return text;
}

// Lines that are never reached while the positions stay below 99 minutes.
std::string LateLyrics() {
    std::string text;
    for (int i = 0; i < 50; ++i) text += "[99:00.00]late\r\n";
    return text;
}

struct Playing {
    PluginSession* session;
    std::atomic<bool> stop{false};
    std::atomic<long> reports{0};
};

// A second host thread plays on: it reports positions 10 ms apart, seeking back to
// the start every 10 s of track time.
DWORD WINAPI ReportInALoop(void* parameter) {
    Playing* playing = static_cast<Playing*>(parameter);
    for (int64_t position = 0; !playing->stop; position = (position + 10) % 10000) {
        HostTrackProgress(playing->session->plugin, kStream, position);
        ++playing->reports;
    }
    return 0;
}

bool AnsweredWithin(HWND window, UINT message, DWORD timeoutMs) {
    DWORD_PTR unused;
    return SendMessageTimeoutA(window, message, 0, 0, SMTO_NORMAL, timeoutMs, &unused) != 0;
}

// While another host thread highlights a line at nearly every report, the window
// thread loads lyrics whose lines are never reached: no report that read the old times
// may select a line of the new list. The window thread answers every reload at once:
// it never waits for the lock that the reporting thread holds while it sends.
TEST(Reload, NoReportOfTheOldTimesSelectsALineOfTheNewList) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("Song.lrc", DenseLyrics());
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, Open(&session, "Song.mp3"));
    Playing playing;
    playing.session = &session;
    HANDLE reporter = CreateThread(nullptr, 0, ReportInALoop, &playing, 0, nullptr);
    ASSERT_NE(nullptr, reporter);

    for (int round = 0; round < 20; ++round) {
        WriteMusicFile("Song.lrc", DenseLyrics());
        ASSERT_TRUE(AnsweredWithin(session.window, kReloadLyricsMessage, 10000)) << "round " << round;
        ASSERT_TRUE(WaitFor([&] { return ListSelection(session.window) >= 0; }, 5000))
            << "the reports highlight nothing of the dense lyrics, round " << round;

        WriteMusicFile("Song.lrc", LateLyrics());
        ASSERT_TRUE(AnsweredWithin(session.window, kReloadLyricsMessage, 10000)) << "round " << round;
        const long reportsAfterReload = playing.reports;
        ASSERT_TRUE(WaitFor([&] { return playing.reports > reportsAfterReload + 20; }, 5000));
        EXPECT_EQ(-1, ListSelection(session.window))
            << "a report of the old times selected a line of the new list, round " << round;
    }
    playing.stop = true;
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(reporter, 10000)) << "the reporting thread hung";
    CloseHandle(reporter);
    StopPlugin(&session);
}

// As the window thread fetches the emptying that a host load posts as it begins, the
// hook, when armed, asks it for a reload behind it: the reload then runs while that load
// still reads a long file, and fills the list before the load's own fill comes.
HWND reloadingWindow = nullptr;
std::atomic<bool> reloadBehindNextEmptying{false};
std::atomic<int> reloadsAsked{0};

LRESULT CALLBACK ReloadBehindTheEmptying(int code, WPARAM removal, LPARAM message) {
    const MSG* posted = reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && removal == PM_REMOVE && posted->hwnd == reloadingWindow &&
        posted->message == kEmptyListMessage && reloadBehindNextEmptying.exchange(false)) {
        ++reloadsAsked;
        PostMessageA(reloadingWindow, kReloadLyricsMessage, 0, 0);
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

// The reload waits for the load's lock, then reads the track that load recorded: the
// load's fill replaces the reload's lines, so the list holds the long track's lines
// once, and a reload asked later still reads the long track.
TEST(Reload, StartedWhileALoadReadsLeavesItsLinesOnce) {
    RUN_IN_FRESH_HOST_FOLDER();
    std::string longLyrics;
    for (int i = 0; i < 20; ++i) longLyrics += DenseLyrics();
    WriteMusicFile("Long.lrc", longLyrics);
    WriteMusicFile("Short.lrc", "[00:00.10]one\n[00:00.50]two\n");
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    reloadingWindow = session.window;
    reloadsAsked = 0;
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, ReloadBehindTheEmptying, nullptr,
                                   GetWindowThreadProcessId(session.window, nullptr));
    ASSERT_NE(nullptr, hook);
    for (int round = 0; round < 3; ++round) {
        // The short list empties at once, while the long file takes the load far longer.
        ASSERT_EQ(0, Open(&session, "Short.mp3"));
        ASSERT_TRUE(WaitForPostedMessages(session.window));
        reloadBehindNextEmptying = true;
        ASSERT_EQ(0, Open(&session, "Long.mp3"));
        ASSERT_TRUE(WaitForPostedMessages(session.window));
        EXPECT_EQ(20000, SendMessageA(session.window, LB_GETCOUNT, 0, 0)) << "round " << round;
        ReloadOnTheWindowThread(session.window);
        EXPECT_EQ(20000, SendMessageA(session.window, LB_GETCOUNT, 0, 0)) << "a later reload, round " << round;
    }
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(3, reloadsAsked) << "the loads posted no emptying ahead of their fills";
    StopPlugin(&session);
}

// A load reads the lyrics file and writes the scratch file, on a host thread or on the
// window thread: each closes what it opened, so the handles stay as they were.
TEST(Reload, LoadsAndReloadsLeaveNoHandleOpen) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("Song.lrc", "[00:00.10]one\n[00:00.50]two\n");
    // UTF-16, so that the scratch file is written too.
    WriteMusicFile("Wide.lrc", std::string("\xFF\xFE[\0" "0\0" "0\0:\0" "0\0" "1\0.\0" "0\0" "0\0]\0a\0\n\0", 26));
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    auto loadEach = [&] {
        for (const char* track : {"Song.mp3", "Wide.mp3", "Missing.mp3", "Song.mp3"}) {
            EXPECT_EQ(0, Open(&session, track)) << track;
            ReloadOnTheWindowThread(session.window);
        }
    };
    // The scratch file is written by a step the window thread posts itself: each census
    // waits for it, or it may catch that write's file open.
    loadEach();
    ASSERT_TRUE(WaitForPostedMessages(session.window));
    const HandleKinds before = TakeHandleCensus();
    for (int round = 0; round < 5; ++round) loadEach();
    ASSERT_TRUE(WaitForPostedMessages(session.window));
    EXPECT_EQ(before, TakeHandleCensus());
    EXPECT_EQ((Lines{"one", "two"}), ListLines(session.window));
    StopPlugin(&session);
}

}  // namespace
