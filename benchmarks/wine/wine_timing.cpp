// Times the plugin's two callbacks that talk to the lyrics window, under Wine and with
// the window shown, each against the least its work must cost, measured alternately in
// the same run:
//   - TrackOpen of a timed lyrics file of 100 and of 5,000 lines, the 5,000 lines in code
//     page 932 and in UTF-8, each in the strict and in the wide reading of time tags,
//     against reading the file (CreateFile, ReadFile) and one bare cross-thread round
//     trip to a bare Unicode list box, which inserts the same lines, already in UTF-16,
//     on its own thread with redraw off;
//   - TrackOpen of a track without lyrics, whose tail minimises the window, against one
//     bare CloseWindow of the restored window, and of the 100 lines into the minimised window (the tail restores
//     it), against the same floor as above;
//   - with TaskBar 0, TrackOpen of a track without lyrics, whose window then fades out,
//     against the lookup's opens and one bare round trip that empties the bare list box;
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
// With --burst it times bursts of 2,000 reports that each move the highlight one line,
// as fast as it can and one per millisecond, against one bare round trip. With
// --big-open KIND it opens one lyrics file past what real ones hold (tags: 2,000 tags
// before 100 KB of text; million-tags: 1,000 lines of 1,000 tags and 1,000 letters;
// limit-strict, limit-wide: 64 MiB of short timed lines) and prints the time, the list's
// lines and the working set.
// With --names BASELINE.dll (a file of its own folder) it times what finding a track's real name costs:
//   - TrackOpen of a 100-line track whose path exists as given, this plugin against
//     BASELINE.dll (a build of an earlier commit), the two loaded in
//     turn, 20 opens each time, 150 times;
//   - what resolving a name in folders of 1,000 and 100,000 files adds to TrackOpen (a
//     track named in Hangul, passed as "??", less a track of the same folder whose path
//     exists as given, with lyrics of the same size), against one FindFirstFileW of the
//     passed name with its "?" marks as wildcards; the three alternate. For this plugin
//     and for BASELINE.dll, each in a session of its own;
//   - TrackOpen of a track without lyrics named in Hangul in the same folders, against
//     one such query of its name.
// With --tags BASELINE.dll (a build from before the tags were read) it times the lyrics
// in a track's own tags, with the tracks that run-wine-timing.sh --tags makes:
//   - TrackOpen of a 100-line track with its .lrc file, this plugin against BASELINE.dll,
//     the two loaded in turn as above, 100 times;
//   - TrackOpen of a 10 MB MP3 whose ID3v2 tag holds no lyrics, this plugin against
//     BASELINE.dll's open followed by one CreateFileW and a 64 KiB read of the track;
//   - TrackOpen of 100 lines kept in a USLT frame against the same lines in a .lrc
//     file beside an untagged track; the two alternate, 300 times;
//   - the same of 100 lines in a SYLT frame (300 times), of 100,000 lines in a SYLT
//     frame, and of those lines in a USLT frame after a 1.4 MB SYLT frame whose entries
//     lack their terminators (10 times each).
//   - TrackOpen of 100 MB of random bytes named ".mp3", against BASELINE.dll's open
//     followed by the same read as above.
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
#include <utility>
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
// A track without lyrics in a folder of 100,000 files: its open within 1.5 wildcard queries.
constexpr double kMissGoal = 1.5;
constexpr double kMinimisingGoal = 1.2;
constexpr double kTagOpenGoal = 1.5;
constexpr double kNoLyricsGoal = 1.3;
constexpr double kNoTagGoal = 2.0;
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

bool CreateEmptyFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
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

// Times the open of a track without lyrics, which minimises the window, against a bare
// CloseWindow of the restored window from this thread (OpenIcon, untimed, restores it
// again), then the open of the track, which restores it, against the open's floor.
bool CompareTrackOpenMinimisingAndRestoring(const Session& session, const TimingTrack& track,
                                           int repetitions, Comparison* minimising,
                                           Comparison* restoring) {
    // A track of the player's is there; only its lyrics are not.
    const std::string missing = ExecutableFolder() + "timing-without-lyrics.mp3";
    if (!CreateEmptyFile(AnsiToWide(missing))) return false;
    std::vector<double> minimisingOpens, closes, restoringOpens, floors;
    HWND bare = session.bare.window;
    for (int i = 0; i < repetitions; ++i) {
        minimisingOpens.push_back(TimeOnce(session.window, [&] { HostTrackOpen(session.plugin, kStreamId, missing.c_str()); }));
        if (!IsIconic(session.window)) return false;
        restoringOpens.push_back(TimeOnce(session.window, [&] { HostTrackOpen(session.plugin, kStreamId, track.trackPath.c_str()); }));
        if (IsIconic(session.window)) return false;
        floors.push_back(TimeOnce(bare, [&] {
            ReadWholeFile(track.lyricsPath);
            SendMessageA(bare, kFillBareList, 0, reinterpret_cast<LPARAM>(&track.lines));
        }));
        closes.push_back(TimeOnce(session.window, [&] { CloseWindow(session.window); }));
        if (!IsIconic(session.window)) return false;
        OpenIcon(session.window);
        Settle(session.window);
    }
    // Minimising and restoring run inside CloseWindow and ShowWindow on the window
    // thread, drawing included, and their state (IsIconic) is the system's, read without
    // the plugin.
    // Each open against the close of its own round, so that what else the machine runs
    // meanwhile weighs on both sides alike.
    std::vector<double> ratios;
    for (size_t i = 0; i < closes.size(); ++i) ratios.push_back(minimisingOpens[i] / closes[i]);
    *minimising = {"TrackOpen minimising, no lyrics", Median(minimisingOpens), Median(closes), kMinimisingGoal,
                   Median(ratios)};
    *restoring = {"TrackOpen restoring, 100 lines", Median(restoringOpens), Median(floors), kNoGoal};
    return true;
}

// Waits, untimed, until a fade on the window thread has ended and the window settled.
void SettleFade(HWND window) {
    while (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_LAYERED) Sleep(1);
    Settle(window);
}

// Tries to open a file for reading, as the lookup does, and closes what it opened.
void TryOpen(const std::string& path) {
    HANDLE file = CreateFileW(AnsiToWide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

// With TaskBar 0 (popup command 102 switches it), times the open of a track without
// lyrics, whose window then fades out over 100 ms on the window thread, against its
// floor: the two lyrics files tried (neither is there), the track's own file opened for
// its tags, and one bare round trip that empties the bare list box. Each round waits,
// untimed, for the fade's end, and the track with lyrics fades the window in again.
bool CompareTrackOpenFadingOut(const Session& session, const TimingTrack& track, int repetitions,
                               Comparison* fading) {
    constexpr WPARAM kTaskBarCommand = 102;
    const std::string base = ExecutableFolder() + "timing-without-lyrics";
    const std::string missing = base + ".mp3";
    if (!CreateEmptyFile(AnsiToWide(missing))) return false;
    SendMessageA(session.window, WM_COMMAND, kTaskBarCommand, 0);
    if (!(GetWindowLongA(session.window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) return false;
    const ShownText none;
    std::vector<double> opens, floors, ratios;
    HWND bare = session.bare.window;
    bool faded = true;
    for (int i = 0; i < repetitions && faded; ++i) {
        opens.push_back(TimeOnce(session.window, [&] { HostTrackOpen(session.plugin, kStreamId, missing.c_str()); }));
        SettleFade(session.window);
        faded = !IsWindowVisible(session.window);
        HostTrackOpen(session.plugin, kStreamId, track.trackPath.c_str());
        SettleFade(session.window);
        faded = faded && IsWindowVisible(session.window) && !IsIconic(session.window);
        floors.push_back(TimeOnce(bare, [&] {
            TryOpen(base + ".lrc");
            TryOpen(base + ".txt");
            TryOpen(missing);
            SendMessageA(bare, kFillBareList, 0, reinterpret_cast<LPARAM>(&none));
        }));
        ratios.push_back(opens.back() / floors.back());
    }
    SendMessageA(session.window, WM_COMMAND, kTaskBarCommand, 0);
    *fading = {"TrackOpen fading out, no lyrics, TaskBar 0", Median(opens), Median(floors), kOpenGoal,
               Median(ratios)};
    return faded;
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
    printf("%-44s %14s %14s %7s %6s\n", "", "measured (us)", "floor (us)", "ratio", "goal");
    for (const Comparison& c : comparisons) {
        if (c.goal == kNoGoal) {
            printf("%-44s %14.1f %14.1f %7.2f %6s\n", c.what.c_str(), c.measuredUs, c.floorUs, c.Ratio(), "-");
            continue;
        }
        printf("%-44s %14.1f %14.1f %7.2f %6.2f %s\n", c.what.c_str(), c.measuredUs, c.floorUs,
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
        restoringOpen, fadingOpen, report, windowWork, drawnAfter;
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
               CompareTrackOpenFadingOut(session, shortTrack, 60, &fadingOpen) &&
               CompareHighlightReport(session, shortTrack, 400, &report, &windowWork, &drawnAfter) &&
               MeasureUnchangedReport(session, shortTrack, unchanged);
    unchanged->roundTripUs = report.floorUs;
    *comparisons = {shortOpen, longOpen, longUtf8Open, wideOpen, wideUtf8Open, minimisingOpen,
                    restoringOpen, fadingOpen, report, windowWork, drawnAfter};
    return measured;
}


// Under a name that code page 932 may not hold: written by an ANSI name, then renamed.
bool WriteTimedLyricsAs(const std::wstring& path, int lineCount) {
    const std::string ansiName = ExecutableFolder() + "lyrics.tmp";
    return WriteTimedLyrics(ansiName, lineCount, false) &&
           MoveFileExW(AnsiToWide(ansiName).c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Rounds of 20 opens of a track with each plugin loaded in turn, the first of the two
// changing from round to round; `baselineExtra` runs after each of the baseline's opens,
// inside its time. The ratio is the median of the rounds' ratios, so that a round's state
// of the machine (or of the window) is shared by both of its figures; the medians of all
// opens are printed beside it, the baseline's as the floor.
template <typename Extra>
bool CompareWithBaseline(const std::string& baselineDll, const TimingTrack& track, int rounds, Extra baselineExtra,
                         const char* what, double goal, Comparison* comparison) {
    std::vector<double> all[2], ratios;
    const std::string dlls[2] = {PluginDll(), baselineDll};
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> samples[2];
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (round + turn) % 2;
            Session session = {};
            if (!StartPluginOnly(dlls[which], &session) || !TrackOpenLoadsAllLines(session, track)) return false;
            for (int i = 0; i < 20; ++i)
                samples[which].push_back(TimeOnce(session.window, [&] {
                    HostTrackOpen(session.plugin, kStreamId, track.trackPath.c_str());
                    if (which == 1) baselineExtra();
                }));
            EndSession(&session);
            all[which].insert(all[which].end(), samples[which].begin(), samples[which].end());
        }
        ratios.push_back(Median(samples[0]) / Median(samples[1]));
    }
    *comparison = {what, Median(all[0]), Median(all[1]), goal, Median(ratios)};
    return true;
}

bool CompareTrackAsGiven(const std::string& baselineDll, Comparison* comparison) {
    TimingTrack track;
    if (!MakeTrack(100, false, &track) || !CreateEmptyFile(AnsiToWide(track.trackPath))) return false;
    return CompareWithBaseline(baselineDll, track, 150, [] {}, "TrackOpen, track as given", kTrackAsGivenGoal,
                               comparison);
}

// The least a resolving must do: ask once for the entries that a pattern finds.
size_t CountFound(const std::wstring& pattern) {
    WIN32_FIND_DATAW entry;
    HANDLE found = FindFirstFileW(pattern.c_str(), &entry);
    size_t count = 0;
    if (found == INVALID_HANDLE_VALUE) return count;
    do ++count;
    while (FindNextFileW(found, &entry));
    FindClose(found);
    return count;
}

// Every entry of the folder, "." and ".." included.
size_t ListFolder(const std::wstring& folder) {
    return CountFound(folder + L"*");
}

const std::wstring kResolvedName = L"\uC0AC\uB791 timing", kAsGivenName = L"plain timing";  // "사랑 timing"
const std::wstring kMissName = L"\uB178\uB798 miss";  // "노래 miss": a track without lyrics

// A folder of `fileCount` files: others named in Hangul ("곡 000000.mp3"), which
// run-wine-timing.sh makes beforehand (Wine makes a new file in a folder only after
// comparing its name with every name there, so 100,000 would take it many minutes),
// and two tracks with their 100-line lyrics.
bool MakeNamesFolder(const std::wstring& folder, int fileCount) {
    CreateDirectoryW(folder.c_str(), nullptr);
    for (const std::wstring& name : {kResolvedName, kAsGivenName})
        if (!CreateEmptyFile(folder + name + L".mp3") || !WriteTimedLyricsAs(folder + name + L".lrc", 100))
            return false;
    return CreateEmptyFile(folder + kMissName + L".mp3") && ListFolder(folder) == static_cast<size_t>(fileCount) + 3;
}

// The open of a track named in Hangul, which the player passes as "?? timing.mp3", less
// the open of a track of the same folder whose path exists as given, against one
// FindFirstFileW of that name with the player's "?" marks as wildcards. The three alternate.
// Then the open of a track of that folder without lyrics, passed with "?" marks too,
// against the same query of its name: the two alternate, apart from the opens with
// lyrics, so that the window stays minimised.
bool CompareResolving(const Session& session, const std::wstring& folder, int repetitions, double goal,
                      double missGoal, const std::string& what, std::vector<Comparison>* comparisons) {
    TimingTrack resolved = {100, PlayerAnsiPath(folder + kResolvedName + L".mp3"), "", {}};
    TimingTrack asGiven = {100, PlayerAnsiPath(folder + kAsGivenName + L".mp3"), "", {}};
    const std::wstring wildcards = AnsiToWide(resolved.trackPath);
    if (CountFound(wildcards) != 1 || !TrackOpenLoadsAllLines(session, resolved) ||
        !TrackOpenLoadsAllLines(session, asGiven))
        return false;
    std::vector<double> resolvedOpens, asGivenOpens, queries;
    for (int i = 0; i < repetitions; ++i) {
        resolvedOpens.push_back(TimeOnce(session.window, [&] {
            HostTrackOpen(session.plugin, kStreamId, resolved.trackPath.c_str());
        }));
        asGivenOpens.push_back(TimeOnce(session.window, [&] {
            HostTrackOpen(session.plugin, kStreamId, asGiven.trackPath.c_str());
        }));
        queries.push_back(TimeOnce(session.window, [&] { CountFound(wildcards); }));
    }
    const double added = Median(resolvedOpens) - Median(asGivenOpens);
    comparisons->push_back({"TrackOpen, name resolved" + what, Median(resolvedOpens), Median(asGivenOpens), kNoGoal});
    comparisons->push_back({"  what resolving adds", added, Median(queries), goal});
    const std::string miss = PlayerAnsiPath(folder + kMissName + L".mp3");
    const std::wstring missWildcards = AnsiToWide(miss);
    if (CountFound(missWildcards) != 1) return false;
    std::vector<double> missOpens, missQueries;
    for (int i = 0; i < repetitions; ++i) {
        missOpens.push_back(TimeOnce(session.window, [&] { HostTrackOpen(session.plugin, kStreamId, miss.c_str()); }));
        missQueries.push_back(TimeOnce(session.window, [&] { CountFound(missWildcards); }));
    }
    comparisons->push_back({"TrackOpen, no lyrics, name resolved" + what, Median(missOpens), Median(missQueries),
                            missGoal});
    return true;
}

// What resolving a name adds in folders of 1,000 and 100,000 files, for this plugin and
// for the baseline, each against the wildcard query measured beside it.
bool CompareResolvingInFolders(const std::string& baselineDll, std::vector<Comparison>* comparisons) {
    struct Folder {
        int files, repetitions;
        const wchar_t* name;
        const char* what;
        double missGoal;  // in a small folder, minimising the window outweighs the query
    };
    const Folder folders[] = {{1000, 200, L"names-1000\\", ", 1,000 files", kNoGoal},
                              {100000, 20, L"names-100000\\", ", 100,000 files", kMissGoal}};
    const std::string dlls[2] = {baselineDll, PluginDll()};
    for (const Folder& each : folders) {
        const std::wstring folder = AnsiToWide(ExecutableFolder()) + each.name;
        if (!MakeNamesFolder(folder, each.files)) return false;
        for (int which = 0; which < 2; ++which) {
            Session session = {};
            bool measured = StartPluginOnly(dlls[which], &session) &&
                            CompareResolving(session, folder, each.repetitions, which ? kResolvingGoal : kNoGoal,
                                             which ? each.missGoal : kNoGoal,
                                             each.what + std::string(which ? "" : ", baseline"), comparisons);
            if (session.window) EndSession(&session);
            if (!measured) return false;
        }
    }
    return true;
}

// The tracks that benchmarks/wine/run-wine-timing.sh --tags tags with mutagen in this
// program's folder: the same 100 lines in a UTF-16 USLT frame and in a code page 932
// .lrc beside an untagged track, a 10 MB MP3 whose ID3v2 tag holds no lyrics, and 100 MB
// of random bytes named ".mp3".
constexpr int kTagLines = 100;
// And 100,000 lines in a UTF-16 SYLT frame and in a .lrc beside an untagged track, and
// the same lines in a USLT frame after a SYLT frame of 1.4 MB whose entries lack their
// terminators: each within twice the time of the same lines from the file.
constexpr int kBigTagLines = 100000;
constexpr double kSyltOpenGoal = 2.0;

// What the baseline's open of a track without lyrics is given to match: one open of
// the track and a read of its first 64 KiB.
void OpenAndReadTrackStart(const std::wstring& track) {
    static std::vector<char> buffer(64 << 10);
    HANDLE file = CreateFileW(track.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD read = 0;
    if (file != INVALID_HANDLE_VALUE) {
        ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr);
        CloseHandle(file);
    }
}

// Lyrics from the tags against the same lyrics from a .lrc file: the two open in turn.
bool CompareTagOpen(const Session& session, const char* taggedName, const char* fileName, int lines,
                    int repetitions, const std::string& what, double goal, Comparison* comparison) {
    const TimingTrack tagged = {lines, ExecutableFolder() + taggedName, "", {}};
    const TimingTrack fromFile = {lines, ExecutableFolder() + fileName, "", {}};
    if (!TrackOpenLoadsAllLines(session, tagged) || !TrackOpenLoadsAllLines(session, fromFile)) return false;
    std::vector<double> taggedOpens, fileOpens;
    for (int i = 0; i < repetitions; ++i) {
        taggedOpens.push_back(TimeOnce(session.window, [&] {
            HostTrackOpen(session.plugin, kStreamId, tagged.trackPath.c_str());
        }));
        fileOpens.push_back(TimeOnce(session.window, [&] {
            HostTrackOpen(session.plugin, kStreamId, fromFile.trackPath.c_str());
        }));
    }
    *comparison = {what, Median(taggedOpens), Median(fileOpens), goal};
    return true;
}

int TimeTags(const std::string& baselineDll) {
    TimingTrack withLrc;
    const TimingTrack withoutLyrics = {0, ExecutableFolder() + "tags-none.mp3", "", {}};
    const std::wstring trackWithoutLyrics = AnsiToWide(withoutLyrics.trackPath);
    const TimingTrack withoutTags = {0, ExecutableFolder() + "tags-random.mp3", "", {}};
    const std::wstring trackWithoutTags = AnsiToWide(withoutTags.trackPath);
    std::vector<Comparison> comparisons(7);
    Session session = {};
    bool measured = MakeTrack(100, false, &withLrc) && CreateEmptyFile(AnsiToWide(withLrc.trackPath)) &&
                    CompareWithBaseline(baselineDll, withLrc, 100, [] {}, "TrackOpen, .lrc, vs baseline",
                                        kTrackAsGivenGoal, &comparisons[0]) &&
                    CompareWithBaseline(baselineDll, withoutLyrics, 100,
                                        [&] { OpenAndReadTrackStart(trackWithoutLyrics); },
                                        "TrackOpen, no lyrics, 10 MB MP3", kNoLyricsGoal, &comparisons[1]) &&
                    CompareWithBaseline(baselineDll, withoutTags, 100, [&] { OpenAndReadTrackStart(trackWithoutTags); },
                                        "TrackOpen, 100 MB of random bytes as .mp3", kNoTagGoal, &comparisons[6]) &&
                    StartPluginOnly(PluginDll(), &session) &&
                    CompareTagOpen(session, "tags-uslt.mp3", "tags-lrc.mp3", kTagLines, 300,
                                   "TrackOpen, lyrics in ID3v2 vs .lrc", kTagOpenGoal, &comparisons[2]) &&
                    CompareTagOpen(session, "tags-sylt.mp3", "tags-lrc.mp3", kTagLines, 300,
                                   "TrackOpen, 100 lines in SYLT vs .lrc", kSyltOpenGoal, &comparisons[3]) &&
                    CompareTagOpen(session, "tags-sylt-big.mp3", "tags-big-lrc.mp3", kBigTagLines, 10,
                                   "TrackOpen, 100,000 lines in SYLT vs .lrc", kSyltOpenGoal, &comparisons[4]) &&
                    CompareTagOpen(session, "tags-sylt-unterminated.mp3", "tags-big-lrc.mp3", kBigTagLines, 10,
                                   "TrackOpen, 1.4 MB bad SYLT + USLT vs .lrc", kSyltOpenGoal, &comparisons[5]);
    if (session.window) EndSession(&session);
    if (!measured) {
        fprintf(stderr, "wine_timing: the plugins did not load the lyrics as expected\n");
        return 2;
    }
    PrintComparisons(comparisons);
    return AllMet(comparisons) ? 0 : 1;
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

// Bursts of reports, each moving the highlight one line, sent as fast as this thread
// can and one per millisecond, against one bare round trip to the lyrics window while it
// is idle; bursts and round trips alternate. Every report must return within the goal,
// not only the typical one: the median, the 99th percentile and the slowest are printed.
double Percentile(std::vector<double> samples, double fraction) {
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<size_t>(fraction * samples.size()))];
}

bool CompareBursts(const Session& session) {
    constexpr int kBurst = 2000, kRounds = 5, kRoundTrips = 400;
    TimingTrack track;
    if (!MakeTrack(5000, false, &track) || !TrackOpenLoadsAllLines(session, track)) return false;
    std::vector<double> fast, paced, roundTrips;
    for (int round = 0; round < kRounds; ++round) {
        for (double spacingUs : {0.0, 1000.0}) {
            std::vector<double>& reports = spacingUs > 0 ? paced : fast;
            HostTrackProgress(session.plugin, kStreamId, 0);
            Settle(session.window);
            LARGE_INTEGER previous;
            QueryPerformanceCounter(&previous);
            for (int line = 0; line < kBurst; ++line) {
                LARGE_INTEGER start, end;
                do QueryPerformanceCounter(&start); while (line > 0 && Microseconds(previous, start) < spacingUs);
                HostTrackProgress(session.plugin, kStreamId, line * kLineSpacingMs + kLineSpacingMs / 2);
                QueryPerformanceCounter(&end);
                previous = start;
                reports.push_back(Microseconds(start, end));
            }
            if (ListSelection(session.window) != kBurst - 1) return false;
            Settle(session.window);
            for (int i = 0; i < kRoundTrips; ++i)
                roundTrips.push_back(TimeOnce(session.window, [&] { SendMessageA(session.window, WM_NULL, 0, 0); }));
        }
    }
    const double roundTrip = Median(roundTrips);
    printf("%-40s %10s %10s %10s %10s   (bare round trip %.0f us, goal %.1fx for every report)\n",
           "reports, 2,000 a burst", "median", "99th", "99.9th", "slowest", roundTrip, kReportGoal);
    for (const auto& each : {std::make_pair("as fast as the host can", &fast), std::make_pair("one per millisecond", &paced)}) {
        const std::vector<double>& reports = *each.second;
        printf("%-40s %9.2fx %9.2fx %9.2fx %9.2fx\n", each.first, Median(reports) / roundTrip,
               Percentile(reports, 0.99) / roundTrip, Percentile(reports, 0.999) / roundTrip,
               Percentile(reports, 1.0) / roundTrip);
    }
    DeleteFileA(track.lyricsPath.c_str());
    return true;
}

// Lyrics files past what real ones hold, for --big-open: what TrackOpen costs in time
// and memory, and what the list holds afterwards.
std::string Letters(size_t count, char letter) { return std::string(count, letter); }

bool WriteBigLyrics(const std::string& kind, const std::string& path, bool* wide) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    *wide = kind != "limit-strict";
    auto tags = [](int count, int first) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            const int cs = (first + i) % 600000;
            char tag[16];
            snprintf(tag, sizeof tag, "[%02d:%02d.%02d]", cs / 6000, cs / 100 % 60, cs % 100);
            text += tag;
        }
        return text;
    };
    if (kind == "tags") {
        // 2,000 tags before 100 KB of text (a 120 KB file).
        fputs((tags(2000, 0) + Letters(100000, 'a') + "\r\n").c_str(), file);
    } else if (kind == "million-tags") {
        // 1,000 lines of 1,000 tags and 1,000 letters (an 11 MB file).
        for (int line = 0; line < 1000; ++line)
            fputs((tags(1000, line * 1000) + Letters(1000, 'a' + line % 26) + "\r\n").c_str(), file);
    } else {
        // The size limit, 64 MiB, of 13-byte timed lines.
        const std::string line = "[00:01.00]x\r\n";
        for (size_t written = 0; written + line.size() <= (64u << 20); written += line.size())
            fputs(line.c_str(), file);
    }
    return fclose(file) == 0;
}

bool MeasureBigOpen(const Session& session, const std::string& kind) {
    const std::string base = ExecutableFolder() + "big-" + kind;
    bool wide;
    if (!WriteBigLyrics(kind, base + ".lrc", &wide)) return false;
    if (wide) FlipWideReading(session);
    PROCESS_MEMORY_COUNTERS before = {}, after = {};
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    const bool opened = HostTrackOpen(session.plugin, kStreamId, (base + ".mp3").c_str()) == 0;
    QueryPerformanceCounter(&end);
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    WIN32_FILE_ATTRIBUTE_DATA file;
    GetFileAttributesExA((base + ".lrc").c_str(), GetFileExInfoStandard, &file);
    const LRESULT count = SendMessageA(session.window, LB_GETCOUNT, 0, 0);
    printf("TrackOpen of %s%s (%.1f MB file): %.0f ms, %ld list lines\n", kind.c_str(), wide ? ", wide" : "",
           MegaBytes(file.nFileSizeLow), Microseconds(start, end) / 1000, static_cast<long>(count));
    printf("working set: before %.1f MB, after %.1f MB, peak %.1f MB; peak above before %.1f MB = %.2fx the file\n",
           MegaBytes(before.WorkingSetSize), MegaBytes(after.WorkingSetSize), MegaBytes(after.PeakWorkingSetSize),
           MegaBytes(after.PeakWorkingSetSize - before.WorkingSetSize),
           static_cast<double>(after.PeakWorkingSetSize - before.WorkingSetSize) / file.nFileSizeLow);
    DeleteFileA((base + ".lrc").c_str());
    return opened && count > 0;
}

int TimeNames(const std::string& baselineDll) {
    std::vector<Comparison> comparisons(1);
    bool measured = CompareTrackAsGiven(baselineDll, &comparisons[0]);
    std::vector<Comparison> resolving;
    measured = measured && CompareResolvingInFolders(baselineDll, &resolving);
    if (!measured) {
        fprintf(stderr, "wine_timing: the plugins did not load the lyrics as expected\n");
        return 2;
    }
    comparisons.insert(comparisons.end(), resolving.begin(), resolving.end());
    PrintComparisons(comparisons);
    return AllMet(comparisons) ? 0 : 1;
}

}  // namespace

// --words: word times. The 5,000-line file with a word stamp before each of its three
// words, read widely, against the open's floor with the same shown lines; then, with one
// long word-timed line lit, the window thread's CPU time over kWipeSeconds (its wipe's
// frames) against a bare list box's thread painting the same row as often, and the same
// time with a line without word times lit.
std::string StampedLine(int i) {
    const int64_t ms = i * kLineSpacingMs % 6000000;
    auto stamp = [](int64_t at) {
        char text[16];
        snprintf(text, sizeof text, "<%02d:%02d.%02d>", static_cast<int>(at / 60000), static_cast<int>(at / 1000 % 60),
                 static_cast<int>(at / 10 % 100));
        return std::string(text);
    };
    const std::string plain = TimedLine(i);
    const size_t number = plain.find("\x81\x40") + 2, rest = plain.find(' ', number) + 1;
    return plain.substr(0, kTagLength) + stamp(ms) + plain.substr(kTagLength, number - kTagLength) + stamp(ms + 300) +
           plain.substr(number, rest - number) + stamp(ms + 600) + plain.substr(rest);
}

bool WriteLines(const std::string& path, int lineCount, std::string (*line)(int)) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    for (int i = 0; i < lineCount; ++i) fprintf(file, "%s\r\n", line(i).c_str());
    return fclose(file) == 0;
}

constexpr int kWipeSeconds = 10;

// The window thread's CPU time, in microseconds, while the line at `position` stays lit
// for kWipeSeconds, reported every 100 ms as a player does.
double WindowCpuWhileLit(const Session& session, const std::string& track, int64_t position) {
    HostTrackOpen(session.plugin, kStreamId, track.c_str());
    HostTrackProgress(session.plugin, kStreamId, -1);
    HostTrackProgress(session.plugin, kStreamId, position);
    Settle(session.window);
    HANDLE thread = OpenWindowThread(session.window);
    const double before = ThreadCpuMicroseconds(thread);
    for (int report = 1; report <= kWipeSeconds * 10; ++report) {
        Sleep(100);
        HostTrackProgress(session.plugin, kStreamId, position + report * 100);
    }
    const double cpu = ThreadCpuMicroseconds(thread) - before;
    CloseHandle(thread);
    return cpu;
}

// The bare list box's thread painting its first row once for each of the wipe's frames.
double BareRowPaintsCpu(const Session& session, const TimingTrack& track, int frames) {
    HWND bare = session.bare.window;
    SendMessageA(bare, kFillBareList, 0, reinterpret_cast<LPARAM>(&track.lines));
    SendMessageA(bare, LB_SETCURSEL, 0, 0);
    Settle(bare);
    RECT row;
    SendMessageA(bare, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    HANDLE thread = OpenWindowThread(bare);
    const double before = ThreadCpuMicroseconds(thread);
    for (int frame = 0; frame < frames; ++frame) {
        InvalidateRect(bare, &row, FALSE);
        Settle(bare);
    }
    const double cpu = ThreadCpuMicroseconds(thread) - before;
    CloseHandle(thread);
    return cpu;
}

int TimeWords(const Session& session) {
    TimingTrack stamped, plain;
    if (!MakeTrack(5000, true, &plain)) return 2;
    stamped = plain;
    const std::string base = ExecutableFolder() + "timing-words";
    stamped.trackPath = base + ".mp3";
    stamped.lyricsPath = base + ".lrc";
    if (!WriteLines(stamped.lyricsPath, 5000, StampedLine)) return 2;
    // One line lit for the whole run: its three words span it.
    const std::string longTrack = ExecutableFolder() + "timing-long.mp3";
    const std::string stampedLong = ExecutableFolder() + "timing-long-words.mp3";
    FILE* file = fopen((ExecutableFolder() + "timing-long-words.lrc").c_str(), "wb");
    fprintf(file, "[00:01.00]<00:01.00>first words <00:04.00>and more <00:08.00>and the last\r\n[01:00.00]next\r\n");
    fclose(file);
    file = fopen((ExecutableFolder() + "timing-long.lrc").c_str(), "wb");
    fprintf(file, "[00:01.00]first words and more and the last\r\n[01:00.00]next\r\n");
    fclose(file);
    Comparison open, plainOpen;
    // A new install reads widely, as here.
    if (!CompareTrackOpen(session, stamped, 40, ", a stamp per word, wide", &open) ||
        !CompareTrackOpen(session, plain, 40, ", no stamps, wide", &plainOpen))
        return 2;
    const double withWords = WindowCpuWhileLit(session, stampedLong, 1000);
    const double without = WindowCpuWhileLit(session, longTrack, 1000);
    const int frames = kWipeSeconds * 1000 / 40;
    const double bare = BareRowPaintsCpu(session, plain, frames);
    PrintComparisons({open, plainOpen,
                      {"  window thread CPU per wipe frame, vs a row's paint", withWords / frames, bare / frames, 1.3}});
    printf("window thread CPU while a word-timed line is lit: %.2f %% of a core; without word times: %.2f %%\n",
           withWords / (kWipeSeconds * 1e4), without / (kWipeSeconds * 1e4));
    return 0;
}

int main(int argc, char** argv) {
    const bool million = argc > 1 && strcmp(argv[1], "--million") == 0;
    const bool millionFloor = argc > 1 && strcmp(argv[1], "--million-floor") == 0;
    if (argc > 2 && strcmp(argv[1], "--names") == 0) return TimeNames(ExecutableFolder() + argv[2]);
    if (argc > 2 && strcmp(argv[1], "--tags") == 0) return TimeTags(ExecutableFolder() + argv[2]);
    Session session;
    if (!StartSession(&session)) {
        fprintf(stderr, "wine_timing: the plugin did not start with its window\n");
        return 2;
    }
    if (!PinThreads(session.window, session.bare.window))
        fprintf(stderr, "wine_timing: the threads could not be held to cores 1 and 3; timing them unheld\n");
    if (argc > 1 && strcmp(argv[1], "--words") == 0) {
        const int result = TimeWords(session);
        HostQuit(session.plugin);
        UnloadPlugin(&session.plugin);
        return result;
    }
    const bool burst = argc > 1 && strcmp(argv[1], "--burst") == 0;
    const bool bigOpen = argc > 2 && strcmp(argv[1], "--big-open") == 0;
    if (million || millionFloor || burst || bigOpen) {
        bool loaded = million        ? MeasureMillionLines(session)
                      : millionFloor ? MeasureMillionLinesFloor(session)
                      : burst        ? CompareBursts(session)
                                     : MeasureBigOpen(session, argv[2]);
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
