// The stress host: drives the plugin as a busy player and a restless user at once, then
// starts and stops it again and again, and says in one line whether anything hung,
// crashed, leaked or changed the settings file.
//
//   stress_host.exe [--seconds N] [--step-limit-ms N] [--dll PATH]
//
// It copies itself into a fresh folder and runs there, so that the plugin's settings and
// scratch files go into that folder: the copy is the host whose folder the plugin uses.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "handle_census.h"
#include "host_files.h"
#include "plugin_host.h"

namespace {

constexpr char kChildFlag[] = "--in-host-folder";
constexpr char kSettingsFile[] = "pomery_lyrics.cfg";

struct Options {
    int seconds = 20;
    DWORD stepLimitMs = 10000;
    std::string dll;
    bool child = false;
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    options.dll = ExecutableFolder() + "pomery_lyrics.dll";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--seconds" && hasValue) options.seconds = atoi(argv[++i]);
        else if (argument == "--step-limit-ms" && hasValue) options.stepLimitMs = atoi(argv[++i]);
        else if (argument == "--dll" && hasValue) options.dll = argv[++i];
        else if (argument == kChildFlag) options.child = true;
    }
    return options;
}

// --- Counters, and the watchdog that turns a hang into a report ------------------------

std::atomic<long long> callsMade{0};
std::atomic<long long> messagesSent{0};
std::atomic<int> cyclesDone{0};
std::atomic<int> libraryCyclesDone{0};
std::atomic<int> searchesStarted{0};
std::atomic<int> capturesMade{0};
std::atomic<int> errorBoxesClosed{0};

struct Usage {
    double privateMb;
    DWORD handles, gdiObjects, userObjects;
    HandleKinds handleKinds;
    int threads;
};


Usage MeasureUsage() {
    // PagefileUsage is the process's private committed memory.
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    DWORD handles = 0;
    HandleKinds kinds;
    if (!GetProcessHandleCount(GetCurrentProcess(), &handles) || !handles) {
        kinds = TakeHandleCensus();
        handles = CountHandles(kinds);
    }
    return {memory.PagefileUsage / 1048576.0, handles,
            GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS),
            GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), kinds, CountThreadsOfThisProcess()};
}

Usage usageAtStart, usageAfterBusyPhase;

// Wine answers 0 where it does not count.
std::string Count(DWORD value) { return value ? std::to_string(value) : "n/a"; }

void PrintSummary(int deadlocks, const char* settingsUnchanged, const Usage& end) {
    printf("stress: calls %lld, messages %lld, searches %d, clipboard saves %d, error boxes %d, "
           "cycles %d init/quit + %d load/free, deadlocks %d, "
           "settings file unchanged %s, handles %s -> %s, memory %.1f MB -> %.1f MB "
           "(%.1f MB after the busy phase), GDI objects %s -> %s, USER objects %s -> %s\n",
           callsMade.load(), messagesSent.load(), searchesStarted.load(), capturesMade.load(),
           errorBoxesClosed.load(), cyclesDone.load(), libraryCyclesDone.load(),
           deadlocks, settingsUnchanged, Count(usageAtStart.handles).c_str(),
           Count(end.handles).c_str(), usageAtStart.privateMb, end.privateMb,
           usageAfterBusyPhase.privateMb, Count(usageAtStart.gdiObjects).c_str(),
           Count(end.gdiObjects).c_str(), Count(usageAtStart.userObjects).c_str(),
           Count(end.userObjects).c_str());
    fflush(stdout);
}

// The kinds of handle whose number changed, e.g. a key that is opened and never closed.
void PrintHandleChanges(const HandleKinds& start, HandleKinds end) {
    for (const auto& kind : start) end[kind.first] -= kind.second;
    for (const auto& kind : end)
        if (kind.second) printf("stress: handles of kind %s: %+d\n", kind.first.c_str(), kind.second);
    fflush(stdout);
}

// One slot per thread that makes steps: what it is doing and since when (0: idle).
constexpr int kSlots = 8;
struct StepSlot {
    std::atomic<const char*> step{nullptr};
    std::atomic<DWORD> since{0};
};
StepSlot slots[kSlots];
const char* const kSlotNames[kSlots] = {"main",          "host thread 1", "host thread 2",
                                        "host thread 3", "host thread 4", "user",
                                        "unused",        "unused"};

// Marks a step of one thread for the watchdog, for as long as it runs.
template <typename Step>
auto Watched(int slot, const char* name, Step&& step) -> decltype(step()) {
    slots[slot].since = GetTickCount() | 1;
    slots[slot].step = name;
    struct Clear {
        int slot;
        ~Clear() { slots[slot].since = 0; }
    } clear{slot};
    return step();
}

void RunWatchdog(DWORD limitMs, const std::atomic<bool>* done) {
    while (!*done) {
        Sleep(100);
        const DWORD now = GetTickCount();
        for (int slot = 0; slot < kSlots; ++slot) {
            const DWORD since = slots[slot].since;
            // A step may start after `now` was read: its age is then negative.
            if (since == 0 || static_cast<LONG>(now - since) <= static_cast<LONG>(limitMs)) continue;
            printf("stress: %s hung in %s for %lu ms\n", kSlotNames[slot], slots[slot].step.load(),
                   now - since);
            PrintSummary(1, "unknown", MeasureUsage());
            TerminateProcess(GetCurrentProcess(), 3);
        }
    }
}

// --- The lyrics files of the tracks the host plays -------------------------------------

std::string folder;  // the host's folder, with its final backslash

std::string MusicPath(const std::string& name) { return folder + "music\\" + name; }

std::string Widen(const std::string& cp932) {
    int units = MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), nullptr, 0);
    std::wstring wide(units, L'\0');
    MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), &wide[0], units);
    return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
}

std::string TimedLines(int count) {
    std::string text;
    char line[64];
    for (int i = 0; i < count; ++i) {
        snprintf(line, sizeof line, "[%02d:%02d.%02d]\x89\xcc\x82\xcc line %d\r\n", i / 6000 % 100,
                 i / 100 % 60, i % 100, i);
        text += line;
    }
    return text;
}

// The tracks: timed, plain, UTF-16, UTF-8, large, over the size limit, and missing.
std::vector<std::string> MakeTracks() {
    CreateDirectoryA((folder + "music").c_str(), nullptr);
    const std::string timed = TimedLines(40);
    WriteFileText(MusicPath("timed.lrc"), timed);
    WriteFileText(MusicPath("plain.txt"), "\x89\xcc\x8e\x8c\r\n[00:01.00]shown as it is\r\n");
    WriteFileText(MusicPath("utf16.lrc"), Widen(timed));
    WriteFileText(MusicPath("utf8.lrc"), "\xEF\xBB\xBF[00:00.50]\xE6\xAD\x8C\r\n[00:01.00]two\r\n");
    WriteFileText(MusicPath("large.lrc"), TimedLines(20000));
    WriteFileText(MusicPath("huge.lrc"), "[00:00.10]over the limit\r\n");
    HANDLE huge = CreateFileA(MusicPath("huge.lrc").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    SetFilePointer(huge, (64 << 20) + 1, nullptr, FILE_BEGIN);
    SetEndOfFile(huge);
    CloseHandle(huge);
    std::vector<std::string> tracks;
    for (const char* name : {"timed", "plain", "utf16", "utf8", "large", "huge", "missing"})
        tracks.push_back(MusicPath(std::string(name) + ".mp3"));
    return tracks;
}

// --- The busy phase: four host threads and a user ---------------------------------------

void RunHostThread(int slot, const LoadedPlugin& plugin, const std::vector<std::string>& tracks,
                   const std::atomic<bool>* stop) {
    std::mt19937 random(slot * 7919u + GetTickCount());
    int64_t position = 0;
    while (!*stop) {
        const uint32_t stream = 1 + random() % 3;
        const unsigned choice = random() % 100;
        if (choice < 8) {
            const std::string& track = tracks[random() % tracks.size()];
            Watched(slot, "TrackOpen", [&] { return HostTrackOpen(plugin, stream, track.c_str()); });
            position = 0;
        } else if (choice < 12) {
            Watched(slot, "TrackClose", [&] { return HostTrackClose(plugin, stream); });
        } else {
            // Mostly forward in small steps, now and then a seek either way.
            position += choice < 95 ? static_cast<int64_t>(random() % 300) - 20
                                    : static_cast<int64_t>(random() % 60000) - 30000;
            Watched(slot, "TrackProgress", [&] { return HostTrackProgress(plugin, stream, position); });
        }
        ++callsMade;
    }
}

// Opens the settings dialog and closes it with OK or Cancel, as a user would.
void UseSettingsDialog(HWND window, bool confirm) {
    PostMessageA(window, WM_COMMAND, 100, 0);
    // The settings dialog, by its OK button: not a message box of the same owner.
    HWND dialog = WaitForOwnedDialog(window, 5000, 209);
    if (!dialog) return;
    PostMessageA(dialog, WM_COMMAND, confirm ? 209 : 210, 0);  // IDC_OK, IDC_CANCEL
    while (IsWindow(dialog) && IsWindowVisible(dialog)) Sleep(5);
}

// --- Searches and clipboard saves, with the stand-ins of the build ----------------------

constexpr char kSearchScript[] = "search_script.js";
constexpr char kClient[] = "DDEClientC.exe";

// The stand-in script records each run in files beside itself; they are cleared now
// and then, so that it always finds a free run number.
void ClearSearchRecords() {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "search-*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (strcmp(entry.cFileName, "search-hold") != 0) DeleteFileA((folder + entry.cFileName).c_str());
    } while (FindNextFileA(search, &entry));
    FindClose(search);
}

// While the hold file lies there, every search script waits until it is removed.
void HoldSearchScripts(bool hold) {
    if (hold) {
        WriteFileText(folder + "search-hold", "");
        DeleteFileA((folder + "search-release").c_str());
    } else {
        WriteFileText(folder + "search-release", "");
        DeleteFileA((folder + "search-hold").c_str());
    }
}

// The settings file names the stand-in script instead of the default one, which does
// not exist here.
bool PointSearchAtTheStandIn() {
    const std::string path = folder + kSettingsFile;
    std::string text;
    return ReadFileText(path, &text) &&
           ReplaceSettingLine(&text, "LyricsMasterPath", folder + kSearchScript) &&
           WriteFileText(path, text);
}

struct BoxSearch {
    std::vector<HWND> found;
};

BOOL CALLBACK MatchErrorBox(HWND window, LPARAM parameter) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[16] = "", caption[16] = "";
    GetClassNameA(window, className, sizeof className);
    GetWindowTextA(window, caption, sizeof caption);
    if (process == GetCurrentProcessId() && strcmp(className, "#32770") == 0 &&
        strcmp(caption, "エラー") == 0 && IsWindowVisible(window))
        reinterpret_cast<BoxSearch*>(parameter)->found.push_back(window);
    return TRUE;
}

// A user who reads every error box and closes it.
void CloseErrorBoxes(const std::atomic<bool>* stop) {
    while (!*stop) {
        BoxSearch search;
        EnumWindows(MatchErrorBox, reinterpret_cast<LPARAM>(&search));
        for (HWND box : search.found) {
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            ++errorBoxesClosed;
        }
        Sleep(50);
    }
}

constexpr int kFileNameBox = 0x47C;  // cmb13 of the save dialog

// Copies some lyrics, chooses "歌詞保存" and saves them under a name of its own (so that
// no track's lyrics change), or cancels the save dialog.
void SaveFromClipboard(HWND window, HWND clipboardOwner, bool confirm) {
    DeleteFileA(MusicPath("captured.txt").c_str());
    if (!PutTextOnClipboard(clipboardOwner, "[00:00.50]\x89\xcc captured\r\nplain\r\n")) return;
    PostMessageA(window, WM_COMMAND, 106, 0);
    HWND dialog = WaitForOwnedDialog(window, 5000, kFileNameBox);
    if (!dialog) return;
    if (confirm) SetDlgItemTextA(dialog, kFileNameBox, MusicPath("captured.txt").c_str());
    PostMessageA(dialog, WM_COMMAND, confirm ? IDOK : IDCANCEL, 0);
    while (IsWindow(dialog) && IsWindowVisible(dialog)) Sleep(5);
    if (confirm) ++capturesMade;
}

// With the automatic search kept on, the user leaves commands 104 and 105 alone.
void RunUser(HWND window, bool autoSearchKeptOn, const std::atomic<bool>* stop) {
    constexpr int kSlot = 5;
    std::mt19937 random(GetTickCount());
    // Message-only: this thread pumps no messages, and a top-level window of its own
    // would hold up every DDE client's broadcast while it sleeps.
    HWND clipboardOwner = CreateWindowA("STATIC", "clipboard owner", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        nullptr, nullptr, nullptr);
    for (long action = 0; !*stop; ++action) {
        const unsigned choice = random() % 16;
        Watched(kSlot, "a user action", [&] {
            if (choice < 3) SendMessageA(window, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
            else if (choice < 6) SendMessageA(window, WM_HOTKEY, 0, MAKELPARAM(MOD_CONTROL, VK_RETURN));
            else if (choice < 10) SendMessageA(window, WM_COMMAND, 101 + choice % 3, 0);
            else if (choice < 12) UseSettingsDialog(window, choice == 11);
            else if (choice < 14 && autoSearchKeptOn) {
                // The failing phase's searches are the automatic ones: searches of the
                // menu may run side by side, each up to 10 s on a client that never ends.
                SendMessageA(window, WM_HOTKEY, 0, MAKELPARAM(MOD_CONTROL, VK_RETURN));
            } else if (choice == 12) {
                // The automatic search on and off again: the host threads open tracks
                // without lyrics so often that left on it would search all the time.
                SendMessageA(window, WM_COMMAND, 104, 0);
                Sleep(20);
                SendMessageA(window, WM_COMMAND, 104, 0);
            } else if (choice == 13) {
                SendMessageA(window, WM_COMMAND, 105, 0);
                ++searchesStarted;
            } else {
                SaveFromClipboard(window, clipboardOwner, choice == 15);
            }
            return 0;
        });
        ++messagesSent;
        if (action % 200 == 199) ClearSearchRecords();
        Sleep(10 + random() % 40);
    }
    DestroyWindow(clipboardOwner);
}

// A line a minute, counted from the start of the first phase, shows whether memory,
// handles or threads grow with the time run.
DWORD phasesStart = 0;
int nextMinuteLine = 1;
int maxThreadsInPhase = 0;

void PrintMinuteLine(const char* phase) {
    const Usage now = MeasureUsage();
    printf("stress: after %lu s (%s): calls %lld, searches %d, clipboard saves %d, error boxes %d, "
           "threads %d, handles %s, memory %.1f MB\n",
           static_cast<unsigned long>((GetTickCount() - phasesStart) / 1000), phase, callsMade.load(),
           searchesStarted.load(), capturesMade.load(), errorBoxesClosed.load(), now.threads,
           Count(now.handles).c_str(), now.privateMb);
    fflush(stdout);
}

// The stand-in client's runs all fail while the failing phase lasts: a flood without
// end, or a reply and then no end, in turns (tools/dde_client.cpp).
const char* const kFailingClientModes[] = {"every.flood", "every.hang"};

std::string ClientRuns() { return folder + "client-runs\\"; }

void ClearFolder(const std::string& path) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((path + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((path + entry.cFileName).c_str());
    } while (FindNextFileA(search, &entry));
    FindClose(search);
}

void MakeClientFail(int turn) {
    CreateDirectoryA(ClientRuns().c_str(), nullptr);
    ClearFolder(ClientRuns());
    WriteFileText(ClientRuns() + kFailingClientModes[turn % 2], "");
}

void MakeClientAnswer() {
    ClearFolder(ClientRuns());
    RemoveDirectoryA(ClientRuns().c_str());
}

// Four host threads and a user for the given time. In the failing phase the automatic
// search stays on while the client fails, and the host threads open tracks without
// lyrics all the time: one automatic search and one error box at a time keep the
// threads few.
bool RunBusyPhase(const Options& options, const std::vector<std::string>& tracks, int seconds,
                  bool failingClient) {
    const char* phase = failingClient ? "automatic search, failing client" : "busy";
    LoadedPlugin plugin;
    if (!LoadPlugin(options.dll.c_str(), &plugin)) return false;
    Watched(0, "PluginInit", [&] { return HostInit(plugin); });
    HWND window = Watched(0, "the first window", [] { return WaitForLyricsWindow(20000); });
    if (!window) return false;
    if (failingClient) {
        MakeClientFail(0);
        Watched(0, "the automatic search on", [&] { return SendMessageA(window, WM_COMMAND, 104, 0); });
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int slot = 1; slot <= 4; ++slot)
        threads.emplace_back(RunHostThread, slot, std::cref(plugin), std::cref(tracks), &stop);
    threads.emplace_back(RunUser, window, failingClient, &stop);
    maxThreadsInPhase = 0;
    for (int second = 1; second <= seconds; ++second) {
        Sleep(1000);
        maxThreadsInPhase = std::max(maxThreadsInPhase, CountThreadsOfThisProcess());
        if (failingClient && second % 20 == 0) MakeClientFail(second / 20);
        if (GetTickCount() - phasesStart >= nextMinuteLine * 60000u) {
            PrintMinuteLine(phase);
            ++nextMinuteLine;
        }
    }
    stop = true;
    for (std::thread& thread : threads) thread.join();
    if (failingClient) {
        Watched(0, "the automatic search off", [&] { return SendMessageA(window, WM_COMMAND, 104, 0); });
        MakeClientAnswer();
    }
    Watched(0, "PluginQuit after the busy phase", [&] { return HostQuit(plugin); });
    UnloadPlugin(&plugin);
    return true;
}

// --- Starts and stops -------------------------------------------------------------------

// Quits at once, or after a track opened with or without the window, or while a
// search it started still runs, chosen at random.
void StartAndStop(const LoadedPlugin& plugin, std::mt19937* random, const std::string& track) {
    Watched(0, "PluginInit of a cycle", [&] { return HostInit(plugin); });
    switch ((*random)() % 4) {
    case 0: break;
    case 1:
        Watched(0, "TrackOpen right after PluginInit",
                [&] { return HostTrackOpen(plugin, 1, track.c_str()); });
        break;
    case 2: {
        HWND window = Watched(0, "the window of a cycle", [] { return WaitForLyricsWindow(20000); });
        Watched(0, "a search in a cycle", [&] { return SendMessageA(window, WM_COMMAND, 105, 0); });
        ++searchesStarted;
        break;
    }
    default:
        Watched(0, "the window of a cycle", [] { return WaitForLyricsWindow(20000); });
        Watched(0, "TrackOpen in a cycle", [&] { return HostTrackOpen(plugin, 1, track.c_str()); });
    }
    Watched(0, "PluginQuit of a cycle", [&] { return HostQuit(plugin); });
}

bool ReadSettingsFile(std::string* bytes) {
    bytes->clear();
    return ReadFileText(folder + kSettingsFile, bytes);
}

// The search scripts of the cycles wait in blocks of ten cycles, so that stops and
// FreeLibrary come while searches still run.
void HoldSearchesInBlocks(int cycle) {
    if (cycle % 10 == 0) HoldSearchScripts(true);
    if (cycle % 10 == 9) HoldSearchScripts(false);
}

bool RunCycles(const Options& options, const std::vector<std::string>& tracks) {
    std::mt19937 random(GetTickCount());
    LoadedPlugin plugin;
    if (!LoadPlugin(options.dll.c_str(), &plugin)) return false;
    for (int cycle = 0; cycle < 200; ++cycle, ++cyclesDone) {
        HoldSearchesInBlocks(cycle);
        StartAndStop(plugin, &random, tracks[cycle % tracks.size()]);
    }
    UnloadPlugin(&plugin);
    for (int cycle = 0; cycle < 50; ++cycle, ++libraryCyclesDone) {
        HoldSearchesInBlocks(cycle);
        if (!Watched(0, "LoadLibrary", [&] { return LoadPlugin(options.dll.c_str(), &plugin); }))
            return false;
        StartAndStop(plugin, &random, tracks[cycle % tracks.size()]);
        Watched(0, "FreeLibrary", [&] { UnloadPlugin(&plugin); return 0; });
    }
    HoldSearchScripts(false);
    return true;
}

// Another program holds the settings file open at the stop, sharing reading and writing
// but not deletion: the plugin cannot replace the file and writes it in place. The
// change (TopMost) must be saved; a second start and stop takes it back, which must
// give the file of before again.
bool SettingsSavedWhileHeld(const Options& options) {
    std::string before, whileHeld, after;
    if (!ReadSettingsFile(&before)) return false;
    for (int round = 0; round < 2; ++round) {
        LoadedPlugin plugin;
        if (!LoadPlugin(options.dll.c_str(), &plugin)) return false;
        Watched(0, "PluginInit of the held settings file", [&] { return HostInit(plugin); });
        HWND window = Watched(0, "its window", [] { return WaitForLyricsWindow(20000); });
        if (window) SendMessageA(window, WM_COMMAND, 101, 0);
        HANDLE held = INVALID_HANDLE_VALUE;
        if (round == 0)
            held = CreateFileA((folder + kSettingsFile).c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        Watched(0, "PluginQuit with the settings file held", [&] { return HostQuit(plugin); });
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        UnloadPlugin(&plugin);
        if (!ReadSettingsFile(round == 0 ? &whileHeld : &after)) return false;
    }
    const bool saved = whileHeld != before && after == before;
    if (!saved)
        printf("stress: settings before:\n%s\nwhile held:\n%s\nafter:\n%s\n", before.c_str(), whileHeld.c_str(),
               after.c_str());
    return saved;
}

// Each search thread holds the module until it ends, so the module is gone once the
// last search has ended. The process must not end before that: a thread that the
// process's end cuts off inside CreateProcess leaves its child suspended for ever
// (under Wine, holding this program's output pipes open).
bool WaitForSearchesToEnd(const std::string& dll, DWORD limitMs) {
    const DWORD start = GetTickCount();
    while (GetModuleHandleA(dll.c_str())) {
        if (GetTickCount() - start > limitMs) {
            printf("stress: searches still running %lu ms after the last stop\n",
                   static_cast<unsigned long>(limitMs));
            return false;
        }
        Sleep(50);
    }
    return true;
}

// A start and a stop with the window shown: before counting, so that what Wine sets up
// once (window classes, fonts) is not taken for growth, and before the cycles.
bool WarmUp(const Options& options) {
    LoadedPlugin plugin;
    if (!LoadPlugin(options.dll.c_str(), &plugin)) return false;
    HostInit(plugin);
    WaitForLyricsWindow(20000);
    HostQuit(plugin);
    UnloadPlugin(&plugin);
    return true;
}

int RunInHostFolder(const Options& options) {
    folder = ExecutableFolder();
    const std::vector<std::string> tracks = MakeTracks();
    std::atomic<bool> done{false};
    std::thread watchdog(RunWatchdog, options.stepLimitMs, &done);
    std::thread boxCloser(CloseErrorBoxes, &done);
    // The player's side of the search: its DDE answers for the stand-in client.
    bool ran = StartTrackInfoServer("\x83\x5C\x83\x89 \"artist\"", "\x95\x5C title\\");
    ran = ran && Watched(0, "the warm-up start and stop", [&] { return WarmUp(options); }) &&
          PointSearchAtTheStandIn() &&
          Watched(0, "the start and stop that reads the script path", [&] { return WarmUp(options); });
    usageAtStart = MeasureUsage();
    // Two thirds of the time busy, one third with the automatic search and a failing client.
    phasesStart = GetTickCount();
    const int failingSeconds = options.seconds / 3;
    ran = ran && RunBusyPhase(options, tracks, options.seconds - failingSeconds, false);
    const int busyThreads = maxThreadsInPhase;
    ran = ran && RunBusyPhase(options, tracks, failingSeconds, true);
    const int failingThreads = maxThreadsInPhase;
    // Searches pile up when each failure keeps a thread: hundreds within minutes.
    const bool threadsBounded = failingThreads <= busyThreads + 16;
    printf("stress: threads at most %d in the busy phase, %d with the failing client\n", busyThreads,
           failingThreads);
    usageAfterBusyPhase = MeasureUsage();
    // The cycles compare with a file written by a quiet start and stop, not by the busy
    // phase's stop, which came amid the user's actions.
    ran = ran && Watched(0, "the start and stop before the cycles", [&] { return WarmUp(options); });
    // From a file of a quiet stop too: it must come back the same.
    const bool savedWhileHeld = ran && SettingsSavedWhileHeld(options);
    printf("stress: settings saved while another program held the file: %s\n", savedWhileHeld ? "yes" : "no");
    std::string before, after;
    ran = ran && ReadSettingsFile(&before) && RunCycles(options, tracks) && ReadSettingsFile(&after);
    // The search scripts wait a minute at most; error boxes are closed meanwhile.
    const bool searchesEnded = WaitForSearchesToEnd(options.dll, 90000);
    done = true;
    watchdog.join();
    boxCloser.join();
    if (!ran) {
        printf("stress: the plugin could not be loaded or started (%s)\n", options.dll.c_str());
        return 2;
    }
    const bool unchanged = before == after;
    const Usage end = MeasureUsage();
    PrintSummary(searchesEnded ? 0 : 1, unchanged ? "yes" : "no", end);
    PrintHandleChanges(usageAtStart.handleKinds, end.handleKinds);
    if (!unchanged) printf("stress: settings before the cycles:\n%s\nafter:\n%s\n", before.c_str(), after.c_str());
    return unchanged && searchesEnded && threadsBounded && savedWhileHeld && unbalancedCalls == 0 ? 0 : 1;
}

// --- The parent: a fresh host folder, and the report of a crash ---------------------------

std::string MakeFreshFolder() {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    char fresh[MAX_PATH];
    int counter = 0;
    do {
        snprintf(fresh, sizeof fresh, "%spomery-stress-%lu-%d\\", temp, GetCurrentProcessId(), ++counter);
    } while (!CreateDirectoryA(fresh, nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
    return fresh;
}

void RemoveFolder(const std::string& path) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((path + "*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((path + entry.cFileName).c_str());
            else if (strcmp(entry.cFileName, ".") != 0 && strcmp(entry.cFileName, "..") != 0)
                RemoveFolder(path + entry.cFileName + "\\");
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryA(path.c_str());
}

int RunInFreshFolder(const Options& options) {
    const std::string fresh = MakeFreshFolder();
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    const std::string host = fresh + "stress_host.exe";
    if (!CopyFileA(self, host.c_str(), FALSE)) {
        printf("stress: cannot copy the host to %s\n", host.c_str());
        return 2;
    }
    // The stand-ins of the build lie beside this program: the player's DDE client
    // (found in the host's folder) and the search script.
    const std::string ownFolder = ExecutableFolder();
    for (const char* standIn : {kClient, kSearchScript})
        if (!CopyFileA((ownFolder + standIn).c_str(), (fresh + standIn).c_str(), FALSE)) {
            printf("stress: cannot copy %s from %s\n", standIn, ownFolder.c_str());
            return 2;
        }
    char dll[MAX_PATH];
    GetFullPathNameA(options.dll.c_str(), sizeof dll, dll, nullptr);
    std::string commandLine = "\"" + host + "\" " + kChildFlag + " --seconds " +
                              std::to_string(options.seconds) + " --step-limit-ms " +
                              std::to_string(options.stepLimitMs) + " --dll \"" + dll + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
        return 2;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (exitCode > 3) printf("stress: the host crashed (exit code 0x%08lX)\n", exitCode);
    if (exitCode == 0) RemoveFolder(fresh);
    else printf("stress: its folder is kept: %s\n", fresh.c_str());
    return static_cast<int>(exitCode);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    return options.child ? RunInHostFolder(options) : RunInFreshFolder(options);
}
