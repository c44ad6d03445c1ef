// Lyrics copied to the clipboard, saved through Wine's real save dialog as the track's
// lyrics file and shown at once.
#include <windows.h>

#include <commdlg.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "host_folder.h"
#include "save_dialog.h"
#include "../support/named_cases.h"

namespace {

using test_support::operator<<;

using Lines = std::vector<std::string>;

constexpr uint32_t kStream = 5;
// Milliseconds. A bound on the waits, so a hang fails the test instead of stopping the run.
constexpr DWORD kWait = 20000;
// Two lines at 1000 and 2000 ms. In code page 932 ソ ends in the byte 5C, the value of a backslash,
// so code that takes the text byte by byte would misread the end of the second line.
const char kTimed[] = "[00:01.00]一行目\r\n[00:02.00]二行目ソ\r\n";

std::string MusicFile(const std::string& name) {
    // A text that no test writes, so a file that is absent cannot pass for an empty one.
    std::string bytes = "(missing)";
    ReadHostFile("music\\" + name, &bytes);
    return bytes;
}

// Leaves the clipboard full but without text. Once SetClipboardData succeeds the system owns the
// bitmap, so it is not deleted here. A failed ASSERT leaves only this function, not the test that
// called it.
void PutPictureOnClipboard(HWND owner) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, CreateBitmap(1, 1, 1, 1, nullptr));
    CloseClipboard();
}

int32_t OpenTrack(const PluginSession& session, const std::string& name) {
    std::string track = TrackPath(name);
    return HostTrackOpen(session.plugin, kStream, track.c_str());
}

TEST(ClipboardCapture, TheProposedNameSavesTheTracksTextFileAndShowsItAtOnce) {
    RUN_IN_FRESH_HOST_FOLDER();
    ClipboardOwner owner;
    WriteMusicFile("other.txt", "");
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, OpenTrack(session, "Song.mp3"));
    // A stamped line, an empty one and a plain one, with both kinds of line end: the file must
    // keep them byte for byte, and the list shows the stamp as text because the file is a .txt.
    const std::string text = "[00:01.00]一行目\r\n\r\n平文の行ソ\n";
    ASSERT_TRUE(PutTextOnClipboard(owner.window, text));
    HWND dialog = OpenSaveDialog(session);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("Song", ProposedName(dialog));
    char folder[MAX_PATH];
    // GetFullPathNameA takes out the ".\" part but keeps the backslash at the end; the dialog's
    // folder comes without one, so it is removed below.
    GetFullPathNameA((HostFolderPath() + "music\\.\\").c_str(), sizeof folder, folder, nullptr);
    std::string expectedFolder = folder;
    if (expectedFolder.back() == '\\') expectedFolder.pop_back();
    EXPECT_EQ(expectedFolder, DialogFolder(dialog));
    ConfirmSave(dialog);
    SettleWindow(session.window);
    EXPECT_EQ(text, MusicFile("Song.txt")) << "not the clipboard's bytes";
    EXPECT_EQ((Lines{"[00:01.00]一行目", "", "平文の行ソ"}), ListLines(session.window));
    EXPECT_TRUE(WaitForShownState(session.window));
    EXPECT_TRUE(IsWindowVisible(session.window) && !IsIconic(session.window));
    StopPlugin(&session);
}

// Text that code page 932 cannot hold is saved as UTF-8 with its mark, and shown whole.
TEST(ClipboardCapture, HangulIsSavedAsUtf8WithItsMarkAndShownWhole) {
    RUN_IN_FRESH_HOST_FOLDER();
    ClipboardOwner owner;
    WriteMusicFile("Song.txt", "");
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, OpenTrack(session, "Song.mp3"));
    // One line in Hangul is enough for the whole file to become UTF-8, the second line included,
    // though code page 932 could hold that one.
    const std::wstring text = L"[00:01.00]\uD55C\uAD6D\uC5B4\r\n[00:02.00]\u6B4C\u30BD\r\n";
    ASSERT_TRUE(PutUnicodeTextOnClipboard(owner.window, text));
    HWND dialog = OpenSaveDialog(session);
    ASSERT_NE(nullptr, dialog);
    ConfirmSave(dialog, "Song.lrc");
    SettleWindow(session.window);
    EXPECT_EQ("\xEF\xBB\xBF" + WideToUtf8(text), MusicFile("Song.lrc"));
    // Read through the wide call, since the Hangul would not survive code page 932.
    EXPECT_EQ((std::vector<std::wstring>{L"\uD55C\uAD6D\uC5B4", L"\u6B4C\u30BD"}),
              ListLinesW(session.window));
    ExpectReports(session, kStream, {{0, -1}, {1000, 0}, {2000, 1}});
    StopPlugin(&session);
}

// A timed file replaces the lyrics shown; the reports then follow its times only.
TEST(ClipboardCapture, ReplacingTheShownLyricsFollowsTheNewTimes) {
    RUN_IN_FRESH_HOST_FOLDER();
    ClipboardOwner owner;
    WriteMusicFile("Song.lrc", "[00:05.00]old one\r\n[00:06.00]old two\r\n[00:07.00]old three\r\n");
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, OpenTrack(session, "Song.mp3"));
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 5500));
    ASSERT_EQ(0, ListSelection(session.window));
    ASSERT_TRUE(PutTextOnClipboard(owner.window, kTimed));
    HWND dialog = OpenSaveDialog(session);
    ASSERT_NE(nullptr, dialog);
    ConfirmSave(dialog, "Song.lrc");
    SettleWindow(session.window);
    EXPECT_EQ(kTimed, MusicFile("Song.lrc"));
    EXPECT_EQ((Lines{"一行目", "二行目ソ"}), ListLines(session.window));
    // 7000 is the old third line's time. Were the old times still in use, the selection there
    // would be 2, a line the new list lacks.
    ExpectReports(session, kStream, {{0, -1}, {1000, 0}, {2000, 1}, {7000, 1}, {8000, 1}});
    StopPlugin(&session);
}

TEST(ClipboardCapture, AnotherNameIsWrittenAndTheTrackHasNoLyricsThen) {
    RUN_IN_FRESH_HOST_FOLDER();
    ClipboardOwner owner;
    WriteMusicFile("other.txt", "");
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, OpenTrack(session, "Song.mp3"));
    ASSERT_TRUE(PutTextOnClipboard(owner.window, kTimed));
    HWND dialog = OpenSaveDialog(session);
    ASSERT_NE(nullptr, dialog);
    // A name typed without an extension gets .txt. The lookup for Song.mp3 does not find
    // Other.txt, so the reload that follows empties the list.
    ConfirmSave(dialog, "Other");
    SettleWindow(session.window);
    EXPECT_EQ(kTimed, MusicFile("Other.txt"));
    EXPECT_EQ("(missing)", MusicFile("Song.txt"));
    EXPECT_EQ(Lines{}, ListLines(session.window));
    EXPECT_TRUE(WaitForShownState(session.window));
    EXPECT_TRUE(IsIconic(session.window)) << "a track without lyrics minimises the window";
    StopPlugin(&session);
}

// While the dialog is up the clipboard is closed: another program can use it. A
// cancel writes nothing and reloads nothing.
TEST(ClipboardCapture, AnotherProgramUsesTheClipboardWhileTheDialogIsUpAndCancelKeepsAll) {
    RUN_IN_FRESH_HOST_FOLDER();
    ClipboardOwner owner;
    WriteMusicFile("Song.lrc", kTimed);
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, OpenTrack(session, "Song.mp3"));
    EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 1500));
    ASSERT_TRUE(PutTextOnClipboard(owner.window, "new lyrics\r\n"));
    HWND dialog = OpenSaveDialog(session);
    ASSERT_NE(nullptr, dialog);
    // A process of its own, because a clipboard held open by one window refuses OpenClipboard to
    // another. It runs while the dialog is still up.
    HANDLE other = StartHelperProcess("--use-clipboard from-another-program");
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(other, kWait));
    // Not 0, so a failed GetExitCodeProcess does not read as success.
    DWORD exitCode = 99;
    GetExitCodeProcess(other, &exitCode);
    CloseHandle(other);
    EXPECT_EQ(0u, exitCode) << "another program could not use the clipboard";
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, kWait));
    SettleWindow(session.window);
    EXPECT_EQ(kTimed, MusicFile("Song.lrc"));
    EXPECT_EQ("(missing)", MusicFile("Song.txt"));
    EXPECT_EQ((Lines{"一行目", "二行目ソ"}), ListLines(session.window));
    EXPECT_EQ(0, ListSelection(session.window)) << "a reload would have cleared the highlight";
    StopPlugin(&session);
}

struct EmptyCase {
    const char* name;
    bool picture;
};

class ClipboardWithoutText : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(ClipboardWithoutText, ShowsTheMessageAndLeavesTheClipboardUsable) {
    RUN_IN_FRESH_HOST_FOLDER();
    ClipboardOwner owner;
    if (GetParam().picture) {
        PutPictureOnClipboard(owner.window);
    } else {
        ASSERT_TRUE(OpenClipboard(owner.window));
        EmptyClipboard();
        CloseClipboard();
    }
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    // Posted, not sent, so that the test is free to look for the box the command opens and to
    // close it.
    PostMessageA(session.window, WM_COMMAND, kSaveCommand, 0);
    HWND box = nullptr;
    EXPECT_TRUE(ErrorBoxIsShown(session.window, "クリップボードが空っぽです。", &box));
    // Tried while the box is still up: OpenClipboard would fail if the plugin had kept the
    // clipboard open.
    EXPECT_TRUE(PutTextOnClipboard(owner.window, "usable")) << "the clipboard was left open";
    if (box) CloseBox(box);
    EXPECT_EQ(nullptr, WaitForOwnedDialog(session.window, 200)) << "a save dialog opened";
    StopPlugin(&session);
}

INSTANTIATE_TEST_SUITE_P(Clipboards, ClipboardWithoutText,
                         ::testing::Values(EmptyCase{"Empty", false}, EmptyCase{"PictureOnly", true}),
                         CaseName());

// Files and folders alike, without "." and "..". The set makes the order in which Windows lists
// them irrelevant. A folder that cannot be searched gives an empty set, which no row expects.
std::set<std::string> MusicFolderNames() {
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((HostFolderPath() + "music\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (strcmp(found.cFileName, ".") != 0 && strcmp(found.cFileName, "..") != 0) names.insert(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// Something in the way of the save to music\Song.txt; returns a handle the test closes
// at its end, or null.
using Obstacle = HANDLE (*)();

struct InTheWayCase {
    const char* name;
    // The row of 257 characters works it out: "music\.\Song.lrc" has 16 characters and sizeof
    // counts one more for the terminator, so 259 - 17 + 1 = 243. Then 243 + 16 = 259, the longest
    // path MAX_PATH allows, and music\Song.txt comes to 243 + 14 = 257.
    size_t hostFolderLength;  // 0: any
    bool typesFullPath;       // else the proposed name is confirmed
    Obstacle obstacle;
    std::set<std::string> namesAfter;  // in the music folder
    bool saved;                        // else an error box names the file
};

class ClipboardSaveInTheWay : public ::testing::TestWithParam<InTheWayCase> {};

// The save goes through a temporary file of the plugin's own where it can, writes the
// file in place where it cannot, and says so when neither works; no file of the user's
// is touched on the way and no temporary file is left behind.
TEST_P(ClipboardSaveInTheWay, WritesTheFileOrSaysSo) {
    RUN_IN_FRESH_HOST_FOLDER_OF_LENGTH(GetParam().hostFolderLength);
    ClipboardOwner owner;
    WriteMusicFile("other.txt", "the user's own\r\n");
    // Set up before the plugin starts, so even its first look at the track meets it.
    HANDLE held = GetParam().obstacle();
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, OpenTrack(session, "Song.mp3"));
    ASSERT_TRUE(PutTextOnClipboard(owner.window, kTimed));
    HWND dialog = OpenSaveDialog(session);
    ASSERT_NE(nullptr, dialog);
    const std::string target = TrackPath("Song.txt");
    ConfirmSave(dialog, GetParam().typesFullPath ? target.c_str() : nullptr);
    if (GetParam().saved) {
        SettleWindow(session.window);
        EXPECT_EQ(nullptr, WaitForOwnedDialog(session.window, 200)) << "a box after a save that worked";
    } else {
        HWND box = nullptr;
        EXPECT_TRUE(ErrorBoxIsShown(session.window, "歌詞を保存できませんでした:\r\n" + target, &box));
        if (box) CloseBox(box);
        SettleWindow(session.window);
    }
    // Only now may the obstacle go: released earlier, it would let the save through. Null for the
    // rows that hold nothing.
    if (held) CloseHandle(held);
    EXPECT_EQ(GetParam().saved ? kTimed : "the old text\r\n", MusicFile("Song.txt"));
    EXPECT_EQ("the user's own\r\n", MusicFile("other.txt"));
    // The whole folder is compared, so a temporary file left behind fails the row even when the
    // text was saved.
    EXPECT_EQ(GetParam().namesAfter, MusicFolderNames());
    // The file is held from reading too, so only a saved file shows.
    if (GetParam().saved) {
        EXPECT_EQ((Lines{"[00:01.00]一行目", "[00:02.00]二行目ソ"}), ListLines(session.window));
    }
    StopPlugin(&session);
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, ClipboardSaveInTheWay,
    ::testing::Values(
        InTheWayCase{"UsersFileNamedLikeATemporaryOne", 0, false,
                     [] {
                         WriteMusicFile("Song.txt.tmp", "the user's own\r\n");
                         return HANDLE{};
                     },
                     {"Song.txt", "Song.txt.tmp", "other.txt"}, true},
        InTheWayCase{"FolderNamedLikeATemporaryFile", 0, false,
                     [] {
                         // CreateDirectoryA makes one level at a time, so the parent comes first;
                         // if it exists already, the call fails without harm.
                         CreateDirectoryA((HostFolderPath() + "music").c_str(), nullptr);
                         CreateDirectoryA(TrackPath("Song.txt.tmp").c_str(), nullptr);
                         return HANDLE{};
                     },
                     {"Song.txt", "Song.txt.tmp", "other.txt"}, true},
        // music\Song.txt is 257 characters long (the lookup's music\.\Song.lrc is 259): no
        // temporary name beside it fits.
        InTheWayCase{"PathOf257Characters", 259 - sizeof "music\\.\\Song.lrc" + 1, false, [] { return HANDLE{}; },
                     {"Song.txt", "other.txt"}, true},
        // Held open for reading only: neither a replace nor a write in place can be done.
        InTheWayCase{"FileHeldByAnotherProgram", 0, false,
                     [] {
                         WriteMusicFile("Song.txt", "the old text\r\n");
                         // FILE_SHARE_READ without write or delete sharing makes Windows refuse
                         // others an open for writing and a replace as long as this handle lives.
                         return CreateFileA(TrackPath("Song.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                     },
                     {"Song.txt", "other.txt"}, false}),
    CaseName());

// Resolves "." parts, so that a path built by TrackPath compares equal to the folder the dialog
// reports.
std::string FullPath(const std::string& path) {
    char full[MAX_PATH] = "";
    GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return full;
}

// Void because ASSERT_TRUE needs it; a failure returns only to the caller, so the tests check
// session.window before they go on.
void StartWithLyricsFolder(const char* lyricsPath, PluginSession* session) {
    SettingsText settings;
    settings.lyricsPath = lyricsPath;
    ASSERT_TRUE(StartPluginWithSettings(settings, session));
}

// The dialog opens in the track's own lyrics folder, made when it is missing, never in
// the folder of the track saved before.
TEST(ClipboardCapture, SavesInTheTracksOwnLyricsFolderMadeWhenMissing) {
    RUN_IN_FRESH_HOST_FOLDER();
    ClipboardOwner owner;
    // Parents first, as each call makes one level. A has its lyrics folder, B does not: the second
    // save needs it made.
    for (const char* folder : {"", "A", "A\\lyrics", "B"}) CreateDirectoryA(TrackPath(folder).c_str(), nullptr);
    PluginSession session;
    StartWithLyricsFolder(".\\lyrics\\", &session);
    ASSERT_NE(nullptr, session.window);
    ASSERT_EQ(0, OpenTrack(session, "A\\Song.mp3"));
    ASSERT_TRUE(PutTextOnClipboard(owner.window, "album A\r\n"));
    HWND dialog = OpenSaveDialog(session);
    ASSERT_NE(nullptr, dialog);
    ConfirmSave(dialog);
    SettleWindow(session.window);
    ASSERT_EQ("album A\r\n", MusicFile("A\\lyrics\\Song.txt"));

    // The same file name in another folder: a dialog that kept the folder of the last save would
    // write over album A's Song.txt.
    ASSERT_EQ(0, OpenTrack(session, "B\\Song.mp3"));
    ASSERT_TRUE(PutTextOnClipboard(owner.window, "album B\r\n"));
    dialog = OpenSaveDialog(session);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(FullPath(TrackPath("B\\lyrics")), DialogFolder(dialog));
    EXPECT_EQ("Song", ProposedName(dialog));
    ConfirmSave(dialog);
    SettleWindow(session.window);
    EXPECT_EQ("album A\r\n", MusicFile("A\\lyrics\\Song.txt")) << "another album's file was overwritten";
    EXPECT_EQ("album B\r\n", MusicFile("B\\lyrics\\Song.txt"));
    EXPECT_EQ(Lines{"album B"}, ListLines(session.window));
    StopPlugin(&session);
}

TEST(ClipboardCapture, ALyricsFolderThatCannotBeMadeIsNamedAndNoDialogOpens) {
    RUN_IN_FRESH_HOST_FOLDER();
    ClipboardOwner owner;
    WriteMusicFile("lyrics", "a file where the folder would be");
    PluginSession session;
    StartWithLyricsFolder(".\\lyrics\\", &session);
    ASSERT_NE(nullptr, session.window);
    ASSERT_EQ(0, OpenTrack(session, "Song.mp3"));
    ASSERT_TRUE(PutTextOnClipboard(owner.window, "lyrics\r\n"));
    PostMessageA(session.window, WM_COMMAND, kSaveCommand, 0);
    HWND box = nullptr;
    EXPECT_TRUE(ErrorBoxIsShown(session.window, "歌詞フォルダを作れませんでした:\r\n" + TrackPath("lyrics\\"), &box));
    if (box) CloseBox(box);
    EXPECT_EQ(nullptr, WaitForOwnedDialog(session.window, 200)) << "a save dialog opened";
    EXPECT_EQ("a file where the folder would be", MusicFile("lyrics"));
    StopPlugin(&session);
}

// Shared between the test and the host thread: the test sets stop, the thread counts calls, and
// both are atomic because the other side reads them meanwhile. The session is only pointed to, so
// it must outlive the thread.
struct HostCaller {
    const PluginSession* session;
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
};

DWORD WINAPI CallBackInALoop(void* parameter) {
    auto* caller = static_cast<HostCaller*>(parameter);
    std::string track = TrackPath("Song.mp3");
    // Positions go up by 100 and wrap at 3000, so one round is an open followed by 30 reports from
    // 0 to 2900, past both stamps of kTimed.
    for (int64_t position = 0; !caller->stop; position += 100) {
        if (position % 3000 == 0) HostTrackOpen(caller->session->plugin, kStream, track.c_str());
        HostTrackProgress(caller->session->plugin, kStream, position % 3000);
        ++caller->calls;
    }
    return 0;
}

// Saves and reloads while another host thread opens the track and reports positions in
// a loop: both go on, and neither waits for the other for ever.
TEST(ClipboardCapture, ReloadsWhileTheHostKeepsCallingBack) {
    RUN_IN_FRESH_HOST_FOLDER();
    ClipboardOwner owner;
    WriteMusicFile("Song.lrc", kTimed);
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, OpenTrack(session, "Song.mp3"));
    HostCaller caller;
    caller.session = &session;
    HANDLE thread = CreateThread(nullptr, 0, CallBackInALoop, &caller, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    ASSERT_TRUE(PutTextOnClipboard(owner.window, kTimed));
    for (int save = 0; save < 3; ++save) {
        HWND dialog = OpenSaveDialog(session);
        ASSERT_NE(nullptr, dialog) << "save " << save;
        ConfirmSave(dialog, "Song.lrc");
        SettleWindow(session.window);
    }
    // Read before stop is set; it counts from the start of the thread, and above 0 means that its
    // calls did get through.
    int callsDuringSaves = caller.calls;
    caller.stop = true;
    // The thread must be over before StopPlugin below, because it calls into the plugin; the
    // bounded wait turns a deadlock into a failure.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, kWait)) << "the host's thread got stuck";
    CloseHandle(thread);
    EXPECT_GT(callsDuringSaves, 0);
    EXPECT_EQ((Lines{"一行目", "二行目ソ"}), ListLines(session.window));
    StopPlugin(&session);
}

}  // namespace
