// Times the lyrics fetched from an LRCLIB server under Wine, each against what it cannot
// do without, the two sides alternating in the same run, with the stand-in server of the
// tests (tests/wine/lrclib_stand_in.cpp) on 127.0.0.1:
//   - TrackOpen of a track without lyrics with automatic fetching on (command 108 flips
//     it between the samples), against the same with it off: the fetch must not run on
//     the player's thread;
//   - the requests that a burst of 1,000 opens of tracks without lyrics sends with
//     automatic fetching on, counted once the plugin has had the time to ask;
//   - from command 109 to the lyrics shown (the list holds the two lines of the answer),
//     against one GET of the same request from this process to the stand-in (session,
//     connection and request made afresh, as the plugin does) plus one TrackOpen of the
//     file the fetch saved.
// The plugin takes this program's folder as the host's folder: run it from a copy in a
// temporary folder (benchmarks/wine/run-web-timing.sh does).
#include <winsock2.h>
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host_files.h"
#include "lrclib_stand_in.h"
#include "plugin_host.h"

namespace {

constexpr uint32_t kStreamId = 1;
constexpr int kSamples = 40;
constexpr double kAutomaticGoal = 1.05;
constexpr double kFetchGoal = 1.2;
constexpr UINT kAutoCommand = 108, kFetchCommand = 109;
constexpr int kBurstOpens = 1000;
// The automatic fetch's wait after a load and its interval between starts, and a margin.
constexpr DWORD kPastAutomaticStarts = 5000 + 10000 + 2000;

const char kRecord[] = R"({"id":1,"instrumental":false,"plainLyrics":"one\ntwo",)"
                       R"("syncedLyrics":"[00:01.00]one\n[00:02.00]two"})";

double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return counter.QuadPart * 1e6 / frequency.QuadPart;
}

double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

std::string Settings(const LrclibStandIn& server) {
    return "x1 = 100\r\ny1 = 120\r\nx2 = 500\r\ny2 = 420\r\nTopMost = 0\r\nTaskBar = 1\r\nModKey = 2\r\n"
           "VirKey = 13\r\nFontSize = 14\r\nFontColor = 0,0,0\r\nFontFace = MS UI Gothic\r\n"
           "BGColor = 255,255,255\r\nExStyle = 0\r\nLyricsPath = .\\\r\n"
           "LyricsMasterPath = C:\\LyricsMaster\\ExtSupport.js\r\nLyricsMasterAutoRun = 0\r\n"
           "WebLyricsServer = " + StandInAddress(server) + "\r\n";
}

std::string Track(const char* kind, int i) { return ExecutableFolder() + "music\\" + kind + std::to_string(i) + ".mp3"; }

bool WaitFor(bool (*done)(void*), void* context, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (!done(context)) {
        if (GetTickCount64() > end) return false;
        Sleep(1);
    }
    return true;
}

struct CountContext {
    LrclibStandIn* server;
    size_t count;
};

bool ServerSaw(void* context) {
    CountContext* wanted = static_cast<CountContext*>(context);
    return StandInRequests(wanted->server).size() >= wanted->count;
}

// One GET as the plugin makes it; false when it got no 200.
bool DirectGet(const LrclibStandIn& server, const std::wstring& path) {
    HINTERNET session = WinHttpOpen(L"pomery lyrics v0.920", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0);
    HINTERNET connection = WinHttpConnect(session, L"127.0.0.1", static_cast<INTERNET_PORT>(server.port), 0);
    HINTERNET request = WinHttpOpenRequest(connection, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                           WINHTTP_DEFAULT_ACCEPT_TYPES, 0);
    DWORD status = 0, size = sizeof status;
    bool ok = WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
              WinHttpReceiveResponse(request, nullptr) &&
              WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                  WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
    char chunk[4096];
    DWORD read = 0;
    while (ok && WinHttpReadData(request, chunk, sizeof chunk, &read) && read > 0) {
    }
    WinHttpCloseHandle(request);
    WinHttpCloseHandle(connection);
    WinHttpCloseHandle(session);
    return ok && status == 200;
}

void Report(const char* what, double measured, double floor, double goal) {
    printf("%-58s %10.0f us  floor %10.0f us  ratio %.3f (goal %.2f) %s\n", what, measured, floor, measured / floor,
           goal, measured / floor <= goal ? "met" : "MISSED");
}

}  // namespace

int main() {
    LrclibStandIn server;
    server.get.status = 404;  // the automatic fetch of an unknown track: get, then search
    server.search.status = 200;
    server.search.body = "[]";
    if (!StartStandIn(&server)) return 2;
    CreateDirectoryA((ExecutableFolder() + "music").c_str(), nullptr);
    WriteFileText(ExecutableFolder() + "pomery_lyrics.cfg", Settings(server));
    LoadedPlugin plugin;
    if (!LoadPlugin((ExecutableFolder() + "pomery_lyrics.dll").c_str(), &plugin) || HostInit(plugin) != 0) return 2;
    HWND window = WaitForLyricsWindow(10000);
    if (!window) return 2;

    std::vector<double> off, on;
    for (int i = 0; i < kSamples; ++i) {
        const std::string offTrack = Track("off", i), onTrack = Track("on", i);
        double start = Now();
        HostTrackOpen(plugin, kStreamId, offTrack.c_str());
        off.push_back(Now() - start);
        SendMessageA(window, WM_COMMAND, kAutoCommand, 0);
        start = Now();
        HostTrackOpen(plugin, kStreamId, onTrack.c_str());
        on.push_back(Now() - start);
        SendMessageA(window, WM_COMMAND, kAutoCommand, 0);
    }

    SendMessageA(window, WM_COMMAND, kAutoCommand, 0);
    const size_t beforeBurst = StandInRequests(&server).size();
    const double burstStart = Now();
    for (int i = 0; i < kBurstOpens; ++i) HostTrackOpen(plugin, kStreamId, Track("burst", i).c_str());
    const double burstTook = Now() - burstStart;
    CountContext asked = {&server, beforeBurst + 2};
    if (!WaitFor(ServerSaw, &asked, kPastAutomaticStarts)) return 3;
    Sleep(kPastAutomaticStarts);
    const size_t burstRequests = StandInRequests(&server).size() - beforeBurst;
    SendMessageA(window, WM_COMMAND, kAutoCommand, 0);

    server.get.status = 200;
    server.get.body = kRecord;
    std::vector<double> fetched, direct, reopened;
    for (int i = 0; i < kSamples; ++i) {
        const std::string track = Track("fetch", i);
        HostTrackOpen(plugin, kStreamId, track.c_str());
        double start = Now();
        SendMessageA(window, WM_COMMAND, kFetchCommand, 0);
        while (SendMessageA(window, LB_GETCOUNT, 0, 0) != 2) {
        }
        fetched.push_back(Now() - start);
        Sleep(20);
        const std::wstring path = L"/api/get?track_name=fetch" + std::to_wstring(i);
        start = Now();
        if (!DirectGet(server, path)) return 4;
        direct.push_back(Now() - start);
        start = Now();
        HostTrackOpen(plugin, kStreamId, track.c_str());
        reopened.push_back(Now() - start);
        if (SendMessageA(window, LB_GETCOUNT, 0, 0) != 2) return 5;
    }
    HostQuit(plugin);
    UnloadPlugin(&plugin);
    StopStandIn(&server);

    printf("medians of %d samples each, the two sides alternating\n", kSamples);
    Report("TrackOpen without lyrics, automatic fetching on vs off", Median(on), Median(off), kAutomaticGoal);
    Report("109 to shown vs one direct GET + TrackOpen of the saved file", Median(fetched),
           Median(direct) + Median(reopened), kFetchGoal);
    printf("  (direct GET %.0f us, TrackOpen of the saved file %.0f us)\n", Median(direct), Median(reopened));
    printf("%d opens in %.1f s with automatic fetching on: %zu requests, %.4f a track\n", kBurstOpens,
           burstTook / 1e6, burstRequests, static_cast<double>(burstRequests) / kBurstOpens);
    return 0;
}
