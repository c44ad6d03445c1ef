// The reference host: loads pomery_lyrics.dll from its own folder (or --dll PATH) as
// the player does and starts it. Without --track it shows the lyrics window for a
// moment, prints what the window holds and stops the plugin. With --track it plays
// that track: it opens it, reports the playback position in real time and prints each
// line as the plugin highlights it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host_files.h"
#include "plugin_host.h"

namespace {

constexpr uint32_t kStreamId = 1;
constexpr DWORD kReportIntervalMs = 100;
// Without --to, the play ends this long (track time) after the last line lit up...
constexpr int64_t kTailMs = 2000;
// ...and at the latest here, for lyrics whose lines never light up.
constexpr int64_t kLongestPlayMs = 10 * 60 * 1000;
constexpr char kSettingsFile[] = "pomery_lyrics.cfg";

struct HostOptions {
    std::string dllPath;
    DWORD showMs = 1000;
    std::string trackPath;     // empty: only show the window
    std::string lyricsFolder;  // empty: the settings file keeps its LyricsPath
    std::string searchScript;  // empty: it keeps its LyricsMasterPath
    std::string autoSearch;    // empty: it keeps its LyricsMasterAutoRun
    std::string captureFile;    // empty: no clipboard capture
    bool answersTrackInfo = false;
    std::string artist, title;  // the DDE answers for the current track
    double speed = 1;
    int64_t fromMs = 0;
    int64_t toMs = -1;  // -1: end after the last line
    int64_t seekBackAtMs = -1;
    int64_t seekBackToMs = -1;
};

constexpr char kUsage[] =
    "usage: refhost [--dll PATH] [SETTINGS] [TRACK INFO] [--show-ms N]\n"
    "       refhost [--dll PATH] [SETTINGS] [TRACK INFO] --track PATH [--speed N] [--from MS]\n"
    "               [--to MS] [--seek-back-at MS --seek-back-to MS] [--capture FILE] [--show-ms N]\n"
    "SETTINGS:   [--lyrics-folder DIR] [--search-script PATH] [--auto-search 0|1]\n"
    "TRACK INFO: [--artist TEXT] [--title TEXT]\n";

// Wine's console on a Linux terminal re-encodes what a program writes from the
// console's code page; with the code page UTF-8 the bytes pass unchanged. Pipes and
// files get the bytes as they are.
struct Utf8Console {
    UINT savedCodePage = GetConsoleOutputCP();  // 0: no console
    Utf8Console() {
        if (savedCodePage) SetConsoleOutputCP(CP_UTF8);
    }
    ~Utf8Console() {
        if (savedCodePage) SetConsoleOutputCP(savedCodePage);
    }
};

void WriteUtf8(DWORD handleId, const std::string& text) {
    DWORD written;
    WriteFile(GetStdHandle(handleId), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void Print(const std::string& utf8) { WriteUtf8(STD_OUTPUT_HANDLE, utf8); }

// Arguments reach the program in code page 932, like the plugin's texts.
void PrintError(const std::string& ansi) { WriteUtf8(STD_ERROR_HANDLE, "refhost: " + Cp932ToUtf8(ansi) + "\n"); }

std::string FormatPosition(int64_t ms) {
    char text[32];
    snprintf(text, sizeof text, "%02lld:%02lld.%02lld", static_cast<long long>(ms / 60000),
             static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms / 10 % 100));
    return text;
}

bool ReadMilliseconds(const char* text, int64_t* ms) {
    char* end;
    long long value = strtoll(text, &end, 10);
    if (end == text || *end != '\0' || value < 0) return false;
    *ms = value;
    return true;
}

bool ReadSpeed(const char* text, double* speed) {
    char* end;
    *speed = strtod(text, &end);
    return end != text && *end == '\0' && *speed > 0;
}

bool ReadOption(const char* name, const char* value, HostOptions* options) {
    if (strcmp(name, "--dll") == 0) {
        options->dllPath = value;
        return true;
    }
    if (strcmp(name, "--track") == 0) {
        options->trackPath = value;
        return true;
    }
    if (strcmp(name, "--lyrics-folder") == 0) {
        options->lyricsFolder = value;
        return *value != '\0';
    }
    if (strcmp(name, "--search-script") == 0) {
        options->searchScript = value;
        return *value != '\0';
    }
    if (strcmp(name, "--auto-search") == 0) {
        options->autoSearch = value;
        return strcmp(value, "0") == 0 || strcmp(value, "1") == 0;
    }
    if (strcmp(name, "--artist") == 0 || strcmp(name, "--title") == 0) {
        (name[2] == 'a' ? options->artist : options->title) = value;
        options->answersTrackInfo = true;
        return true;
    }
    if (strcmp(name, "--capture") == 0) {
        options->captureFile = value;
        return *value != '\0';
    }
    if (strcmp(name, "--show-ms") == 0) {
        int64_t ms;
        if (!ReadMilliseconds(value, &ms)) return false;
        options->showMs = static_cast<DWORD>(ms);
        return true;
    }
    if (strcmp(name, "--speed") == 0) return ReadSpeed(value, &options->speed);
    if (strcmp(name, "--from") == 0) return ReadMilliseconds(value, &options->fromMs);
    if (strcmp(name, "--to") == 0) return ReadMilliseconds(value, &options->toMs);
    if (strcmp(name, "--seek-back-at") == 0) return ReadMilliseconds(value, &options->seekBackAtMs);
    if (strcmp(name, "--seek-back-to") == 0) return ReadMilliseconds(value, &options->seekBackToMs);
    return false;
}

// A seek back comes with both of its positions, the second before the first.
bool SeekBackIsSound(const HostOptions& options) {
    if ((options.seekBackAtMs < 0) != (options.seekBackToMs < 0)) return false;
    return options.seekBackAtMs < 0 || options.seekBackToMs < options.seekBackAtMs;
}

// Options that only mean something while a track plays.
bool IsPlayOption(const char* name) {
    static const char* const kPlayOptions[] = {"--speed", "--from", "--to", "--seek-back-at",
                                               "--seek-back-to", "--capture"};
    for (const char* option : kPlayOptions)
        if (strcmp(name, option) == 0) return true;
    return false;
}

bool ParseOptions(int argc, char** argv, HostOptions* options) {
    options->dllPath = ExecutableFolder() + "pomery_lyrics.dll";
    bool playOptionSeen = false;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc || !ReadOption(argv[i], argv[i + 1], options)) return false;
        playOptionSeen = playOptionSeen || IsPlayOption(argv[i]);
    }
    return SeekBackIsSound(*options) && !(playOptionSeen && options->trackPath.empty());
}

std::string FullPath(const std::string& path) {
    char full[MAX_PATH];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length > 0 && length < sizeof full ? full : "";
}

// The last character, taking the double-byte characters of code page 932 whole: the
// trail byte of such a character may have the value of a backslash.
bool EndsWithSeparator(const std::string& path) {
    size_t last = std::string::npos;
    for (size_t i = 0; i < path.size(); i += IsDBCSLeadByte(static_cast<BYTE>(path[i])) ? 2 : 1) last = i;
    return last != std::string::npos && (path[last] == '\\' || path[last] == '/');
}

// The plugin joins LyricsPath and the track's base name without a separator, and takes
// a value that begins with a dot as relative to the track's folder. Such a value stays
// as it is; any other one becomes a full path, as the plugin then uses it on its own.
std::string LyricsPathValue(const std::string& folder) {
    std::string value = folder[0] == '.' ? folder : FullPath(folder);
    if (!value.empty() && !EndsWithSeparator(value)) value += '\\';
    return value;
}

// The sixteen lines with the values of a first start, and the rectangle that lets the
// system place the window.
std::string DefaultSettingsText() {
    return "x1 = -2147483648\r\ny1 = -2147483648\r\nx2 = 0\r\ny2 = 0\r\n"
           "TopMost = 1\r\nTaskBar = 1\r\nModKey = 2\r\nVirKey = 13\r\nFontSize = 14\r\n"
           "FontColor = 0,0,0\r\nFontFace = MS UI Gothic\r\nBGColor = 255,255,255\r\n"
           "ExStyle = 0\r\nLyricsPath = .\\\r\n"
           "LyricsMasterPath = C:\\LyricsMaster\\ExtSupport.js\r\nLyricsMasterAutoRun = 0\r\n";
}

// The settings the options give, as key and value; false when one cannot be made.
bool SettingsFromOptions(const HostOptions& options,
                         std::vector<std::pair<std::string, std::string>>* settings) {
    if (!options.lyricsFolder.empty()) {
        std::string lyricsPath = LyricsPathValue(options.lyricsFolder);
        if (lyricsPath.empty()) {
            PrintError("cannot make a full path of " + options.lyricsFolder);
            return false;
        }
        settings->emplace_back("LyricsPath", lyricsPath);
    }
    if (!options.searchScript.empty()) {
        std::string script = FullPath(options.searchScript);
        if (script.empty()) {
            PrintError("cannot make a full path of " + options.searchScript);
            return false;
        }
        settings->emplace_back("LyricsMasterPath", script);
    }
    if (!options.autoSearch.empty()) settings->emplace_back("LyricsMasterAutoRun", options.autoSearch);
    return true;
}

// The plugin reads its settings from the file in the host's folder when it starts,
// and writes the whole file at each stop, so the lines are normally there. A file
// without one of them could not give the plugin that setting (the plugin stops reading
// at the first line out of place), so it is replaced by the default lines.
bool WriteSettings(const HostOptions& options) {
    std::vector<std::pair<std::string, std::string>> settings;
    if (!SettingsFromOptions(options, &settings)) return false;
    if (settings.empty()) return true;
    std::string path = ExecutableFolder() + kSettingsFile;
    std::string text;
    bool complete = ReadFileText(path, &text);
    for (const auto& setting : settings)
        complete = complete && ReplaceSettingLine(&text, setting.first, setting.second);
    if (!complete) {
        text = DefaultSettingsText();
        for (const auto& setting : settings) ReplaceSettingLine(&text, setting.first, setting.second);
    }
    if (WriteFileText(path, text)) return true;
    PrintError("cannot write " + path);
    return false;
}

// Sleeps until the given tick, so the reports keep their pace whatever each one took.
void WaitUntil(DWORD tick) {
    DWORD now = GetTickCount();
    if (static_cast<int32_t>(tick - now) > 0) Sleep(tick - now);
}

struct Playback {
    std::vector<std::wstring> lines;  // the list as TrackOpen left it
    int64_t position;
    bool seekPending;
    int shownLine = -1;
    bool anyHighlighted = false;
    int64_t endMs;
};

Playback StartPlayback(HWND window, const HostOptions& options) {
    Playback playback;
    playback.lines = ListLinesW(window);
    playback.position = options.fromMs;
    playback.seekPending = options.seekBackAtMs >= 0;
    playback.shownLine = ListSelection(window);
    playback.endMs = options.toMs >= 0 ? options.toMs : kLongestPlayMs;
    return playback;
}

void PrintHighlight(const Playback& playback) {
    const int line = playback.shownLine;
    std::string text = line >= 0 && line < static_cast<int>(playback.lines.size())
                           ? WideToUtf8(playback.lines[line]) : "";
    Print(FormatPosition(playback.position) + "  " + std::to_string(line) + ": " + text + "\n");
}

// Reads the selection after a report and prints the line when it changed.
void FollowHighlight(HWND window, const HostOptions& options, Playback* playback) {
    int selection = ListSelection(window);
    if (selection == playback->shownLine) return;
    playback->shownLine = selection;
    playback->anyHighlighted = true;
    PrintHighlight(*playback);
    bool lastLine = selection == static_cast<int>(playback->lines.size()) - 1;
    if (lastLine && options.toMs < 0 && !playback->seekPending)
        playback->endMs = playback->position + kTailMs;
}

bool PlaybackIsOver(const Playback& playback, const HostOptions& options) {
    bool nothingToShow = playback.lines.empty() && options.toMs < 0;
    return nothingToShow || playback.position >= playback.endMs;
}

void AdvancePosition(const HostOptions& options, Playback* playback) {
    if (playback->seekPending && playback->position >= options.seekBackAtMs) {
        playback->seekPending = false;
        playback->position = options.seekBackToMs;
        Print("seek back to " + FormatPosition(playback->position) + "\n");
        return;
    }
    // The last report is the end itself, wherever the steps fall.
    int64_t step = std::llround(kReportIntervalMs * options.speed);
    playback->position = std::min(playback->position + step, playback->endMs);
}

// One report about every 100 ms of wall time; the position moves 100 ms times the
// speed per report.
void Play(const LoadedPlugin& plugin, HWND window, const HostOptions& options) {
    Playback playback = StartPlayback(window, options);
    Print("lines: " + std::to_string(playback.lines.size()) + "\n");
    DWORD start = GetTickCount();
    for (DWORD report = 1;; ++report) {
        if (HostTrackProgress(plugin, kStreamId, playback.position) != 0)
            PrintError("TrackProgress did not take the report");
        FollowHighlight(window, options, &playback);
        if (PlaybackIsOver(playback, options)) break;
        WaitUntil(start + report * kReportIntervalMs);
        AdvancePosition(options, &playback);
    }
    Print("end at " + FormatPosition(playback.position) + "\n");
    Sleep(options.showMs);
    // Untimed lyrics, or none: what the window shows is all there is to see.
    if (!playback.anyHighlighted) Print(DescribeLyricsWindow(window));
}

// Puts the file's text on the clipboard, presses command 106 ("歌詞保存") and confirms
// the name the save dialog proposes, answering Yes to its overwrite question.
bool CaptureFromClipboard(HWND window, const std::string& file) {
    std::string text;
    if (!ReadFileText(file, &text) || !PutTextOnClipboard(window, text)) {
        PrintError("cannot put " + file + " on the clipboard");
        return false;
    }
    PostMessageA(window, WM_COMMAND, 106, 0);
    HWND dialog = WaitForOwnedDialog(window, 10000);
    if (!dialog) {
        PrintError("the save dialog did not open");
        return false;
    }
    char name[MAX_PATH] = "";
    GetDlgItemTextA(dialog, 0x47C, name, sizeof name);  // the file-name box
    Print("capture: " + Cp932ToUtf8(file) + " saved as " + Cp932ToUtf8(name) + "\n");
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    for (DWORD start = GetTickCount(); IsWindow(dialog) && GetTickCount() - start < 10000; Sleep(10))
        if (HWND question = WaitForOwnedDialog(dialog, 0)) PostMessageA(question, WM_COMMAND, IDYES, 0);
    DWORD_PTR ignored;
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
    return !IsWindow(dialog);
}

bool PlayTrack(const LoadedPlugin& plugin, HWND window, const HostOptions& options) {
    std::string track = FullPath(options.trackPath);
    if (track.empty()) {
        PrintError("cannot make a full path of " + options.trackPath);
        return false;
    }
    Print("track: " + Cp932ToUtf8(track) + "\n");
    if (HostTrackOpen(plugin, kStreamId, track.c_str()) != 0) {
        PrintError("TrackOpen refused the track");
        return false;
    }
    bool captured = options.captureFile.empty() || CaptureFromClipboard(window, options.captureFile);
    if (captured) Play(plugin, window, options);
    HostTrackClose(plugin, kStreamId);
    return captured;
}

void ShowWindowOnly(HWND window, const HostOptions& options) {
    Sleep(options.showMs);
    Print(DescribeLyricsWindow(window));
}

int RunHost(const HostOptions& options) {
    if (!WriteSettings(options)) return 1;
    if (options.answersTrackInfo && !StartTrackInfoServer(options.artist, options.title)) {
        PrintError("cannot answer DDE requests");
        return 1;
    }
    LoadedPlugin plugin;
    if (!LoadPlugin(options.dllPath.c_str(), &plugin)) {
        PrintError("cannot load " + options.dllPath);
        return 1;
    }
    Print(std::string("plugin: ") + plugin.info.pluginName + "\n");
    if (HostInit(plugin) != 0) {
        PrintError("the plugin could not start its window thread");
        return 1;
    }
    HWND window = WaitForLyricsWindow(10000);
    bool played = window != nullptr;
    if (!window)
        PrintError("the lyrics window did not appear");
    else if (options.trackPath.empty())
        ShowWindowOnly(window, options);
    else
        played = PlayTrack(plugin, window, options);
    HostQuit(plugin);
    UnloadPlugin(&plugin);
    return played && unbalancedCalls == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Utf8Console console;
    HostOptions options;
    if (!ParseOptions(argc, argv, &options)) {
        WriteUtf8(STD_ERROR_HANDLE, kUsage);
        return 2;
    }
    return RunHost(options);
}
