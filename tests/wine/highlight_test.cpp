// A report's highlight: answered at once, drawn by the window thread right after.
//
// What the lyrics window posts itself is held back here by a hook on its thread, so
// the answers given before the drawing can be compared with the list box's own after.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "host_folder.h"
#include "../support/named_cases.h"

namespace {

using test_support::operator<<;

constexpr uint32_t kStream = 3;
constexpr int kLineCount = 30;

// Within line i's second, which TimedLyrics starts at i seconds.
int64_t PositionOfLine(int line) { return line * 1000 + 500; }

// Messages of WM_APP and above that the window posts to itself are taken off its queue
// as the thread fetches them (turned into WM_NULL) and kept, until they are posted
// again on release.
std::mutex heldLock;
HWND heldWindow = nullptr;
std::vector<MSG> heldMessages;

LRESULT CALLBACK HoldPostedMessages(int code, WPARAM removal, LPARAM message) {
    MSG* posted = reinterpret_cast<MSG*>(message);
    if (code == HC_ACTION && removal == PM_REMOVE && posted->hwnd == heldWindow &&
        posted->message >= WM_APP) {
        std::lock_guard<std::mutex> hold(heldLock);
        heldMessages.push_back(*posted);
        posted->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

struct HeldDrawing {
    HHOOK hook = nullptr;
};

bool HoldDrawing(HWND window, HeldDrawing* held) {
    heldWindow = window;
    heldMessages.clear();
    held->hook = SetWindowsHookExA(WH_GETMESSAGE, HoldPostedMessages, nullptr,
                                   GetWindowThreadProcessId(window, nullptr));
    return held->hook != nullptr;
}

// Posted last, it reaches the hook only after everything posted before it: once it is
// held, nothing the window posted itself earlier is still on its way to the hook.
constexpr UINT kFenceMessage = WM_APP + 0x3FFF;

bool FenceIsHeld() {
    std::lock_guard<std::mutex> hold(heldLock);
    return !heldMessages.empty() && heldMessages.back().message == kFenceMessage;
}

// Unhooks once everything posted so far is held, posts the held messages again in their
// order, and returns how many there were.
size_t ReleaseDrawing(HWND window, HeldDrawing* held) {
    PostMessageA(window, kFenceMessage, 0, 0);
    EXPECT_TRUE(WaitFor(FenceIsHeld, 20000)) << "the window thread did not fetch its messages";
    UnhookWindowsHookEx(held->hook);
    SendMessageA(window, WM_NULL, 0, 0);  // the hook is not running any more
    std::vector<MSG> released;
    {
        std::lock_guard<std::mutex> hold(heldLock);
        released.swap(heldMessages);
    }
    if (!released.empty() && released.back().message == kFenceMessage) released.pop_back();
    for (const MSG& message : released) PostMessageA(message.hwnd, message.message, message.wParam, message.lParam);
    return released.size();
}

struct ListPosition {
    int selection, topIndex;
};

bool operator==(const ListPosition& a, const ListPosition& b) {
    return a.selection == b.selection && a.topIndex == b.topIndex;
}

std::ostream& operator<<(std::ostream& out, const ListPosition& position) {
    return out << "selection " << position.selection << ", top index " << position.topIndex;
}

ListPosition ReadPosition(HWND window) { return {ListSelection(window), ListTopIndex(window)}; }

// The plugin started with a window about 15 lines high, and a track of kLineCount timed
// lines opened in it.
void OpenLongLyrics(PluginSession* session) {
    WriteMusicFile("Long.lrc", TimedLyrics(kLineCount));
    ASSERT_TRUE(StartPluginWithSettings(SettingsText(), session));
    ASSERT_EQ(0, HostTrackOpen(session->plugin, kStream, TrackPath("Long.mp3").c_str()));
}

struct PendingCase {
    const char* name;
    int line;        // reported one line at a time from line 0 on
    bool minimised;  // by a double click before the reports
};

class PendingHighlight : public ::testing::TestWithParam<PendingCase> {};

// The answers while the drawing waits are the list box's own once it is done; a burst
// of reports posts one step, which draws the last.
TEST_P(PendingHighlight, AnswersWhatTheListShowsOnceDrawn) {
    RUN_IN_FRESH_HOST_FOLDER();
    PluginSession session;
    ASSERT_NO_FATAL_FAILURE(OpenLongLyrics(&session));
    if (GetParam().minimised) {
        SendMessageA(session.window, WM_LBUTTONDBLCLK, 0, 0);
        ASSERT_TRUE(IsIconic(session.window));
    }
    ASSERT_TRUE(WaitForPostedMessages(session.window));

    HeldDrawing held;
    ASSERT_TRUE(HoldDrawing(session.window, &held));
    for (int line = 0; line <= GetParam().line; ++line)
        EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, PositionOfLine(line)));
    const ListPosition answered = ReadPosition(session.window);
    EXPECT_EQ(1u, ReleaseDrawing(session.window, &held)) << "steps posted for the burst";
    ASSERT_TRUE(WaitForPostedMessages(session.window));
    const ListPosition drawn = ReadPosition(session.window);

    EXPECT_EQ(GetParam().line, drawn.selection);
    EXPECT_EQ(drawn, answered) << "answered before the drawing";
    StopPlugin(&session);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, PendingHighlight,
    ::testing::Values(PendingCase{"FirstLine", 0, false},
                      PendingCase{"LineScrolledToTheTop", 12, false},
                      PendingCase{"LastLineBelowAFullLastPage", kLineCount - 1, false},
                      PendingCase{"LastLineWhileMinimised", kLineCount - 1, true}),
    CaseName());

// A highlight still waiting when its list is replaced is never drawn into the new list,
// and an emptying of the list that comes after the fill it went before leaves it alone.
TEST(PendingHighlight, ANewTrackDropsTheWaitingHighlight) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("Next.lrc", TimedLyrics(5));
    PluginSession session;
    ASSERT_NO_FATAL_FAILURE(OpenLongLyrics(&session));
    ASSERT_TRUE(WaitForPostedMessages(session.window));

    HeldDrawing held;
    ASSERT_TRUE(HoldDrawing(session.window, &held));
    for (int line = 0; line <= 3; ++line) HostTrackProgress(session.plugin, kStream, PositionOfLine(line));
    EXPECT_EQ(3, ListSelection(session.window));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, TrackPath("Next.mp3").c_str()));
    EXPECT_EQ((ListPosition{-1, 0}), ReadPosition(session.window)) << "before the drawing";
    // The step, and the emptying of the list that the open posted as it began: held, it
    // comes after the open's fill, and must leave the new list alone.
    EXPECT_EQ(2u, ReleaseDrawing(session.window, &held));
    ASSERT_TRUE(WaitForPostedMessages(session.window));
    EXPECT_EQ((ListPosition{-1, 0}), ReadPosition(session.window)) << "after it";
    EXPECT_EQ(5, SendMessageA(session.window, LB_GETCOUNT, 0, 0)) << "the new track's lines";
    StopPlugin(&session);
}

// What a single-selection list box tells about each line once it has selected one: its
// selection mark (LB_GETSEL; LB_ERR past the last line) for the highlighted line, for
// the line selected before and past the end, and its caret.
struct LineAnswers {
    LRESULT highlighted, before, pastTheEnd, caret;
};

bool operator==(const LineAnswers& a, const LineAnswers& b) {
    return a.highlighted == b.highlighted && a.before == b.before && a.pastTheEnd == b.pastTheEnd &&
           a.caret == b.caret;
}

std::ostream& operator<<(std::ostream& out, const LineAnswers& answers) {
    return out << "LB_GETSEL " << answers.highlighted << " for the highlighted line, " << answers.before
               << " for the one before, " << answers.pastTheEnd << " past the end; caret " << answers.caret;
}

LineAnswers ReadLineAnswers(HWND window, int highlighted, int before) {
    return {SendMessageA(window, LB_GETSEL, highlighted, 0), SendMessageA(window, LB_GETSEL, before, 0),
            SendMessageA(window, LB_GETSEL, kLineCount, 0), SendMessageA(window, LB_GETCARETINDEX, 0, 0)};
}

struct LineAnswersCase {
    const char* name;
    int drawn;  // the line drawn before the drawing is held; -1: none since the fill
    int line;   // then reported one line at a time
};

class PendingHighlightLines : public ::testing::TestWithParam<LineAnswersCase> {};

// A reader that asks about single lines while the drawing waits is told what the list
// box tells once it has drawn the highlight.
TEST_P(PendingHighlightLines, AnswerWhatTheListShowsOnceDrawn) {
    RUN_IN_FRESH_HOST_FOLDER();
    PluginSession session;
    ASSERT_NO_FATAL_FAILURE(OpenLongLyrics(&session));
    for (int line = 0; line <= GetParam().drawn; ++line)
        EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, PositionOfLine(line)));
    ASSERT_TRUE(WaitForPostedMessages(session.window));
    const int before = std::max(GetParam().drawn, 0);

    HeldDrawing held;
    ASSERT_TRUE(HoldDrawing(session.window, &held));
    for (int line = GetParam().drawn + 1; line <= GetParam().line; ++line)
        EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, PositionOfLine(line)));
    const LineAnswers answered = ReadLineAnswers(session.window, GetParam().line, before);
    EXPECT_EQ(1u, ReleaseDrawing(session.window, &held)) << "steps posted for the reports";
    ASSERT_TRUE(WaitForPostedMessages(session.window));
    const LineAnswers drawn = ReadLineAnswers(session.window, GetParam().line, before);

    EXPECT_GT(drawn.highlighted, 0);
    EXPECT_EQ(0, drawn.before);
    EXPECT_EQ(LB_ERR, drawn.pastTheEnd);
    EXPECT_EQ(GetParam().line, drawn.caret);
    EXPECT_EQ(drawn, answered) << "answered before the drawing";
    StopPlugin(&session);
}

INSTANTIATE_TEST_SUITE_P(Reports, PendingHighlightLines,
                         ::testing::Values(LineAnswersCase{"FirstHighlightOfTheList", -1, 5},
                                           LineAnswersCase{"MovedFromADrawnLine", 3, 12}),
                         CaseName());

}  // namespace
