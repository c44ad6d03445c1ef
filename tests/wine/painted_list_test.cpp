// The list as the plugin paints it, read back through WM_PRINTCLIENT into a DIB section,
// which holds pixels under the null driver too: the settings' colours, the lit group of
// lines that share a time, and the wipe of a line with word times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "host_folder.h"

namespace {

constexpr uint32_t kStream = 1;
constexpr UINT kWordWipeItem = 110;

// The client area as WM_PRINTCLIENT paints it, as COLORREFs.
struct Printed {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Printed PrintList(HWND window) {
    Printed printed;
    RECT client;
    GetClientRect(window, &client);
    printed.width = client.right;
    printed.height = client.bottom;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = printed.width;
    info.bmiHeader.biHeight = -printed.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dc || !dib) return printed;
    HGDIOBJ old = SelectObject(dc, dib);
    // Painted with a colour that no row uses, so an unpainted pixel shows.
    memset(bits, 0x5A, static_cast<size_t>(printed.width) * printed.height * 4);
    SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    GdiFlush();
    const uint32_t* words = static_cast<const uint32_t*>(bits);
    for (int i = 0; i < printed.width * printed.height; ++i)
        printed.pixels.push_back(RGB(words[i] >> 16 & 0xFF, words[i] >> 8 & 0xFF, words[i] & 0xFF));
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
    return printed;
}

bool Near(COLORREF a, COLORREF b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 2) return false;
    return true;
}

COLORREF Halfway(COLORREF a, COLORREF b) {
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

int ItemHeight(HWND window) { return static_cast<int>(SendMessageA(window, LB_GETITEMHEIGHT, 0, 0)); }

// How many pixels of the row's band (rows counted from the top of the client area)
// are near the colour.
int CountInRow(const Printed& printed, int row, int itemHeight, COLORREF color) {
    int count = 0;
    for (int y = row * itemHeight; y < std::min(printed.height, (row + 1) * itemHeight); ++y)
        for (int x = 0; x < printed.width; ++x) count += Near(printed.At(x, y), color);
    return count;
}

// The share of the row's text columns that hold the sung colour rather than the unsung.
// The smoothed edges of sung strokes may come near the unsung colour: a column with any
// sung pixel counts as sung.
double SungShare(const Printed& printed, int row, int itemHeight, COLORREF sung, COLORREF unsung) {
    int sungColumns = 0, unsungColumns = 0;
    for (int x = 0; x < printed.width; ++x) {
        bool hasSung = false, hasUnsung = false;
        for (int y = row * itemHeight; y < std::min(printed.height, (row + 1) * itemHeight); ++y) {
            hasSung = hasSung || Near(printed.At(x, y), sung);
            hasUnsung = hasUnsung || Near(printed.At(x, y), unsung);
        }
        sungColumns += hasSung;
        unsungColumns += hasUnsung && !hasSung;
    }
    return sungColumns + unsungColumns == 0 ? -1 : static_cast<double>(sungColumns) / (sungColumns + unsungColumns);
}

SettingsText WideSettings() {
    SettingsText settings;
    settings.fontColor = "200,30,40";
    settings.bgColor = "20,60,120";
    settings.fontSize = "24";  // strokes wide enough to hold pixels of the exact colour
    settings.wideTimeTags = "1";
    return settings;
}

TEST(PaintedList, RowsAreInTheSettingsColoursAndCompanionsDimmerOrHidden) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("song.lrc", "[00:01.00]one\r\n[00:01.00]ichi\r\n[00:01.00]//\r\n[00:02.00]two\r\n");
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(WideSettings(), &session));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, TrackPath("song.mp3").c_str()));
    ASSERT_TRUE(WaitForPostedMessages(session.window));
    const int itemHeight = ItemHeight(session.window);
    ASSERT_GT(itemHeight, 0);
    const COLORREF text = RGB(200, 30, 40), background = RGB(20, 60, 120);
    const Printed printed = PrintList(session.window);
    ASSERT_GT(printed.width * printed.height, 0);
    const int area = printed.width * printed.height;
    EXPECT_GT(std::count(printed.pixels.begin(), printed.pixels.end(), background), area / 2);
    EXPECT_EQ(0, std::count(printed.pixels.begin(), printed.pixels.end(), RGB(0x5A, 0x5A, 0x5A)))
        << "every pixel is painted";
    EXPECT_GT(CountInRow(printed, 0, itemHeight, text), 0) << "the first line in the text colour";
    EXPECT_GT(CountInRow(printed, 3, itemHeight, text), 0);
    EXPECT_EQ(0, CountInRow(printed, 1, itemHeight, text)) << "a companion is dimmer";
    EXPECT_GT(CountInRow(printed, 1, itemHeight, RGB(140, 40, 67)), 0) << "a third of the way to the background";
    EXPECT_EQ(printed.width * itemHeight, CountInRow(printed, 2, itemHeight, background)) << "\"//\" shows nothing";
    EXPECT_EQ(4, SendMessageA(session.window, LB_GETCOUNT, 0, 0)) << "the list keeps every line";
    StopPlugin(&session);
}

TEST(PaintedList, AGroupKeepsTheSelectionAndTheTopOnItsFirstLineAndIsLitWhole) {
    RUN_IN_FRESH_HOST_FOLDER();
    // Lines enough after the pairs for the list to scroll each pair to the top.
    std::string lyrics = "[00:01.00]one\r\n[00:01.00]ichi\r\n[00:02.00]two\r\n[00:02.00]ni\r\n";
    for (int second = 30; second < 60; ++second) lyrics += "[00:" + Number(second) + ".00]later\r\n";
    WriteMusicFile("pairs.lrc", lyrics);
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(WideSettings(), &session));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, TrackPath("pairs.mp3").c_str()));
    // 0, 1, 1, 1, then 2, 3, 3, 3 before: the translation took the highlight.
    for (const Report& report : std::vector<Report>{{1000, 0}, {1100, 0}, {1200, 0}, {2000, 2}, {2100, 2}, {2200, 2}}) {
        EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, report.position));
        EXPECT_EQ(report.selection, ListSelection(session.window)) << "after the report " << report.position;
        EXPECT_EQ(report.selection, ListTopIndex(session.window)) << "after the report " << report.position;
    }
    // A seek back into the first group lights its first line.
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 1050));
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 1060));
    EXPECT_EQ(0, ListSelection(session.window));
    ASSERT_TRUE(WaitForPostedMessages(session.window));
    const int itemHeight = ItemHeight(session.window);
    const Printed printed = PrintList(session.window);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_GT(CountInRow(printed, 0, itemHeight, highlight), printed.width * itemHeight / 2);
    EXPECT_GT(CountInRow(printed, 1, itemHeight, highlight), printed.width * itemHeight / 2) << "its companion is lit";
    EXPECT_EQ(0, CountInRow(printed, 2, itemHeight, highlight));
    StopPlugin(&session);
}

// The sung share of the selected row's text after each report.
std::vector<double> SharesAt(const PluginSession& session, const std::vector<int64_t>& positions) {
    const int itemHeight = ItemHeight(session.window);
    const COLORREF sung = GetSysColor(COLOR_HIGHLIGHTTEXT), unsung = Halfway(sung, GetSysColor(COLOR_HIGHLIGHT));
    std::vector<double> shares;
    for (int64_t position : positions) {
        EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, position));
        EXPECT_TRUE(WaitForPostedMessages(session.window));
        const int row = ListSelection(session.window) - ListTopIndex(session.window);
        shares.push_back(SungShare(PrintList(session.window), row, itemHeight, sung, unsung));
    }
    return shares;
}

void ExpectShares(const std::vector<double>& expected, const std::vector<double>& shares) {
    ASSERT_EQ(expected.size(), shares.size());
    for (size_t i = 0; i < shares.size(); ++i) {
        EXPECT_NEAR(expected[i], shares[i], 0.07) << "report " << i;
        if (i > 0) {
            EXPECT_GE(shares[i], shares[i - 1]) << "report " << i;
        }
    }
}

TEST(PaintedList, AWordTimedLineIsWipedAsItsWordsAreSung) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("words.lrc",
                   "[00:01.00]<00:01.00>aaaa <00:04.00>aaaa <00:07.00>aaaa <00:10.00>\r\n[00:20.00]next\r\n");
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(WideSettings(), &session));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, TrackPath("words.mp3").c_str()));
    ExpectShares({0, 1.0 / 3, 0.5, 2.0 / 3, 1}, SharesAt(session, {1000, 4000, 5500, 7000, 10000}));
    EXPECT_EQ("aaaa aaaa aaaa ", ListLines(session.window)[0]) << "the stamps stay out of the text";

    // Off, the lit line is drawn whole, and the setting is written after the sixteen.
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kWordWipeItem, 0));
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 5500));
    EXPECT_EQ(1, SharesAt(session, {5600})[0]) << "at the middle of the line";
    StopPlugin(&session);
    EXPECT_EQ("0", SavedSetting("WordWipe"));

    ASSERT_TRUE(StartPlugin(&session));
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kWordWipeItem, 0));
    StopPlugin(&session);
    EXPECT_EQ("(missing)", SavedSetting("WordWipe")) << "on, the default, is not written";
}

TEST(PaintedList, ASyllableFrameWipesItsLines) {
    RUN_IN_FRESH_HOST_FOLDER();
    const std::string track = TagFixtureBytes("mp3-sylt-syllables.mp3");
    ASSERT_FALSE(track.empty()) << "tests/wine/make-tag-fixtures.sh makes it";
    WriteMusicFile("syllables.mp3", track);
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(WideSettings(), &session));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, TrackPath("syllables.mp3").c_str()));
    EXPECT_EQ((std::vector<std::string>{"aaaa aaaa aaaa", "bbbb bbbb"}), ListLines(session.window));
    ExpectShares({0, 1.0 / 3, 2.0 / 3, 1}, SharesAt(session, {1000, 4000, 7000, 9990}));
    ExpectShares({0, 0.5}, SharesAt(session, {10000, 13000}));
    StopPlugin(&session);
}

}  // namespace
