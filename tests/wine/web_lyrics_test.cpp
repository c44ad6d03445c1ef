// Lyrics fetched from an LRCLIB server: the menu's two commands, and what a stand-in
// server on 127.0.0.1 sees, what is saved and what is shown for each of its answers.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_folder.h"

namespace {

using Lines = std::vector<std::string>;

constexpr UINT kWebLyricsAutoItem = 108, kWebLyricsItem = 109;
constexpr DWORD kWait = 20000;

bool IsChecked(HMENU menu, UINT item) { return (GetMenuState(menu, item, MF_BYCOMMAND) & MF_CHECKED) != 0; }

// The mark of item 108 as the open popup menu shows it.
::testing::AssertionResult ReadAutoMark(HWND window, bool* checked) {
    PostMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    HWND menuWindow = nullptr;
    if (!WaitFor([&] { return (menuWindow = FindVisibleWindow("#32768")) != nullptr; }, kWait))
        return ::testing::AssertionFailure() << "the popup menu did not open";
    *checked = IsChecked(reinterpret_cast<HMENU>(SendMessageA(menuWindow, MN_GETHMENU, 0, 0)), kWebLyricsAutoItem);
    PostMessageA(menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
    if (!WaitFor([&] { return FindVisibleWindow("#32768") == nullptr; }, kWait))
        return ::testing::AssertionFailure() << "the popup menu stayed open";
    return ::testing::AssertionSuccess();
}

std::string SavedTail(size_t size) {
    std::string saved;
    if (!ReadHostFile(kSettingsFile, &saved)) return "(no settings file)";
    return saved.substr(saved.size() - std::min(saved.size(), size));
}

TEST(WebLyricsAuto, TheCommandFlipsTheMarkAndOnlyTheOnValueIsSaved) {
    RUN_IN_FRESH_HOST_FOLDER();
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(SettingsText(), &session));
    bool checked = true;
    ASSERT_TRUE(ReadAutoMark(session.window, &checked));
    EXPECT_FALSE(checked);
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kWebLyricsAutoItem, 0));
    ASSERT_TRUE(ReadAutoMark(session.window, &checked));
    EXPECT_TRUE(checked);
    StopPlugin(&session);
    const std::string onTail = "\r\nLyricsMasterAutoRun = 0\r\nWebLyricsAuto = 1\r\n";
    EXPECT_EQ(onTail, SavedTail(onTail.size()));

    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_TRUE(ReadAutoMark(session.window, &checked));
    EXPECT_TRUE(checked) << "read from the line after the sixteen";
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kWebLyricsAutoItem, 0));
    ASSERT_TRUE(ReadAutoMark(session.window, &checked));
    EXPECT_FALSE(checked);
    StopPlugin(&session);
    const std::string offTail = "\r\nLyricsMasterAutoRun = 0\r\n";
    EXPECT_EQ(offTail, SavedTail(offTail.size()));
}

}  // namespace
