// What the plugin really draws, read back pixel by pixel. Runs only under a graphics
// driver that keeps pixels (Wine's x11 driver on Xvfb, tools/run-under-xvfb.sh).
//
// Wine 8's list box asks its parent for its colours, and a top-level list box has
// none, so Wine draws the lyrics list in the system colours whatever the plugin
// answers; Windows asks the list box itself. The list's test asserts what the system it
// runs on draws. The sample of the settings dialog asks the dialog, on both.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "host_folder.h"
#include "settings_dialog.h"

namespace {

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

TEST(Painting, TheLyricsListIsDrawnInTheSettingsColoursOnWindowsAndTheSystemsUnderWine) {
    RUN_IN_FRESH_HOST_FOLDER();
    SettingsText settings;
    settings.fontColor = "200,30,40";
    settings.bgColor = "20,60,120";
    WriteMusicFile("song.txt", "one\r\ntwo\r\n");
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, 1, TrackPath("song.mp3").c_str()));
    RECT client;
    GetClientRect(session.window, &client);
    const int area = client.right * client.bottom;
    ASSERT_GT(area, 0);

    std::map<COLORREF, int> counts = CountDrawnColours(session.window);
    const COLORREF settingsBackground = RGB(20, 60, 120);
    if (RunningUnderWine()) {
        EXPECT_GT(counts[GetSysColor(COLOR_WINDOW)], area / 2) << "Wine 8 draws the system colours";
        EXPECT_EQ(0, counts[settingsBackground]);
    } else {
        EXPECT_GT(counts[settingsBackground], area / 2) << "the list's background is not the setting";
        EXPECT_GT(counts[RGB(200, 30, 40)], 0) << "the list's text is not in the text colour";
    }
    StopPlugin(&session);
}

}  // namespace
