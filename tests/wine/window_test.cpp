// The lyrics window as the user handles it: moving, minimising and the hotkey, the
// popup menu with its toggles and commands, and the colours of the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_folder.h"
#include "settings_dialog.h"
#include "../support/named_cases.h"

namespace {

using test_support::operator<<;

// These numbers serve twice: as menu items whose check marks are read, and as the low word of
// WM_COMMAND.
constexpr UINT kTopMostItem = 101, kTaskBarItem = 102, kMinimizeItem = 103, kAutoSearchItem = 104,
               kWideTimeTagsItem = 107;
// Upper limit for one wait; a condition that comes true earlier ends it.
constexpr DWORD kWait = 20000;

// The popup menu's window while it is open.
HWND FindMenuWindow() { return FindVisibleWindow("#32768"); }

// Right-clicks the window at a client point; the menu's window, or null.
HWND OpenPopupMenu(HWND window, POINT client) {
    // Posted and not sent: an open menu runs its own message loop, and a sent message would not
    // return until the menu was closed.
    PostMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(client.x, client.y));
    HWND menuWindow = nullptr;
    // The condition stores the handle as it looks for it, so after a timeout menuWindow is still
    // null and the caller can tell.
    WaitFor([&] { return (menuWindow = FindMenuWindow()) != nullptr; }, kWait);
    return menuWindow;
}

// Waits until the menu is really gone; otherwise the next OpenPopupMenu could find the old menu
// and read its marks.
void CloseWithEscape(HWND menuWindow) {
    PostMessageA(menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(WaitFor([&] { return FindMenuWindow() == nullptr; }, kWait)) << "menu stayed open";
}

// What one opening of the menu showed. It does not follow later commands, so the tests read it
// again after each step.
struct Marks {
    bool topMost, taskBar, autoSearch, wideTimeTags;
};

// The check marks as the open popup menu shows them.
::testing::AssertionResult ReadMarks(HWND window, Marks* marks) {
    HWND menuWindow = OpenPopupMenu(window, {10, 10});
    if (!menuWindow) return ::testing::AssertionFailure() << "the popup menu did not open";
    // The menu's handle is asked from its window, so the marks have to be read before Escape
    // closes it.
    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
    auto checked = [menu](UINT item) {
        return (GetMenuState(menu, item, MF_BYCOMMAND) & MF_CHECKED) != 0;
    };
    *marks = {checked(kTopMostItem), checked(kTaskBarItem), checked(kAutoSearchItem),
              checked(kWideTimeTagsItem)};
    CloseWithEscape(menuWindow);
    return ::testing::AssertionSuccess();
}

// Asked from the window at each call, so a style changed by a command is seen at once.
DWORD ExtendedStyle(HWND window) { return GetWindowLongA(window, GWL_EXSTYLE); }

// The taskbar itself is not looked at: a window counts as having a button when it lacks
// WS_EX_TOOLWINDOW.
bool HasTaskbarButton(HWND window) { return !(ExtendedStyle(window) & WS_EX_TOOLWINDOW); }

// Item 102 and the window's style tell the same story.
void ExpectTaskbarStateAgrees(HWND window, const Marks& marks) {
    EXPECT_EQ(marks.taskBar, HasTaskbarButton(window)) << "item 102 and WS_EX_TOOLWINDOW disagree";
}

// Reads the state of the thread that owns the window, since a move is a mode of that thread. A
// failed query counts as not moving.
bool IsMoving(DWORD thread) {
    GUITHREADINFO info = {};
    // GetGUIThreadInfo fails unless the size is filled in first.
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMOVESIZE);
}

// A press inside the window has to start the system's move loop and must not reach the list box.
// The selection is checked both during the move and after the release, because either moment could
// select a line.
TEST(LeftButton, StartsAMoveAndSelectsNothing) {
    RUN_IN_FRESH_HOST_FOLDER();
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    DWORD thread = GetWindowThreadProcessId(session.window, nullptr);
    // On the first line, which a click reaching the list box would select.
    PostMessageA(session.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_TRUE(WaitFor([&] { return IsMoving(thread); }, kWait)) << "no move started";
    // -1 is the list box's answer when no line is selected.
    EXPECT_EQ(-1, ListSelection(session.window));
    PostMessageA(session.window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // The release is only posted, so the end of the move has to be waited for before the selection
    // is read again.
    EXPECT_TRUE(WaitFor([&] { return !IsMoving(thread); }, kWait)) << "the move did not end";
    EXPECT_EQ(-1, ListSelection(session.window));
    StopPlugin(&session);
}

// Different messages that must have the same effect; the test sends the message and its wParam
// just as they stand here.
struct MinimiseCase {
    const char* name;
    UINT message;
    WPARAM wParam;
};

class Minimise : public testing::TestWithParam<MinimiseCase> {};

// From a window without a taskbar button, so that giving it one can be seen.
TEST_P(Minimise, GivesTheWindowATaskbarButton) {
    RUN_IN_FRESH_HOST_FOLDER();
    SettingsText settings;
    settings.taskBar = "0";
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    // Without this the later check would prove nothing, as the button could have been there from
    // the start.
    ASSERT_FALSE(HasTaskbarButton(session.window));
    // Sent, not posted, so the window has handled the message by the time IsIconic is asked.
    EXPECT_EQ(
        0, SendMessageA(session.window, GetParam().message, GetParam().wParam, MAKELPARAM(5, 5)));
    EXPECT_TRUE(IsIconic(session.window));
    Marks marks;
    // The right click is posted straight to the window, so the menu can be read although the
    // window is minimised.
    ASSERT_TRUE(ReadMarks(session.window, &marks));
    EXPECT_TRUE(marks.taskBar);
    ExpectTaskbarStateAgrees(session.window, marks);
    StopPlugin(&session);
    // Read after the stop, because that is when the settings are written.
    EXPECT_EQ("1", SavedSetting("TaskBar"));
}

// No name generator is given, so GoogleTest numbers these tests and PrintTo supplies the readable
// name.
INSTANTIATE_TEST_SUITE_P(Events, Minimise,
                         testing::Values(MinimiseCase{"DoubleClick", WM_LBUTTONDBLCLK, MK_LBUTTON},
                                         MinimiseCase{"Command103", WM_COMMAND, kMinimizeItem},
                                         MinimiseCase{"HotkeyOnAShownWindow", WM_HOTKEY, 0}));

// The user had chosen a taskbar button; the hotkey's restore takes it away all the same.
TEST(Hotkey, OnAMinimisedWindowRestoresItWithoutATaskbarButton) {
    RUN_IN_FRESH_HOST_FOLDER();
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    // The first hotkey message meets a shown window and minimises it; the one below meets the
    // minimised window and restores it.
    SendMessageA(session.window, WM_HOTKEY, 0, 0);
    ASSERT_TRUE(IsIconic(session.window));
    // Makes sure there is a button to take away before the restore.
    ASSERT_TRUE(HasTaskbarButton(session.window));
    EXPECT_EQ(0, SendMessageA(session.window, WM_HOTKEY, 7, 0))
        << "the identifier is not looked at";
    EXPECT_FALSE(IsIconic(session.window));
    EXPECT_TRUE(IsWindowVisible(session.window));
    EXPECT_FALSE(HasTaskbarButton(session.window));
    Marks marks;
    ASSERT_TRUE(ReadMarks(session.window, &marks));
    EXPECT_FALSE(marks.taskBar);
    StopPlugin(&session);
    EXPECT_EQ("0", SavedSetting("TaskBar"));
}

TEST(RightButton, OpensThePopupMenuUpwardsFromThePointer) {
    RUN_IN_FRESH_HOST_FOLDER();
    SettingsText settings;
    // Placing the window low leaves room above the pointer; where a menu does not fit, the system
    // moves it and the corner checked below would be elsewhere.
    settings.y1 = "400";
    settings.y2 = "700";
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    POINT pointer = {30, 40};
    HWND menuWindow = OpenPopupMenu(session.window, pointer);
    ASSERT_NE(nullptr, menuWindow);
    // The click was given in client coordinates, while GetWindowRect answers in screen
    // coordinates, so the point is converted before they are compared.
    ClientToScreen(session.window, &pointer);
    RECT rect;
    GetWindowRect(menuWindow, &rect);
    EXPECT_EQ(pointer.x, rect.left);
    // The menu's lower edge at the pointer is what shows that it opened upwards; one opening
    // downwards would have its top there.
    EXPECT_EQ(pointer.y, rect.bottom);
    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
    EXPECT_EQ(100u, GetMenuItemID(menu, 0)) << "not the popup menu of MYPOPUP";
    CloseWithEscape(menuWindow);
    StopPlugin(&session);
}

struct ToggleCase {
    const char* name;
    WPARAM command;
    std::string SettingsText::*setting;  // null: no settings file, a new install
    const char* key;
    const char* startValue;  // the value written to the settings file, or a new install's mark
    bool Marks::*mark;
    // The expected value of the bits named by either field. For the taskbar it is inverted:
    // checked means no WS_EX_TOOLWINDOW. With 0 in both, no style bit is compared.
    DWORD styleWhenChecked, styleWhenUnchecked;
};

class Toggle : public testing::TestWithParam<ToggleCase> {};

// Three commands: each one switches the mark and the style, and the setting written
// at the stop is the opposite of the one read at the start.
TEST_P(Toggle, SwitchesTheMarkTheStyleAndTheSetting) {
    RUN_IN_FRESH_HOST_FOLDER();
    const ToggleCase& c = GetParam();
    SettingsText settings;
    if (c.setting) settings.*c.setting = c.startValue;
    PluginSession session;
    ASSERT_TRUE(c.setting ? StartPluginWithSettings(settings, &session) : StartPlugin(&session));
    bool checked = std::string(c.startValue) == "1";
    for (int step = 0; step <= 3; ++step) {
        if (step > 0) {
            EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, c.command, 0));
            checked = !checked;
        }
        Marks marks;
        ASSERT_TRUE(ReadMarks(session.window, &marks));
        EXPECT_EQ(checked, marks.*c.mark) << "after " << step << " commands";
        DWORD style = ExtendedStyle(session.window) & (c.styleWhenChecked | c.styleWhenUnchecked);
        EXPECT_EQ(checked ? c.styleWhenChecked : c.styleWhenUnchecked, style)
            << "after " << step << " commands";
        ExpectTaskbarStateAgrees(session.window, marks);
        EXPECT_TRUE(IsWindowVisible(session.window) && !IsIconic(session.window));
    }
    StopPlugin(&session);
    EXPECT_EQ(checked ? "1" : "0", SavedSetting(c.key));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Toggle,
    testing::Values(ToggleCase{"TopMostFromOff", 101, &SettingsText::topMost, "TopMost", "0",
                               &Marks::topMost, WS_EX_TOPMOST, 0},
                    ToggleCase{"TopMostFromOn", 101, &SettingsText::topMost, "TopMost", "1",
                               &Marks::topMost, WS_EX_TOPMOST, 0},
                    // A new install's window follows TopMost 1: top-most, and item 101 says so.
                    ToggleCase{"TopMostOnANewInstall", 101, nullptr, "TopMost", "1", &Marks::topMost,
                               WS_EX_TOPMOST, 0},
                    ToggleCase{"TaskBarFromOn", 102, &SettingsText::taskBar, "TaskBar", "1",
                               &Marks::taskBar, 0, WS_EX_TOOLWINDOW},
                    ToggleCase{"TaskBarFromOff", 102, &SettingsText::taskBar, "TaskBar", "0",
                               &Marks::taskBar, 0, WS_EX_TOOLWINDOW},
                    ToggleCase{"AutoSearchFromOff", 104, &SettingsText::autoRun,
                               "LyricsMasterAutoRun", "0", &Marks::autoSearch, 0, 0},
                    // The high word (here an accelerator's 1) is not looked at.
                    ToggleCase{"AutoSearchFromOnWithAHighWord", MAKEWPARAM(104, 1),
                               &SettingsText::autoRun, "LyricsMasterAutoRun", "1",
                               &Marks::autoSearch, 0, 0}));

TEST(Commands, OutsideTheMenuDoNothing) {
    RUN_IN_FRESH_HOST_FOLDER();
    SettingsText settings;
    settings.topMost = "0";
    settings.autoRun = "1";
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    // The state before the first command is the measure for the whole loop, so an effect that
    // lasts would show up in later rounds as well.
    Marks before;
    ASSERT_TRUE(ReadMarks(session.window, &before));
    // The whole extended style is kept, not just the topmost and tool window bits, so a change in
    // another bit is noticed too.
    DWORD styleBefore = ExtendedStyle(session.window);
    // A list-box notification carries the control's identifier, 0 here, in the low word.
    const WPARAM commands[] = {99, 107, 0, MAKEWPARAM(0, LBN_SELCHANGE), 0xFFFF, 0x10000 | 99};
    // 0x10000 | 99 has 99 in its low word, so it checks that an unknown command stays unknown
    // whatever its high word holds.
    for (WPARAM command : commands) {
        EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, command, 0)) << command;
        Marks after;
        ASSERT_TRUE(ReadMarks(session.window, &after));
        EXPECT_EQ(before.topMost, after.topMost) << command;
        EXPECT_EQ(before.taskBar, after.taskBar) << command;
        EXPECT_EQ(before.autoSearch, after.autoSearch) << command;
        EXPECT_EQ(styleBefore, ExtendedStyle(session.window)) << command;
        EXPECT_FALSE(IsIconic(session.window)) << command;
        EXPECT_EQ(nullptr, WaitForOwnedDialog(session.window, 0)) << "a dialog opened: " << command;
    }
    StopPlugin(&session);
    // TopMost and the search setting must come back as they were given above. They start with
    // opposite values, so a stop that wrote one fixed value for both would fail.
    EXPECT_EQ("0", SavedSetting("TopMost"));
    EXPECT_EQ("1", SavedSetting("TaskBar"));
    EXPECT_EQ("1", SavedSetting("LyricsMasterAutoRun"));
}

// Whatever the device context held, each request sets the settings' colours; the
// brush is the same one, also across a repaint.
TEST(ListColours, EachRequestSetsTheColoursAndGivesTheSameBrush) {
    RUN_IN_FRESH_HOST_FOLDER();
    SettingsText settings;
    // The three parts differ within each colour, so red and blue in the wrong order would be
    // noticed.
    settings.fontColor = "10,20,30";
    settings.bgColor = "200,210,220";
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    // The request carries this device context, so the colours the window sets can be read back
    // from it.
    HDC deviceContext = GetDC(session.window);
    HBRUSH first = nullptr;
    for (int request = 0; request < 3; ++request) {
        // Overwritten before each request with colours that neither setting has; a window that set
        // its colours only once would fail in the second round.
        SetTextColor(deviceContext, RGB(1, 1, 1));
        SetBkColor(deviceContext, RGB(2, 2, 2));
        HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageA(
            session.window, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(deviceContext),
            reinterpret_cast<LPARAM>(session.window)));
        // The first answer is the measure for the later ones. In round 0 the comparison holds by
        // itself.
        if (request == 0) first = brush;
        EXPECT_EQ(first, brush) << "request " << request;
        EXPECT_EQ(RGB(10, 20, 30), GetTextColor(deviceContext));
        EXPECT_EQ(RGB(200, 210, 220), GetBkColor(deviceContext));
        // RDW_UPDATENOW paints before the call returns, so the window's own drawing comes between
        // two requests and must not change the brush.
        RedrawWindow(session.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    // Needed after the loop, since a null brush in each round would pass as the same brush.
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(RGB(200, 210, 220), BrushColor(first));
    ReleaseDC(session.window, deviceContext);
    StopPlugin(&session);
}

// The wide reading: the mark follows the setting read at the start, the command flips
// both and reads the track again at once, and the settings line is written only for 1.
TEST(WideTimeTags, TheCommandFlipsTheMarkReloadsAndOnlyTheOnValueIsSaved) {
    RUN_IN_FRESH_HOST_FOLDER();
    constexpr uint32_t kStream = 4;
    // The second line has three fraction digits, so "two" in the list tells the wide reading from
    // the strict one.
    WriteMusicFile("Song.lrc", "[00:01.00]one\r\n[00:02.500]two\r\n");
    const std::string track = TrackPath("Song.mp3");
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(SettingsText(), &session));
    Marks marks;
    ASSERT_TRUE(ReadMarks(session.window, &marks));
    EXPECT_FALSE(marks.wideTimeTags);
    // Before any track there is nothing to read again.
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kWideTimeTagsItem, 0));
    EXPECT_EQ(std::vector<std::string>{"Pomery lyrics"}, ListLines(session.window));
    // Flips back what the command above switched on, so the track is opened with the strict
    // reading and shows only "one".
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kWideTimeTagsItem, 0));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, track.c_str()));
    EXPECT_EQ(std::vector<std::string>{"one"}, ListLines(session.window));

    // No HostTrackOpen follows: the list checked below can change only if the command itself reads
    // the track again.
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kWideTimeTagsItem, 0));
    ASSERT_TRUE(ReadMarks(session.window, &marks));
    EXPECT_TRUE(marks.wideTimeTags);
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), ListLines(session.window));
    // The times must be new as well as the lines: the first line is still lit at 2499 and the
    // second takes over at 2500.
    ExpectReports(session, kStream, {{1000, 0}, {2499, 0}, {2500, 1}});
    StopPlugin(&session);
    std::string saved;
    ASSERT_TRUE(ReadHostFile(kSettingsFile, &saved));
    // The leading line break ties the match to the start of a line, and comparing the end of the
    // file shows that nothing follows the wide setting.
    const std::string lastLine = "\r\nLyricsMasterAutoRun = 0\r\nWideTimeTags = 1\r\n";
    // The smaller size keeps substr within the text. This ending has 45 characters: a file of 400
    // is cut at 355, while one of 30 is compared whole and fails without an exception.
    EXPECT_EQ(lastLine, saved.substr(saved.size() - std::min(saved.size(), lastLine.size())));

    // Starts on the settings file that the first session saved, so the mark can only come from
    // there.
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_TRUE(ReadMarks(session.window, &marks));
    EXPECT_TRUE(marks.wideTimeTags) << "read from the seventeenth line";
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, track.c_str()));
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), ListLines(session.window));
    // With the mark on from the start, the command works the other way and the track is read
    // strictly again.
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kWideTimeTagsItem, 0));
    ASSERT_TRUE(ReadMarks(session.window, &marks));
    EXPECT_FALSE(marks.wideTimeTags);
    EXPECT_EQ(std::vector<std::string>{"one"}, ListLines(session.window));
    StopPlugin(&session);
    ASSERT_TRUE(ReadHostFile(kSettingsFile, &saved));
    // Switched off, the setting has to vanish from the file; a line with the value 0 would fail
    // here.
    EXPECT_EQ("(missing)", SettingsValue(saved, "WideTimeTags"));
    const std::string sixteenthLine = "\r\nLyricsMasterAutoRun = 0\r\n";
    EXPECT_EQ(sixteenthLine, saved.substr(saved.size() - std::min(saved.size(), sixteenthLine.size())));
}

}  // namespace

namespace {

// Joins the corners in the order left, top, right, bottom, so one comparison covers the rectangle.
// The last two are edges, not width and height.
std::string SavedRect() {
    return SavedSetting("x1") + "," + SavedSetting("y1") + "," + SavedSetting("x2") + "," + SavedSetting("y2");
}

// The four corners are text, just as they go into the settings file. A null whileShown leaves the
// window alone until the stop.
struct RectangleCase {
    const char* name;
    const char *x1, *y1, *x2, *y2;  // in the settings file at the start
    void (*whileShown)(HWND window);
    const char* saved;  // null: the system's default place and size at the start
};

class WindowRectangle : public ::testing::TestWithParam<RectangleCase> {};

// A window that a minimise left at the iconic place (-32000,-32000, 160x24) reports
// that as its normal rectangle even when it is not minimised any more.
void LeftAtTheIconicPlace(HWND window) {
    SetWindowPos(window, nullptr, -32000, -32000, 160, 24, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The move to 200,220 with 400x300 gives the edges 600 and 520. This is the last ordinary
// rectangle, so it and not the one from the settings has to be saved.
void MovedThenLeftAtTheIconicPlace(HWND window) {
    SetWindowPos(window, nullptr, 200, 220, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    LeftAtTheIconicPlace(window);
}

// The settings file never gets a minimised window's rectangle, and one read from it
// counts as none.
TEST_P(WindowRectangle, NeverTheIconicOne) {
    RUN_IN_FRESH_HOST_FOLDER();
    const RectangleCase& c = GetParam();
    SettingsText settings;
    settings.x1 = c.x1, settings.y1 = c.y1, settings.x2 = c.x2, settings.y2 = c.y2;
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    // The default size depends on the system, so it is taken from a second window created with
    // CW_USEDEFAULT. Only the width is compared: the system shifts the place from one such window
    // to the next.
    if (!c.saved) {
        HWND reference = CreateWindowExA(0, "LISTBOX", "reference", 0x00A40003, CW_USEDEFAULT, CW_USEDEFAULT,
                                         CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        RECT expected, rect;
        GetWindowRect(reference, &expected);
        DestroyWindow(reference);
        GetWindowRect(session.window, &rect);
        EXPECT_EQ(expected.right - expected.left, rect.right - rect.left) << "not the default width";
    }
    // Has to come before the stop, when the rectangle is written.
    if (c.whileShown) c.whileShown(session.window);
    StopPlugin(&session);
    if (c.saved) {
        EXPECT_EQ(c.saved, SavedRect());
    } else {
        // There is no fixed place to expect here, so the check is that the iconic one read at the
        // start is not written back.
        EXPECT_NE("-32000", SavedSetting("x1"));
    }
}

// The corners of the last case are the iconic place written as edges: -32000 + 160 is -31840, and
// -32000 + 24 is -31976.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, WindowRectangle,
    ::testing::Values(
        RectangleCase{"LeftAtTheIconicPlaceSavesTheRestoredOne", "100", "120", "500", "420",
                      LeftAtTheIconicPlace, "100,120,500,420"},
        RectangleCase{"MovedThenLeftAtTheIconicPlaceSavesTheLastRestoredOne", "100", "120", "500", "420",
                      MovedThenLeftAtTheIconicPlace, "200,220,600,520"},
        RectangleCase{"IconicOneReadAtStartOpensAtTheDefaultPlace", "-32000", "-32000", "-31840", "-31976",
                      nullptr, nullptr}),
    CaseName());

}  // namespace

namespace {

// EnumWindows calls this for each top-level window; the parameter points to the owner looked for
// and the count so far. "#32770" is the system's dialog class, which message boxes have too.
// Returning TRUE keeps the search going, so a second dialog is counted as well.
BOOL CALLBACK CountOwnedDialog(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<std::pair<HWND, int>*>(parameter);
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    if (GetWindow(window, GW_OWNER) == search->first && strcmp(className, "#32770") == 0) ++search->second;
    return TRUE;
}

// The pair can live on the stack because EnumWindows returns only after its last callback.
int OwnedDialogs(HWND owner) {
    std::pair<HWND, int> search = {owner, 0};
    EnumWindows(CountOwnedDialog, reinterpret_cast<LPARAM>(&search));
    return search.second;
}

// The button differs from case to case because the dialogs do not share one identifier for cancel.
struct ModalCase {
    const char* name;
    UINT command;
    int cancelButton;
};

class ModalCommand : public ::testing::TestWithParam<ModalCase> {};

// The command posted again and again while its dialog is open opens no dialog inside it:
// the one open comes to the front, and once it is closed no other is waiting.
TEST_P(ModalCommand, PostedAgainBringsTheOpenDialogToTheFront) {
    RUN_IN_FRESH_HOST_FOLDER();
    HWND clipboardOwner =
        CreateWindowA("STATIC", "clipboard owner", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // The save command works on the clipboard's text, so there has to be some before it is posted.
    ASSERT_TRUE(PutTextOnClipboard(clipboardOwner, "lyrics\r\n"));
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    // Posted, since the command stays in its dialog's message loop; a sent message would block the
    // test until the dialog was closed.
    PostMessageA(session.window, WM_COMMAND, GetParam().command, 0);
    HWND dialog = WaitForOwnedDialog(session.window, kWait);
    ASSERT_NE(nullptr, dialog);
    for (int post = 0; post < 50; ++post) PostMessageA(session.window, WM_COMMAND, GetParam().command, 0);
    // Gives the fifty commands time to be handled while the dialog is open. A dialog opened inside
    // it would make the count 2.
    Sleep(500);
    EXPECT_EQ(1, OwnedDialogs(session.window));
    // The same handle as before shows that the first dialog came forward and was not replaced by a
    // new one.
    EXPECT_EQ(dialog, GetForegroundWindow());
    PostMessageA(dialog, WM_COMMAND, GetParam().cancelButton, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, kWait));
    // Waits on purpose for something that must not come: a command kept back until the dialog
    // closed would open the next one now.
    EXPECT_EQ(nullptr, WaitForOwnedDialog(session.window, 500)) << "another dialog was waiting";
    StopPlugin(&session);
    DestroyWindow(clipboardOwner);
}

INSTANTIATE_TEST_SUITE_P(Commands, ModalCommand,
                         ::testing::Values(ModalCase{"Settings", 100, kCancelButton},
                                           ModalCase{"SaveFromTheClipboard", 106, IDCANCEL}),
                         CaseName());

// A new install (no settings file) starts with the wide reading on, checked and saved;
// a settings file of sixteen lines, an install from before, keeps the strict one.
TEST(WideTimeTags, ANewInstallReadsWidelyASixteenLineFileStrictly) {
    RUN_IN_FRESH_HOST_FOLDER();
    constexpr uint32_t kStream = 5;
    WriteMusicFile("Song.lrc", "[00:01.00]one\r\n[00:02.500]two\r\n");
    const std::string track = TrackPath("Song.mp3");
    struct StartCase {
        const char* name;
        bool withSixteenLines;
        bool wide;
        std::vector<std::string> lines;
        const char* saved;
    };
    const StartCase cases[] = {
        {"no settings file", false, true, {"one", "two"}, "1"},
        {"sixteen lines", true, false, {"one"}, "(missing)"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA((HostFolderPath() + kSettingsFile).c_str());
        if (c.withSixteenLines) WriteHostFile(kSettingsFile, SettingsText().Text());
        PluginSession session;
        ASSERT_TRUE(StartPlugin(&session));
        Marks marks;
        ASSERT_TRUE(ReadMarks(session.window, &marks));
        EXPECT_EQ(c.wide, marks.wideTimeTags);
        ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, track.c_str()));
        EXPECT_EQ(c.lines, ListLines(session.window));
        StopPlugin(&session);
        EXPECT_EQ(c.saved, SavedSetting("WideTimeTags"));
    }
}

std::wstring TitleOf(HWND window) {
    wchar_t title[256] = L"";
    GetWindowTextW(window, title, 256);
    return title;
}

// With the strict reading, a track whose lines the wide reading would show more of says
// so in the window's title (its taskbar button), naming the menu item; the list's lines
// and times stay those of the strict reading. Other tracks, and the wide reading, keep
// the plain title.
TEST(WideTimeTags, TheTitleSaysHowManyLinesTheStrictReadingHides) {
    RUN_IN_FRESH_HOST_FOLDER();
    constexpr uint32_t kStream = 6;
    WriteMusicFile("Song.lrc", "[00:01.00]one\r\n[00:02.500]two\r\n[1:03.00]three\r\n");
    WriteMusicFile("Other.lrc", "[00:01.00]one\r\n[00:02.00]two\r\n");
    const std::wstring plain = L"pomery lyrics";
    const std::wstring hint = L"pomery lyrics - 右クリックのメニュー「時刻タグを広く読む」で、あと 2 行表示されます";
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(SettingsText(), &session));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, TrackPath("Song.mp3").c_str()));
    ASSERT_TRUE(WaitForPostedMessages(session.window));
    EXPECT_EQ(hint, TitleOf(session.window));
    EXPECT_EQ(std::vector<std::string>{"one"}, ListLines(session.window));
    ExpectReports(session, kStream, {{999, -1}, {1000, 0}, {2500, 0}, {63000, 0}});
    EXPECT_EQ(session.window, FindLyricsWindow()) << "the host still finds the window";

    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, TrackPath("Other.mp3").c_str()));
    ASSERT_TRUE(WaitForPostedMessages(session.window));
    EXPECT_EQ(plain, TitleOf(session.window));

    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, TrackPath("Song.mp3").c_str()));
    ASSERT_TRUE(WaitForPostedMessages(session.window));
    EXPECT_EQ(hint, TitleOf(session.window));
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kWideTimeTagsItem, 0));
    ASSERT_TRUE(WaitForPostedMessages(session.window));
    EXPECT_EQ(plain, TitleOf(session.window)) << "the wide reading shows them all";
    EXPECT_EQ((std::vector<std::string>{"one", "two", "three"}), ListLines(session.window));
    StopPlugin(&session);
}

// The settings dialog writes what it shows and nothing else: a toggle made while it is
// open stays after its OK, and every mark still shows its setting.
TEST(Marks, AToggleMadeWhileTheDialogIsOpenOutlivesItsOk) {
    RUN_IN_FRESH_HOST_FOLDER();
    SettingsText settings;
    settings.topMost = "1";
    settings.taskBar = "0";
    settings.autoRun = "1";
    settings.wideTimeTags = "1";
    PluginSession session;
    HWND dialog = nullptr;
    ASSERT_TRUE(StartWithSettingsDialog(settings, &session, &dialog));
    EXPECT_EQ(0, SendMessageA(session.window, WM_COMMAND, kAutoSearchItem, 0));
    Press(dialog, kOkButton);
    ASSERT_TRUE(Closes(dialog)) << "OK did not end the dialog";
    Marks marks;
    ASSERT_TRUE(ReadMarks(session.window, &marks));
    EXPECT_TRUE(marks.topMost);
    EXPECT_FALSE(marks.taskBar);
    EXPECT_FALSE(marks.autoSearch) << "the toggle was undone";
    EXPECT_TRUE(marks.wideTimeTags);
    ExpectTaskbarStateAgrees(session.window, marks);
    EXPECT_TRUE(ExtendedStyle(session.window) & WS_EX_TOPMOST);
    StopPlugin(&session);
    EXPECT_EQ("1", SavedSetting("TopMost"));
    EXPECT_EQ("0", SavedSetting("TaskBar"));
    EXPECT_EQ("0", SavedSetting("LyricsMasterAutoRun"));
    EXPECT_EQ("1", SavedSetting("WideTimeTags"));
}

}  // namespace
