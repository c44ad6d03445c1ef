// A stand-in LRCLIB server for the tests: HTTP on 127.0.0.1 at a free port, on a thread
// of the test's process, answering /api/get and /api/search as the test prepared and
// recording every request it saw.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <string>
#include <vector>

struct StandInAnswer {
    int status = 404;
    std::string body = R"({"code":404,"name":"TrackNotFound","message":"Failed to find specified track"})";
    DWORD delayMs = 0;   // before answering
    bool never = false;  // keeps the connection open without answering until the stop
};

struct StandInRequest {
    std::string path;  // as the request line had it
    std::string userAgent;
};

struct LrclibStandIn {
    StandInAnswer get, search;  // set before the start
    int port = 0;
    SOCKET listener = INVALID_SOCKET;
    HANDLE thread = nullptr;
    HANDLE stopEvent = nullptr;
    CRITICAL_SECTION lock;
    std::vector<StandInRequest> requests;  // under lock
};

// Listens and answers until StopStandIn; false when it could not listen.
bool StartStandIn(LrclibStandIn* server);
void StopStandIn(LrclibStandIn* server);
// "http://127.0.0.1:PORT", for WebLyricsServer.
std::string StandInAddress(const LrclibStandIn& server);
std::vector<StandInRequest> StandInRequests(LrclibStandIn* server);
