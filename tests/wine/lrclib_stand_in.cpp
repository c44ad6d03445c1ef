/*
 * Serves prepared HTTP answers on a loopback socket. ServeThread accepts connections and starts a
 * ConnectionThread for each, where Answer reads the request head, records it and plays out the
 * answer AnswerFor picks. The lists of requests and of connection threads are shared under the
 * lock; the prepared answers are read without it, so they must not change while the server runs.
 * StopStandIn ends the accepting thread first and the connection threads next, and only then frees
 * what they used.
 */
#include "lrclib_stand_in.h"

#include <ws2tcpip.h>

namespace {

// The request's head, up to its blank line; false when the client went first.
bool ReadHead(SOCKET client, std::string* head) {
    char chunk[4096];
    // The search covers all bytes received so far, so a blank line split between two receives is
    // still found.
    while (head->find("\r\n\r\n") == std::string::npos) {
        int got = recv(client, chunk, sizeof chunk, 0);
        if (got <= 0) return false;
        head->append(chunk, got);
    }
    return true;
}

std::string HeaderValue(const std::string& head, const std::string& name) {
    size_t at = head.find("\r\n" + name + ":");
    if (at == std::string::npos) return "(none)";
    // Skips the CR LF, the name and the colon: 13 characters for "User-Agent". The match is
    // case-sensitive.
    at += name.size() + 3;
    while (at < head.size() && head[at] == ' ') ++at;
    return head.substr(at, head.find("\r\n", at) - at);
}

void SendAll(SOCKET client, const std::string& bytes) {
    size_t sent = 0;
    // send may take only part of the bytes, so the loop goes on from where it stopped. A failed
    // send ends it quietly, since the client may have hung up.
    while (sent < bytes.size()) {
        int step = send(client, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (step <= 0) return;
        sent += step;
    }
}

// The first entry of byPath whose text occurs anywhere in the path wins, the query included, so
// order matters. Otherwise "/api/search?q=x" gets search, and whatever does not start with those
// 11 characters gets get.
const StandInAnswer& AnswerFor(const LrclibStandIn& server, const std::string& path) {
    for (const auto& answer : server.byPath)
        if (path.find(answer.first) != std::string::npos) return answer.second;
    return path.compare(0, 11, "/api/search") == 0 ? server.search : server.get;
}

// A reset rather than an orderly close: no linger.
void Reset(SOCKET client) {
    // Linger on with zero seconds; it takes effect when ConnectionThread closes the socket.
    linger now = {1, 0};
    setsockopt(client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&now), sizeof now);
}

void Answer(LrclibStandIn* server, SOCKET client) {
    std::string head;
    if (!ReadHead(client, &head)) return;
    // For "GET /api/get?x HTTP/1.1" the path starts at 4 and ends before the space at 14.
    const size_t pathStart = head.find(' ') + 1;
    StandInRequest request = {head.substr(pathStart, head.find(' ', pathStart) - pathStart),
                              HeaderValue(head, "User-Agent")};
    // Recorded before any wait, so a test can see a request whose answer is delayed or never
    // comes.
    EnterCriticalSection(&server->lock);
    server->requests.push_back(request);
    LeaveCriticalSection(&server->lock);
    const StandInAnswer& answer = AnswerFor(*server, request.path);
    HANDLE ends[] = {server->stopEvent, server->releaseEvent};
    if (answer.never) {
        WaitForMultipleObjects(2, ends, FALSE, INFINITE);
        return;
    }
    // The delay is a wait on the stop event, so stopping cuts it short; the release event does
    // not.
    if (WaitForSingleObject(server->stopEvent, answer.delayMs) == WAIT_OBJECT_0) return;
    // Content-Length states the full body even when less is sent: with 40 of 100 bytes, the client
    // still expects 60.
    const std::string headers = "HTTP/1.1 " + std::to_string(answer.status) +
                                " Stand-in\r\nContent-Type: application/json\r\nContent-Length: " +
                                std::to_string(answer.body.size()) + "\r\n" + answer.headers +
                                "Connection: close\r\n\r\n";
    if (answer.ending == StandInAnswer::Whole) {
        SendAll(client, headers + answer.body);
        return;
    }
    // A bodyBytes of 0 sends the headers alone; one beyond the body's size sends it all.
    SendAll(client, headers + answer.body.substr(0, answer.bodyBytes));
    if (answer.ending == StandInAnswer::Reset) {
        Sleep(100);  // the client has the bytes before the reset
        Reset(client);
        return;
    }
    WaitForMultipleObjects(2, ends, FALSE, INFINITE);
}

struct Connection {
    LrclibStandIn* server;
    SOCKET client;
};

// Owns the Connection it is given and deletes it at the end.
DWORD WINAPI ConnectionThread(void* parameter) {
    Connection* connection = static_cast<Connection*>(parameter);
    Answer(connection->server, connection->client);
    shutdown(connection->client, SD_BOTH);
    closesocket(connection->client);
    delete connection;
    return 0;
}

DWORD WINAPI ServeThread(void* parameter) {
    LrclibStandIn* server = static_cast<LrclibStandIn*>(parameter);
    while (WaitForSingleObject(server->stopEvent, 0) != WAIT_OBJECT_0) {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(server->listener, &ready);
        // Waits 20 ms at most, so the loop gets back to checking the stop event even when no
        // client comes.
        timeval wait = {0, 20000};
        if (select(0, &ready, nullptr, nullptr, &wait) <= 0) continue;
        SOCKET client = accept(server->listener, nullptr, nullptr);
        if (client == INVALID_SOCKET) continue;
        HANDLE thread = CreateThread(nullptr, 0, ConnectionThread, new Connection{server, client}, 0, nullptr);
        EnterCriticalSection(&server->lock);
        if (thread) server->connections.push_back(thread);
        LeaveCriticalSection(&server->lock);
    }
    return 0;
}

}  // namespace

bool StartStandIn(LrclibStandIn* server) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
    InitializeCriticalSection(&server->lock);
    server->listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int size = sizeof address;
    if (server->listener == INVALID_SOCKET ||
        bind(server->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(server->listener, 64) != 0 ||
        getsockname(server->listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return false;
    server->port = ntohs(address.sin_port);
    // Both events are manual-reset: one signal wakes every waiting thread and stays set for later
    // waits.
    server->stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    server->releaseEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    server->thread = CreateThread(nullptr, 0, ServeThread, server, 0, nullptr);
    return server->thread != nullptr;
}

void StopStandIn(LrclibStandIn* server) {
    if (server->thread) {
        SetEvent(server->stopEvent);
        WaitForSingleObject(server->thread, INFINITE);
        CloseHandle(server->thread);
        server->thread = nullptr;
    }
    // The accepting thread has ended, so the list no longer grows and is read without the lock.
    // The events are closed only after these threads, which wait on them.
    for (HANDLE connection : server->connections) {
        WaitForSingleObject(connection, INFINITE);
        CloseHandle(connection);
    }
    server->connections.clear();
    if (server->releaseEvent) CloseHandle(server->releaseEvent);
    server->releaseEvent = nullptr;
    if (server->listener != INVALID_SOCKET) closesocket(server->listener);
    server->listener = INVALID_SOCKET;
    if (server->stopEvent) CloseHandle(server->stopEvent);
    server->stopEvent = nullptr;
    DeleteCriticalSection(&server->lock);
    WSACleanup();
}

void ReleaseHeldAnswers(LrclibStandIn* server) { SetEvent(server->releaseEvent); }

std::string StandInAddress(const LrclibStandIn& server) {
    return "http://127.0.0.1:" + std::to_string(server.port);
}

std::vector<StandInRequest> StandInRequests(LrclibStandIn* server) {
    EnterCriticalSection(&server->lock);
    // A copy, so the caller can read it while connection threads go on recording.
    std::vector<StandInRequest> requests = server->requests;
    LeaveCriticalSection(&server->lock);
    return requests;
}
