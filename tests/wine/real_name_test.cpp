// Tracks whose names code page 932 cannot hold. The player passes the ANSI path that
// WideCharToMultiByte(CP_ACP) gives for the real one ("??.mp3" for "사랑.mp3"); the
// lyrics beside the real track are found all the same, and the clipboard capture
// proposes and saves the real name.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_folder.h"
#include "save_dialog.h"
#include "windows_rules.h"
#include "../support/named_cases.h"

namespace {

using test_support::operator<<;

using Lines = std::vector<std::string>;

constexpr uint32_t kStream = 9;
const char kTimed[] = "[00:01.00]一行目\r\n[00:02.00]二行目\r\n";
const char kPlain[] = "平文の一行\r\n";
const Lines kTimedLines = {"一行目", "二行目"};
const Lines kPlainLines = {"平文の一行"};

// ".lrc" files hold timed lyrics, ".txt" files plain ones, others nothing.
void WriteRealFile(const std::wstring& name) {
    const std::wstring extension = name.substr(name.size() - 4);
    WriteRealMusicFile(name, extension == L".lrc" ? kTimed : extension == L".txt" ? kPlain : "");
}

std::string ReadRealFile(const std::wstring& name) {
    std::string bytes = "(missing)";
    HANDLE file = CreateFileW((WideMusicFolder() + name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[4096];
    DWORD read = 0;
    bytes.clear();
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

struct RealNameCase {
    const char* name;
    std::vector<std::wstring> files;  // in the music folder
    std::wstring track;               // the real track, in the music folder
    bool shortForm;                   // the player passes the track's short path
    bool lossless;                    // the ANSI path names the real track
    Lines shown;
    std::wstring saved;               // the file the capture proposes; empty: not tried
};

// The capture's text: the file gets these bytes under the proposed name.
const char kCaptured[] = "[00:05.00]保存した行\r\n";

// Presses the capture and confirms the name it proposes, which is expected to be the
// saved file's name without ".txt".
void ExpectCaptureSaves(const PluginSession& session, const std::wstring& saved) {
    ClipboardOwner owner;
    ASSERT_TRUE(PutTextOnClipboard(owner.window, kCaptured));
    HWND dialog = OpenSaveDialog(session);
    ASSERT_NE(nullptr, dialog);
    const std::wstring folder = saved.substr(0, saved.rfind(L'\\') + 1);
    const std::wstring proposed = saved.substr(folder.size(), saved.size() - folder.size() - 4);
    EXPECT_EQ(proposed, ProposedWideName(dialog)) << PlayerAnsiPath(ProposedWideName(dialog));
    ConfirmSave(dialog);
    SettleWindow(session.window);
    EXPECT_EQ(kCaptured, ReadRealFile(saved)) << PlayerAnsiPath(saved);
}

class RealTrackNames : public ::testing::TestWithParam<RealNameCase> {};

TEST_P(RealTrackNames, ShowTheLyricsBesideTheRealTrack) {
    RUN_IN_FRESH_HOST_FOLDER();
    const RealNameCase& c = GetParam();
    for (const std::wstring& file : c.files) ASSERT_NO_FATAL_FAILURE(WriteRealFile(file));
    std::wstring track = WideMusicFolder() + c.track;
    if (c.shortForm) {
        wchar_t shortPath[MAX_PATH];
        ASSERT_NE(0u, GetShortPathNameW(track.c_str(), shortPath, MAX_PATH));
        ASSERT_NE(track, shortPath) << "this prefix made no short name";
        track = shortPath;
    }
    const std::string playerPath = PlayerAnsiPath(track);
    ASSERT_EQ(c.lossless, AnsiToWide(playerPath) == track) << Cp932ToUtf8(playerPath);

    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, playerPath.c_str()));
    EXPECT_EQ(c.shown, ListLines(session.window)) << Cp932ToUtf8(playerPath);
    EXPECT_TRUE(WaitForShownState(session.window));
    EXPECT_EQ(c.shown.empty(), IsIconic(session.window) != FALSE);
    if (!c.saved.empty()) ExpectCaptureSaves(session, c.saved);
    StopPlugin(&session);
}

// Windows Vista refuses the listing without short names and its large fetches; the
// real name is found all the same.
TEST(RealTrackName, IsFoundWithTheListingOfWindowsVista) {
    RUN_IN_FRESH_HOST_FOLDER();
    for (const wchar_t* file : {L"사랑.mp3", L"사랑.lrc"}) ASSERT_NO_FATAL_FAILURE(WriteRealFile(file));
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_TRUE(ApplyVistaFileListing(session.plugin.module));
    const std::string playerPath = PlayerAnsiPath(WideMusicFolder() + L"사랑.mp3");
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, playerPath.c_str()));
    EXPECT_EQ(kTimedLines, ListLines(session.window));
    EXPECT_LT(0, VistaListingRefusals()) << "the listing was never asked for";
    StopPlugin(&session);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RealTrackNames,
    ::testing::Values(
        // "??.mp3"
        RealNameCase{"Hangul", {L"사랑.mp3", L"사랑.lrc", L"Song.lrc"}, L"사랑.mp3", false, false, kTimedLines,
                     L"사랑.txt"},
        // "?情.mp3"; the capture replaces the file after the overwrite question.
        RealNameCase{"SimplifiedChinese", {L"爱情.mp3", L"爱情.txt"}, L"爱情.mp3", false, false, kPlainLines,
                     L"爱情.txt"},
        // "Beyonce.mp3", by best fit
        RealNameCase{"AccentedLatin", {L"Beyoncé.mp3", L"Beyoncé.lrc"}, L"Beyoncé.mp3", false, false,
                     kTimedLines, L"Beyoncé.txt"},
        RealNameCase{"AccentedLatinFolderAndName", {L"Sigur Rós\\Hoppípolla.mp3", L"Sigur Rós\\Hoppípolla.txt"},
                     L"Sigur Rós\\Hoppípolla.mp3", false, false, kPlainLines, L"Sigur Rós\\Hoppípolla.txt"},
        // "??\Song.mp3"
        RealNameCase{"HangulFolderAsciiFile", {L"노래\\Song.mp3", L"노래\\Song.lrc"}, L"노래\\Song.mp3", false,
                     false, kTimedLines, L"노래\\Song.txt"},
        // The track itself is not there: its folder is found, its name taken as given.
        RealNameCase{"HangulFolderTrackNotThere", {L"노래\\Song.lrc"}, L"노래\\Song.mp3", false, false,
                     kTimedLines, L"노래\\Song.txt"},
        // An ASCII short path ("__~~~HT1.MP3" under Wine) that exists as given.
        RealNameCase{"ShortForm", {L"노래\\사랑.mp3", L"노래\\사랑.lrc"}, L"노래\\사랑.mp3", true, true,
                     kTimedLines, L"노래\\사랑.txt"},
        // Both are "??.mp3": no lyrics rather than another track's.
        RealNameCase{"TwoEntriesGiveTheSameName", {L"사랑.mp3", L"사랑.lrc", L"방탄.mp3", L"방탄.lrc"},
                     L"사랑.mp3", false, false, Lines{}, L""},
        RealNameCase{"NeedsNoResolving", {L"さくら.mp3", L"さくら.lrc"}, L"さくら.mp3", false, true,
                     kTimedLines, L"さくら.txt"},
        // "??.mp3" as a wildcard also finds "ab.mp3", which the player gives as itself.
        RealNameCase{"WildcardFindsAnotherName", {L"ab.mp3", L"ab.txt", L"사랑.mp3", L"사랑.lrc"}, L"사랑.mp3",
                     false, false, kTimedLines, L""},
        // "?? Song.mp3": a "?" for each UTF-16 unit of the surrogate pair.
        RealNameCase{"OutsideTheBmp", {L"\U0001F3B5 Song.mp3", L"\U0001F3B5 Song.lrc"}, L"\U0001F3B5 Song.mp3",
                     false, false, kTimedLines, L"\U0001F3B5 Song.txt"},
        // "?? Beyonce.mp3": the wildcard finds no entry, the whole folder does.
        RealNameCase{"WildcardAndBestFit", {L"사랑 Beyoncé.mp3", L"사랑 Beyoncé.txt", L"ab Beyonce.mp3"},
                     L"사랑 Beyoncé.mp3", false, false, kPlainLines, L""},
        // "??.mp3" names no entry; the wildcard's "ab.mp3" is not it.
        RealNameCase{"NoEntryGivesTheName", {L"ab.mp3", L"ab.txt"}, L"사랑.mp3", false, false, Lines{}, L""}),
    CaseName());

}  // namespace
