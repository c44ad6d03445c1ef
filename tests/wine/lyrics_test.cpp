// Lyrics found, read and followed as the player opens tracks and reports positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_folder.h"
#include "../support/named_cases.h"

namespace {

using test_support::operator<<;

using Lines = std::vector<std::string>;

// The stream number that the tests pass when they open a track. Reports or closes meant to come
// from a different stream use kStream + 1, so the two must stay different.
constexpr uint32_t kStream = 7;
constexpr char kScratchFile[] = "pomery_lyrics.dat";

// Returns the UTF-16 text as raw bytes, two for each unit, so that it can be written to a file
// like the other test texts. The first call only measures. The size is passed explicitly, so no
// terminating zero is counted or written.
std::string Widen(const std::string& cp932) {
    int units = MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), nullptr, 0);
    std::wstring wide(units, L'\0');
    MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), &wide[0], units);
    return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
}

// FF FE is the byte order mark of little-endian UTF-16, which matches the byte order that Widen
// copies out of memory.
std::string Utf16WithMark(const std::string& cp932) { return "\xFF\xFE" + Widen(cp932); }

std::string Utf8(const std::string& cp932) { return Cp932ToUtf8(cp932); }

// A window of about two lines, so that scrolling a line to the top can be seen.
SettingsText SmallWindow() {
    SettingsText settings;
    settings.y2 = "160";  // 40 pixels: about two lines
    return settings;
}

// Gives back the plugin's own result: the tests expect 0 for an accepted track and -1 for a
// refused one. The tests write just the lyrics files; the .mp3 named here is not created, as the
// lyrics are looked up from its path.
int32_t Open(PluginSession* session, const std::string& trackName) {
    std::string path = TrackPath(trackName);
    return HostTrackOpen(session->plugin, kStream, path.c_str());
}

// Six lines, of which four count as timed. The line without a tag and the one with a space before
// its tag are dropped, while the tag without a fraction is accepted as 3000 ms. The start times
// kept are 1000, 2500, 2000 and 3000, deliberately out of order.
const char kTimedCp932[] =
    "[00:01.00]はじめの行\r\n"
    "this line has no tag\r\n"
    "[00:02.50]表示するソの行\r\n"
    "[00:02.00]b comes before a\r\n"
    " [00:02.10]a space before the tag\r\n"
    "[00:03]a short tag\r\n";
const Lines kTimedLines = {"はじめの行", "表示するソの行", "b comes before a", "a short tag"};

TEST(Lyrics, TimedFileInFileOrderHighlightedOneLinePerReport) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("Song.lrc", kTimedCp932);
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(SmallWindow(), &session));
    ASSERT_EQ(0, Open(&session, "Song.mp3"));
    EXPECT_EQ(kTimedLines, ListLines(session.window));
    EXPECT_TRUE(WaitForShownState(session.window));
    EXPECT_TRUE(IsWindowVisible(session.window));

    struct Report {
        // In milliseconds: the line tagged 00:01.00 is reached at 1000 and not yet at 999.
        int64_t position;
        int selection;
    };
    // 2000 comes after 2500 in the file: it is highlighted right after, one per report.
    const Report reports[] = {{0, -1},    {999, -1},  {1000, 0},  {2400, 0},      {2500, 1},
                              {2600, 2},  {2700, 2},  {3000, 3},  {6000000, 3},   {7000000, 3}};
    for (const Report& report : reports) {
        EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, report.position));
        EXPECT_EQ(report.selection, ListSelection(session.window)) << "at " << report.position;
        // With no selection (-1) there is no highlighted line whose place in the window could be
        // compared.
        if (report.selection >= 0 && report.selection < 3) {
            EXPECT_EQ(report.selection, ListTopIndex(session.window)) << "at " << report.position;
        }
    }
    StopPlugin(&session);
}

// Report sequences on start times 100, 500 and 900: each row ends in the selection
// and top index the real list box shows.
struct ReportSequence {
    const char* name;
    // Reported one after another in a single session; the selection is compared only after the
    // last one, so a row proves its end state and not the steps on the way.
    std::vector<int64_t> positions;
    int selection;
};

class TrackerThroughTheWindow : public ::testing::TestWithParam<ReportSequence> {};

// SmallWindow matters here: in a window tall enough for all three lines nothing would need to
// scroll, and the top index could not follow the selection.
TEST_P(TrackerThroughTheWindow, SelectsWhatTheReportsReach) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("Times.lrc", "[00:00.10]one\n[00:00.50]two\n[00:00.90]three\n");
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(SmallWindow(), &session));
    ASSERT_EQ(0, Open(&session, "Times.mp3"));
    for (int64_t position : GetParam().positions)
        EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, position));
    EXPECT_EQ(GetParam().selection, ListSelection(session.window));
    if (GetParam().selection >= 0) {
        EXPECT_EQ(GetParam().selection, ListTopIndex(session.window));
    }
    StopPlugin(&session);
}

// The rows grow from one another, so each adds one report to a known state. A report moves the
// highlight by at most one line, and only if its position is greater than the last one. In the
// longest row 120 selects 0, 950 selects 1 though 900 has passed, 960 selects 2, 400 is a move
// back and keeps 2, 410 goes forward again and selects 0, and 500 selects 1. With no earlier
// report, 100 counts as a move forward from the start.
INSTANTIATE_TEST_SUITE_P(
    Reports, TrackerThroughTheWindow,
    ::testing::Values(
        ReportSequence{"OneLinePerReport", {0, 120, 130}, 0},
        ReportSequence{"JumpCatchesUpOneByOne", {0, 120, 950}, 1},
        ReportSequence{"JumpCatchesUpAtTheNextReport", {0, 120, 950, 960}, 2},
        ReportSequence{"EqualPositionChangesNothing", {0, 120, 950, 950}, 1},
        ReportSequence{"SeekBackKeepsTheHighlight", {0, 120, 950, 960, 400}, 2},
        ReportSequence{"AfterSeekBackTheReachedLineComes", {0, 120, 950, 960, 400, 410}, 0},
        ReportSequence{"ThenTheNextLine", {0, 120, 950, 960, 400, 410, 500}, 1},
        ReportSequence{"FirstReportAtZeroIsForward", {100}, 0}),
    CaseName());

// In a .txt file a time tag is ordinary text, a blank line is kept as an empty entry, and the last
// line counts even without a line end. Reports are still accepted with 0, but there are no start
// times to follow, so the selection stays at -1.
TEST(Lyrics, PlainFileShowsEveryLineAndReportsChangeNothing) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("Song.txt", "[00:01.00]tagged\r\n\r\nプレーンの行\nlast line without end");
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, Open(&session, "Song.mp3"));
    EXPECT_EQ((Lines{"[00:01.00]tagged", "", "プレーンの行", "last line without end"}),
              ListLines(session.window));
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 5000));
    EXPECT_EQ(-1, ListSelection(session.window));
    StopPlugin(&session);
}

// An empty .lrc counts as lyrics found: the .txt beside it is not used as a fallback, and the
// window stays visible instead of being minimised as it is for a missing file. With no lines in
// the list, even a very late report has nothing to select.
TEST(Lyrics, TimedFileWinsOverPlainEvenWhenEmpty) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("Song.lrc", "");
    WriteMusicFile("Song.txt", "plain\r\n");
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, Open(&session, "Song.mp3"));
    EXPECT_EQ(Lines{}, ListLines(session.window));
    EXPECT_TRUE(WaitForShownState(session.window));
    EXPECT_TRUE(IsWindowVisible(session.window));
    EXPECT_FALSE(IsIconic(session.window));
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 7000000));
    EXPECT_EQ(-1, ListSelection(session.window));
    StopPlugin(&session);
}

// Unicode files are converted to code page 932 and kept in the scratch file; the
// kind still follows the name.
struct EncodedFile {
    const char* name;
    // The part before the extension must be Song, since the test opens Song.mp3 for each row. The
    // extension decides whether tags are read as times (.lrc) or shown as text (.txt).
    const char* fileName;
    std::string bytes;
    Lines lines;
    std::string scratch;  // what the scratch file holds afterwards; empty: none written
};

class EncodedLyrics : public ::testing::TestWithParam<EncodedFile> {};

// Checks both results of a load: the lines in the list, and the converted text in the scratch
// file. A file that needs no conversion must leave no scratch file at all, which is why the empty
// case tests for absence and not for an empty file.
TEST_P(EncodedLyrics, AreShownInTheAnsiCodePage) {
    RUN_IN_FRESH_HOST_FOLDER();
    const EncodedFile& file = GetParam();
    WriteMusicFile(file.fileName, file.bytes);
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, Open(&session, "Song.mp3"));
    EXPECT_EQ(file.lines, ListLines(session.window));
    // The window thread writes the scratch file after the fill; it is there at the
    // latest once the plugin has stopped.
    StopPlugin(&session);
    std::string scratch;
    if (file.scratch.empty()) {
        EXPECT_FALSE(HostFileExists(kScratchFile));
    } else {
        ASSERT_TRUE(ReadHostFile(kScratchFile, &scratch));
        EXPECT_EQ(file.scratch, scratch);
    }
}

// The second line ends in ソ, whose last byte is 0x5C, directly before the line end, so a reader
// that treats that byte as a backslash would show up here.
const char kTwoLines[] = "[00:01.00]歌の一行目\r\n[00:02.00]二行目ソ\r\n";
const Lines kTwoTimedLines = {"歌の一行目", "二行目ソ"};

// The same text in each encoding must give the same lines and the same code page 932 scratch text,
// with or without a UTF-8 mark. In the Thai row the first character has no code page 932 form and
// becomes a question mark, while the second does and stays 歌. The last two rows are already
// readable in the code page, so nothing is written.
INSTANTIATE_TEST_SUITE_P(
    Encodings, EncodedLyrics,
    ::testing::Values(
        EncodedFile{"Utf16Timed", "Song.lrc", Utf16WithMark(kTwoLines), kTwoTimedLines, kTwoLines},
        EncodedFile{"Utf16Plain", "Song.txt", Utf16WithMark(kTwoLines),
                    {"[00:01.00]歌の一行目", "[00:02.00]二行目ソ"}, kTwoLines},
        EncodedFile{"Utf8WithMark", "Song.lrc", "\xEF\xBB\xBF" + Utf8(kTwoLines), kTwoTimedLines,
                    kTwoLines},
        EncodedFile{"Utf8WithoutMark", "Song.lrc", Utf8(kTwoLines), kTwoTimedLines, kTwoLines},
        EncodedFile{"Utf8LettersMissingInTheCodePage", "Song.txt", "Thai \xE0\xB8\x81 \xE6\xAD\x8C\r\n",
                    {"Thai ? 歌"}, "Thai ? 歌\r\n"},
        EncodedFile{"Cp932Unchanged", "Song.lrc", kTwoLines, kTwoTimedLines, ""},
        EncodedFile{"AsciiUnchanged", "Song.txt", "plain ascii\n", {"plain ascii"}, ""}),
    CaseName());

// Each load's scratch file holds its own text, though the buffer of the one before is
// used again for it: a longer UTF-8 file, then a shorter UTF-16 one.
TEST(Lyrics, EachUnicodeLoadWritesItsOwnScratchFile) {
    RUN_IN_FRESH_HOST_FOLDER();
    // In code page 932 this text takes 70 bytes and kTwoLines 42, so anything left over from the
    // first load would appear as a tail of up to 28 bytes behind the second.
    const std::string longer = std::string(kTwoLines) + "[00:03.00]三行目の長い歌詞\r\n";
    WriteMusicFile("Long.lrc", Utf8(longer));
    WriteMusicFile("Song.lrc", Utf16WithMark(kTwoLines));
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, Open(&session, "Long.mp3"));
    // The window thread writes the scratch file after Open has returned. The plugin keeps running
    // here, so the test has to let that work finish before it reads the file; the second load
    // relies on StopPlugin for the same thing.
    ASSERT_TRUE(WaitForPostedMessages(session.window));
    std::string scratch;
    ASSERT_TRUE(ReadHostFile(kScratchFile, &scratch));
    EXPECT_EQ(longer, scratch);
    ASSERT_EQ(0, Open(&session, "Song.mp3"));
    StopPlugin(&session);
    ASSERT_TRUE(ReadHostFile(kScratchFile, &scratch));
    EXPECT_EQ(kTwoLines, scratch);
}

// A line read with the ANSI messages as a program of another process would: a buffer
// of the length LB_GETTEXTLEN gives and the zero, with guard bytes behind it.
std::string AnsiLine(HWND window, int index) {
    // LB_GETTEXTLEN leaves out the terminating zero and gives LB_ERR, a negative value, for an
    // index that does not exist. That case must be caught before the value is used as a size.
    const LRESULT length = SendMessageA(window, LB_GETTEXTLEN, index, 0);
    if (length < 0) return "(no line)";
    // For a line of 4 bytes this is 13 bytes: the text, its zero at offset 4, and eight guard
    // bytes from offset 5. A copy that is longer than the announced length overwrites a guard and
    // fails the check below.
    std::string buffer(static_cast<size_t>(length) + 1 + 8, '#');
    const LRESULT copied = SendMessageA(window, LB_GETTEXT, index, reinterpret_cast<LPARAM>(&buffer[0]));
    EXPECT_EQ(std::string(8, '#'), buffer.substr(length + 1)) << "LB_GETTEXT wrote past " << length;
    // The announced length has to be exact and not just an upper bound, although the list holds
    // Unicode and the ANSI length must be worked out from the converted text.
    EXPECT_EQ(length, copied);
    return buffer.substr(0, copied > 0 ? copied : 0);
}

// The same list is read in two ways. The wide messages must return each character unchanged,
// including those code page 932 lacks; the ANSI messages must return the converted form, in which
// the five Hangul syllables become five question marks around the space. Following the reports
// works on the same lines as usual.
TEST(Lyrics, UnicodeListShowsEveryCharacterAndAnsiReadersStillGetCodePage932) {
    RUN_IN_FRESH_HOST_FOLDER();
    const std::vector<std::wstring> shown = {L"\uD55C\uAD6D\uC5B4 \uB178\uB798",
                                             L"\u7B80\u4F53\u4E2D\u6587 \u2661\uFF5E",
                                             L"\u8868\u793A\u3059\u308B\u30BD"};
    WriteMusicFile("Song.lrc", WideToUtf8(L"[00:01.00]" + shown[0] + L"\r\n[00:02.00]" + shown[1] +
                                      L"\r\n[00:03.00]" + shown[2] + L"\r\n"));
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_TRUE(IsWindowUnicode(session.window));
    ASSERT_EQ(0, Open(&session, "Song.mp3"));
    EXPECT_EQ(shown, ListLinesW(session.window));
    // The question marks are escaped so that no two of them can start a trigraph.
    EXPECT_EQ("\?\?\? \?\?", AnsiLine(session.window, 0)) << "Hangul has no code page 932 form";
    EXPECT_EQ("表示するソ", AnsiLine(session.window, 2));
    const std::string chinese = AnsiLine(session.window, 1);
    // Only the last two bytes are compared, which leaves open how the characters before the tilde
    // are converted.
    EXPECT_EQ("\x81\x60", chinese.substr(chinese.size() - 2)) << "the fullwidth tilde of code page 932";
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 1000));
    EXPECT_EQ(0, ListSelection(session.window));
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 2000));
    EXPECT_EQ(1, ListSelection(session.window));
    StopPlugin(&session);
}

TEST(Lyrics, UnwritableScratchFileNeverBringsBackOldLyrics) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteHostFile(kScratchFile, "[00:01.00]an older song\r\n");
    // With the read-only attribute set the plugin cannot replace the old text. If the list were
    // filled by reading the scratch file back, it would show the older song; the lines expected
    // below come from the track's own file.
    SetFileAttributesA((HostFolderPath() + kScratchFile).c_str(), FILE_ATTRIBUTE_READONLY);
    WriteMusicFile("Song.lrc", Utf16WithMark(kTwoLines));
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, Open(&session, "Song.mp3"));
    EXPECT_EQ(kTwoTimedLines, ListLines(session.window));
    StopPlugin(&session);
}

// Each lyrics folder setting, the track Song.mp3 in music\, and the line it shows; the
// setting as it is saved at the stop.
struct FolderCase {
    std::string lyricsPath;
    std::string line;
    std::string saved;
};

// Each case needs its own session: the setting is read at the start and saved at the stop, so
// SavedSetting can be asked only after StopPlugin. Each candidate folder holds a different text,
// so the line shown tells which folder was used.
void ExpectFolderCases(const std::vector<FolderCase>& cases) {
    for (const FolderCase& folderCase : cases) {
        SettingsText settings;
        settings.lyricsPath = folderCase.lyricsPath;
        PluginSession session;
        ASSERT_TRUE(StartPluginWithSettings(settings, &session));
        ASSERT_EQ(0, Open(&session, "Song.mp3"));
        EXPECT_EQ(Lines{folderCase.line}, ListLines(session.window)) << folderCase.lyricsPath;
        StopPlugin(&session);
        EXPECT_EQ(folderCase.saved, SavedSetting("LyricsPath"));
    }
}

// The relative path starts from the folder of the track, music, and not from the host folder. Both
// forms end in a backslash already and must be saved back unchanged.
TEST(Lyrics, LyricsFolderRelativeAndAbsolute) {
    RUN_IN_FRESH_HOST_FOLDER();
    // CreateDirectoryA creates just the last folder of a path, so music has to exist before
    // music\lyrics.
    CreateDirectoryA((HostFolderPath() + "music").c_str(), nullptr);
    CreateDirectoryA((HostFolderPath() + "music\\lyrics").c_str(), nullptr);
    CreateDirectoryA((HostFolderPath() + "elsewhere").c_str(), nullptr);
    WriteHostFile("music\\lyrics\\Song.txt", "relative folder\n");
    WriteHostFile("elsewhere\\Song.txt", "absolute folder\n");
    const std::string elsewhere = HostFolderPath() + "elsewhere\\";
    ExpectFolderCases({{".\\lyrics\\", "relative folder", ".\\lyrics\\"},
                       {elsewhere, "absolute folder", elsewhere}});
}

// A plain search for the last 0x5C byte in this track's path would stop inside 表 and take ".mp3"
// for the file name. The folder name also ends in such a byte, directly before the real separator.
TEST(Lyrics, DoubleByteNamesWithBackslashTrailBytes) {
    RUN_IN_FRESH_HOST_FOLDER();
    // 表 and ソ end in the byte 0x5C, which must not split the path.
    std::string folder = HostFolderPath() + "表示ソ";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    WriteHostFile("表示ソ\\ソング表.lrc", "[00:00.00]found\n");
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    std::string track = folder + "\\ソング表.mp3";
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, track.c_str()));
    EXPECT_EQ(Lines{"found"}, ListLines(session.window));
    StopPlugin(&session);
}

// Without a file the window gets out of the way: minimised with a taskbar button,
// or faded out; a minimised window stays as it is. Lyrics found bring it back.
struct NoFileCase {
    const char* name;
    const char* taskBar;
    bool minimisedFirst;  // by the user, before the track
    bool minimised, visible, taskbarButton;  // after each track without a file
};

class NoFile : public ::testing::TestWithParam<NoFileCase> {};

// Two tracks without lyrics are opened in a row, so the second one meets a window that is already
// out of the way and must leave it in the same state. The track with lyrics then has to restore
// the window in each case, including the one minimised by the user.
TEST_P(NoFile, GetsTheWindowOutOfTheWayAndLyricsBringItBack) {
    RUN_IN_FRESH_HOST_FOLDER();
    const NoFileCase& c = GetParam();
    SettingsText settings;
    settings.taskBar = c.taskBar;
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    if (c.minimisedFirst) {
        // CloseWindow minimises a window; it does not destroy it, so the handle stays valid for
        // the checks that follow.
        CloseWindow(session.window);
        ASSERT_TRUE(IsIconic(session.window));
    }
    for (int track = 1; track <= 2; ++track) {
        ASSERT_EQ(0, Open(&session, "Missing.mp3"));
        EXPECT_TRUE(WaitForShownState(session.window));
        // The BOOL results are turned into bool first, because any nonzero value means true and
        // would not have to equal the expected one.
        EXPECT_EQ(c.minimised, IsIconic(session.window) != FALSE) << "track " << track;
        EXPECT_EQ(c.visible, IsWindowVisible(session.window) != FALSE) << "track " << track;
        // A window with WS_EX_TOOLWINDOW gets no taskbar button, so the missing style stands for
        // the button being there.
        EXPECT_EQ(c.taskbarButton, !(GetWindowLongA(session.window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW))
            << "track " << track;
        EXPECT_EQ(Lines{}, ListLines(session.window)) << "track " << track;
    }

    WriteMusicFile("Song.txt", "back again\n");
    ASSERT_EQ(0, Open(&session, "Song.mp3"));
    EXPECT_TRUE(WaitForShownState(session.window));
    EXPECT_FALSE(IsIconic(session.window));
    EXPECT_TRUE(IsWindowVisible(session.window));
    EXPECT_EQ(Lines{"back again"}, ListLines(session.window));
    StopPlugin(&session);
}

// A minimised window still counts as visible for IsWindowVisible, so the first row expects both.
// Only the faded-out window is neither minimised nor visible. In the last row the window was
// minimised with the taskbar setting at 0, so it stays minimised without a button.
INSTANTIATE_TEST_SUITE_P(
    Windows, NoFile,
    ::testing::Values(
        NoFileCase{"MinimisesWithTaskbarButtonAndLyricsRestore", "1", false, true, true, true},
        NoFileCase{"FadesOutWithoutTaskbarButtonAndLyricsFadeIn", "0", false, false, false, false},
        // Shown as minimised windows are; not faded out.
        NoFileCase{"LeavesAMinimisedWindowAlone", "0", true, true, true, false}),
    CaseName());

// A file that exists but cannot be opened is treated like no file: an empty list and a minimised
// window. Opening the same track again after the helper has let go must find the lyrics, so the
// earlier failure is not remembered.
TEST(Lyrics, FileHeldOpenByAnotherProcessCountsAsMissing) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("Song.lrc", kTwoLines);
    HeldByHelper holder;
    ASSERT_TRUE(StartHolding("--hold-file \"" + TrackPath("Song.lrc") + "\"", &holder));
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, Open(&session, "Song.mp3"));
    EXPECT_EQ(Lines{}, ListLines(session.window));
    EXPECT_TRUE(WaitForShownState(session.window));
    EXPECT_TRUE(IsIconic(session.window));
    // This both releases the file for the second Open and confirms through the exit code that the
    // helper really had it open.
    EXPECT_EQ(0u, StopHolding(&holder)) << "the helper could not open the file";
    ASSERT_EQ(0, Open(&session, "Song.mp3"));
    EXPECT_EQ(kTwoTimedLines, ListLines(session.window));
    StopPlugin(&session);
}

// Such a track is still accepted with 0 and then handled as one without lyrics. The second path
// has 3 + 200 + 1 + 58 + 4 = 266 characters, and its .lrc name is just as long; the first has 304
// in the file name alone.
TEST(Lyrics, PathsTooLongForTheirBuffersCountAsMissing) {
    RUN_IN_FRESH_HOST_FOLDER();
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    const std::string tracks[] = {
        TrackPath(std::string(300, 'x') + ".mp3"),                // the track's path itself
        "C:\\" + std::string(200, 'd') + "\\" + std::string(58, 'n') + ".mp3"};  // its ".lrc" name
    for (const std::string& track : tracks) {
        ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, track.c_str()));
        EXPECT_EQ(Lines{}, ListLines(session.window)) << track.size();
        EXPECT_TRUE(WaitForShownState(session.window));
        EXPECT_TRUE(IsIconic(session.window)) << track.size();
    }
    StopPlugin(&session);
}

// The plugin is loaded but HostInit has not run yet, so both callbacks must return -1. Starting
// the same loaded plugin afterwards shows the greeting line, not Song's lyrics, which proves that
// the refused open left nothing behind.
TEST(Tracks, CallbacksBeforeStartAreRefusedAndTouchNothing) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("Song.lrc", kTwoLines);
    LoadedPlugin plugin;
    ASSERT_TRUE(LoadPlugin(PluginDllPath().c_str(), &plugin));
    std::string track = TrackPath("Song.mp3");
    EXPECT_EQ(-1, HostTrackOpen(plugin, kStream, track.c_str()));
    EXPECT_EQ(-1, HostTrackProgress(plugin, kStream, 1000));
    // Filled in by hand because the plugin was loaded and started in separate steps; StopPlugin
    // then ends it like any other session.
    PluginSession session;
    session.plugin = plugin;
    ASSERT_EQ(0, HostInit(plugin));
    session.window = WaitForLyricsWindow(20000);
    ASSERT_NE(nullptr, session.window);
    EXPECT_EQ(Lines{"Pomery lyrics"}, ListLines(session.window));
    StopPlugin(&session);
}

TEST(Tracks, ReportsOfAnotherStreamAreRefusedButStillSetThePosition) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("Song.lrc", kTwoLines);
    PluginSession session;
    // The strict reading, whose reports light one line each.
    ASSERT_TRUE(StartPluginWithSettings(SettingsText(), &session));
    ASSERT_EQ(0, Open(&session, "Song.mp3"));
    EXPECT_EQ(-1, HostTrackProgress(session.plugin, kStream + 1, 5000));
    // 3000 is behind the other stream's 5000: a move back, which highlights nothing.
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 3000));
    EXPECT_EQ(-1, ListSelection(session.window));
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 3100));
    EXPECT_EQ(0, ListSelection(session.window));
    StopPlugin(&session);
}

TEST(Tracks, AfterCloseReportsAreRefusedAndTheLyricsStay) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("Song.lrc", kTwoLines);
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, Open(&session, "Song.mp3"));
    EXPECT_EQ(0, HostTrackClose(session.plugin, kStream + 1));
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 1000)) << "another stream's close";
    EXPECT_EQ(0, HostTrackClose(session.plugin, kStream));
    EXPECT_EQ(-1, HostTrackProgress(session.plugin, kStream, 2000));
    EXPECT_EQ(0, ListSelection(session.window));
    EXPECT_EQ(kTwoTimedLines, ListLines(session.window));
    StopPlugin(&session);
}

// The file is rewritten between the two opens, so the new text shows that the track is read again
// even when its path is the same. The reached line starts over, but the last position of 2000 is
// kept across the open.
TEST(Tracks, OpeningAgainReloadsAndStartsFromTheFirstLine) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("Song.lrc", kTwoLines);
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, Open(&session, "Song.mp3"));
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 1000));
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 2000));
    WriteMusicFile("Song.lrc", "[00:00.50]new text\n");
    ASSERT_EQ(0, Open(&session, "Song.mp3"));
    EXPECT_EQ(Lines{"new text"}, ListLines(session.window));
    // This report is needed before the next one: 600 on its own would be a move back from 2000 and
    // select nothing. After 0 it is a move forward past the start time of 500.
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 0)) << "a move back from 2000";
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 600));
    EXPECT_EQ(0, ListSelection(session.window));
    StopPlugin(&session);
}

// A hand-edited LyricsPath without its final backslash names the folder itself, as the
// settings dialog stores it: never a prefix that runs into the lyrics file's name.
TEST(Lyrics, ALyricsFolderWithoutItsFinalBackslashIsThatFolder) {
    RUN_IN_FRESH_HOST_FOLDER();
    CreateDirectoryA((HostFolderPath() + "music").c_str(), nullptr);
    CreateDirectoryA((HostFolderPath() + "music\\lyrics").c_str(), nullptr);
    CreateDirectoryA((HostFolderPath() + "Lyrics").c_str(), nullptr);
    WriteHostFile("music\\lyrics\\Song.txt", "relative folder\n");
    WriteHostFile("Lyrics\\Song.txt", "absolute folder\n");
    // Where the path used as a plain prefix would look instead.
    WriteHostFile("music\\lyricsSong.txt", "prefix of the name\n");
    WriteHostFile("LyricsSong.txt", "prefix of the name\n");
    const std::string absolute = HostFolderPath() + "Lyrics";
    // The last value of each row is the saved form: the missing backslash is added to the setting
    // itself, so the next start reads the complete folder path.
    ExpectFolderCases({{".\\lyrics", "relative folder", ".\\lyrics\\"},
                       {absolute, "absolute folder", absolute + "\\"}});
}

}  // namespace
