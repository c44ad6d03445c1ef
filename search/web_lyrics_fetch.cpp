#include <windows.h>

#include <winhttp.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "../lyrics/lyrics_text.h"
#include "../lyrics/real_track_path.h"
#include "../lyrics/track_tags.h"
#include "../lyrics/file_io.h"
#include "../lyrics/guard.h"
#include "../window/error_box.h"
#include "../window/lyrics_list.h"
#include "../window/window_thread.h"
#include "../window/settings_store.h"
#include "pomery_version.h"
#include "search.h"
#include "track_info_query.h"
#include "web_lyrics.h"

namespace {

// Each step of a request (resolving, connecting, sending, receiving) has this long;
// the whole fetch, both requests included, kFetchLimitMs. The system's WinHTTP may not
// keep to its step limits (Wine's does not while a server stays silent), so the fetch
// thread waits for each request on a worker of its own for no longer than the whole
// fetch has left, and leaves a worker that overruns it behind.
constexpr DWORD kStepLimitMs = 5000;
constexpr ULONGLONG kFetchLimitMs = 15000;
// How long PluginQuit gives a fetch it has cancelled to end.
constexpr DWORD kQuitWaitMs = 400;
// An automatic fetch asks only for a track still the one loaded last this long after
// its load, and starts at most once in kAutomaticIntervalMs: skipping through an album
// sends nothing, and a list played through sends a request or two per track.
constexpr UINT kAutomaticDelayMs = 5000;
constexpr ULONGLONG kAutomaticIntervalMs = 10000;
// The memory of tracks the service answered without lyrics, in the host's folder.
constexpr char kMemoryFileName[] = "pomery_lyrics.lrclib";
constexpr size_t kMaxMemoryFileBytes = 64u << 10;

enum class FetchResult {
    Answered,       // a request got its answer (status and body): the fetch goes on
    Saved,          // the lyrics file was written
    Kept,           // a lyrics file appeared meanwhile and was left as it was
    Instrumental,
    NotFound,
    Remembered,     // automatic: the service had no lyrics for it when last asked
    Unreachable,
    TimedOut,
    BrokenReply,    // the answer stopped before its end
    Busy,           // the server asked to come back later (429, 503)
    NotTheService,
    FolderNotMade,  // `path` names the folder
    NotSaved,       // `path` names the file
    Cancelled,      // PluginQuit ended the fetch: nothing is saved or shown
};

// Why a fetch did not start.
enum class StartOutcome {
    Started, Running, WorkerLeftBehind, AskedAlready, NoTrack, PathTooLong, ServerUnreadable, ReservedName, NotStarted
};

// The one fetch.
struct FetchState {
    bool running;
    bool cancelled;      // set by PluginQuit; nothing is written or posted after it
    HANDLE thread;       // closed with cancelEvent by the next start, or by PluginQuit
    HANDLE cancelEvent;  // set by PluginQuit, ends the fetch thread's waits
};

// What the window thread needs of a fetch that ended.
struct FinishedFetch {
    FetchResult result;
    bool manual;
    char trackPath[MAX_PATH];
    wchar_t path[MAX_PATH];
};

struct FetchJob {
    LookupPaths paths;
    bool manual;
    HANDLE cancelEvent;
    HMODULE module;  // the thread's reference on this DLL
};

// Guards the values from here to automaticNotBefore and refusalsInARow. Held only for
// short steps and the writes of the lyrics file and the memory's, never while a window
// message is sent or a thread is waited for.
SRWLOCK fetchLock = SRWLOCK_INIT;
FetchState fetch = {};
FinishedFetch finished = {};
// The tracks asked automatically since the plugin started.
std::vector<std::string> askedTracks;
// The track of the last automatic fetch asked for, until the window thread starts it.
bool automaticPending = false;
LookupPaths automaticPaths;
// Automatic fetching waits until then (GetTickCount64) after the server refused: its
// Retry-After, else a pause that grows with each refusal in a row.
ULONGLONG automaticNotBefore = 0;
unsigned refusalsInARow = 0;
// When the last automatic fetch started; the window thread's alone.
ULONGLONG lastAutomaticStart = 0;
bool anyAutomaticStart = false;
// The memory's file, set by PluginInit before the window thread starts; empty when the
// host's folder has no room for it.
char memoryPath[MAX_PATH] = "";

// HTTP workers that the fetch thread stopped waiting for and that still run. While one
// does, no fetch starts: the system may give a closed handle's value to a new request,
// and no new request is made while a worker could still hold an old one.
LONG workersLeftBehind = 0;

bool IsCancelled() {
    AcquireSRWLockShared(&fetchLock);
    const bool cancelled = fetch.cancelled;
    ReleaseSRWLockShared(&fetchLock);
    return cancelled;
}

// A reference on this DLL for a thread that may outlive PluginQuit; the thread gives it
// back with FreeLibraryAndExitThread.
HMODULE ReferenceThisModule();
void ShowFetchInTitle(HWND window, bool running);

void AppendAnsiAsUtf8(const std::string& ansi, std::string* utf8) {
    const int units = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    if (units <= 0) return;
    std::vector<wchar_t> wide(units);
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), units);
    std::vector<char> bytes;
    AppendUtf8(AsUtf16(wide.data()), wide.size(), &bytes);
    utf8->assign(bytes.begin(), bytes.end());
}

// UTF-16 texts are kept in vectors: a wide string would pull the runtime's
// instantiations into the DLL.
using WideText = std::vector<wchar_t>;

// The prefix's units, then the text converted from the code page, then a zero.
WideText Widen(const WideText& prefix, const std::string& text, UINT codePage) {
    WideText wide(prefix);
    const int units = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    const size_t start = wide.size();
    wide.resize(start + (units > 0 ? units : 0) + 1, L'\0');
    if (units > 0) MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[start], units);
    return wide;
}

// The server as WinHTTP takes it; false when the setting is no http or https address.
struct ServerAddress {
    WideText host;  // zero-terminated
    INTERNET_PORT port;
    bool secure;
    WideText pathPrefix;  // the address's own path, without a final slash or a zero
};

bool ReadServerAddress(ServerAddress* server) {
    const WideText url = Widen(WideText(), ReadSettings().record.WebLyricsServer, CP_ACP);
    URL_COMPONENTS parts = {};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    if (url.size() < 2 || !WinHttpCrackUrl(url.data(), static_cast<DWORD>(url.size() - 1), 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) ||
        parts.dwHostNameLength == 0)
        return false;
    server->host.assign(parts.lpszHostName, parts.lpszHostName + parts.dwHostNameLength);
    server->host.push_back(L'\0');
    server->port = parts.nPort;
    server->secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    if (parts.lpszUrlPath) server->pathPrefix.assign(parts.lpszUrlPath, parts.lpszUrlPath + parts.dwUrlPathLength);
    while (!server->pathPrefix.empty() && server->pathPrefix.back() == L'/') server->pathPrefix.pop_back();
    return true;
}

// One GET, shared by the fetch thread and the worker that makes it: whichever lets go
// last frees it. The worker makes every WinHTTP call, each through CallWinHttp; once the
// fetch thread has let the exchange go (abandoned), the worker makes no more calls. The
// fetch thread closes the handles only under a call that runs, which ends the call
// (the system's way to stop a synchronous request); else the worker closes them.
struct HttpExchange {
    LONG references;
    ServerAddress server;
    WideText target;  // the path, the server's prefix first
    WideText agent;
    DWORD stepLimitMs;
    SRWLOCK lock;          // guards the four below
    bool abandoned;
    bool inCall;
    bool ended;            // the worker is done with WinHTTP
    HINTERNET handles[3];  // session, connection, request
    FetchResult result;    // Answered, Unreachable, TimedOut or BrokenReply; the worker's alone until it ends
    DWORD status;
    std::string body;
    std::string retryAfter;  // the Retry-After header, when there is one
    HMODULE module;          // the worker's reference on this DLL
};

void ReleaseExchange(HttpExchange* exchange) {
    if (InterlockedDecrement(&exchange->references) == 0) delete exchange;
}

// Under the exchange's lock: takes its handles, to be closed out of it.
void TakeHandles(HttpExchange* exchange, HINTERNET (&taken)[3]) {
    for (int i = 0; i < 3; ++i) {
        taken[i] = exchange->handles[i];
        exchange->handles[i] = nullptr;
    }
}

void CloseHandles(HINTERNET (&taken)[3]) {
    for (int i = 2; i >= 0; --i)
        if (taken[i]) WinHttpCloseHandle(taken[i]);
}

// The worker's call on the handle of `slot`, unless the exchange was let go: then there
// is no call and it fails with ERROR_WINHTTP_OPERATION_CANCELLED.
template <class Call>
bool CallWinHttp(HttpExchange* exchange, int slot, Call call) {
    AcquireSRWLockExclusive(&exchange->lock);
    const bool go = !exchange->abandoned;
    const HINTERNET handle = exchange->handles[slot];
    exchange->inCall = go;
    ReleaseSRWLockExclusive(&exchange->lock);
    if (!go) {
        SetLastError(ERROR_WINHTTP_OPERATION_CANCELLED);
        return false;
    }
    const bool done = call(handle);
    const DWORD error = GetLastError();
    AcquireSRWLockExclusive(&exchange->lock);
    exchange->inCall = false;
    ReleaseSRWLockExclusive(&exchange->lock);
    SetLastError(error);
    return done;
}

// The worker keeps a handle it made, or closes it when the exchange was let go meanwhile.
bool KeepHandle(HttpExchange* exchange, int slot, HINTERNET handle) {
    if (!handle) return false;
    AcquireSRWLockExclusive(&exchange->lock);
    const bool kept = !exchange->abandoned;
    if (kept) exchange->handles[slot] = handle;
    ReleaseSRWLockExclusive(&exchange->lock);
    if (!kept) {
        WinHttpCloseHandle(handle);
        SetLastError(ERROR_WINHTTP_OPERATION_CANCELLED);
    }
    return kept;
}

// The fetch thread stops waiting: the worker, unless it is done, is left behind and
// counted until it ends.
void AbandonExchange(HttpExchange* exchange) {
    HINTERNET taken[3] = {};
    AcquireSRWLockExclusive(&exchange->lock);
    exchange->abandoned = true;
    if (!exchange->ended) {
        InterlockedIncrement(&workersLeftBehind);
        if (exchange->inCall) TakeHandles(exchange, taken);
    }
    ReleaseSRWLockExclusive(&exchange->lock);
    CloseHandles(taken);
}

// The worker is done with WinHTTP: it closes what is left and, when it was left
// behind, no longer counts.
void EndExchange(HttpExchange* exchange) {
    HINTERNET taken[3] = {};
    AcquireSRWLockExclusive(&exchange->lock);
    TakeHandles(exchange, taken);
    exchange->ended = true;
    const bool leftBehind = exchange->abandoned;
    ReleaseSRWLockExclusive(&exchange->lock);
    CloseHandles(taken);
    if (leftBehind) InterlockedDecrement(&workersLeftBehind);
}

// Wine's reads report the socket's own time-out (WSAETIMEDOUT) rather than WinHTTP's.
bool IsTimeout(DWORD error) { return error == ERROR_WINHTTP_TIMEOUT || error == WSAETIMEDOUT; }

// A step that failed before the answer began, and one that failed inside its body.
FetchResult FailedStep() { return IsTimeout(GetLastError()) ? FetchResult::TimedOut : FetchResult::Unreachable; }
FetchResult FailedBody() { return IsTimeout(GetLastError()) ? FetchResult::TimedOut : FetchResult::BrokenReply; }

// The header as ASCII text, empty when there is none.
std::string QueryTextHeader(HttpExchange* exchange, DWORD header) {
    wchar_t value[64];
    DWORD size = sizeof value;
    if (!CallWinHttp(exchange, 2, [&](HINTERNET request) {
            return WinHttpQueryHeaders(request, header, WINHTTP_HEADER_NAME_BY_INDEX, value, &size,
                                       WINHTTP_NO_HEADER_INDEX) != FALSE;
        }))
        return std::string();
    std::string text;
    for (DWORD i = 0; i < size / sizeof(wchar_t); ++i) text.push_back(value[i] < 0x80 ? static_cast<char>(value[i]) : '?');
    return text;
}

// The worker's request: the status and a body of at most kMaxWebLyricsReplyBytes, whole:
// as long as its Content-Length says, when it says.
FetchResult RunExchange(HttpExchange* exchange) {
    const DWORD limit = exchange->stepLimitMs;
    HINTERNET session = WinHttpOpen(exchange->agent.data(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                    WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (!KeepHandle(exchange, 0, session) ||
        !CallWinHttp(exchange, 0, [&](HINTERNET h) { return WinHttpSetTimeouts(h, limit, limit, limit, limit) != FALSE; }))
        return FailedStep();
    HINTERNET connection = nullptr;
    if (!CallWinHttp(exchange, 0, [&](HINTERNET h) {
            connection = WinHttpConnect(h, exchange->server.host.data(), exchange->server.port, 0);
            return connection != nullptr;
        }) ||
        !KeepHandle(exchange, 1, connection))
        return FailedStep();
    HINTERNET request = nullptr;
    if (!CallWinHttp(exchange, 1, [&](HINTERNET h) {
            request = WinHttpOpenRequest(h, L"GET", exchange->target.data(), nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES,
                                         exchange->server.secure ? WINHTTP_FLAG_SECURE : 0);
            return request != nullptr;
        }) ||
        !KeepHandle(exchange, 2, request))
        return FailedStep();
    DWORD statusSize = sizeof exchange->status;
    if (!CallWinHttp(exchange, 2, [&](HINTERNET h) {
            return WinHttpSendRequest(h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
                   WinHttpReceiveResponse(h, nullptr) &&
                   WinHttpQueryHeaders(h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                       WINHTTP_HEADER_NAME_BY_INDEX, &exchange->status, &statusSize,
                                       WINHTTP_NO_HEADER_INDEX);
        }))
        return FailedStep();
    exchange->retryAfter = QueryTextHeader(exchange, WINHTTP_QUERY_RETRY_AFTER);
    DWORD length = 0, lengthSize = sizeof length;
    const bool hasLength = CallWinHttp(exchange, 2, [&](HINTERNET h) {
        return WinHttpQueryHeaders(h, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                                   WINHTTP_HEADER_NAME_BY_INDEX, &length, &lengthSize, WINHTTP_NO_HEADER_INDEX) != FALSE;
    });
    char chunk[16384];
    for (;;) {
        DWORD read = 0;
        if (!CallWinHttp(exchange, 2, [&](HINTERNET h) { return WinHttpReadData(h, chunk, sizeof chunk, &read) != FALSE; }))
            return FailedBody();
        if (read == 0) return hasLength && exchange->body.size() != length ? FetchResult::BrokenReply : FetchResult::Answered;
        // Too large to be the service's: the status says so to the rules.
        if (exchange->body.size() + read > kMaxWebLyricsReplyBytes) {
            exchange->status = 0;
            return FetchResult::Answered;
        }
        exchange->body.append(chunk, read);
    }
}

DWORD WINAPI HttpWorker(void* parameter) {
    HttpExchange* exchange = static_cast<HttpExchange*>(parameter);
    const HMODULE module = exchange->module;
    exchange->result = RunGuarded([&] { return RunExchange(exchange); }, [] { return FetchResult::Unreachable; });
    EndExchange(exchange);
    ReleaseExchange(exchange);
    FreeLibraryAndExitThread(module, 0);
}

// What a request got.
struct HttpReply {
    DWORD status = 0;
    std::string body;
    std::string retryAfter;
};

// One GET on a worker, waited for until the deadline or PluginQuit; Answered with the
// reply.
FetchResult RequestPath(const FetchJob& job, const ServerAddress& server, const std::string& path,
                        ULONGLONG deadline, HttpReply* reply) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return FetchResult::TimedOut;
    const DWORD remaining = static_cast<DWORD>(deadline - now);
    HttpExchange* exchange = new HttpExchange{2, server, Widen(server.pathPrefix, path, CP_UTF8),
                                              Widen(WideText(), WebLyricsUserAgent(POMERY_WEB_PAGE), CP_UTF8),
                                              std::min(kStepLimitMs, remaining), SRWLOCK_INIT, false, false,
                                              false, {}, FetchResult::Unreachable, 0, std::string(), std::string(),
                                              ReferenceThisModule()};
    HANDLE worker = exchange->module ? CreateThread(nullptr, 0, HttpWorker, exchange, 0, nullptr) : nullptr;
    if (!worker) {
        if (exchange->module) FreeLibrary(exchange->module);
        delete exchange;
        return FetchResult::Unreachable;
    }
    HANDLE waits[] = {worker, job.cancelEvent};
    const DWORD waited = WaitForMultipleObjects(2, waits, FALSE, remaining);
    CloseHandle(worker);
    FetchResult result;
    if (waited == WAIT_OBJECT_0) {
        result = exchange->result;
        reply->status = exchange->status;
        reply->body.swap(exchange->body);
        reply->retryAfter.swap(exchange->retryAfter);
    } else {
        AbandonExchange(exchange);
        result = waited == WAIT_OBJECT_0 + 1 ? FetchResult::Cancelled : FetchResult::TimedOut;
    }
    ReleaseExchange(exchange);
    return IsCancelled() ? FetchResult::Cancelled : result;
}

bool LyricsFileExists(const wchar_t* folder, const wchar_t* baseName) {
    for (bool timed : {true, false}) {
        wchar_t name[MAX_PATH];
        if (WebLyricsFileName(AsUtf16(folder), AsUtf16(baseName), timed, reinterpret_cast<char16_t*>(name),
                              MAX_PATH) &&
            GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES)
            return true;
    }
    return false;
}

// True when the plugin would show no line of the file: its text was all controls or
// blanks, or, timed, holds no line that the reading takes.
bool ShowsNoLines(const std::string& bytes, bool timed) {
    LyricsText lyrics;
    const TagReading reading = ReadSettings().record.WideTimeTags == 1 ? TagReading::Wide : TagReading::Strict;
    ReadLyricsText(timed ? LyricsKind::Timed : LyricsKind::Plain, reading, TextEncoding::Utf8,
                   std::vector<char>(bytes.begin(), bytes.end()), &lyrics);
    for (uint32_t start : lyrics.lineStarts)
        for (const char* c = &lyrics.text[start]; *c; ++c)
            if (!IsAsciiBlank(*c) && *c != '\r') return false;
    return true;
}

// Saves the lyrics as the track's file, unless one is there by now, or appears while it
// is written; nothing once the fetch is cancelled. `path` gets the folder or file that
// could not be made or written.
FetchResult SaveLyrics(const LookupPaths& paths, const WebLyricsChoice& choice, wchar_t (&path)[MAX_PATH]) {
    const std::string bytes = WebLyricsFileBytes(choice.lyrics);
    if (ShowsNoLines(bytes, choice.timed)) return FetchResult::NotFound;
    wchar_t folder[MAX_PATH] = L"";
    if (*paths.lyricsFolder && !MakeLyricsFolder(paths.lyricsFolder, folder)) {
        lstrcpynW(path, *folder ? folder : paths.lyricsFolder, MAX_PATH);
        return FetchResult::FolderNotMade;
    }
    if (LyricsFileExists(folder, paths.trackBaseName)) return FetchResult::Kept;
    if (!WebLyricsFileName(AsUtf16(folder), AsUtf16(paths.trackBaseName), choice.timed,
                           reinterpret_cast<char16_t*>(path), MAX_PATH)) {
        lstrcpynW(path, paths.trackBaseName, MAX_PATH);
        return FetchResult::NotSaved;
    }
    AcquireSRWLockExclusive(&fetchLock);
    FetchResult result = FetchResult::Cancelled;
    if (!fetch.cancelled) {
        switch (WriteNewFile(path, bytes.data(), static_cast<DWORD>(bytes.size()))) {
        case NewFileOutcome::Written: result = FetchResult::Saved; break;
        case NewFileOutcome::Exists: result = FetchResult::Kept; break;
        case NewFileOutcome::NotWritten: result = FetchResult::NotSaved; break;
        }
    }
    ReleaseSRWLockExclusive(&fetchLock);
    return result;
}

FetchResult ResultOf(const WebLyricsChoice& choice) {
    switch (choice.outcome) {
    case WebLyricsOutcome::Instrumental: return FetchResult::Instrumental;
    case WebLyricsOutcome::NotFound: return FetchResult::NotFound;
    default: return FetchResult::NotTheService;
    }
}

int64_t UnixSecondsNow() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    constexpr uint64_t kTicksFrom1601To1970 = 116444736000000000ull;
    return static_cast<int64_t>((ticks - kTicksFrom1601To1970) / 10000000);
}

// A 429 or a 5xx: the server is busy or failing, and automatic fetching pauses for
// what its Retry-After asks (at most kMaxRetryAfterSeconds), else for a pause that grows.
bool IsRefusal(DWORD status) { return status == 429 || status >= 500; }

void NoteAnswer(const HttpReply& reply) {
    AcquireSRWLockExclusive(&fetchLock);
    if (!IsRefusal(reply.status)) {
        refusalsInARow = 0;
    } else {
        if (refusalsInARow < 1000) ++refusalsInARow;
        int64_t seconds = RetryAfterSeconds(reply.retryAfter, UnixSecondsNow());
        if (seconds < 0) seconds = GrowingPauseSeconds(refusalsInARow);
        automaticNotBefore = GetTickCount64() + static_cast<ULONGLONG>(std::min(seconds, kMaxRetryAfterSeconds)) * 1000;
    }
    ReleaseSRWLockExclusive(&fetchLock);
}

FetchResult RefusalResult(DWORD status) {
    return status == 429 || status == 503 ? FetchResult::Busy : FetchResult::NotTheService;
}

std::vector<RememberedTrack> ReadMemory() {
    std::vector<char> bytes;
    if (!*memoryPath || !ReadWholeFile(memoryPath, FILE_SHARE_READ, kMaxMemoryFileBytes, &bytes)) return {};
    return ReadRememberedTracks(bytes.data(), bytes.size(), UnixSecondsNow());
}

// What the service said of the track, for the next automatic fetches: remembered when
// it had no lyrics, forgotten when it had some. Nothing once the fetch is cancelled.
void UpdateMemory(uint64_t key, FetchResult result) {
    if (IsCancelled() || !*memoryPath) return;
    std::vector<RememberedTrack> tracks = ReadMemory();
    if (result == FetchResult::NotFound || result == FetchResult::Instrumental)
        RememberTrack(&tracks, {key, result == FetchResult::Instrumental, UnixSecondsNow()});
    else if (FindRememberedTrack(tracks, key))
        ForgetTrack(&tracks, key);
    else
        return;
    const std::string text = RememberedTracksText(tracks);
    AcquireSRWLockExclusive(&fetchLock);
    if (!fetch.cancelled) WriteWholeFile(memoryPath, text.data(), static_cast<DWORD>(text.size()));
    ReleaseSRWLockExclusive(&fetchLock);
}

// One request and what the fetch makes of its status.
FetchResult Ask(const FetchJob& job, const ServerAddress& server, const std::string& path, ULONGLONG deadline,
                HttpReply* reply) {
    const FetchResult result = RequestPath(job, server, path, deadline, reply);
    if (result != FetchResult::Answered) return result;
    NoteAnswer(*reply);
    return IsRefusal(reply->status) ? RefusalResult(reply->status) : FetchResult::Answered;
}

// Asks the get, then the search when the get knows no such track, and saves what
// they gave.
FetchResult AskAndSave(const FetchJob& job, const WebLyricsQuery& query, wchar_t (&path)[MAX_PATH]) {
    const ULONGLONG deadline = GetTickCount64() + kFetchLimitMs;
    ServerAddress server;
    if (!ReadServerAddress(&server)) return FetchResult::Unreachable;
    HttpReply reply;
    FetchResult result = Ask(job, server, WebLyricsGetPath(query), deadline, &reply);
    if (result != FetchResult::Answered) return result;
    WebLyricsChoice choice = ChooseFromGetReply(static_cast<int>(reply.status), reply.body.data(), reply.body.size());
    if (choice.outcome == WebLyricsOutcome::Search) {
        result = Ask(job, server, WebLyricsSearchPath(query), deadline, &reply);
        if (result != FetchResult::Answered) return result;
        choice = ChooseFromSearchReply(static_cast<int>(reply.status), reply.body.data(), reply.body.size(),
                                       query.durationSeconds);
    }
    if (choice.outcome != WebLyricsOutcome::Found) return ResultOf(choice);
    return SaveLyrics(job.paths, choice, path);
}

// The fetch of the job's track: an automatic one skips a track remembered without lyrics.
FetchResult RunFetch(const FetchJob& job, wchar_t (&path)[MAX_PATH]) {
    const WebLyricsQuery query = BuildWebLyricsQuery(job.paths);
    if (IsCancelled()) return FetchResult::Cancelled;
    const uint64_t key = WebLyricsTrackKey(query);
    if (!job.manual && FindRememberedTrack(ReadMemory(), key)) return FetchResult::Remembered;
    const FetchResult result = AskAndSave(job, query, path);
    if (result == FetchResult::NotFound || result == FetchResult::Instrumental || result == FetchResult::Saved ||
        result == FetchResult::Kept)
        UpdateMemory(key, result);
    return result;
}

// Hands the result to the window thread, unless the fetch was cancelled, and ends the
// fetch.
void EndFetch(const FetchJob& job, FetchResult result, const wchar_t* path) {
    AcquireSRWLockExclusive(&fetchLock);
    HWND window = lyricsWindow.load(std::memory_order_acquire);
    if (!fetch.cancelled && window) {
        finished.result = result;
        finished.manual = job.manual;
        memcpy(finished.trackPath, job.paths.lastLoadedTrackPath, sizeof finished.trackPath);
        lstrcpynW(finished.path, path, MAX_PATH);
        PostMessageA(window, kWebLyricsDoneMessage, 0, 0);
    }
    fetch.running = false;
    ReleaseSRWLockExclusive(&fetchLock);
}

DWORD WINAPI FetchThread(void* parameter) {
    FetchJob* job = static_cast<FetchJob*>(parameter);
    const HMODULE module = job->module;
    wchar_t path[MAX_PATH] = L"";
    const FetchResult result =
        RunGuarded([&] { return RunFetch(*job, path); }, [] { return FetchResult::NotTheService; });
    EndFetch(*job, result, path);
    delete job;
    // The DLL stays loaded until this thread is out of it, even after a quit that did
    // not wait for it.
    FreeLibraryAndExitThread(module, 0);
}

// Starts the fetch thread for the track loaded last, unless there is none, or its
// lyrics file could not be named, or a fetch runs or left a worker behind (or, for an
// automatic one, the track was asked already). A server line the settings file's load
// could not read leaves no server (settings_text.h): then nothing is asked, of the
// public server neither.
StartOutcome StartFetch(bool manual, const LookupPaths& paths) {
    if (paths.pathsTooLong) return StartOutcome::PathTooLong;
    if (!*paths.lastLoadedTrackPath) return StartOutcome::NoTrack;
    if (!*ReadSettings().record.WebLyricsServer) return StartOutcome::ServerUnreadable;
    if (IsReservedDeviceName(AsUtf16(paths.trackBaseName))) return StartOutcome::ReservedName;
    AcquireSRWLockExclusive(&fetchLock);
    const bool asked = !manual && std::find(askedTracks.begin(), askedTracks.end(),
                                            std::string(paths.lastLoadedTrackPath)) != askedTracks.end();
    const bool leftBehind = InterlockedCompareExchange(&workersLeftBehind, 0, 0) != 0;
    if (fetch.running || asked || leftBehind) {
        const StartOutcome outcome = fetch.running ? StartOutcome::Running
                                     : leftBehind  ? StartOutcome::WorkerLeftBehind
                                                   : StartOutcome::AskedAlready;
        ReleaseSRWLockExclusive(&fetchLock);
        return outcome;
    }
    if (fetch.thread) CloseHandle(fetch.thread);
    if (fetch.cancelEvent) CloseHandle(fetch.cancelEvent);
    fetch = {};
    fetch.cancelEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    FetchJob* job = new FetchJob{paths, manual, fetch.cancelEvent, ReferenceThisModule()};
    if (job->module && fetch.cancelEvent) fetch.thread = CreateThread(nullptr, 0, FetchThread, job, 0, nullptr);
    const bool started = fetch.thread != nullptr;
    fetch.running = started;
    if (started && !manual) askedTracks.push_back(paths.lastLoadedTrackPath);
    ReleaseSRWLockExclusive(&fetchLock);
    if (!started) {
        if (job->module) FreeLibrary(job->module);
        delete job;
        return StartOutcome::NotStarted;
    }
    ShowFetchInTitle(lyricsWindow.load(std::memory_order_acquire), true);
    return StartOutcome::Started;
}

void ShowFetchFailure(HWND window, const FinishedFetch& done) {
    switch (done.result) {
    case FetchResult::Instrumental: ShowErrorBox(window, UiText::WebLyricsInstrumental); break;
    case FetchResult::NotFound: ShowErrorBox(window, UiText::WebLyricsNotFound); break;
    case FetchResult::Unreachable: ShowErrorBox(window, UiText::WebLyricsUnreachable); break;
    case FetchResult::TimedOut: ShowErrorBox(window, UiText::WebLyricsTimedOut); break;
    case FetchResult::BrokenReply: ShowErrorBox(window, UiText::WebLyricsBrokenReply); break;
    case FetchResult::Busy: ShowErrorBox(window, UiText::WebLyricsBusy); break;
    case FetchResult::NotTheService: ShowErrorBox(window, UiText::WebLyricsNotTheService); break;
    case FetchResult::FolderNotMade: ShowErrorBox(window, UiText::LyricsFolderNotMade, done.path); break;
    case FetchResult::NotSaved: ShowErrorBox(window, UiText::LyricsNotSaved, done.path); break;
    default: break;
    }
}

// Window thread: the box of command 109 for a fetch that did not start.
void ShowNotStarted(HWND window, StartOutcome outcome, const LookupPaths& paths) {
    switch (outcome) {
    case StartOutcome::WorkerLeftBehind: ShowErrorBox(window, UiText::WebLyricsWorkerLeft); break;
    case StartOutcome::NoTrack: ShowErrorBox(window, UiText::WebLyricsNoTrack); break;
    case StartOutcome::ServerUnreadable: ShowErrorBox(window, UiText::WebLyricsServerUnreadable); break;
    case StartOutcome::PathTooLong: ShowErrorBox(window, UiText::WebLyricsPathTooLong); break;
    case StartOutcome::ReservedName: ShowErrorBox(window, UiText::WebLyricsReservedName, paths.trackBaseName); break;
    case StartOutcome::NotStarted: ShowErrorBox(window, UiText::ThreadNotStarted); break;
    default: break;
    }
}

// Window thread only: the title that the fetch's replaced.
wchar_t titleBeforeFetch[160] = L"";

// Whether the title is the fetch's, in either language: the setting may change while a
// fetch runs.
bool IsFetchingTitle(const wchar_t* shown) {
    for (UiLanguage language : {UiLanguage::Japanese, UiLanguage::English})
        if (wcscmp(shown, reinterpret_cast<const wchar_t*>(UiTextOf(UiText::WebLyricsFetchingTitle, language))) == 0)
            return true;
    return false;
}

// Window thread. While a fetch runs the title says so; as it ends the title it replaced
// comes back, unless the window got another one meanwhile (a fill's).
void ShowFetchInTitle(HWND window, bool running) {
    if (!window) return;
    wchar_t shown[160] = L"";
    GetWindowTextW(window, shown, sizeof shown / sizeof shown[0]);
    if (running) {
        if (!IsFetchingTitle(shown)) wcscpy(titleBeforeFetch, shown);
        SetWindowTextW(window, UiString(UiText::WebLyricsFetchingTitle));
    } else if (IsFetchingTitle(shown)) {
        SetWindowTextW(window, titleBeforeFetch);
    }
}

HMODULE ReferenceThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ReferenceThisModule),
                       &module);
    return module;
}

}  // namespace

// What the track's own tags say of it; nothing when the track cannot be opened. The
// load that found no lyrics file found the real file too; after one that found a file
// by the name as given, it is found here.
TrackTagInfo ReadTagsOfTrack(const LookupPaths& paths) {
    TrackTagInfo tags;
    wchar_t realPath[MAX_PATH];
    if (paths.realTrackPath[0])
        ReadTrackTagInfo(paths.realTrackPath, &tags);
    else if (paths.lastLoadedTrackPath[0] && FindRealTrackPath(paths.lastLoadedTrackPath, realPath))
        ReadTrackTagInfo(realPath, &tags);
    return tags;
}

void AppendTagText(const TagText& text, std::string* utf8) {
    if (text.ansi)
        AppendAnsiAsUtf8(text.bytes, utf8);
    else
        *utf8 = text.bytes;
}

WebLyricsQuery BuildWebLyricsQuery(const LookupPaths& paths) {
    const TrackTagInfo tags = ReadTagsOfTrack(paths);
    const int32_t duration = tags.lengthSeconds > 0 ? tags.lengthSeconds : kUnknownDuration;
    WebLyricsQuery query = {std::string(), std::string(), std::string(), duration};
    AppendTagText(tags.title, &query.title);
    if (!query.title.empty()) {
        AppendTagText(tags.artist, &query.artist);
        AppendTagText(tags.album, &query.album);
        return query;
    }
    std::string artist, title;
    QueryTrackInfo(&artist, &title);
    if (!title.empty()) {
        AppendAnsiAsUtf8(title, &query.title);
        AppendAnsiAsUtf8(artist, &query.artist);
        return query;
    }
    std::vector<char> baseName;
    AppendUtf8(AsUtf16(paths.trackBaseName), wcslen(paths.trackBaseName), &baseName);
    query = WebLyricsQueryFromName(std::string(baseName.begin(), baseName.end()));
    query.durationSeconds = duration;
    return query;
}

void StartWebLyricsFetch() {
    const LookupPaths paths = ReadLookupPaths();
    ShowNotStarted(lyricsWindow.load(std::memory_order_acquire), StartFetch(true, paths), paths);
}

void StartAutomaticWebLyricsFetch() {
    HWND window = lyricsWindow.load(std::memory_order_acquire);
    if (!window) return;
    const LookupPaths paths = ReadLookupPaths();
    AcquireSRWLockExclusive(&fetchLock);
    automaticPaths = paths;
    automaticPending = true;
    ReleaseSRWLockExclusive(&fetchLock);
    PostMessageA(window, kWebLyricsAutomaticMessage, 0, 0);
}

void StartPendingWebLyricsFetch() {
    HWND window = lyricsWindow.load(std::memory_order_acquire);
    // Each later track starts the wait again.
    if (window) SetTimer(window, kWebLyricsTimerId, kAutomaticDelayMs, nullptr);
}

void StartDueWebLyricsFetch() {
    HWND window = lyricsWindow.load(std::memory_order_acquire);
    if (!window) return;
    KillTimer(window, kWebLyricsTimerId);
    AcquireSRWLockExclusive(&fetchLock);
    const bool pending = automaticPending;
    const LookupPaths paths = automaticPaths;
    const ULONGLONG notBefore = automaticNotBefore;
    ReleaseSRWLockExclusive(&fetchLock);
    // A track that is no longer the one loaded last is not asked about, nor any once the
    // user has turned automatic fetching off.
    if (!pending || strcmp(paths.lastLoadedTrackPath, ReadLookupPaths().lastLoadedTrackPath) != 0 ||
        ReadSettings().record.WebLyricsAuto != 1)
        return;
    const ULONGLONG now = GetTickCount64();
    ULONGLONG due = std::max(notBefore, anyAutomaticStart ? lastAutomaticStart + kAutomaticIntervalMs : 0);
    StartOutcome outcome = StartOutcome::Running;
    if (due <= now) {
        outcome = StartFetch(false, paths);
        due = now + kAutomaticIntervalMs;
    }
    if (outcome == StartOutcome::Running || outcome == StartOutcome::WorkerLeftBehind) {
        SetTimer(window, kWebLyricsTimerId, static_cast<UINT>(std::min<ULONGLONG>(due - now, USER_TIMER_MAXIMUM)),
                 nullptr);
        return;
    }
    if (outcome == StartOutcome::Started) {
        lastAutomaticStart = now;
        anyAutomaticStart = true;
    }
    // The one box of an automatic fetch: it would otherwise never say why nothing comes.
    if (outcome == StartOutcome::ServerUnreadable) ShowNotStarted(window, outcome, paths);
    AcquireSRWLockExclusive(&fetchLock);
    if (strcmp(automaticPaths.lastLoadedTrackPath, paths.lastLoadedTrackPath) == 0) automaticPending = false;
    ReleaseSRWLockExclusive(&fetchLock);
}

void FinishWebLyricsFetch() {
    AcquireSRWLockShared(&fetchLock);
    const FinishedFetch done = finished;
    const bool anotherRuns = fetch.running;
    ReleaseSRWLockShared(&fetchLock);
    if (!anotherRuns) ShowFetchInTitle(lyricsWindow.load(std::memory_order_acquire), false);
    if (done.result == FetchResult::Saved || done.result == FetchResult::Kept) {
        if (strcmp(done.trackPath, ReadLookupPaths().lastLoadedTrackPath) == 0) windowStart.reloadLyrics();
    } else if (done.manual) {
        ShowFetchFailure(lyricsWindow.load(std::memory_order_acquire), done);
    }
}

void SetWebLyricsMemoryFolder(const char* hostFolder) {
    memoryPath[0] = '\0';
    if (*hostFolder) snprintf(memoryPath, sizeof memoryPath, "%s%s", hostFolder, kMemoryFileName);
}

void StopWebLyricsFetch() {
    AcquireSRWLockExclusive(&fetchLock);
    askedTracks.clear();
    automaticPending = false;
    HANDLE thread = fetch.thread;
    if (fetch.running) {
        fetch.cancelled = true;
        SetEvent(fetch.cancelEvent);
    }
    ReleaseSRWLockExclusive(&fetchLock);
    // A fetch thread still asking the player (its DDE client has seconds) is left to
    // end by itself: it writes nothing now.
    if (!thread || WaitForSingleObject(thread, kQuitWaitMs) != WAIT_OBJECT_0) return;
    AcquireSRWLockExclusive(&fetchLock);
    if (fetch.thread == thread) {
        CloseHandle(thread);
        CloseHandle(fetch.cancelEvent);
        fetch.thread = nullptr;
        fetch.cancelEvent = nullptr;
    }
    ReleaseSRWLockExclusive(&fetchLock);
}
