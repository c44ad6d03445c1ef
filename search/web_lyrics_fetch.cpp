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

enum class FetchResult {
    Answered,       // a request got its answer (status and body): the fetch goes on
    Saved,          // the lyrics file was written
    Kept,           // a lyrics file appeared meanwhile and was left as it was
    Instrumental,
    NotFound,
    Unreachable,
    TimedOut,
    NotTheService,
    FolderNotMade,  // `path` names the folder
    NotSaved,       // `path` names the file
    Cancelled,      // PluginQuit ended the fetch: nothing is saved or shown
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

// Guards everything below. Held only for short steps and the lyrics file's write,
// never while a window message is sent or a thread is waited for.
SRWLOCK fetchLock = SRWLOCK_INIT;
FetchState fetch = {};
FinishedFetch finished = {};
// The tracks asked automatically since the plugin started.
std::vector<std::string> askedTracks;
// The track of the last automatic fetch asked for, until the window thread starts it.
bool automaticPending = false;
LookupPaths automaticPaths;

bool IsCancelled() {
    AcquireSRWLockShared(&fetchLock);
    const bool cancelled = fetch.cancelled;
    ReleaseSRWLockShared(&fetchLock);
    return cancelled;
}

// A reference on this DLL for a thread that may outlive PluginQuit; the thread gives it
// back with FreeLibraryAndExitThread.
HMODULE ReferenceThisModule();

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
// last frees it. Its handles are closed by whichever takes them first, so that a fetch
// thread that stops waiting can close them under a worker that still waits.
struct HttpExchange {
    LONG references;
    ServerAddress server;
    WideText target;  // the path, the server's prefix first
    WideText agent;
    DWORD stepLimitMs;
    HINTERNET handles[3];  // session, connection, request
    FetchResult result;    // Answered, Unreachable or TimedOut; the worker's alone until it ends
    DWORD status;
    std::string body;
    HMODULE module;  // the worker's reference on this DLL
};

void ReleaseExchange(HttpExchange* exchange) {
    if (InterlockedDecrement(&exchange->references) == 0) delete exchange;
}

void CloseExchangeHandles(HttpExchange* exchange) {
    for (int i = 2; i >= 0; --i) {
        HINTERNET handle = InterlockedExchangePointer(&exchange->handles[i], nullptr);
        if (handle) WinHttpCloseHandle(handle);
    }
}

// The worker's store of a handle it made, for CloseExchangeHandles.
HINTERNET KeepHandle(HttpExchange* exchange, int slot, HINTERNET handle) {
    InterlockedExchangePointer(&exchange->handles[slot], handle);
    return handle;
}

FetchResult FailedStep() {
    return GetLastError() == ERROR_WINHTTP_TIMEOUT ? FetchResult::TimedOut : FetchResult::Unreachable;
}

// The worker's request: the status and a body of at most kMaxWebLyricsReplyBytes.
FetchResult RunExchange(HttpExchange* exchange) {
    const DWORD limit = exchange->stepLimitMs;
    HINTERNET session = KeepHandle(exchange, 0, WinHttpOpen(exchange->agent.data(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                                            WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session || !WinHttpSetTimeouts(session, limit, limit, limit, limit)) return FailedStep();
    HINTERNET connection =
        KeepHandle(exchange, 1, WinHttpConnect(session, exchange->server.host.data(), exchange->server.port, 0));
    if (!connection) return FailedStep();
    HINTERNET request = KeepHandle(
        exchange, 2,
        WinHttpOpenRequest(connection, L"GET", exchange->target.data(), nullptr, WINHTTP_NO_REFERER,
                           WINHTTP_DEFAULT_ACCEPT_TYPES, exchange->server.secure ? WINHTTP_FLAG_SECURE : 0));
    DWORD statusSize = sizeof exchange->status;
    if (!request ||
        !WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request, nullptr) ||
        !WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &exchange->status, &statusSize, WINHTTP_NO_HEADER_INDEX))
        return FailedStep();
    char chunk[16384];
    for (;;) {
        DWORD read = 0;
        if (!WinHttpReadData(request, chunk, sizeof chunk, &read)) return FailedStep();
        if (read == 0) return FetchResult::Answered;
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
    CloseExchangeHandles(exchange);
    ReleaseExchange(exchange);
    FreeLibraryAndExitThread(module, 0);
}

// One GET on a worker, waited for until the deadline or PluginQuit; Answered with the
// status and the body.
FetchResult RequestPath(const FetchJob& job, const ServerAddress& server, const std::string& path,
                        ULONGLONG deadline, DWORD* status, std::string* body) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return FetchResult::TimedOut;
    const DWORD remaining = static_cast<DWORD>(deadline - now);
    HttpExchange* exchange = new HttpExchange{2, server, Widen(server.pathPrefix, path, CP_UTF8),
                                              Widen(WideText(), WebLyricsUserAgent(POMERY_WEB_PAGE), CP_UTF8),
                                              std::min(kStepLimitMs, remaining), {}, FetchResult::Unreachable,
                                              0, std::string(), ReferenceThisModule()};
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
        *status = exchange->status;
        body->swap(exchange->body);
    } else {
        CloseExchangeHandles(exchange);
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

// Saves the lyrics as the track's file, unless one is there by now; nothing once the
// fetch is cancelled. `path` gets the folder or file that could not be made or written.
FetchResult SaveLyrics(const LookupPaths& paths, const WebLyricsChoice& choice, wchar_t (&path)[MAX_PATH]) {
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
    const std::string bytes = WebLyricsFileBytes(choice.lyrics);
    AcquireSRWLockExclusive(&fetchLock);
    FetchResult result = FetchResult::Cancelled;
    if (!fetch.cancelled)
        result = WriteWholeFile(path, bytes.data(), static_cast<DWORD>(bytes.size())) ? FetchResult::Saved
                                                                                     : FetchResult::NotSaved;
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

// Asks the get, then the search when the get knows no such track, and saves what
// they gave.
FetchResult AskAndSave(const FetchJob& job, wchar_t (&path)[MAX_PATH]) {
    const WebLyricsQuery query = BuildWebLyricsQuery(job.paths);
    if (IsCancelled()) return FetchResult::Cancelled;
    const ULONGLONG deadline = GetTickCount64() + kFetchLimitMs;
    ServerAddress server;
    if (!ReadServerAddress(&server)) return FetchResult::Unreachable;
    DWORD status = 0;
    std::string body;
    FetchResult result = RequestPath(job, server, WebLyricsGetPath(query), deadline, &status, &body);
    if (result != FetchResult::Answered) return result;
    WebLyricsChoice choice = ChooseFromGetReply(static_cast<int>(status), body.data(), body.size());
    if (choice.outcome == WebLyricsOutcome::Search) {
        result = RequestPath(job, server, WebLyricsSearchPath(query), deadline, &status, &body);
        if (result != FetchResult::Answered) return result;
        choice = ChooseFromSearchReply(static_cast<int>(status), body.data(), body.size(), query.durationSeconds);
    }
    if (choice.outcome != WebLyricsOutcome::Found) return ResultOf(choice);
    return SaveLyrics(job.paths, choice, path);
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
        RunGuarded([&] { return AskAndSave(*job, path); }, [] { return FetchResult::NotTheService; });
    EndFetch(*job, result, path);
    delete job;
    // The DLL stays loaded until this thread is out of it, even after a quit that did
    // not wait for it.
    FreeLibraryAndExitThread(module, 0);
}

// Starts the fetch thread for the track loaded last, unless there is none or a fetch
// runs (or, for an automatic one, the track was asked already); false when its thread
// could not be started.
bool StartFetch(bool manual, const LookupPaths& paths) {
    if (!*paths.lastLoadedTrackPath) return true;
    AcquireSRWLockExclusive(&fetchLock);
    const bool asked = !manual && std::find(askedTracks.begin(), askedTracks.end(),
                                            std::string(paths.lastLoadedTrackPath)) != askedTracks.end();
    if (fetch.running || asked) {
        ReleaseSRWLockExclusive(&fetchLock);
        return true;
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
    }
    return started;
}

void ShowFetchFailure(HWND window, const FinishedFetch& done) {
    switch (done.result) {
    case FetchResult::Instrumental: ShowErrorBox(window, UiText::WebLyricsInstrumental); break;
    case FetchResult::NotFound: ShowErrorBox(window, UiText::WebLyricsNotFound); break;
    case FetchResult::Unreachable: ShowErrorBox(window, UiText::WebLyricsUnreachable); break;
    case FetchResult::TimedOut: ShowErrorBox(window, UiText::WebLyricsTimedOut); break;
    case FetchResult::NotTheService: ShowErrorBox(window, UiText::WebLyricsNotTheService); break;
    case FetchResult::FolderNotMade:
    case FetchResult::NotSaved:
        ShowErrorBox(window,
                     done.result == FetchResult::FolderNotMade ? UiText::LyricsFolderNotMade : UiText::LyricsNotSaved,
                     done.path);
        break;
    default: break;
    }
}

HMODULE ReferenceThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ReferenceThisModule),
                       &module);
    return module;
}

}  // namespace

// What the track's own tags say of it; nothing when the track cannot be opened.
TrackTagInfo ReadTagsOfTrack(const LookupPaths& paths) {
    TrackTagInfo tags;
    wchar_t realPath[MAX_PATH];
    if (paths.lastLoadedTrackPath[0] && FindRealTrackPath(paths.lastLoadedTrackPath, realPath))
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
    if (!StartFetch(true, ReadLookupPaths()))
        ShowErrorBox(lyricsWindow.load(std::memory_order_acquire), UiText::ThreadNotStarted);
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
    AcquireSRWLockExclusive(&fetchLock);
    const bool pending = automaticPending;
    const LookupPaths paths = automaticPaths;
    automaticPending = false;
    ReleaseSRWLockExclusive(&fetchLock);
    if (pending) StartFetch(false, paths);
}

void FinishWebLyricsFetch() {
    AcquireSRWLockShared(&fetchLock);
    const FinishedFetch done = finished;
    ReleaseSRWLockShared(&fetchLock);
    if (done.result == FetchResult::Saved || done.result == FetchResult::Kept) {
        if (strcmp(done.trackPath, ReadLookupPaths().lastLoadedTrackPath) == 0) windowStart.reloadLyrics();
    } else if (done.manual) {
        ShowFetchFailure(lyricsWindow.load(std::memory_order_acquire), done);
    }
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
