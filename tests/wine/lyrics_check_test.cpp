// lyrics-check.exe against the plugin's own load of the same sample: the same lines,
// and each time the one at which the plugin highlights the line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host_folder.h"

namespace {

constexpr uint32_t kStream = 3;

// lyrics-check.exe and the samples lie beside the test program, in the build and in
// the test pack alike.
std::string BesideTests(const std::string& name) {
    const std::string dll = PluginDllPath();
    return dll.substr(0, dll.find_last_of('\\') + 1) + name;
}

// Runs lyrics-check.exe on the file and returns what it printed; *exitCode its status.
std::string RunLyricsCheck(const std::string& file, DWORD* exitCode) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return "";
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    std::string command =
        "\"" + BesideTests("lyrics-check.exe") + "\" --lang en \"" + file + "\"";
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(writeEnd);
    std::string output;
    char buffer[4096];
    DWORD count;
    while (started && ReadFile(readEnd, buffer, sizeof buffer, &count, nullptr) && count > 0)
        output.append(buffer, count);
    CloseHandle(readEnd);
    *exitCode = 99;
    if (!started) return output;
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return output;
}

struct ShownLine {
    std::string text;
    int32_t timeMs;  // -1 for plain lyrics
};

// The "shown #k [at mm:ss.xx]: text" lines of the report, in order.
std::vector<ShownLine> ShownLines(const std::string& report) {
    std::vector<ShownLine> lines;
    size_t at = 0;
    while ((at = report.find("shown #", at)) != std::string::npos) {
        const size_t end = report.find('\n', at);
        const std::string line = report.substr(at, end - at);
        at = end;
        unsigned index, minutes, seconds, hundredths;
        int used = 0;
        ShownLine shown{"", -1};
        if (sscanf(line.c_str(), "shown #%u at %u:%u.%u: %n", &index, &minutes, &seconds,
                   &hundredths, &used) == 4 && used > 0) {
            shown.timeMs = static_cast<int32_t>(minutes * 60000 + seconds * 1000 + hundredths * 10);
        } else if (sscanf(line.c_str(), "shown #%u: %n", &index, &used) != 1 || used == 0) {
            continue;
        }
        shown.text = line.substr(used);
        if (!shown.text.empty() && shown.text.back() == '\r') shown.text.pop_back();
        lines.push_back(shown);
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
    const std::string report = RunLyricsCheck(HostFolderPath() + name, &exitCode);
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

}  // namespace
