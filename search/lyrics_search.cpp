#include <windows.h>

#include <string>

#include "../plugin/file_io.h"
#include "../plugin/plugin_state.h"
#include "../window/error_box.h"
#include "search.h"
#include "search_command.h"
#include "track_info_query.h"

namespace {

static_assert(sizeof(STARTUPINFOA) == 68, "cb is 68 on the 32-bit interface");

HWND MessageOwner() { return lyricsWindow.load(std::memory_order_acquire); }

// The system folder's wscript.exe: a bare name would be looked for in the player's
// folder and the current folder first. The command line keeps its text.
bool SystemScriptHost(char (&application)[MAX_PATH]) {
    static const char kName[] = "\\wscript.exe";
    UINT length = GetSystemDirectoryA(application, MAX_PATH);
    if (length == 0 || length + sizeof kName > MAX_PATH) return false;
    lstrcpyA(application + length, kName);
    return true;
}

// Starts the script, waits for it to end and closes its handles; false when it
// could not be started.
bool RunScript(char* commandLine) {
    char application[MAX_PATH];
    if (!SystemScriptHost(application)) return false;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(application, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// Windows Script Host shows its own English box for a script that is not there, and
// Wine's shows nothing: a search script that names no file is not run at all.
bool IsExistingFile(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void Search() {
    std::string artist, title;
    int result = QueryTrackInfo(&artist, &title);
    if (result == kTrackInfoNoReply) {
        ShowErrorBox(MessageOwner(), kNoReplyFromClientText);
        return;
    }
    if (result == kTrackInfoClientFailed) {
        ShowErrorBox(MessageOwner(), kClientNotStartedText);
        return;
    }
    char scriptPath[kSettingsPathSize];
    ReadTextSetting(LyricsMasterPath, scriptPath, sizeof scriptPath);
    char commandLine[kSearchCommandLineSize];
    // A line that does not fit is not run: cut, it would pass other arguments.
    if (!IsExistingFile(scriptPath) ||
        !BuildSearchCommandLine(scriptPath, title.c_str(), artist.c_str(), IsAnsiLeadByte,
                                commandLine) ||
        !RunScript(commandLine))
        ShowErrorBox(MessageOwner(), kScriptNotStartedText);
}

// The thread holds a reference to this module, taken before it started, and gives it
// back as it ends: the host may unload the plugin while a script runs or a box is open.
DWORD WINAPI SearchThreadMain(void*) {
    Search();
    FreeLibraryAndExitThread(moduleInstance, 0);
}

}  // namespace

void StartLyricsSearch() {
    HMODULE self;
    bool referenced = GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                         reinterpret_cast<LPCSTR>(&SearchThreadMain), &self) != FALSE;
    HANDLE thread = referenced ? CreateThread(nullptr, 0, SearchThreadMain, nullptr, 0, nullptr) : nullptr;
    if (!thread) {
        if (referenced) FreeLibrary(self);
        ShowErrorBox(MessageOwner(), kThreadNotStartedText);
        return;
    }
    CloseHandle(thread);
}
