// A stand-in LRCLIB server for the tests: HTTP on 127.0.0.1 at a free port, on threads
// of the test's process (one per connection), answering /api/get and /api/search as the
// test prepared and recording every request it saw.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

struct StandInAnswer {
    int status = 404;
    std::string body = R"({"code":404,"name":"TrackNotFound","message":"Failed to find specified track"})";
    std::string headers;  // more header lines, each ended by CR LF
    DWORD delayMs = 0;    // before answering
    bool never = false;   // keeps the connection open without answering until the stop or the release
    // How the answer ends: whole; or, after the headers and the body's first `bodyBytes`
    // bytes, silent until the stop or ReleaseHeldAnswers (closed then); or reset (RST).
    enum Ending { Whole, Silent, Reset } ending = Whole;
    size_t bodyBytes = 0;
};

struct StandInRequest {
    std::string path;  // as the request line had it
    std::string userAgent;
};

struct LrclibStandIn {
    StandInAnswer get, search;  // set before the start
    // Answers for requests whose path holds the text, before get and search.
    std::vector<std::pair<std::string, StandInAnswer>> byPath;
    int port = 0;
    SOCKET listener = INVALID_SOCKET;
    HANDLE thread = nullptr;
    HANDLE stopEvent = nullptr;
    HANDLE releaseEvent = nullptr;  // ends the silent answers
    CRITICAL_SECTION lock;
    std::vector<StandInRequest> requests;  // under lock
    std::vector<HANDLE> connections;        // the connections' threads, under lock
};

// Listens and answers until StopStandIn; false when it could not listen.
bool StartStandIn(LrclibStandIn* server);
void StopStandIn(LrclibStandIn* server);
// Closes the connections of the silent answers and of those that never answer, and
// those to come at once.
void ReleaseHeldAnswers(LrclibStandIn* server);
// "http://127.0.0.1:PORT", for WebLyricsServer.
std::string StandInAddress(const LrclibStandIn& server);
std::vector<StandInRequest> StandInRequests(LrclibStandIn* server);
