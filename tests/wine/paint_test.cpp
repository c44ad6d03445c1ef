// What the plugin really draws, read back pixel by pixel. Runs only under a graphics
// driver that keeps pixels (Wine's x11 driver on Xvfb, tools/run-under-xvfb.sh).
//
// The plugin paints the lyrics list's rows itself, so the list shows the settings'
// colours on Windows and Wine alike; the sample of the settings dialog asks the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "host_folder.h"
#include "settings_dialog.h"
#include "../support/named_cases.h"

namespace {

using test_support::operator<<;

// How often each colour appears in the client area of a window, as drawn.
std::map<COLORREF, int> CountDrawnColours(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT client;
    GetClientRect(window, &client);
    std::map<COLORREF, int> counts;
    HDC deviceContext = GetDC(window);
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x) ++counts[GetPixel(deviceContext, x, y)];
    ReleaseDC(window, deviceContext);
    return counts;
}

TEST(Painting, TheSettingsSampleIsDrawnInTheSettingsColours) {
    RUN_IN_FRESH_HOST_FOLDER();
    SettingsText settings;
    settings.fontColor = "200,30,40";
    settings.bgColor = "20,60,120";
    settings.fontSize = "24";
    PluginSession session;
    HWND dialog = nullptr;
    ASSERT_TRUE(StartWithSettingsDialog(settings, &session, &dialog));
    HWND sample = GetDlgItem(dialog, kSample);
    RECT client;
    GetClientRect(sample, &client);
    int area = client.right * client.bottom;
    ASSERT_GT(area, 0);

    std::map<COLORREF, int> counts = CountDrawnColours(sample);
    const COLORREF text = RGB(200, 30, 40), background = RGB(20, 60, 120);
    EXPECT_GT(counts[background], area / 2)
        << "the sample's background is not the background colour";
    EXPECT_GT(counts[text], area / 100) << "the sample's text is not in the text colour";
    Press(dialog, kCancelButton);
    EXPECT_TRUE(Closes(dialog));
    StopPlugin(&session);
}

TEST(Painting, TheLyricsListIsDrawnInTheSettingsColours) {
    RUN_IN_FRESH_HOST_FOLDER();
    SettingsText settings;
    settings.fontColor = "200,30,40";
    settings.bgColor = "20,60,120";
    settings.fontSize = "24";  // strokes wide enough to hold pixels of the exact colour
    WriteMusicFile("song.txt", "one\r\ntwo\r\n");
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, 1, TrackPath("song.mp3").c_str()));
    RECT client;
    GetClientRect(session.window, &client);
    const int area = client.right * client.bottom;
    ASSERT_GT(area, 0);

    std::map<COLORREF, int> counts = CountDrawnColours(session.window);
    EXPECT_GT(counts[RGB(20, 60, 120)], area / 2) << "the list's background is not the setting";
    EXPECT_GT(counts[RGB(200, 30, 40)], 0) << "the list's text is not in the text colour";
    StopPlugin(&session);
}

// Which lines of the shown page are drawn highlighted: one pixel at the right end of
// each line's band, where no text reaches, read from the screen as it is.
std::vector<int> HighlightedRows(HWND window, int itemHeight, int rows) {
    RECT client;
    GetClientRect(window, &client);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    std::vector<int> highlighted;
    HDC deviceContext = GetDC(window);
    for (int row = 0; row < rows; ++row)
        if (GetPixel(deviceContext, client.right - 3, row * itemHeight + itemHeight / 2) == highlight)
            highlighted.push_back(row);
    ReleaseDC(window, deviceContext);
    return highlighted;
}

struct DrawnCase {
    const char* name;
    int settledLine;  // reported one line at a time and drawn before the reports under test
    int lastLine;     // then reported one line at a time, with no call after the last
};

class DrawnHighlight : public ::testing::TestWithParam<DrawnCase> {};

// The window shows 10 of 20 lines: line 10 and beyond stay below a full last page, so
// where the highlight is drawn tells which report was drawn last.
TEST_P(DrawnHighlight, AppearsWithoutAFurtherCall) {
    RUN_IN_FRESH_HOST_FOLDER();
    constexpr int kLines = 20;
    WriteMusicFile("Long.lrc", TimedLyrics(kLines));
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, 1, TrackPath("Long.mp3").c_str()));
    const int itemHeight = static_cast<int>(SendMessageA(session.window, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(itemHeight, 0);
    RECT frame;
    GetWindowRect(session.window, &frame);
    RECT client;
    GetClientRect(session.window, &client);
    const int frameHeight = (frame.bottom - frame.top) - client.bottom;
    SetWindowPos(session.window, nullptr, 0, 0, frame.right - frame.left, frameHeight + 10 * itemHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(session.window, &client);
    const int rows = client.bottom / itemHeight;
    ASSERT_EQ(10, rows);
    auto rowOf = [&](int line) { return line - std::min(line, kLines - rows); };

    int line = 0;
    for (; line <= GetParam().settledLine; ++line)
        EXPECT_EQ(0, HostTrackProgress(session.plugin, 1, line * 1000 + 500));
    ASSERT_TRUE(WaitForPostedMessages(session.window));
    const std::vector<int> settled = {rowOf(GetParam().settledLine)};
    ASSERT_TRUE(WaitFor([&] { return HighlightedRows(session.window, itemHeight, rows) == settled; }, 2000));

    for (; line <= GetParam().lastLine; ++line)
        EXPECT_EQ(0, HostTrackProgress(session.plugin, 1, line * 1000 + 500));
    const std::vector<int> last = {rowOf(GetParam().lastLine)};
    EXPECT_TRUE(WaitFor([&] { return HighlightedRows(session.window, itemHeight, rows) == last; }, 2000))
        << "highlighted rows: " << ::testing::PrintToString(HighlightedRows(session.window, itemHeight, rows))
        << ", expected row " << last[0];
    StopPlugin(&session);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, DrawnHighlight,
    ::testing::Values(DrawnCase{"OneReportMovesTheHighlightDown", 10, 11},
                      DrawnCase{"ABurstLeavesTheLastLineShown", 0, 19}),
    CaseName());

}  // namespace
