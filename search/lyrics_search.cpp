#include <windows.h>

#include <atomic>
#include <string>

#include "../lyrics/file_io.h"
#include "../lyrics/guard.h"
#include "../window/error_box.h"
#include "../window/lookup_paths.h"
#include "../window/settings_store.h"
#include "../window/window_thread.h"
#include "search.h"
#include "search_command.h"
#include "search_slots.h"
#include "track_info_query.h"

namespace {

static_assert(sizeof(STARTUPINFOA) == 68, "cb is 68 on the 32-bit interface");

HWND MessageOwner() { return lyricsWindow.load(std::memory_order_acquire); }

// At most one search error box is open at a time: a failure while one is open is not
// shown again (with the automatic search on, each track without lyrics would add one).
std::atomic<bool> searchErrorBoxOpen{false};
// The searches alive, and which of them still hold others back (search_slots.h). The
// lock is held only for a look at the slots or a change of one, never while waiting.
SRWLOCK searchSlotsLock = SRWLOCK_INIT;
SearchSlots searchSlots;

// The slot of a new search for the track loaded last, or kNoSearchSlot.
int ClaimSlotForLastTrack(bool automatic) {
    const LookupPaths paths = ReadLookupPaths();
    AcquireSRWLockExclusive(&searchSlotsLock);
    const int slot = ClaimSearchSlot(&searchSlots, paths.lastLoadedTrackPath, automatic);
    ReleaseSRWLockExclusive(&searchSlotsLock);
    return slot;
}

void MarkScriptStarted(int slot) {
    AcquireSRWLockExclusive(&searchSlotsLock);
    MarkSearchScriptStarted(&searchSlots, slot);
    ReleaseSRWLockExclusive(&searchSlotsLock);
}

void ReleaseSlot(int slot) {
    AcquireSRWLockExclusive(&searchSlotsLock);
    ReleaseSearchSlot(&searchSlots, slot);
    ReleaseSRWLockExclusive(&searchSlotsLock);
}

void ShowSearchError(UiText text) {
    if (searchErrorBoxOpen.exchange(true)) return;
    ShowErrorBox(MessageOwner(), text);
    searchErrorBoxOpen = false;
}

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
// could not be started. Once it has started, the search holds no other back.
bool RunScript(char* commandLine, int slot) {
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
    MarkScriptStarted(slot);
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

void Search(int slot) {
    std::string artist, title;
    int result = QueryTrackInfo(&artist, &title);
    if (result == kTrackInfoNoReply) {
        ShowSearchError(UiText::NoReplyFromClient);
        return;
    }
    if (result == kTrackInfoClientFailed) {
        ShowSearchError(UiText::ClientNotStarted);
        return;
    }
    const SettingsRecord settings = ReadSettings().record;
    const char* scriptPath = settings.LyricsMasterPath;
    char commandLine[kSearchCommandLineSize];
    // A line that does not fit is not run: cut, it would pass other arguments.
    if (!IsExistingFile(scriptPath) ||
        !BuildSearchCommandLine(scriptPath, title.c_str(), artist.c_str(), IsAnsiLeadByte,
                                commandLine) ||
        !RunScript(commandLine, slot))
        ShowSearchError(UiText::ScriptNotStarted);
}

// The thread holds a reference to this module, taken before it started, and gives it
// back as it ends: the host may unload the plugin while a script runs or a box is open.
// Its parameter is its slot.
DWORD WINAPI SearchThreadMain(void* parameter) {
    const int slot = static_cast<int>(reinterpret_cast<intptr_t>(parameter));
    RunGuarded([slot] { Search(slot); }, [] {});
    ReleaseSlot(slot);
    FreeLibraryAndExitThread(PluginModule(), 0);
}

// A thread that cannot be started is reported by the window thread: the caller may be a
// host thread holding stateLock, which must never wait for a box.
bool StartSearchThread(int slot) {
    HMODULE self;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCSTR>(&SearchThreadMain), &self))
        return false;
    void* parameter = reinterpret_cast<void*>(static_cast<intptr_t>(slot));
    HANDLE thread = CreateThread(nullptr, 0, SearchThreadMain, parameter, 0, nullptr);
    if (!thread) {
        FreeLibrary(self);
        if (HWND window = MessageOwner()) PostMessageA(window, kSearchNotStartedMessage, 0, 0);
        return false;
    }
    CloseHandle(thread);
    return true;
}

// A search that the slots refuse is dropped without a word.
void StartSearch(bool automatic) {
    const int slot = ClaimSlotForLastTrack(automatic);
    if (slot != kNoSearchSlot && !StartSearchThread(slot)) ReleaseSlot(slot);
}

}  // namespace

void StartLyricsSearch() { StartSearch(false); }

void StartAutomaticLyricsSearch() { StartSearch(true); }

void ShowSearchNotStarted() { ShowSearchError(UiText::ThreadNotStarted); }
