// Times the plugin's two callbacks that talk to the lyrics window, under Wine and with
// the window shown, each against the least its work must cost, measured in the same run:
//   - TrackOpen of a timed lyrics file of 100 and of 5,000 lines, against as many bare
//     cross-thread round trips to the lyrics window (WM_NULL) as the file has lines,
//     plus reading the file (CreateFile, ReadFile);
//   - a TrackProgress report that highlights a line, against two bare round trips.
// The plugin takes this program's folder as the host's folder: run it from a copy in
// a temporary folder (benchmarks/wine/run-wine-timing.sh does).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "plugin_host.h"

namespace {

constexpr uint32_t kStreamId = 1;
constexpr int64_t kLineSpacingMs = 1000;
constexpr double kOpenGoal = 1.3;
constexpr double kReportGoal = 1.2;

double Microseconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end) {
    static const double ticksPerMicrosecond = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return frequency.QuadPart / 1e6;
    }();
    return (end.QuadPart - start.QuadPart) / ticksPerMicrosecond;
}

// Waits, untimed, until the window thread has painted what the last call left to
// paint, as it does between the player's reports: that paint runs on the window
// thread, and the host's next call would otherwise wait for it. A sent message is
// handled only once the thread is back in its message loop.
void Settle(HWND window) {
    Sleep(2);
    while (GetUpdateRect(window, nullptr, FALSE)) Sleep(1);
    SendMessageA(window, WM_NULL, 0, 0);
}

template <typename Work>
double TimeOnce(HWND window, Work work) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    Settle(window);
    return Microseconds(start, end);
}

double Median(std::vector<double> samples) {
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

// A timed lyrics file in code page 932 with CR LF line ends; line i starts at i seconds.
std::string TimedLyricsText(int lineCount) {
    std::string text;
    for (int i = 0; i < lineCount; ++i) {
        int64_t ms = i * kLineSpacingMs;
        char line[96];
        snprintf(line, sizeof line, "[%02d:%02d.%02d]計測用の歌詞　%d 行目の言葉\r\n",
                 static_cast<int>(ms / 60000), static_cast<int>(ms / 1000 % 60),
                 static_cast<int>(ms / 10 % 100), i);
        text += line;
    }
    return text;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}

// What the plugin must do at least to read a lyrics file.
void ReadWholeFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD size = GetFileSize(file, nullptr);
    std::vector<char> bytes(size);
    DWORD read;
    ReadFile(file, bytes.data(), size, &read, nullptr);
    CloseHandle(file);
}

void BareRoundTrips(HWND window, int count) {
    for (int i = 0; i < count; ++i) SendMessageA(window, WM_NULL, 0, 0);
}

struct Comparison {
    std::string what;
    double measuredUs, floorUs, goal;
    double Ratio() const { return measuredUs / floorUs; }
    bool MeetsGoal() const { return Ratio() <= goal; }
};

struct Session {
    LoadedPlugin plugin;
    HWND window;
};

// A track named after its lyrics file in this program's folder.
struct TimingTrack {
    int lineCount;
    std::string trackPath, lyricsPath;
};

bool MakeTrack(int lineCount, TimingTrack* track) {
    std::string base = ExecutableFolder() + "timing-" + std::to_string(lineCount);
    *track = {lineCount, base + ".mp3", base + ".lrc"};
    return WriteBytes(track->lyricsPath, TimedLyricsText(lineCount));
}

bool TrackOpenLoadsAllLines(const Session& session, const TimingTrack& track) {
    return HostTrackOpen(session.plugin, kStreamId, track.trackPath.c_str()) == 0 &&
           static_cast<int>(SendMessageA(session.window, LB_GETCOUNT, 0, 0)) == track.lineCount;
}

// Measurement and floor alternate, so both see the same state of the machine.
bool CompareTrackOpen(const Session& session, const TimingTrack& track, int repetitions,
                      Comparison* comparison) {
    if (!TrackOpenLoadsAllLines(session, track)) return false;
    std::vector<double> opens, floors;
    for (int i = 0; i < repetitions; ++i) {
        opens.push_back(TimeOnce(session.window, [&] { HostTrackOpen(session.plugin, kStreamId, track.trackPath.c_str()); }));
        floors.push_back(TimeOnce(session.window, [&] {
            BareRoundTrips(session.window, track.lineCount);
            ReadWholeFile(track.lyricsPath);
        }));
    }
    *comparison = {"TrackOpen, " + std::to_string(track.lineCount) + " lines", Median(opens),
                   Median(floors), kOpenGoal};
    return true;
}

// Each timed report highlights the next line (and scrolls it to the top); after the
// last line, an untimed report at 0 walks back to the first.
bool CompareHighlightReport(const Session& session, const TimingTrack& track, int repetitions,
                            Comparison* comparison) {
    if (!TrackOpenLoadsAllLines(session, track)) return false;
    std::vector<double> reports, floors;
    for (int i = 0; i < repetitions; ++i) {
        int line = i % track.lineCount;
        if (line == 0) HostTrackProgress(session.plugin, kStreamId, 0);
        int64_t position = line * kLineSpacingMs + kLineSpacingMs / 2;
        reports.push_back(TimeOnce(session.window, [&] { HostTrackProgress(session.plugin, kStreamId, position); }));
        if (ListSelection(session.window) != line) return false;
        floors.push_back(TimeOnce(session.window, [&] { BareRoundTrips(session.window, 2); }));
    }
    *comparison = {"TrackProgress that highlights", Median(reports), Median(floors), kReportGoal};
    return true;
}

void PrintComparisons(const std::vector<Comparison>& comparisons) {
    printf("%-32s %14s %14s %7s %6s\n", "", "median (us)", "floor (us)", "ratio", "goal");
    for (const Comparison& c : comparisons)
        printf("%-32s %14.1f %14.1f %7.2f %6.1f %s\n", c.what.c_str(), c.measuredUs, c.floorUs,
               c.Ratio(), c.goal, c.MeetsGoal() ? "met" : "MISSED");
}

bool StartSession(Session* session) {
    std::string dll = ExecutableFolder() + "pomery_lyrics.dll";
    if (!LoadPlugin(dll.c_str(), &session->plugin) || HostInit(session->plugin) != 0) return false;
    session->window = WaitForLyricsWindow(10000);
    return session->window != nullptr;
}

bool RunComparisons(const Session& session, std::vector<Comparison>* comparisons) {
    TimingTrack shortTrack, longTrack;
    if (!MakeTrack(100, &shortTrack) || !MakeTrack(5000, &longTrack)) return false;
    Comparison shortOpen, longOpen, report;
    bool measured = CompareTrackOpen(session, shortTrack, 200, &shortOpen) &&
                    CompareTrackOpen(session, longTrack, 15, &longOpen) &&
                    CompareHighlightReport(session, shortTrack, 400, &report);
    *comparisons = {shortOpen, longOpen, report};
    return measured;
}

}  // namespace

int main() {
    Session session;
    if (!StartSession(&session)) {
        fprintf(stderr, "wine_timing: the plugin did not start with its window\n");
        return 2;
    }
    std::vector<Comparison> comparisons;
    bool measured = RunComparisons(session, &comparisons);
    HostQuit(session.plugin);
    UnloadPlugin(&session.plugin);
    if (!measured) {
        fprintf(stderr, "wine_timing: the plugin did not load or highlight the lines as expected\n");
        return 2;
    }
    PrintComparisons(comparisons);
    bool allMet = std::all_of(comparisons.begin(), comparisons.end(),
                              [](const Comparison& c) { return c.MeetsGoal(); });
    return allMet ? 0 : 1;
}
