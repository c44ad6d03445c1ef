// Times the plugin's two callbacks that talk to the lyrics window, under Wine and with
// the window shown, each against the least its work must cost, measured alternately in
// the same run:
//   - TrackOpen of a timed lyrics file of 100 and of 5,000 lines, the 5,000 lines in code
//     page 932 and in UTF-8, each in the strict and in the wide reading of time tags,
//     against reading the file (CreateFile, ReadFile) and one bare cross-thread round
//     trip to a bare Unicode list box, which inserts the same lines, already in UTF-16,
//     on its own thread with redraw off;
//   - TrackOpen of a track without lyrics, whose tail minimises the window, against one
//     bare round trip, and of the 100 lines into the minimised window (the tail restores
//     it), against the same floor as above;
//   - a TrackProgress report that highlights a line and scrolls it, against one bare
//     cross-thread round trip to the lyrics window; and the lyrics window thread's own
//     work (its CPU time) per such report, against the CPU time of a bare list box's
//     thread of the same style, font and lines receiving LB_SETCURSEL and
//     LB_SETTOPINDEX from this thread, as the plugin's window thread did before; and,
//     for information, the time from the report until the line is drawn, against the
//     time of that pair;
//   - a report that changes nothing: its time, and the heap allocations the plugin
//     makes in it (its imports of malloc, calloc and realloc counted); TrackClose.
// With --million it opens one file of 1,000,000 timed lines and prints how long that
// took and the working set before, after and at its peak; with --million-floor it puts
// the same lines into the bare list box and prints what the list box itself needs.
// With --names BASELINE.dll (a file of its own folder) it times what finding a track's real name costs:
//   - TrackOpen of a 100-line track whose path exists as given, this plugin against
//     BASELINE.dll (a build from before the names were resolved), the two loaded in
//     turn, 20 opens each time, 150 times;
//   - what resolving a name in a folder of 1,000 files adds to TrackOpen (a track
//     named in Hangul, passed as "??", less a track of the same folder whose path
//     exists as given, with lyrics of the same size), against a bare FindFirstFileW
//     listing of that folder; the three alternate.
// This thread runs on core 1 and both window threads on core 3, so that where the system
// places them does not move one side against the other.
// The plugin takes this program's folder as the host's folder: run it from a copy in
// a temporary folder (benchmarks/wine/run-wine-timing.sh does).
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plugin_host.h"

namespace {

constexpr uint32_t kStreamId = 1;
constexpr int64_t kLineSpacingMs = 1000;
constexpr double kOpenGoal = 1.3;
constexpr double kReportGoal = 1.5;
// The window thread makes the same two calls as before; its CPU time comes in ticks of
// 10 ms over the whole run, and runs vary by a few percent.
constexpr double kWindowWorkGoal = 1.1;
constexpr double kNoGoal = 0;
constexpr double kTrackAsGivenGoal = 1.02;
constexpr double kResolvingGoal = 1.5;
// The lyrics window's style while it runs: the style at creation less the caption.
constexpr DWORD kListStyle = 0x00A40003 & ~WS_CAPTION;

double Microseconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end) {
    static const double ticksPerMicrosecond = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return frequency.QuadPart / 1e6;
    }();
    return (end.QuadPart - start.QuadPart) / ticksPerMicrosecond;
}

// Waits, untimed, until the window thread has done and painted what the last call left
// to it, as it does between the player's reports: that work runs on the window thread,
// and the host's next call would otherwise wait for it. A sent message is handled only
// once the thread is back in its message loop.
void Settle(HWND window) {
    WaitForPostedMessages(window);
    while (GetUpdateRect(window, nullptr, FALSE)) Sleep(1);
    SendMessageA(window, WM_NULL, 0, 0);
}

// The CPU time a thread has used so far, in microseconds.
double ThreadCpuMicroseconds(HANDLE thread) {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(thread, &created, &exited, &kernel, &user)) return 0;
    auto ticks = [](const FILETIME& time) {
        return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return (ticks(kernel) + ticks(user)) / 10.0;
}

HANDLE OpenWindowThread(HWND window) {
    return OpenThread(THREAD_QUERY_INFORMATION, FALSE, GetWindowThreadProcessId(window, nullptr));
}

// This thread on one core, the lyrics window's thread and the bare list box's on
// another: where the system places each thread otherwise moves one side's time against
// the other's, by up to a third of an open for dozens of opens in a row.
bool PinThreads(HWND window, HWND bareWindow) {
    constexpr DWORD_PTR kHostCore = 1 << 1, kWindowCore = 1 << 3;
    bool pinned = SetThreadAffinityMask(GetCurrentThread(), kHostCore) != 0;
    for (HWND each : {window, bareWindow}) {
        HANDLE thread = OpenThread(THREAD_SET_INFORMATION | THREAD_QUERY_INFORMATION, FALSE,
                                   GetWindowThreadProcessId(each, nullptr));
        pinned = thread && SetThreadAffinityMask(thread, kWindowCore) != 0 && pinned;
        if (thread) CloseHandle(thread);
    }
    return pinned;
}

template <typename Work>
double TimeOnce(HWND window, Work work) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    Settle(window);
    return Microseconds(start, end);
}

double Median(std::vector<double> samples) {
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

// Line i of a timed lyrics file in code page 932, without its line end: it starts at
// i seconds (modulo the 100 minutes a tag can hold).
constexpr size_t kTagLength = 10;  // [mm:ss.xx]
std::string TimedLine(int i) {
    int64_t ms = i * kLineSpacingMs % 6000000;
    char line[96];
    snprintf(line, sizeof line, "[%02d:%02d.%02d]計測用の歌詞　%d 行目の言葉", static_cast<int>(ms / 60000),
             static_cast<int>(ms / 1000 % 60), static_cast<int>(ms / 10 % 100), i);
    return line;
}

std::wstring Widen(const std::string& cp932) {
    const int size = static_cast<int>(cp932.size());
    const int units = MultiByteToWideChar(932, 0, cp932.data(), size, nullptr, 0);
    std::wstring wide(units, L'\0');
    MultiByteToWideChar(932, 0, cp932.data(), size, &wide[0], units);
    return wide;
}

std::string Utf8Of(const std::string& cp932) {
    const std::wstring wide = Widen(cp932);
    const int units = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    std::string utf8(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, &utf8[0], size, nullptr, nullptr);
    return utf8;
}

// Written line by line with CR LF ends, so that making the file never holds it whole.
bool WriteTimedLyrics(const std::string& path, int lineCount, bool utf8) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = true;
    for (int i = 0; i < lineCount && written; ++i) {
        const std::string line = utf8 ? Utf8Of(TimedLine(i)) : TimedLine(i);
        written = fprintf(file, "%s\r\n", line.c_str()) > 0;
    }
    return fclose(file) == 0 && written;
}

// What the plugin must do at least to read a lyrics file.
void ReadWholeFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD size = GetFileSize(file, nullptr);
    std::vector<char> bytes(size);
    DWORD read;
    ReadFile(file, bytes.data(), size, &read, nullptr);
    CloseHandle(file);
}

// The plugin's heap allocations: its imports of msvcrt's malloc, calloc and realloc
// (operator new calls malloc) are pointed at counters.
volatile LONG pluginAllocations = 0;
void* (__cdecl* realMalloc)(size_t);
void* (__cdecl* realCalloc)(size_t, size_t);
void* (__cdecl* realRealloc)(void*, size_t);
void* __cdecl CountedMalloc(size_t size) {
    InterlockedIncrement(&pluginAllocations);
    return realMalloc(size);
}
void* __cdecl CountedCalloc(size_t count, size_t size) {
    InterlockedIncrement(&pluginAllocations);
    return realCalloc(count, size);
}
void* __cdecl CountedRealloc(void* block, size_t size) {
    InterlockedIncrement(&pluginAllocations);
    return realRealloc(block, size);
}

void RedirectImport(void** slot, void* counted, void** real) {
    DWORD protection;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    *real = *slot;
    *slot = counted;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
}

// True when all three imports were found and redirected.
bool CountPluginAllocations(HMODULE module) {
    BYTE* base = reinterpret_cast<BYTE*>(module);
    auto* headers = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    int redirected = 0;
    for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); dll->Name; ++dll) {
        if (lstrcmpiA(reinterpret_cast<char*>(base + dll->Name), "msvcrt.dll") != 0) continue;
        auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
        auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
        for (; name->u1.AddressOfData; ++name, ++slot) {
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
            const char* function = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData)->Name;
            void** address = reinterpret_cast<void**>(&slot->u1.Function);
            if (strcmp(function, "malloc") == 0)
                RedirectImport(address, reinterpret_cast<void*>(CountedMalloc), reinterpret_cast<void**>(&realMalloc));
            else if (strcmp(function, "calloc") == 0)
                RedirectImport(address, reinterpret_cast<void*>(CountedCalloc), reinterpret_cast<void**>(&realCalloc));
            else if (strcmp(function, "realloc") == 0)
                RedirectImport(address, reinterpret_cast<void*>(CountedRealloc), reinterpret_cast<void**>(&realRealloc));
            else
                continue;
            ++redirected;
        }
    }
    return redirected == 3;
}

// The lines a timed file shows, as the floor's list box gets them: one UTF-16 text
// holding each line with its terminating zero, and where each starts, as the plugin
// keeps them.
struct ShownText {
    std::wstring text;
    std::vector<size_t> starts;
};

ShownText ShownLines(int lineCount) {
    ShownText shown;
    shown.starts.reserve(lineCount);
    for (int i = 0; i < lineCount; ++i) {
        shown.starts.push_back(shown.text.size());
        shown.text += Widen(TimedLine(i).substr(kTagLength));
        shown.text.push_back(L'\0');
    }
    return shown;
}

// A list box like the lyrics window, on a thread of its own: the floor's window.
constexpr UINT kFillBareList = WM_APP + 20;  // lParam: const ShownText*
WNDPROC bareListProc;

LRESULT CallBareList(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(bareListProc, window, message, wParam, lParam);
}

// The least a fill on the list's own thread does: redraw off, the lines in at their
// indexes, the repaint posted.
void FillBareList(HWND window, const ShownText& lines) {
    CallBareList(window, WM_SETREDRAW, FALSE, 0);
    CallBareList(window, LB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < lines.starts.size(); ++i)
        CallBareList(window, LB_INSERTSTRING, i, reinterpret_cast<LPARAM>(lines.text.data() + lines.starts[i]));
    PostMessageA(window, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(window, nullptr, TRUE);
}

LRESULT CALLBACK BareListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kFillBareList) {
        FillBareList(window, *reinterpret_cast<const ShownText*>(lParam));
        return 0;
    }
    return CallBareList(window, message, wParam, lParam);
}

struct BareList {
    HWND lyricsWindow;
    HANDLE ready;
    HWND window;
};

DWORD WINAPI BareListThread(void* parameter) {
    BareList* bare = static_cast<BareList*>(parameter);
    RECT place;
    GetWindowRect(bare->lyricsWindow, &place);
    HWND window = CreateWindowExW(GetWindowLongW(bare->lyricsWindow, GWL_EXSTYLE), L"LISTBOX",
                                  L"floor", 0x00A40003, place.left, place.top,
                                  place.right - place.left, place.bottom - place.top, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongW(window, GWL_STYLE, kListStyle);
    bareListProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BareListProc)));
    SendMessageA(window, WM_SETFONT, SendMessageA(bare->lyricsWindow, WM_GETFONT, 0, 0), 0);
    ShowWindow(window, SW_SHOWNA);
    bare->window = window;
    SetEvent(bare->ready);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}

bool StartBareList(HWND lyricsWindow, BareList* bare) {
    *bare = {lyricsWindow, CreateEventA(nullptr, TRUE, FALSE, nullptr), nullptr};
    HANDLE thread = CreateThread(nullptr, 0, BareListThread, bare, 0, nullptr);
    if (!thread) return false;
    CloseHandle(thread);
    WaitForSingleObject(bare->ready, INFINITE);
    return bare->window != nullptr;
}

struct Comparison {
    std::string what;
    double measuredUs, floorUs, goal;
    double pairedRatio = 0;  // when set, the ratio taken pair by pair
    double Ratio() const { return pairedRatio ? pairedRatio : measuredUs / floorUs; }
    bool MeetsGoal() const { return goal == kNoGoal || Ratio() <= goal; }
};

struct Session {
    LoadedPlugin plugin;
    HWND window;
    BareList bare;
};

// A track named after its lyrics file in this program's folder.
struct TimingTrack {
    int lineCount;
    std::string trackPath, lyricsPath;
    ShownText lines;
};

// Without the shown lines when only the plugin reads the file.
bool MakeTrack(int lineCount, bool withShownLines, TimingTrack* track, bool utf8 = false) {
    std::string base = ExecutableFolder() + "timing-" + std::to_string(lineCount) + (utf8 ? "-utf8" : "");
    *track = {lineCount, base + ".mp3", base + ".lrc", {}};
    if (withShownLines) track->lines = ShownLines(lineCount);
    return WriteTimedLyrics(track->lyricsPath, lineCount, utf8);
}

bool TrackOpenLoadsAllLines(const Session& session, const TimingTrack& track) {
    return HostTrackOpen(session.plugin, kStreamId, track.trackPath.c_str()) == 0 &&
           static_cast<int>(SendMessageA(session.window, LB_GETCOUNT, 0, 0)) == track.lineCount;
}

// Measurement and floor alternate, so both see the same state of the machine.
bool CompareTrackOpen(const Session& session, const TimingTrack& track, int repetitions,
                      const std::string& what, Comparison* comparison) {
    if (!TrackOpenLoadsAllLines(session, track)) return false;
    std::vector<double> opens, floors;
    HWND bare = session.bare.window;
    for (int i = 0; i < repetitions; ++i) {
        opens.push_back(TimeOnce(session.window, [&] { HostTrackOpen(session.plugin, kStreamId, track.trackPath.c_str()); }));
        floors.push_back(TimeOnce(bare, [&] {
            ReadWholeFile(track.lyricsPath);
            SendMessageA(bare, kFillBareList, 0, reinterpret_cast<LPARAM>(&track.lines));
        }));
    }
    if (static_cast<int>(SendMessageA(bare, LB_GETCOUNT, 0, 0)) != track.lineCount) return false;
    *comparison = {"TrackOpen, " + std::to_string(track.lineCount) + " lines" + what, Median(opens),
                   Median(floors), kOpenGoal};
    return true;
}

// Times the open of a track without lyrics, which minimises the window, against one
// bare round trip (its empty fill), then the open of the track, which restores it,
// against the open's floor.
bool CompareTrackOpenMinimisingAndRestoring(const Session& session, const TimingTrack& track,
                                           int repetitions, Comparison* minimising,
                                           Comparison* restoring) {
    const std::string missing = ExecutableFolder() + "timing-without-lyrics.mp3";
    std::vector<double> minimisingOpens, roundTrips, restoringOpens, floors;
    HWND bare = session.bare.window;
    for (int i = 0; i < repetitions; ++i) {
        minimisingOpens.push_back(TimeOnce(session.window, [&] { HostTrackOpen(session.plugin, kStreamId, missing.c_str()); }));
        if (!IsIconic(session.window)) return false;
        roundTrips.push_back(TimeOnce(session.window, [&] { SendMessageA(session.window, WM_NULL, 0, 0); }));
        restoringOpens.push_back(TimeOnce(session.window, [&] { HostTrackOpen(session.plugin, kStreamId, track.trackPath.c_str()); }));
        if (IsIconic(session.window)) return false;
        floors.push_back(TimeOnce(bare, [&] {
            ReadWholeFile(track.lyricsPath);
            SendMessageA(bare, kFillBareList, 0, reinterpret_cast<LPARAM>(&track.lines));
        }));
    }
    // For information: minimising and restoring run inside CloseWindow and ShowWindow on
    // the window thread, drawing included, and their state (IsIconic) is the system's,
    // read without the plugin.
    *minimising = {"TrackOpen minimising, no lyrics", Median(minimisingOpens), Median(roundTrips), kNoGoal};
    *restoring = {"TrackOpen restoring, 100 lines", Median(restoringOpens), Median(floors), kNoGoal};
    return true;
}

// Each timed report highlights the next line (and scrolls it to the top); after the
// last line, an untimed report at 0 walks back to the first. The selection must be in
// place when the report returns. The bare list box gets the same selection and top line
// from this thread, the way the window thread used to get them from the host: its
// thread's CPU time is what a line change cost the window thread. Both are then asked
// for the selection and sent the posted mark, and both threads' times include that.
bool CompareHighlightReport(const Session& session, const TimingTrack& track, int repetitions,
                            Comparison* hostWait, Comparison* windowWork, Comparison* drawnAfter) {
    if (!TrackOpenLoadsAllLines(session, track)) return false;
    HWND bare = session.bare.window;
    SendMessageA(bare, kFillBareList, 0, reinterpret_cast<LPARAM>(&track.lines));
    Settle(bare);
    HANDLE windowThread = OpenWindowThread(session.window), bareThread = OpenWindowThread(bare);
    std::vector<double> reports, untilDrawn, roundTrips, barePairs;
    double windowCpu = 0, bareCpu = 0;
    for (int i = 0; i < repetitions; ++i) {
        int line = i % track.lineCount;
        if (line == 0) HostTrackProgress(session.plugin, kStreamId, 0);
        int64_t position = line * kLineSpacingMs + kLineSpacingMs / 2;
        double cpuBefore = ThreadCpuMicroseconds(windowThread);
        LARGE_INTEGER start, returned, drawn;
        QueryPerformanceCounter(&start);
        HostTrackProgress(session.plugin, kStreamId, position);
        QueryPerformanceCounter(&returned);
        if (ListSelection(session.window) != line) return false;
        WaitForPostedMessages(session.window);
        QueryPerformanceCounter(&drawn);
        Settle(session.window);
        windowCpu += ThreadCpuMicroseconds(windowThread) - cpuBefore;
        reports.push_back(Microseconds(start, returned));
        untilDrawn.push_back(Microseconds(start, drawn));
        roundTrips.push_back(TimeOnce(session.window, [&] { SendMessageA(session.window, WM_NULL, 0, 0); }));
        cpuBefore = ThreadCpuMicroseconds(bareThread);
        barePairs.push_back(TimeOnce(bare, [&] {
            SendMessageA(bare, LB_SETCURSEL, line, 0);
            SendMessageA(bare, LB_SETTOPINDEX, line, 0);
            ListSelection(bare);
            WaitForPostedMessages(bare);
        }));
        bareCpu += ThreadCpuMicroseconds(bareThread) - cpuBefore;
    }
    CloseHandle(windowThread);
    CloseHandle(bareThread);
    *hostWait = {"TrackProgress that highlights", Median(reports), Median(roundTrips), kReportGoal};
    *windowWork = {"  its window thread's CPU", windowCpu / repetitions, bareCpu / repetitions,
                   kWindowWorkGoal};
    *drawnAfter = {"  until drawn, against the pair", Median(untilDrawn), Median(barePairs), kNoGoal};
    return true;
}

void PrintComparisons(const std::vector<Comparison>& comparisons) {
    printf("%-36s %14s %14s %7s %6s\n", "", "measured (us)", "floor (us)", "ratio", "goal");
    for (const Comparison& c : comparisons) {
        if (c.goal == kNoGoal) {
            printf("%-36s %14.1f %14.1f %7.2f %6s\n", c.what.c_str(), c.measuredUs, c.floorUs, c.Ratio(), "-");
            continue;
        }
        printf("%-36s %14.1f %14.1f %7.2f %6.2f %s\n", c.what.c_str(), c.measuredUs, c.floorUs,
               c.Ratio(), c.goal, c.MeetsGoal() ? "met" : "MISSED");
    }
}

// A report that changes nothing: after the highlight of a line, the reports that follow
// it a millisecond apart until the next line's time, each timed alone; and what the
// plugin allocated in them. A TrackOpen beforehand must be counted, or the counters
// see nothing.
struct UnchangedReport {
    double medianUs;
    long allocations, openAllocations;
    double trackCloseUs;
    double roundTripUs;  // one bare round trip to the lyrics window, the highlight's floor
};

bool MeasureUnchangedReport(const Session& session, const TimingTrack& track, UnchangedReport* figures) {
    const LONG beforeOpen = pluginAllocations;
    if (!TrackOpenLoadsAllLines(session, track)) return false;
    figures->openAllocations = pluginAllocations - beforeOpen;
    HostTrackProgress(session.plugin, kStreamId, 0);
    Settle(session.window);
    std::vector<double> reports;
    LONG allocationsBefore = pluginAllocations;
    for (int64_t position = 1; position < kLineSpacingMs; ++position)
        reports.push_back(TimeOnce(session.window, [&] { HostTrackProgress(session.plugin, kStreamId, position); }));
    figures->allocations = pluginAllocations - allocationsBefore;
    figures->medianUs = Median(reports);
    if (ListSelection(session.window) != 0) return false;
    std::vector<double> closes;
    for (int i = 0; i < 200; ++i)
        closes.push_back(TimeOnce(session.window, [&] { HostTrackClose(session.plugin, kStreamId); }));
    figures->trackCloseUs = Median(closes);
    return true;
}

void PrintUnchangedReport(const UnchangedReport& figures) {
    printf("TrackProgress that changes nothing: %.2f us (%.4f of a bare round trip), "
           "%ld allocations in %d reports (a TrackOpen: %ld)\n",
           figures.medianUs, figures.medianUs / figures.roundTripUs, figures.allocations,
           static_cast<int>(kLineSpacingMs - 1), figures.openAllocations);
    printf("TrackClose: %.2f us\n", figures.trackCloseUs);
}

bool AllMet(const std::vector<Comparison>& comparisons) {
    return std::all_of(comparisons.begin(), comparisons.end(), [](const Comparison& c) { return c.MeetsGoal(); });
}

bool StartPluginOnly(const std::string& dll, Session* session) {
    if (!LoadPlugin(dll.c_str(), &session->plugin) || HostInit(session->plugin) != 0) return false;
    session->window = WaitForLyricsWindow(10000);
    return session->window != nullptr;
}

void EndSession(Session* session) {
    HostQuit(session->plugin);
    UnloadPlugin(&session->plugin);
}

std::string PluginDll() { return ExecutableFolder() + "pomery_lyrics.dll"; }

bool StartSession(Session* session) {
    return StartPluginOnly(PluginDll(), session) && StartBareList(session->window, &session->bare);
}

// Popup command 107 flips the wide reading of time tags (it reads the current track
// again, untimed here).
void FlipWideReading(const Session& session) {
    SendMessageA(session.window, WM_COMMAND, 107, 0);
}

bool RunComparisons(const Session& session, std::vector<Comparison>* comparisons,
                    UnchangedReport* unchanged) {
    TimingTrack shortTrack, longTrack, longUtf8Track;
    if (!MakeTrack(100, true, &shortTrack) || !MakeTrack(5000, true, &longTrack) ||
        !MakeTrack(5000, true, &longUtf8Track, true))
        return false;
    Comparison shortOpen, longOpen, longUtf8Open, wideOpen, wideUtf8Open, minimisingOpen,
        restoringOpen, report, windowWork, drawnAfter;
    // A new install (no settings file, as here) reads widely: the strict reading first.
    FlipWideReading(session);
    bool measured = CompareTrackOpen(session, shortTrack, 200, "", &shortOpen) &&
                    CompareTrackOpen(session, longTrack, 40, ", cp932", &longOpen) &&
                    CompareTrackOpen(session, longUtf8Track, 40, ", UTF-8", &longUtf8Open);
    FlipWideReading(session);
    measured = measured && CompareTrackOpen(session, longTrack, 40, ", cp932, wide", &wideOpen) &&
               CompareTrackOpen(session, longUtf8Track, 40, ", UTF-8, wide", &wideUtf8Open);
    FlipWideReading(session);
    measured = measured &&
               CompareTrackOpenMinimisingAndRestoring(session, shortTrack, 100, &minimisingOpen,
                                                      &restoringOpen) &&
               CompareHighlightReport(session, shortTrack, 400, &report, &windowWork, &drawnAfter) &&
               MeasureUnchangedReport(session, shortTrack, unchanged);
    unchanged->roundTripUs = report.floorUs;
    *comparisons = {shortOpen, longOpen, longUtf8Open, wideOpen, wideUtf8Open, minimisingOpen,
                    restoringOpen, report, windowWork, drawnAfter};
    return measured;
}

bool CreateEmptyFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Under a name that code page 932 may not hold: written by an ANSI name, then renamed.
bool WriteTimedLyricsAs(const std::wstring& path, int lineCount) {
    const std::string ansiName = ExecutableFolder() + "lyrics.tmp";
    return WriteTimedLyrics(ansiName, lineCount, false) &&
           MoveFileExW(AnsiToWide(ansiName).c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Rounds of 20 opens of a track that exists as given with each plugin loaded in turn,
// the first of the two changing from round to round. The ratio is the median of the
// rounds' ratios, so that a round's state of the machine (or of the window) is shared
// by both of its figures; the medians of all opens are printed beside it, the
// baseline's as the floor.
bool CompareTrackAsGiven(const std::string& baselineDll, Comparison* comparison) {
    TimingTrack track;
    if (!MakeTrack(100, false, &track) || !CreateEmptyFile(AnsiToWide(track.trackPath))) return false;
    std::vector<double> all[2], ratios;
    const std::string dlls[2] = {PluginDll(), baselineDll};
    for (int round = 0; round < 150; ++round) {
        std::vector<double> samples[2];
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (round + turn) % 2;
            Session session = {};
            if (!StartPluginOnly(dlls[which], &session) || !TrackOpenLoadsAllLines(session, track)) return false;
            for (int i = 0; i < 20; ++i)
                samples[which].push_back(TimeOnce(session.window, [&] {
                    HostTrackOpen(session.plugin, kStreamId, track.trackPath.c_str());
                }));
            EndSession(&session);
            all[which].insert(all[which].end(), samples[which].begin(), samples[which].end());
        }
        ratios.push_back(Median(samples[0]) / Median(samples[1]));
    }
    *comparison = {"TrackOpen, track as given", Median(all[0]), Median(all[1]), kTrackAsGivenGoal,
                   Median(ratios)};
    return true;
}

// The least a resolving must do: list the folder once.
size_t ListFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    HANDLE listing = FindFirstFileW((folder + L"*").c_str(), &entry);
    size_t count = 0;
    if (listing == INVALID_HANDLE_VALUE) return count;
    do ++count;
    while (FindNextFileW(listing, &entry));
    FindClose(listing);
    return count;
}

// A folder of 1,000 files: 996 others, and two tracks with their 100-line lyrics.
bool CompareResolving(const Session& session, std::vector<Comparison>* comparisons) {
    const std::wstring folder = AnsiToWide(ExecutableFolder()) + L"names\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    for (int i = 0; i < 996; ++i) {
        wchar_t name[32];
        swprintf(name, 32, L"\uACE1 %03d.mp3", i);  // "곡 000.mp3"
        if (!CreateEmptyFile(folder + name)) return false;
    }
    const std::wstring resolvedName = L"\uC0AC\uB791 timing", asGivenName = L"plain timing";  // "사랑 timing"
    for (const std::wstring& name : {resolvedName, asGivenName})
        if (!CreateEmptyFile(folder + name + L".mp3") || !WriteTimedLyricsAs(folder + name + L".lrc", 100))
            return false;
    if (ListFolder(folder) != 1002) return false;  // with "." and ".."
    TimingTrack resolved = {100, PlayerAnsiPath(folder + resolvedName + L".mp3"), "", {}};
    TimingTrack asGiven = {100, PlayerAnsiPath(folder + asGivenName + L".mp3"), "", {}};
    if (!TrackOpenLoadsAllLines(session, resolved) || !TrackOpenLoadsAllLines(session, asGiven)) return false;
    std::vector<double> resolvedOpens, asGivenOpens, listings;
    for (int i = 0; i < 200; ++i) {
        resolvedOpens.push_back(TimeOnce(session.window, [&] {
            HostTrackOpen(session.plugin, kStreamId, resolved.trackPath.c_str());
        }));
        asGivenOpens.push_back(TimeOnce(session.window, [&] {
            HostTrackOpen(session.plugin, kStreamId, asGiven.trackPath.c_str());
        }));
        listings.push_back(TimeOnce(session.window, [&] { ListFolder(folder); }));
    }
    const double added = Median(resolvedOpens) - Median(asGivenOpens);
    *comparisons = {{"TrackOpen, name resolved", Median(resolvedOpens), Median(asGivenOpens), kNoGoal},
                    {"  what resolving adds", added, Median(listings), kResolvingGoal}};
    return true;
}

double MegaBytes(SIZE_T bytes) { return bytes / 1048576.0; }

// One open of a million lines: its time, and the memory it needed beyond what the
// list keeps afterwards.
bool MeasureMillionLines(const Session& session) {
    TimingTrack track;
    if (!MakeTrack(1000000, false, &track)) return false;
    PROCESS_MEMORY_COUNTERS before = {}, after = {};
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    bool loaded = TrackOpenLoadsAllLines(session, track);
    QueryPerformanceCounter(&end);
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    WIN32_FILE_ATTRIBUTE_DATA file;
    GetFileAttributesExA(track.lyricsPath.c_str(), GetFileExInfoStandard, &file);
    printf("TrackOpen of 1,000,000 timed lines (%.1f MB file): %.0f ms\n", MegaBytes(file.nFileSizeLow),
           Microseconds(start, end) / 1000);
    printf("working set: before %.1f MB (peak so far %.1f MB), after %.1f MB (the list's lines), peak %.1f MB\n",
           MegaBytes(before.WorkingSetSize), MegaBytes(before.PeakWorkingSetSize),
           MegaBytes(after.WorkingSetSize), MegaBytes(after.PeakWorkingSetSize));
    printf("peak above what the list keeps: %.1f MB (the file: %.1f MB)\n",
           MegaBytes(after.PeakWorkingSetSize - after.WorkingSetSize), MegaBytes(file.nFileSizeLow));
    DeleteFileA(track.lyricsPath.c_str());
    return loaded;
}

// The same million lines put into the bare list box by its own thread, from one text
// held throughout: what the list keeps, and how far the list box itself goes above that
// while the lines go in. Its own process, since the peak is the process's.
bool MeasureMillionLinesFloor(const Session& session) {
    const ShownText lines = ShownLines(1000000);
    PROCESS_MEMORY_COUNTERS before = {}, after = {};
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
    SendMessageA(session.bare.window, kFillBareList, 0, reinterpret_cast<LPARAM>(&lines));
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    const LRESULT count = SendMessageA(session.bare.window, LB_GETCOUNT, 0, 0);
    printf("bare list box, 1,000,000 lines from one %.1f MB text: working set before %.1f MB, "
           "after %.1f MB, peak %.1f MB\n", MegaBytes(lines.text.size() * sizeof(wchar_t)), MegaBytes(before.WorkingSetSize),
           MegaBytes(after.WorkingSetSize), MegaBytes(after.PeakWorkingSetSize));
    printf("the list keeps %.1f MB; while filling, the list box went %.1f MB above that\n",
           MegaBytes(after.WorkingSetSize - before.WorkingSetSize),
           MegaBytes(after.PeakWorkingSetSize - after.WorkingSetSize));
    return count == 1000000;
}

int TimeNames(const std::string& baselineDll) {
    std::vector<Comparison> comparisons(1);
    Session session = {};
    bool measured = CompareTrackAsGiven(baselineDll, &comparisons[0]) && StartPluginOnly(PluginDll(), &session);
    std::vector<Comparison> resolving;
    measured = measured && CompareResolving(session, &resolving);
    if (session.window) EndSession(&session);
    if (!measured) {
        fprintf(stderr, "wine_timing: the plugins did not load the lyrics as expected\n");
        return 2;
    }
    comparisons.insert(comparisons.end(), resolving.begin(), resolving.end());
    PrintComparisons(comparisons);
    return AllMet(comparisons) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool million = argc > 1 && strcmp(argv[1], "--million") == 0;
    const bool millionFloor = argc > 1 && strcmp(argv[1], "--million-floor") == 0;
    if (argc > 2 && strcmp(argv[1], "--names") == 0) return TimeNames(ExecutableFolder() + argv[2]);
    Session session;
    if (!StartSession(&session)) {
        fprintf(stderr, "wine_timing: the plugin did not start with its window\n");
        return 2;
    }
    if (!PinThreads(session.window, session.bare.window))
        fprintf(stderr, "wine_timing: the threads could not be held to cores 1 and 3; timing them unheld\n");
    if (million || millionFloor) {
        bool loaded = million ? MeasureMillionLines(session) : MeasureMillionLinesFloor(session);
        HostQuit(session.plugin);
        UnloadPlugin(&session.plugin);
        return loaded ? 0 : 2;
    }
    if (!CountPluginAllocations(session.plugin.module)) {
        fprintf(stderr, "wine_timing: the plugin's malloc, calloc and realloc imports were not found\n");
        return 2;
    }
    std::vector<Comparison> comparisons;
    UnchangedReport unchanged = {};
    bool measured = RunComparisons(session, &comparisons, &unchanged);
    HostQuit(session.plugin);
    UnloadPlugin(&session.plugin);
    if (!measured || unchanged.openAllocations == 0) {
        fprintf(stderr, "wine_timing: the plugin did not load or highlight the lines as expected, "
                        "or its allocations went uncounted\n");
        return 2;
    }
    PrintComparisons(comparisons);
    PrintUnchangedReport(unchanged);
    return AllMet(comparisons) && unchanged.allocations == 0 ? 0 : 1;
}
