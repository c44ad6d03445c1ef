// lyrics-check.exe against the plugin's own load of the same sample: the same lines,
// and each time the one at which the plugin highlights the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host_folder.h"
#include "../../plugin/line_tracker.h"
#include "../support/named_cases.h"

namespace {

using test_support::operator<<;

constexpr uint32_t kStream = 3;

// lyrics-check.exe and the samples lie beside the test program, in the build and in
// the test pack alike.
std::string BesideTests(const std::string& name) {
    const std::string dll = PluginDllPath();
    return dll.substr(0, dll.find_last_of('\\') + 1) + name;
}

// Starts lyrics-check.exe with the arguments as a user types them, in UTF-16, its
// output and errors to a pipe whose read end is *output.
bool StartLyricsCheck(const std::wstring& arguments, DWORD creationFlags, PROCESS_INFORMATION* process,
                      HANDLE* output) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE writeEnd;
    if (!CreatePipe(output, &writeEnd, &inherit, 0)) return false;
    SetHandleInformation(*output, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    std::wstring command = L"\"" + AnsiToWide(BesideTests("lyrics-check.exe")) + L"\" --lang en " + arguments;
    *process = {};
    const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, creationFlags, nullptr,
                                        nullptr, &startup, process);
    CloseHandle(writeEnd);
    if (!started) CloseHandle(*output);
    return started;
}

// Everything written to the pipe until its last writer ends.
std::string ReadToEnd(HANDLE output) {
    std::string text;
    char buffer[4096];
    DWORD count;
    while (ReadFile(output, buffer, sizeof buffer, &count, nullptr) && count > 0) text.append(buffer, count);
    CloseHandle(output);
    return text;
}

// What the pipe holds now, without waiting for its writers to end: a console of the
// program's own can hold the write end after the program ended.
std::string ReadWritten(HANDLE output) {
    std::string text;
    char buffer[4096];
    DWORD available = 0, count = 0;
    while (PeekNamedPipe(output, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
           ReadFile(output, buffer, sizeof buffer, &count, nullptr) && count > 0)
        text.append(buffer, count);
    CloseHandle(output);
    return text;
}

DWORD ExitCodeOf(PROCESS_INFORMATION* process) {
    DWORD exitCode = 99;
    WaitForSingleObject(process->hProcess, INFINITE);
    GetExitCodeProcess(process->hProcess, &exitCode);
    CloseHandle(process->hProcess);
    CloseHandle(process->hThread);
    return exitCode;
}

// Runs lyrics-check.exe with the arguments and returns what it printed; *exitCode its status.
std::string RunLyricsCheck(const std::wstring& arguments, DWORD* exitCode) {
    PROCESS_INFORMATION process;
    HANDLE output;
    *exitCode = 99;
    if (!StartLyricsCheck(arguments, 0, &process, &output)) return "";
    const std::string text = ReadToEnd(output);
    *exitCode = ExitCodeOf(&process);
    return text;
}

std::string RunLyricsCheck(const std::string& arguments, DWORD* exitCode) {
    return RunLyricsCheck(AnsiToWide(arguments), exitCode);
}

struct ShownLine {
    std::string text;
    int32_t timeMs;  // -1 for plain lyrics
};

// The "shown #k [at mm:ss.xx]: text" lines of the report, in order.
// "mm:ss.xx" or, in the wide reading, "mm:ss.xxx".
int32_t TimeOf(unsigned minutes, unsigned seconds, const char* fraction) {
    const size_t digits = strspn(fraction, "0123456789");
    const int32_t value = static_cast<int32_t>(strtoul(std::string(fraction, digits).c_str(), nullptr, 10));
    return static_cast<int32_t>(minutes * 60000 + seconds * 1000) + (digits == 3 ? value : value * 10);
}

// The "shown #k [at mm:ss.xx]: text" lines of the report, in list order (the wide
// reading reports them in file order); k counts from 1.
std::vector<ShownLine> ShownLines(const std::string& report) {
    std::vector<ShownLine> lines;
    size_t at = 0;
    while ((at = report.find("shown #", at)) != std::string::npos) {
        const size_t end = report.find('\n', at);
        const std::string line = report.substr(at, end - at);
        at = end;
        unsigned index, minutes, seconds;
        char fraction[8];
        int used = 0;
        ShownLine shown{"", -1};
        if (sscanf(line.c_str(), "shown #%u at %u:%u.%7[0-9]: %n", &index, &minutes, &seconds,
                   fraction, &used) == 4 && used > 0) {
            shown.timeMs = TimeOf(minutes, seconds, fraction);
        } else if (sscanf(line.c_str(), "shown #%u: %n", &index, &used) != 1 || used == 0) {
            continue;
        }
        if (index == 0) continue;
        shown.text = line.substr(used);
        if (!shown.text.empty() && shown.text.back() == '\r') shown.text.pop_back();
        if (lines.size() < index) lines.resize(index);
        lines[index - 1] = shown;
    }
    return lines;
}

class LyricsCheckOnSample : public ::testing::TestWithParam<const char*> {};

TEST_P(LyricsCheckOnSample, PrintsWhatTheWindowShowsAndWhenEachLineLightsUp) {
    RUN_IN_FRESH_HOST_FOLDER();
    const std::string name = GetParam();
    const std::string sample = BesideTests("samples\\" + name);
    ASSERT_TRUE(CopyFileA(sample.c_str(), (HostFolderPath() + name).c_str(), FALSE)) << sample;
    DWORD exitCode;
    const std::string report = RunLyricsCheck("\"" + HostFolderPath() + name + "\"", &exitCode);
    EXPECT_EQ(0u, exitCode) << report;
    const std::vector<ShownLine> shown = ShownLines(report);
    ASSERT_FALSE(shown.empty()) << report;

    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    const std::string track = HostFolderPath() + name.substr(0, name.rfind('.')) + ".mp3";
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, track.c_str()));
    std::vector<std::string> texts;
    for (const ShownLine& line : shown) texts.push_back(line.text);
    EXPECT_EQ(texts, ListLines(session.window)) << report;

    // The samples' times rise: just before each the line before stays lit, at it the
    // line lights up.
    for (size_t i = 0; i < shown.size(); ++i) {
        const int32_t time = shown[i].timeMs;
        if (time < 0) {
            EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 60000));
            EXPECT_EQ(-1, ListSelection(session.window)) << "plain lyrics light nothing up";
            break;
        }
        EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, time - 1));
        EXPECT_EQ(static_cast<int>(i) - 1, ListSelection(session.window)) << "just before " << time;
        EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, time));
        EXPECT_EQ(static_cast<int>(i), ListSelection(session.window)) << "at " << time;
    }
    StopPlugin(&session);
}

INSTANTIATE_TEST_SUITE_P(Samples, LyricsCheckOnSample,
                         ::testing::Values("sakura.lrc", "sakura-utf16.lrc", "sakura-utf8.lrc",
                                           "sakura-utf8bom.lrc", "hoshi.txt"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-' || c == '.') c = '_';
                             return name;
                         });

// lyrics-check.exe TRACK against the DLL's own lookup of the same folder: the same
// file chosen, the same lines shown, in every row.
struct LookupRow {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // in the music folder
    const char* lyricsPath;
    bool holdLrc;       // another program holds song.lrc open
    const char* uses;   // the file the plugin uses, in the music folder; null for none
    DWORD exitCode;
};

constexpr char kFolder[] = "<folder>";
constexpr char kOverTheLimit[] = "<64 MiB and 1 byte>";

void MakeMusicFile(const std::string& name, const std::string& bytes) {
    if (bytes == kFolder) {
        CreateDirectoryA(TrackPath(name).c_str(), nullptr);
        return;
    }
    WriteMusicFile(name, bytes == kOverTheLimit ? "" : bytes);
    if (bytes != kOverTheLimit) return;
    HANDLE file = CreateFileA(TrackPath(name).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER size;
    size.QuadPart = (64 << 20) + 1;
    EXPECT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
}

// The value of the report's line "the plugin uses: PATH", or "" when it has none.
std::string UsedFile(const std::string& report) {
    const std::string label = "the plugin uses: ";
    const size_t at = report.find(label);
    if (at == std::string::npos) return "";
    const size_t end = report.find_first_of("\r\n", at);
    return report.substr(at + label.size(), end - at - label.size());
}

class LyricsCheckTrack : public ::testing::TestWithParam<LookupRow> {};

TEST_P(LyricsCheckTrack, ChoosesTheFileThePluginShows) {
    RUN_IN_FRESH_HOST_FOLDER();
    const LookupRow& row = GetParam();
    CreateDirectoryA((HostFolderPath() + "music").c_str(), nullptr);
    for (const auto& file : row.files) MakeMusicFile(file.first, file.second);
    SettingsText settings;
    settings.lyricsPath = row.lyricsPath;
    WriteHostFile(kSettingsFile, settings.Text());
    HeldByHelper holder;
    if (row.holdLrc) {
        ASSERT_TRUE(StartHolding("--hold-file \"" + TrackPath("song.lrc") + "\"", &holder));
    }

    DWORD exitCode;
    const std::string report = RunLyricsCheck(
        "--settings \"" + HostFolderPath() + kSettingsFile + "\" \"" + TrackPath("song.mp3") + "\"", &exitCode);
    EXPECT_EQ(row.exitCode, exitCode) << report;
    const std::string folder = HostFolderPath() + "music\\" + row.lyricsPath;
    EXPECT_EQ(row.uses ? folder + row.uses : "", UsedFile(report)) << report;

    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, TrackPath("song.mp3").c_str()));
    std::vector<std::string> texts;
    for (const ShownLine& line : ShownLines(report)) texts.push_back(line.text);
    EXPECT_EQ(texts, ListLines(session.window)) << report;
    StopPlugin(&session);
    if (row.holdLrc) {
        EXPECT_EQ(0u, StopHolding(&holder));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LyricsCheckTrack,
    ::testing::Values(
        LookupRow{"TimedOnly", {{"song.lrc", "[00:01.00]朝\r\n"}}, ".\\", false, "song.lrc", 0},
        LookupRow{"PlainOnly", {{"song.txt", "夜\r\n[00:01.00]b\r\n"}}, ".\\", false, "song.txt", 0},
        LookupRow{"AnEmptyLrcHidesTheTxt", {{"song.lrc", ""}, {"song.txt", "夜\r\n"}}, ".\\", false,
                  "song.lrc", 1},
        LookupRow{"Neither", {}, ".\\", false, nullptr, 3},
        LookupRow{"LrcHeldOpenByAnotherProgram", {{"song.lrc", "[00:01.00]a\r\n"}, {"song.txt", "b\r\n"}},
                  ".\\", true, "song.txt", 0},
        LookupRow{"LrcHeldOpenAndNoTxt", {{"song.lrc", "[00:01.00]a\r\n"}}, ".\\", true, nullptr, 6},
        LookupRow{"LrcOverTheSizeLimit", {{"song.lrc", kOverTheLimit}, {"song.txt", "b\r\n"}}, ".\\", false,
                  "song.txt", 0},
        LookupRow{"LrcIsAFolder", {{"song.lrc", kFolder}, {"song.txt", "b\r\n"}}, ".\\", false, "song.txt", 0},
        LookupRow{"LyricsFolderInsideTheTracks",
                  {{"lyrics", kFolder}, {"lyrics\\song.lrc", "[00:02.00]c\r\n"}, {"song.txt", "b\r\n"}},
                  ".\\lyrics\\", false, "song.lrc", 0}),
    CaseName());

// A track named in Hangul in a Hangul folder reaches lyrics-check's command line as
// "??\\??.mp3", as it reaches the plugin: both find the real one's lyrics.
TEST(LyricsCheckTrack, FindsTheRealFileOfANameCodePage932CannotHold) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteRealMusicFile(L"\uB178\uB798\\\uC0AC\uB791.mp3", "");                   // 노래\사랑.mp3
    WriteRealMusicFile(L"\uB178\uB798\\\uC0AC\uB791.lrc", "[00:01.00]一行目\r\n");  // 노래\사랑.lrc
    const std::string track = PlayerAnsiPath(WideMusicFolder() + L"\uB178\uB798\\\uC0AC\uB791.mp3");
    ASSERT_EQ(TrackPath("??\\??.mp3"), track);

    DWORD exitCode;
    const std::string report = RunLyricsCheck("\"" + track + "\"", &exitCode);
    EXPECT_EQ(0u, exitCode) << report;
    EXPECT_EQ(TrackPath("??\\.\\??.lrc"), UsedFile(report)) << "the real name, in code page 932\n" << report;
    std::vector<std::string> texts;
    for (const ShownLine& line : ShownLines(report)) texts.push_back(line.text);
    EXPECT_EQ(std::vector<std::string>{"一行目"}, texts) << report;
}

// A lyrics file of 258 characters beside its track: ".\\" makes the name the plugin
// opens 260 characters long, so neither finds it.
TEST(LyricsCheckTrackLimits, TheDotFolderCountsTowardsThePathLimit) {
    RUN_IN_FRESH_HOST_FOLDER();
    const std::string music = HostFolderPath() + "music\\";
    const std::string folder = music + std::string(258 - music.size() - 9, 'd') + "\\";
    ASSERT_TRUE(CreateDirectoryA(music.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string track = folder + "song.mp3";
    ASSERT_EQ(258u, (folder + "song.lrc").size());
    FILE* lyrics = fopen((folder + "song.lrc").c_str(), "wb");
    ASSERT_NE(nullptr, lyrics);
    fputs("[00:01.00]a\r\n", lyrics);
    fclose(lyrics);

    DWORD exitCode;
    const std::string report = RunLyricsCheck("\"" + track + "\"", &exitCode);
    EXPECT_EQ(7u, exitCode) << report;
    EXPECT_NE(std::string::npos,
              report.find(folder + ".\\song.lrc: the path is too long (260 characters; at most 259)"))
        << report;
    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, track.c_str()));
    EXPECT_TRUE(ListLines(session.window).empty());
    StopPlugin(&session);
}

// cmd leaves wildcards to the program; a file held open by another program is named so.
TEST(LyricsCheckFiles, ExpandsWildcardsAndNamesAFileHeldOpen) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("a1.lrc", "[00:01.00]a\r\n");
    WriteMusicFile("a2.lrc", "[00:01.00]b\r\n");
    WriteMusicFile("b.lrc", "[00:01.00]c\r\n");
    DWORD exitCode;
    std::string report = RunLyricsCheck("\"" + TrackPath("a*.lrc") + "\"", &exitCode);
    EXPECT_EQ(0u, exitCode) << report;
    EXPECT_EQ(0u, report.find(TrackPath("a1.lrc") + "\r\n")) << report;
    EXPECT_NE(std::string::npos, report.find("\n" + TrackPath("a2.lrc") + "\r\n")) << report;
    EXPECT_EQ(std::string::npos, report.find("b.lrc")) << report;

    HeldByHelper holder;
    ASSERT_TRUE(StartHolding("--hold-file \"" + TrackPath("b.lrc") + "\"", &holder));
    report = RunLyricsCheck("\"" + TrackPath("b.lrc") + "\"", &exitCode);
    EXPECT_EQ(6u, exitCode) << report;
    EXPECT_EQ(TrackPath("b.lrc") +
                  "\r\n  cannot be opened (another program holds it open, or it may not be read)\r\n",
              report);
    EXPECT_EQ(0u, StopHolding(&holder));
}

// The option that has lyrics-check read strictly, as with the sixteen lines of an install
// from before (without a settings file it reads as a new install: widely).
std::string StrictReading() {
    WriteHostFile("strict.cfg", SettingsText().Text());
    return "--settings \"" + HostFolderPath() + "strict.cfg\"";
}

// A file in a fresh host folder, checked by lyrics-check.exe with the options.
std::string CheckFile(const std::string& name, const std::string& bytes, const std::string& options) {
    WriteHostFile(name, bytes);
    DWORD exitCode;
    const std::string report = RunLyricsCheck(options + " \"" + HostFolderPath() + name + "\"", &exitCode);
    EXPECT_EQ(0u, exitCode) << report;
    return report;
}

// The reports at the shown lines' times, with what the line tracker makes of them.
std::vector<Report> ReportsForTimes(const std::vector<ShownLine>& shown, bool wide) {
    std::vector<int32_t> times;
    for (const ShownLine& line : shown)
        if (line.timeMs >= 0) times.push_back(line.timeMs);
    std::vector<int64_t> positions = {-1};
    for (int32_t time : times) positions.insert(positions.end(), {time - 1, time});
    std::sort(positions.begin() + 1, positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    positions.push_back(positions.back() + 1);
    if (!times.empty()) times.push_back(6000000);
    std::vector<Report> reports;
    int32_t nextLine = 0, selection = -1;
    int64_t last = -1;
    for (int64_t position : positions) {
        const TrackerStep step =
            AdvanceTracker(times.data(), times.size(), nextLine, last, position,
                           wide ? TrackerRule::LineOfThePosition : TrackerRule::OneLinePerReport);
        nextLine = step.nextLine;
        last = position;
        if (step.highlightLine >= 0) selection = step.highlightLine;
        reports.push_back({position, selection});
    }
    return reports;
}

// The plugin, with the wide reading or not, opens the track: its list holds the report's
// shown lines, and reports at their times select as the tracker does.
void ExpectWindowAsReported(const std::string& trackPath, bool wide, const std::vector<ShownLine>& shown,
                            const std::string& report) {
    SettingsText settings;
    settings.wideTimeTags = wide ? "1" : "0";
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, trackPath.c_str()));
    std::vector<std::string> window;
    for (const std::wstring& line : ListLinesW(session.window)) window.push_back(WideToUtf8(line));
    std::vector<std::string> texts;
    for (const ShownLine& line : shown) texts.push_back(line.text);
    EXPECT_EQ(texts, window) << report;
    ExpectReports(session, kStream, ReportsForTimes(shown, wide));
    StopPlugin(&session);
}

// With --wide it reads as the plugin does with WideTimeTags at 1: the same lines in the
// list's order, each lighting up at its time.
TEST(LyricsCheck, WideReadingPrintsWhatTheWindowShowsWithTheWideSetting) {
    RUN_IN_FRESH_HOST_FOLDER();
    const std::string file = WideToUtf8(
        L"[ti:t]\r\n[offset:+100]\r\n[00:05.250][00:01.5]\u526F\u6B4C\r[1:02.34]<00:02.00>\uD55C<00:02.50>x\n"
        L"\u3000[00:03.00]\u4E09\r\n");
    const std::string report = CheckFile("Song.lrc", file, "--wide --utf8");
    const std::vector<ShownLine> shown = ShownLines(report);
    ASSERT_EQ(4u, shown.size()) << report;
    EXPECT_NE(std::string::npos, report.find("line 2: offset: every time 100 ms earlier")) << report;
    EXPECT_NE(std::string::npos, report.find("line 1: information tag (title and such): not shown: [ti:t]"))
        << report;
    EXPECT_EQ((std::vector<int32_t>{1400, 2900, 5150, 62240}),
              (std::vector<int32_t>{shown[0].timeMs, shown[1].timeMs, shown[2].timeMs, shown[3].timeMs}));
    ExpectWindowAsReported(HostFolderPath() + "Song.mp3", true, shown, report);
}

// To a pipe: code page 932 by default, one "?" for each character it lacks (a surrogate
// pair is one character), with a warning; UTF-8 with --utf8. The strict reading says
// how many lines more the wide one would show.
TEST(LyricsCheck, PipeOutputIsCodePage932OrUtf8AndTheStrictReadingCountsTheWideLines) {
    RUN_IN_FRESH_HOST_FOLDER();
    const std::wstring hangul = L"\uD55C\uAD6D\uC5B4 \U0001F600";
    const std::string file = WideToUtf8(L"[00:01.00]" + hangul + L" \u685C\n[00:02.500]x\n[1:03.00]y\n");
    const std::string report = CheckFile("Song.lrc", file, "--lang ja " + StrictReading());
    EXPECT_NE(std::string::npos, report.find("表示 1番 00:01.00: ??? ? 桜")) << Cp932ToUtf8(report);
    EXPECT_NE(std::string::npos, report.find("表せない文字が 4 文字ある")) << Cp932ToUtf8(report);
    const std::string closing = "  右クリックのメニュー「時刻タグを広く読む」で、あと 2 行表示されます\r\n";
    ASSERT_GE(report.size(), closing.size());
    EXPECT_EQ(closing, report.substr(report.size() - closing.size())) << Cp932ToUtf8(report);

    const std::string utf8 = CheckFile("Song.lrc", file, "--utf8 " + StrictReading());
    EXPECT_NE(std::string::npos, utf8.find("shown #1 at 00:01.00: " + WideToUtf8(hangul + L" \u685C")))
        << utf8;
    EXPECT_EQ(std::string::npos, utf8.find("cannot show")) << utf8;
    EXPECT_NE(std::string::npos, utf8.find(WideToUtf8(L"with 時刻タグを広く読む (read time tags widely) checked in the "
                                                         L"right-click menu, 2 more lines would show")))
        << utf8;
}

// The wide reading's second round: for each form, lyrics-check --wide prints the lines
// the window shows and the times they light up at; a file shown as plain text lights
// none.
struct WideFileCase {
    const char* name;
    const char* fileName;
    std::string bytes;
    std::vector<std::wstring> lines;
    std::vector<int32_t> times;  // empty for a list shown as plain text
};

class LyricsCheckWide : public ::testing::TestWithParam<WideFileCase> {};

TEST_P(LyricsCheckWide, PrintsWhatTheWindowShowsWithTheWideSetting) {
    RUN_IN_FRESH_HOST_FOLDER();
    const WideFileCase& c = GetParam();
    const std::string report = CheckFile(c.fileName, c.bytes, "--wide --utf8");
    const std::vector<ShownLine> shown = ShownLines(report);
    ASSERT_FALSE(shown.empty()) << report;
    std::vector<std::string> lines;
    for (const std::wstring& line : c.lines) lines.push_back(WideToUtf8(line));
    std::vector<std::string> texts;
    std::vector<int32_t> times;
    for (const ShownLine& line : shown) {
        texts.push_back(line.text);
        if (line.timeMs >= 0) times.push_back(line.timeMs);
    }
    EXPECT_EQ(lines, texts) << report;
    EXPECT_EQ(c.times, times) << report;
    ExpectWindowAsReported(HostFolderPath() + "Song.mp3", true, shown, report);
}

// 桜 一 表示 スーパー 歌 (ー before "00:05.00]" in code page 932, 81 5B); 一行目 二行目; 你好中国 风雨 in GBK.
INSTANTIATE_TEST_SUITE_P(
    Forms, LyricsCheckWide,
    ::testing::Values(
        WideFileCase{"TimedForms", "Song.lrc",
                     "[ti:t]\r\n[[00:01.00]]\x8D\xF7\r\n[00:02.00 ][00:3.5]\x88\xEA\r\n"
                     "[00:04.123456]\x95\x5C\x8E\xA6\r\n[00:05.00]\x83\x58\x81\x5B[00:05.50]\x83\x70{00:05.80}\x81\x5B\r\n"
                     "[00:06.00]\x81\x5B" "00:06.50]\x89\xCC\r\n",
                     {L"\u685C", L"\u4E00", L"\u4E00", L"\u8868\u793A", L"\u30B9\u30FC\u30D1\u30FC",
                      L"\u30FC00:06.50]\u6B4C"},
                     {1000, 2000, 3500, 4123, 5000, 6000}},
        WideFileCase{"AnLrcWithoutTimeTags", "Song.lrc",
                     "[ti:\x8D\xF7]\r\n[ar:x]\r\n\x88\xEA\x8D\x73\x96\xDA\r\n\r\n\x93\xF1\x8D\x73\x96\xDA\r\n",
                     {L"\u4E00\u884C\u76EE", L"", L"\u4E8C\u884C\u76EE"},
                     {}},
        WideFileCase{"AGbkTxt", "Song.txt", "\xC4\xE3\xBA\xC3\xD6\xD0\xB9\xFA\r\n\xB7\xE7\xD3\xEA\r\n",
                     {L"\u4F60\u597D\u4E2D\u56FD", L"\u98CE\u96E8"}, {}}),
    CaseName());

// A track without a lyrics file: the source in its tags is named, and its lines and
// times are reported as a file's are; without lyrics there either, the status is that of
// a track without a lyrics file.
TEST(LyricsCheckTrackTags, NamesTheTagSourceAndReportsItsLines) {
    struct Case {
        const char* fixture;
        const char* source;
        std::vector<int32_t> times;
        DWORD exitCode;
    };
    const Case cases[] = {
        {"mp3-uslt-lrc.mp3", "the track's tags: ID3v2 USLT, jpn, UTF-16", {1000, 2000, 3500}, 0},
        {"mp3-sylt.mp3", "the track's tags: ID3v2 SYLT, jpn, UTF-8", {1000, 2000, 3500}, 0},
        {"mp3-sjis-latin1.mp3", "the track's tags: ID3v2 USLT, jpn, Latin-1", {1000, 2000}, 0},
        {"mp3-no-lyrics.mp3", "the track's tags: no lyrics", {}, 3},
    };
    for (const Case& c : cases) {
        DWORD exitCode;
        const std::string report = RunLyricsCheck("--utf8 \"" + BesideTests("tag-fixtures\\") + c.fixture + "\"", &exitCode);
        EXPECT_EQ(c.exitCode, exitCode) << report;
        EXPECT_NE(std::string::npos, report.find(std::string(c.source) + "\r\n")) << report;
        std::vector<int32_t> times;
        for (const ShownLine& line : ShownLines(report)) times.push_back(line.timeMs);
        EXPECT_EQ(c.times, times) << report;
    }
    DWORD exitCode;
    const std::string report = RunLyricsCheck("--utf8 \"" + BesideTests("tag-fixtures\\mp3-sylt.mp3") + "\"", &exitCode);
    const std::vector<ShownLine> shown = ShownLines(report);
    ASSERT_EQ(3u, shown.size()) << report;
    EXPECT_EQ(WideToUtf8(L"\u4E8C\u884C\u76EE"), shown[1].text) << "the entries of a line joined";
}

// Names that code page 932 cannot hold, given on the command line as the user types
// them: the file itself is checked, never another that a "?" would match, and a track
// of that name gets the verdict the plugin gives when the player hands it over.
struct NameCase {
    const char* name;
    std::wstring base;
};

class LyricsCheckNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(LyricsCheckNames, AreCheckedAsTypedAndPrintedInUnicode) {
    RUN_IN_FRESH_HOST_FOLDER();
    const std::wstring& base = GetParam().base;
    const std::wstring line = L"[00:01.00]" + base + L"\r\n";
    WriteRealMusicFile(base + L".lrc", WideToUtf8(line));
    WriteRealMusicFile(base + L".mp3", "");
    // What "??.lrc" or "?情.mp3" would match as a wildcard.
    WriteRealMusicFile(L"ab.lrc", "[00:01.00]other\r\n");
    WriteRealMusicFile(L"ab.mp3", "");
    WriteRealMusicFile(L"\u60C5.lrc", "[00:01.00]other\r\n");  // 情.lrc
    const std::wstring folder = WideMusicFolder();
    const std::string shownBase = WideToUtf8(base);

    DWORD exitCode;
    std::string report = RunLyricsCheck(L"--utf8 \"" + folder + base + L".lrc\"", &exitCode);
    EXPECT_EQ(0u, exitCode) << report;
    EXPECT_EQ(0u, report.find(WideToUtf8(folder + base) + ".lrc\r\n")) << report;
    ASSERT_EQ(1u, ShownLines(report).size()) << report;
    EXPECT_EQ(shownBase, ShownLines(report)[0].text);
    EXPECT_EQ(std::string::npos, report.find("other")) << report;

    report = RunLyricsCheck(L"--utf8 \"" + folder + base + L".mp3\"", &exitCode);
    EXPECT_EQ(0u, exitCode) << report;
    EXPECT_NE(std::string::npos, report.find("track: " + WideToUtf8(folder + base) + ".mp3\r\n")) << report;
    EXPECT_EQ(WideToUtf8(folder + L".\\" + base) + ".lrc", UsedFile(report)) << report;
    EXPECT_EQ(std::string::npos, report.find("other")) << report;
    EXPECT_EQ(std::string::npos, report.find("ab.mp3")) << report;

    PluginSession session;
    ASSERT_TRUE(StartPlugin(&session));
    const std::string track = PlayerAnsiPath(folder + base + L".mp3");
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, track.c_str()));
    std::vector<std::string> window;
    for (const std::wstring& shown : ListLinesW(session.window)) window.push_back(WideToUtf8(shown));
    std::vector<std::string> texts;
    for (const ShownLine& shown : ShownLines(report)) texts.push_back(shown.text);
    EXPECT_EQ(texts, window) << report;
    StopPlugin(&session);
}

INSTANTIATE_TEST_SUITE_P(Names, LyricsCheckNames,
                         ::testing::Values(NameCase{"Hangul", L"\uC0AC\uB791"},           // 사랑
                                           NameCase{"Chinese", L"\u7231\u60C5"},          // 爱情
                                           NameCase{"Accented", L"Canci\u00F3n"}),        // Canción
                         CaseName());

// Started from Explorer, lyrics-check has a console of its own, which would close with
// it: it says so there and waits for a key. In a console it shares it never waits.
TEST(LyricsCheckConsole, WaitsForAKeyOnlyInAConsoleOfItsOwn) {
    RUN_IN_FRESH_HOST_FOLDER();
    WriteMusicFile("a.lrc", "[00:01.00]a\r\n");
    const std::wstring file = L"\"" + AnsiToWide(TrackPath("a.lrc")) + L"\"";
    PROCESS_INFORMATION process;
    HANDLE output;
    ASSERT_TRUE(StartLyricsCheck(file, CREATE_NO_WINDOW, &process, &output));
    // The report is written before the wait; the process then stays.
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(process.hProcess, 1500));
    FreeConsole();
    ASSERT_TRUE(AttachConsole(process.dwProcessId)) << GetLastError();
    HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    GetConsoleScreenBufferInfo(screen, &info);
    std::wstring shown(static_cast<size_t>(info.dwSize.X) * (info.dwCursorPosition.Y + 1), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, &shown[0], static_cast<DWORD>(shown.size()), {0, 0}, &read);
    CloseHandle(screen);
    EXPECT_NE(std::wstring::npos, shown.find(L"Press a key to close.")) << WideToUtf8(shown);
    HANDLE keys = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    INPUT_RECORD key = {};
    key.EventType = KEY_EVENT;
    key.Event.KeyEvent.bKeyDown = TRUE;
    key.Event.KeyEvent.wRepeatCount = 1;
    key.Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
    key.Event.KeyEvent.uChar.UnicodeChar = L'\r';
    DWORD written = 0;
    EXPECT_TRUE(WriteConsoleInputW(keys, &key, 1, &written));
    CloseHandle(keys);
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(process.hProcess, 20000));
    EXPECT_EQ(0u, ExitCodeOf(&process));
    // Either reading: a settings file beside the tool (the demo's host leaves one) may
    // choose the strict one.
    EXPECT_NE(std::string::npos, ReadWritten(output).find("shown #1 at 00:01.00"));

    // Still attached to that console, shared now: no wait, whatever it printed.
    ASSERT_TRUE(StartLyricsCheck(file, 0, &process, &output));
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(process.hProcess, 20000))
        << "waited in a shared console";
    EXPECT_EQ(0u, ExitCodeOf(&process));
    EXPECT_EQ(std::string::npos, ReadWritten(output).find("Press a key")) << "the prompt went to the report";
    FreeConsole();
}

// What was asked is all there is to read: the help and the version end at once, even in
// a console of their own.
TEST(LyricsCheckConsole, HelpAndVersionNeverWait) {
    for (const wchar_t* option : {L"--version", L"--help"}) {
        PROCESS_INFORMATION process;
        HANDLE output;
        ASSERT_TRUE(StartLyricsCheck(option, CREATE_NO_WINDOW, &process, &output));
        const DWORD waited = WaitForSingleObject(process.hProcess, 20000);
        EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), waited) << WideToUtf8(option) << " waited for a key";
        if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
        EXPECT_EQ(0u, ExitCodeOf(&process)) << WideToUtf8(option);
        EXPECT_EQ(std::string::npos, ReadWritten(output).find("Press a key")) << WideToUtf8(option);
    }
}


// Every fixture in both readings: lyrics-check's shown lines, index by index, are the
// DLL's list, and their times the DLL's: from a fresh start, each of the reports at a
// shown time and just before it, in rising order, lights up the line that the
// tracker's rule makes of the report's times.
struct AgreementCase {
    const char* name;
    const char* fileName;
    std::string bytes;  // the sample of that name when empty
};

void PrintTo(const AgreementCase& c, std::ostream* out) { *out << c.name; }

class LyricsCheckAgreement : public ::testing::TestWithParam<AgreementCase> {};

TEST_P(LyricsCheckAgreement, ShownLinesAreTheListAndItsTimesInBothReadings) {
    RUN_IN_FRESH_HOST_FOLDER();
    const AgreementCase& c = GetParam();
    const std::string path = HostFolderPath() + c.fileName;
    if (c.bytes.empty())
        ASSERT_TRUE(CopyFileA(BesideTests(std::string("samples\\") + c.fileName).c_str(), path.c_str(), FALSE));
    else
        WriteHostFile(c.fileName, c.bytes);
    const std::string base = std::string(c.fileName).substr(0, std::string(c.fileName).rfind('.'));
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "strict");
        DWORD exitCode;
        const std::string report =
            RunLyricsCheck((wide ? "--wide" : StrictReading()) + " --utf8 \"" + path + "\"", &exitCode);
        const std::vector<ShownLine> shown = ShownLines(report);
        size_t labels = 0;
        for (size_t at = 0; (at = report.find("shown #", at)) != std::string::npos; ++at) ++labels;
        EXPECT_EQ(labels, shown.size()) << "each place in the list once\n" << report;
        EXPECT_EQ(shown.empty() ? 1u : 0u, exitCode) << report;

        ExpectWindowAsReported(HostFolderPath() + base + ".mp3", wide, shown, report);
    }
}

// 桜 and 全角 in code page 932; 一 二 三 in UTF-8; 你好中国 (not code page 932) and 丂丂
// (81 40 81 40) in GBK; 星 in UTF-16.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, LyricsCheckAgreement,
    ::testing::Values(
        AgreementCase{"Sakura", "sakura.lrc", ""}, AgreementCase{"SakuraUtf16", "sakura-utf16.lrc", ""},
        AgreementCase{"SakuraUtf8", "sakura-utf8.lrc", ""}, AgreementCase{"SakuraUtf8Bom", "sakura-utf8bom.lrc", ""},
        AgreementCase{"Hoshi", "hoshi.txt", ""},
        AgreementCase{"StrictEdges", "Edges.lrc",
                      std::string("[ti:t]\r\n\r\n [00:00.50]x\r\n\x81\x40[00:00.70]\x91\x53\x8A\x70\r\n"
                                  "[00:02.00][00:03.00]two tags\r\n[00:01.00]back\r\n[00:04.00]one\rtwo\r\n"
                                  "[00:05.00]nul\0cut\r\n[00:06.00]\r\n[00:07.5]\r\n[00:08.00]\x8D\xF7",
                                  150)},
        AgreementCase{"Utf8Blanks", "Blanks.lrc",
                      "\xE3\x80\x80[00:01.00]\xE4\xB8\x80\n[00:02.00]\xE4\xBA\x8C\n\xEF\xBB\xBF[00:03.00]\xE4\xB8\x89\n"},
        AgreementCase{"Gbk", "Gbk.lrc",
                      "[00:01.00]\xC4\xE3\xBA\xC3\xD6\xD0\xB9\xFA\r\n\x81\x40\x81\x40\r\n[00:02.00]\x81\x40\x81\x40\r\n"},
        AgreementCase{"OffsetAndMarks", "Offset.lrc",
                      "[offset:+500]\n[00:03.00][00:01.50]a\n[00:02.00]b{00:02.50}c\n[offset:9]\n"},
        AgreementCase{"UntimedLrc", "Untimed.lrc", "[ar:x]\r\nfirst\r\n\r\nsecond\r\n"},
        AgreementCase{"Utf16Txt", "Plain.txt", std::string("\xFF\xFE\x5F\x66\r\0\n\0[\0]\0", 12)}),
    CaseName());

}  // namespace
