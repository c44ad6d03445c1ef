#include "track_info_query.h"

#include <windows.h>

#include "track_reply.h"

namespace {

static_assert(sizeof(STARTUPINFOA) == 68, "cb is 68 on the 32-bit interface");

constexpr char kArtistCommand[] = "DDEClientC.exe XTYP_REQUEST /fileinfo Artist";
constexpr char kTitleCommand[] = "DDEClientC.exe XTYP_REQUEST /fileinfo Title";

// Only a child's own write end may be inheritable, and only while that child starts:
// a child of another search started meanwhile would otherwise keep this pipe open and
// this run's read would never end.
SRWLOCK inheritanceLock = SRWLOCK_INIT;

// Starts the client with the write end as its standard error, then closes the write
// end in any case, so that the read ends when the client does.
bool StartClient(const char* command, HANDLE writeEnd, PROCESS_INFORMATION* process) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = SW_HIDE;
    startup.hStdError = writeEnd;
    char commandLine[sizeof kArtistCommand > sizeof kTitleCommand ? sizeof kArtistCommand
                                                                  : sizeof kTitleCommand];
    lstrcpynA(commandLine, command, sizeof commandLine);
    AcquireSRWLockExclusive(&inheritanceLock);
    bool started = SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) &&
                   CreateProcessA(nullptr, commandLine, nullptr, nullptr, TRUE, DETACHED_PROCESS,
                                  nullptr, nullptr, &startup, process);
    CloseHandle(writeEnd);
    ReleaseSRWLockExclusive(&inheritanceLock);
    return started;
}

// A client that writes more than this, or has not finished within this time, gives no
// usable reply: an artist or a title is a few hundred bytes, asked of a player on the
// same machine.
constexpr size_t kMaxReplyBytes = 64 * 1024;
constexpr DWORD kReplyTimeoutMs = 5000;

// Reads until every write end is closed: the whole reply. False, with part of it read,
// when it grows past kMaxReplyBytes or is not over within kReplyTimeoutMs. An anonymous
// pipe has no timed read, so the loop reads only what is there and otherwise waits a
// little for the client to end.
bool ReadReply(HANDLE readEnd, HANDLE client, std::string* reply) {
    const DWORD start = GetTickCount();
    char buffer[4096];
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) return true;
        if (available == 0) {
            if (GetTickCount() - start >= kReplyTimeoutMs) return false;
            if (WaitForSingleObject(client, 10) == WAIT_OBJECT_0) Sleep(1);
            continue;
        }
        DWORD read = 0;
        if (!ReadFile(readEnd, buffer, available < sizeof buffer ? available : sizeof buffer, &read, nullptr))
            return true;
        if (reply->size() + read > kMaxReplyBytes) return false;
        reply->append(buffer, read);
    }
}

// TerminateProcess only begins the end: the client is waited for, briefly, so that none
// is left running once its run returns.
constexpr DWORD kClientEndWaitMs = 2000;

void EndClient(HANDLE process) {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, kClientEndWaitMs);
}

bool TakeValue(const std::string& reply, std::string* value) {
    size_t start, length;
    if (!FindReplyValue(reply.data(), reply.size(), &start, &length)) return false;
    value->assign(reply, start, length);
    return true;
}

// One run of the client with a pipe of its own; every handle of the run is closed here.
int RunClient(const char* command, std::string* value) {
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, FALSE};
    HANDLE readEnd, writeEnd;
    int result = kTrackInfoNoReply;
    if (CreatePipe(&readEnd, &writeEnd, &attributes, 0)) {
        PROCESS_INFORMATION process;
        if (StartClient(command, writeEnd, &process)) {
            std::string reply;
            bool whole = ReadReply(readEnd, process.hProcess, &reply);
            // A client past its limits is not waited for to finish: it is ended, so that
            // none is left writing or waiting.
            if (!whole) EndClient(process.hProcess);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            result = whole && TakeValue(reply, value) ? 0 : kTrackInfoNoReply;
        } else {
            result = kTrackInfoClientFailed;
        }
        CloseHandle(readEnd);
    }
    return result;
}

}  // namespace

int QueryTrackInfo(std::string* artist, std::string* title) {
    int artistResult = RunClient(kArtistCommand, artist);
    int titleResult = RunClient(kTitleCommand, title);
    return titleResult != 0 ? titleResult : artistResult;
}
