// A stand-in for the player's command-line DDE client DDEClientC.exe:
//   DDEClientC.exe XTYP_REQUEST /TOPIC ITEM
// asks the reference host (service "PomeryHost") for the item and writes
//   戻り値:<CR><LF>VALUE<CR><LF>
// to its standard error, the layout the plugin reads.
//
// For tests it can instead play a prepared run. When a folder "client-runs" lies beside
// the program, each run takes the next number N (the first N.txt it can create there),
// records its command line and start-up state in N.txt, and then follows what the test
// prepared for it:
//   N.reply   the exact bytes to write instead of asking over DDE (empty: nothing)
//   N.sleep   milliseconds to wait before writing
//   N.size    write a reply of exactly this many bytes: filler, then the marker and
//             the value "sized" at its end
//   N.flood   write filler without end (until the pipe is closed)
//   N.hang    after writing, never end
//   N.vanish  after writing, rename this program away, so the next start fails
// A file named "every" with one of these extensions applies to every run that has no
// file of its own with that extension.
#include <windows.h>

#include <ddeml.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "host_files.h"
#include "plugin_host.h"

namespace {

constexpr char kService[] = "PomeryHost";
constexpr char kMarker[] = "戻り値:";
constexpr DWORD kRequestTimeoutMs = 10000;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WriteError(const std::string& bytes) {
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
              nullptr);
}

// What a prepared run records: the command line and what the plugin's STARTUPINFOA gave.
std::string StartupRecord() {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    char state[160];
    snprintf(state, sizeof state, "flags %lu show %u input %d output %d error %d\r\n",
             static_cast<unsigned long>(startup.dwFlags), startup.wShowWindow,
             GetStdHandle(STD_INPUT_HANDLE) != nullptr, GetStdHandle(STD_OUTPUT_HANDLE) != nullptr,
             GetStdHandle(STD_ERROR_HANDLE) != nullptr);
    return std::string(GetCommandLineA()) + "\r\n" + state;
}

// Takes the next run number by creating its record; returns the record's path stem.
std::string TakeRunNumber(const std::string& runs) {
    for (int number = 1;; ++number) {
        std::string stem = runs + std::to_string(number);
        HANDLE record = CreateFileA((stem + ".txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (record == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) continue;
            return "";
        }
        std::string text = StartupRecord();
        DWORD written;
        WriteFile(record, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(record);
        return stem;
    }
}

HDDEDATA CALLBACK IgnoreTransactions(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
    return nullptr;
}

// Asks the host for one item of a topic; false when the host does not answer.
bool RequestFromHost(const char* topic, const char* item, std::string* value) {
    DWORD instance = 0;
    if (DdeInitializeA(&instance, IgnoreTransactions, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR)
        return false;
    HSZ service = DdeCreateStringHandleA(instance, kService, CP_WINANSI);
    HSZ topicName = DdeCreateStringHandleA(instance, topic, CP_WINANSI);
    HSZ itemName = DdeCreateStringHandleA(instance, item, CP_WINANSI);
    bool answered = false;
    if (HCONV conversation = DdeConnect(instance, service, topicName, nullptr)) {
        HDDEDATA data = DdeClientTransaction(nullptr, 0, conversation, itemName, CF_TEXT, XTYP_REQUEST,
                                             kRequestTimeoutMs, nullptr);
        if (data) {
            DWORD size = DdeGetData(data, nullptr, 0, 0);
            std::string text(size, '\0');
            DdeGetData(data, reinterpret_cast<BYTE*>(&text[0]), size, 0);
            value->assign(text.c_str());
            DdeFreeDataHandle(data);
            answered = true;
        }
        DdeDisconnect(conversation);
    }
    DdeFreeStringHandle(instance, itemName);
    DdeFreeStringHandle(instance, topicName);
    DdeFreeStringHandle(instance, service);
    DdeUninitialize(instance);
    return answered;
}

int AskHost(const char* topic, const char* item) {
    std::string value;
    if (!RequestFromHost(topic, item, &value)) {
        WriteError("DDE: no answer\r\n");
        return 1;
    }
    WriteError(std::string(kMarker) + "\r\n" + value + "\r\n");
    return 0;
}

// A reply of `size` bytes, written in pieces of 64 KiB; its last bytes are a value when
// there is room for one.
void WriteSizedReply(size_t size) {
    const std::string value = std::string(kMarker) + "\r\nsized\r\n";
    const size_t filler = size >= value.size() ? size - value.size() : size;
    const std::string piece(64 * 1024, 'x');
    for (size_t written = 0; written < filler; written += piece.size())
        WriteError(piece.substr(0, std::min(piece.size(), filler - written)));
    if (size >= value.size()) WriteError(value);
}

// Ends only when the pipe is closed.
void WriteFlood() {
    const std::string piece(64 * 1024, 'x');
    DWORD written;
    while (WriteFile(GetStdHandle(STD_ERROR_HANDLE), piece.data(), static_cast<DWORD>(piece.size()), &written,
                     nullptr)) {
    }
}

// The file of this run with the extension, else the one for every run
// ("every.EXT"); empty when neither is there.
std::string PreparedFile(const std::string& stem, const std::string& runs, const char* extension) {
    for (const std::string& path : {stem + extension, runs + "every" + extension})
        if (Exists(path)) return path;
    return "";
}

int PlayPreparedRun(const std::string& stem, const std::string& runs, const char* topic, const char* item) {
    auto prepared = [&](const char* extension) { return PreparedFile(stem, runs, extension); };
    std::string text;
    if (ReadFileText(prepared(".sleep"), &text)) Sleep(static_cast<DWORD>(atol(text.c_str())));
    int exitCode = 0;
    std::string reply;
    if (ReadFileText(prepared(".reply"), &reply))
        WriteError(reply);
    else if (ReadFileText(prepared(".size"), &text))
        WriteSizedReply(strtoul(text.c_str(), nullptr, 10));
    else if (!prepared(".flood").empty())
        WriteFlood();
    else
        exitCode = AskHost(topic, item);
    if (!prepared(".hang").empty()) Sleep(INFINITE);
    if (!prepared(".vanish").empty()) {
        char path[MAX_PATH] = "";
        GetModuleFileNameA(nullptr, path, sizeof path);
        MoveFileA(path, (ExecutableFolder() + "DDEClientC.gone").c_str());
    }
    return exitCode;
}

}  // namespace

// A prepared run is recorded before its arguments are looked at: a test that puts a
// copy under another name can see that it was started.
int main(int argc, char** argv) {
    std::string runs = ExecutableFolder() + "client-runs\\";
    std::string stem = Exists(runs) ? TakeRunNumber(runs) : "";
    if (argc != 4 || strcmp(argv[1], "XTYP_REQUEST") != 0 || argv[2][0] != '/') {
        WriteError("usage: DDEClientC.exe XTYP_REQUEST /TOPIC ITEM\r\n");
        return 2;
    }
    const char* topic = argv[2] + 1;
    const char* item = argv[3];
    return stem.empty() ? AskHost(topic, item) : PlayPreparedRun(stem, runs, topic, item);
}
