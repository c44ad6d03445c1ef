// The module's entry point, the export and descriptor, and the plugin's start and stop.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <objbase.h>

#include "../lyrics/file_io.h"
#include "../lyrics/guard.h"
#include "../lyrics/lyrics_path.h"
#include "../search/web_lyrics.h"
#include "../window/fill_work.h"
#include "../window/settings_store.h"
#include "../window/window_thread.h"
#include "callbacks.h"
#include "host_folder.h"
#include "line_times.h"
#include "pomery_version.h"
#include "settings_file.h"
#include "settings_text.h"
#include "track_road.h"
#include "track_state.h"

CRITICAL_SECTION stateLock;
int32_t active = 0;
char hostDir[MAX_PATH];

namespace {

#pragma pack(push, 1)
struct PluginInfo {
    uint32_t headerValue;
    const char* pluginName;
    const char* authorName;
    const char* description;
    const char* webPage;
    int32_t(__stdcall* onInit)(int32_t, int32_t);
    int32_t(__stdcall* onQuit)();
    int32_t(__stdcall* onOpen)(uint32_t, const char*, uint32_t, uint32_t, uint32_t, uint32_t,
                               uint32_t, uint32_t);
    int32_t(__stdcall* onClose)(uint32_t);
    int32_t(__stdcall* onProgress)(uint32_t, int64_t);
    int32_t(__stdcall* onAbout)(HWND);
};
#pragma pack(pop)

static_assert(sizeof(PluginInfo) == 44, "the host reads exactly 44 bytes");
static_assert(offsetof(PluginInfo, pluginName) == 4 && offsetof(PluginInfo, webPage) == 16 &&
                  offsetof(PluginInfo, onInit) == 20 && offsetof(PluginInfo, onAbout) == 40,
              "the host reads the fields at fixed offsets");

// The player shows the description in its ANSI code page: the Japanese one where that is
// code page 932, the English one, in ASCII, elsewhere.
constexpr char kJapaneseDescription[] = "歌詞表示プラグイン";
constexpr char kEnglishDescription[] = "Lyrics display plugin";
constexpr UINT kJapaneseCodePage = 932;

const PluginInfo kPluginInfo = {
    0x1000,
    "pomery lyrics",
    "pomery lyrics team",
    kJapaneseDescription,
    POMERY_WEB_PAGE,
    PluginInit,
    PluginQuit,
    TrackOpen,
    TrackClose,
    TrackProgress,
    PluginAbout,
};

// DllMain's: the lock exists once for all the module's loads into the process.
bool lockInitialized = false;
int32_t attachCount = 0;

// Under stateLock, PluginInit to PluginQuit: the window thread, its identifier and the
// event it sets once the settings are read, and whether COM was initialised for the
// host's thread.
HANDLE windowThread = nullptr;
DWORD windowThreadId = 0;
HANDLE settingsLoadedEvent = nullptr;
bool comInitialized = false;
// Each successful CoInitializeEx is undone on its own thread only; a stop that comes on
// another host thread leaves the starting thread's COM as it is.
DWORD comThreadId = 0;

// The room the host's folder must leave for the plugin's file names: the settings
// file's name and four characters more, room for a temporary name beside it
// (WriteWholeFile's own is shorter).
constexpr char kLongestHostFileName[] = "pomery_lyrics.cfg.tmp";

// The folder of the host's executable, not of this DLL, ending with a backslash. A
// folder that leaves no room for the plugin's file names is not used at all (both
// paths stay empty: nothing is read or written there), as a cut path would name
// another file.
void SetHostPaths() {
    hostDir[0] = '\0';
    scratchFilePath[0] = '\0';
    char executable[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, executable, sizeof executable);
    TrackPathParts parts;
    if (length == 0 || length >= sizeof executable ||
        !SplitTrackPath(executable, IsAnsiLeadByte, &parts))
        return;
    char folder[MAX_PATH];
    int folderLength = snprintf(folder, sizeof folder, "%s%s", parts.drive, parts.directory);
    if (folderLength + sizeof kLongestHostFileName > sizeof folder) return;
    memcpy(hostDir, folder, folderLength + 1);
    snprintf(scratchFilePath, sizeof scratchFilePath, "%spomery_lyrics.dat", hostDir);
}

// PluginInit's defaults, written before the window thread starts; the settings not
// named here keep the values of the run before.
void SetSettingsDefaults() {
    StoredSettings settings = ReadSettings();
    SettingsRecord& record = settings.record;
    record.FontSize = 14;
    strcpy(record.FontFace, "MS UI Gothic");
    record.FontColor = {0, 0, 0};
    record.BGColor = {255, 255, 255};
    strcpy(record.LyricsPath, kDefaultLyricsPath);
    strcpy(record.LyricsMasterPath, "C:\\LyricsMaster\\ExtSupport.js");
    SetWebLyricsDefaults(&record);
    WriteSettings(settings);
}

// Waits until the window thread has read the settings file, so that the file is
// never written back with defaults it has not read yet; a thread that ends early
// ends the wait too.
void WaitForSettingsLoaded() {
    HANDLE waitFor[] = {settingsLoadedEvent, windowThread};
    WaitForMultipleObjects(2, waitFor, FALSE, INFINITE);
}

void StopWindowThread() {
    AskWindowThreadToEnd(windowThreadId);
    WaitForSingleObject(windowThread, INFINITE);
    CloseHandle(windowThread);
    windowThread = nullptr;
    CloseHandle(settingsLoadedEvent);
    settingsLoadedEvent = nullptr;
}

// Under stateLock.
int32_t StartPlugin() {
    active = 1;
    currentStreamId = 0;
    SetSettingsDefaults();
    SetHostPaths();
    SetWebLyricsMemoryFolder(hostDir);
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    comInitialized = com == S_OK || com == S_FALSE;
    comThreadId = GetCurrentThreadId();

    lyricsWindow.store(nullptr, std::memory_order_release);
    DiscardReloadedLineTimes();
    ForgetSettingsFile();
    settingsLoadedEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    windowStart = {settingsLoadedEvent, ReloadLyrics};
    windowThread = CreateThread(nullptr, 0, WindowThreadEntry, nullptr, 0, &windowThreadId);
    if (!windowThread) {
        CloseHandle(settingsLoadedEvent);
        settingsLoadedEvent = nullptr;
    }
    return windowThread ? 0 : 1;
}

// Under stateLock. A stop without a started plugin, or a second one, does nothing.
void StopPlugin() {
    if (!active) return;
    StopWebLyricsFetch();
    if (windowThread) WaitForSettingsLoaded();
    SaveSettings();
    active = 0;
    if (windowThread) StopWindowThread();
    FreeKeptFillBuffers();
    if (comInitialized && comThreadId == GetCurrentThreadId()) CoUninitialize();
    comInitialized = false;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
    if (!lockInitialized) {
        InitializeCriticalSection(&stateLock);
        lockInitialized = true;
    }
    if (reason == DLL_PROCESS_ATTACH) {
        ++attachCount;
    } else if (reason == DLL_PROCESS_DETACH) {
        if (--attachCount <= 0) {
            DeleteCriticalSection(&stateLock);
            lockInitialized = false;
        }
    }
    return TRUE;
}

extern "C" int32_t __stdcall VISGetPluginInfo(void* hostBuffer) {
    PluginInfo info = kPluginInfo;
    if (GetACP() != kJapaneseCodePage) info.description = kEnglishDescription;
    memcpy(hostBuffer, &info, sizeof info);
    return 0;
}

int32_t __stdcall PluginInit(int32_t, int32_t) {
    EnterCriticalSection(&stateLock);
    int32_t result = RunGuarded(StartPlugin, [] { return 1; });
    LeaveCriticalSection(&stateLock);
    return result;
}

int32_t __stdcall PluginQuit() {
    EnterCriticalSection(&stateLock);
    RunGuarded(StopPlugin, [] {});
    LeaveCriticalSection(&stateLock);
    return 0;
}

int32_t __stdcall PluginAbout(HWND owner) {
    MessageBoxW(owner, L"pomery lyrics v" POMERY_VERSION, L"pomery lyrics", MB_OK);
    return 0;
}

// The window thread reads the settings file before it builds the window.
DWORD WINAPI WindowThreadEntry(void*) {
    return RunGuarded(
        [] {
            LoadSettings();
            return WindowThreadMain();
        },
        [] { return DWORD{1}; });
}
