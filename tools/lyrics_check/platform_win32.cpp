// lyrics-check.exe on Windows: the plugin's own UTF-16 test and conversion; the report
// through WriteConsoleW on a console, else as UTF-8 or code page 932 bytes.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "lyrics/ansi_conversion.h"
#include "lyrics/lyrics_text.h"
#include "lyrics/real_track_path.h"
#include "lyrics/text_kind.h"
#include "lyrics/track_tags.h"
#include "platform.h"
#include "lyrics/file_io.h"
#include "window/ui_texts.h"

namespace {

// WriteOutput and LostInCodePage932 both convert to this one code page, so the characters counted
// as lost are the ones written as "?".
constexpr UINT kOutputCodePage = 932;

// Asks for the length first, then converts into a string of exactly that size. The size is passed
// explicitly, so no terminating zero is counted or written; empty text makes both steps yield an
// empty string.
std::wstring Widen(UINT codePage, const char* text, size_t size) {
    const int count = static_cast<int>(size);
    const int units = MultiByteToWideChar(codePage, 0, text, count, nullptr, 0);
    std::wstring wide(units > 0 ? units : 0, L'\0');
    if (units > 0) MultiByteToWideChar(codePage, 0, text, count, &wide[0], units);
    return wide;
}

// With `lost`, a character that the code page lacks (best-fit look-alikes count as
// lacking) sets it.
std::string Narrow(UINT codePage, const wchar_t* units, size_t count, BOOL* lost = nullptr) {
    // `lost` must stay null for CP_UTF8: WideCharToMultiByte fails there when asked to report a
    // default character.
    const DWORD flags = lost ? WC_NO_BEST_FIT_CHARS : 0;
    const int size = WideCharToMultiByte(codePage, flags, units, static_cast<int>(count), nullptr, 0,
                                         nullptr, lost);
    std::string text(size > 0 ? size : 0, '\0');
    // The first call has already set *lost; this one uses the same flags, so its output fits the
    // size measured.
    if (size > 0)
        WideCharToMultiByte(codePage, flags, units, static_cast<int>(count), &text[0], size, nullptr,
                            nullptr);
    return text;
}

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Each character's code page 932 form, asked of the system on its first use: one or
// two bytes, or none where the code page lacks it (best-fit look-alikes count as
// lacking). What the system gives a text is what it gives each of its characters.
struct Cp932Form {
    uint8_t size;  // 0 not asked yet
    char bytes[2];
};
constexpr uint8_t kLacking = 3;

const Cp932Form& FormOf(char16_t unit) {
    static std::vector<Cp932Form> forms(0x10000);
    Cp932Form& form = forms[unit];
    if (form.size == 0) {
        const wchar_t wide = unit;
        char bytes[8];
        BOOL lost = FALSE;
        const int size = WideCharToMultiByte(kOutputCodePage, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, sizeof bytes,
                                             nullptr, &lost);
        form.size = lost || size <= 0 || size > 2 ? kLacking : static_cast<uint8_t>(size);
        if (form.size != kLacking) memcpy(form.bytes, bytes, form.size);
    }
    return form;
}

// Code page 932 text of the report, one "?" for each character it lacks (the system
// would give one for each unit of a surrogate pair, which the code page never has);
// *lost counts them. ASCII is the same bytes there.
std::string ToOutputCodePage(const std::string& utf8, size_t* lost) {
    *lost = 0;
    std::string text;
    text.reserve(utf8.size());
    std::vector<char16_t> units;
    const size_t size = utf8.size();
    for (size_t at = 0; at < size;) {
        size_t end = at;
        while (end < size && utf8[end] >= 0) ++end;
        text.append(utf8, at, end - at);
        at = end;
        // No ASCII byte is part of a longer sequence.
        while (end < size && utf8[end] < 0) ++end;
        if (end == at) continue;
        units.resize(end - at);
        const size_t count =
            DecodeUtf8(reinterpret_cast<const unsigned char*>(utf8.data() + at), end - at, units.data());
        for (size_t unit = 0; unit < count; ++unit) {
            const bool pair = IsHighSurrogate(units[unit]) && unit + 1 < count && IsLowSurrogate(units[unit + 1]);
            const Cp932Form& form = FormOf(units[unit]);
            if (pair || form.size == kLacking) {
                text += '?';
                ++*lost;
            } else {
                text.append(form.bytes, form.size);
            }
            unit += pair;
        }
        at = end;
    }
    return text;
}

std::wstring FromUtf8(const std::string& utf8) { return Widen(CP_UTF8, utf8.data(), utf8.size()); }
std::string ToUtf8(const wchar_t* units, size_t count) { return Narrow(CP_UTF8, units, count); }

size_t LostInCodePage932(const std::string& utf8) {
    // ASCII is all in code page 932; most lines of most files are ASCII alone.
    if (std::all_of(utf8.begin(), utf8.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; }))
        return 0;
    size_t lost;
    ToOutputCodePage(utf8, &lost);
    return lost;
}

// A console takes at most some kilobytes per call; a surrogate pair is never split.
void WriteToConsole(HANDLE console, const std::wstring& wide) {
    constexpr size_t kChunkUnits = 4096;
    for (size_t at = 0; at < wide.size();) {
        size_t count = std::min(kChunkUnits, wide.size() - at);
        // Only a full chunk with text after it can be shortened, so count never falls to 0. With
        // 5000 units and a high surrogate at index 4095, the chunks are 4095 and 905 units.
        if (at + count < wide.size() && IsHighSurrogate(wide[at + count - 1])) --count;
        DWORD written = 0;
        // A call that succeeds but writes nothing would repeat for ever, so it ends the output
        // just as a failure does.
        if (!WriteConsoleW(console, wide.data() + at, static_cast<DWORD>(count), &written, nullptr) ||
            written == 0)
            return;
        at += written;
    }
}

// The bytes as the C runtime's text mode writes them (each LF as CR LF), in few calls
// and not through that mode, which under Wine costs more than the whole report
// (docs/benchmarks.md).
void WriteTextBytes(const std::string& text) {
    std::string written;
    written.reserve(text.size() + text.size() / 16);
    for (size_t at = 0; at < text.size();) {
        const size_t lineFeed = text.find('\n', at);
        const size_t end = lineFeed == std::string::npos ? text.size() : lineFeed;
        written.append(text, at, end - at);
        if (lineFeed == std::string::npos) break;
        written.append("\r\n", 2);
        at = lineFeed + 1;
    }
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    for (size_t at = 0; at < written.size();) {
        DWORD count = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(written.size() - at, 1u << 20));
        if (!WriteFile(output, written.data() + at, chunk, &count, nullptr) || count == 0) return;
        at += count;
    }
}

}  // namespace

bool SaysUtf16(const std::vector<char>& bytes, bool* isStandIn) {
    *isStandIn = false;
    return SystemSaysUtf16(bytes);
}

const WideConverter& Converter() { return kSystemWideConverter; }

// From the UTF-16 command line, so that no name turns into "?" on the way.
std::vector<std::string> CommandLineArguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(ToUtf8(wide[i], wcslen(wide[i])));
    LocalFree(wide);
    return arguments;
}

// The plugin's own rule, without a setting: Japanese where the user's UI language is.
ReportLanguage DefaultLanguage() {
    return ChooseUiLanguage(GetUserDefaultUILanguage(), nullptr) == UiLanguage::Japanese ? ReportLanguage::Japanese
                                                                                         : ReportLanguage::English;
}

OutputForm ChooseOutputForm(bool utf8Asked) {
    DWORD mode;
    // GetConsoleMode succeeds only for a console handle, so its failure means a pipe or a file. On
    // a console, utf8Asked changes nothing.
    if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return OutputForm::Console;
    return utf8Asked ? OutputForm::Utf8 : OutputForm::CodePage932;
}

LostInOutput LostIn(OutputForm form) {
    return form == OutputForm::CodePage932 ? LostInCodePage932 : nullptr;
}

void WriteOutput(const std::string& utf8, OutputForm form) {
    if (form == OutputForm::Utf8) {
        WriteTextBytes(utf8);
        return;
    }
    if (form == OutputForm::Console) {
        WriteToConsole(GetStdHandle(STD_OUTPUT_HANDLE), Widen(CP_UTF8, utf8.data(), utf8.size()));
        return;
    }
    size_t lost;
    WriteTextBytes(ToOutputCodePage(utf8, &lost));
}

FileOutcome ReadLyricsCandidate(const std::string& path, std::vector<char>* bytes) {
    const std::wstring wide = FromUtf8(path);
    // A name as long as the system's limit or longer is never opened, as by the plugin.
    if (wide.size() >= MAX_PATH) return FileOutcome::PathTooLong;
    FileOutcome outcome;
    ReadWholeFile(wide.c_str(), 0, kMaxLyricsFileBytes, bytes, &outcome);
    return outcome;
}

// The player converts the track's path to the ANSI code page (best fit, "?" for the
// rest) before the plugin sees it; the plugin then finds the real file from that.
std::string PlayerTrackPath(const std::string& trackPath) {
    const std::wstring wide = FromUtf8(trackPath);
    return Narrow(CP_ACP, wide.data(), wide.size());
}

void LookUpTrack(const std::string& trackPath, const std::string& lyricsPath, bool lyricsPathIsAbsolute,
                 std::vector<char>* bytes, TrackLookup* lookup) {
    wchar_t realPath[MAX_PATH];
    LookUpTrackLyrics(PlayerTrackPath(trackPath).c_str(), lyricsPath.c_str(), lyricsPathIsAbsolute, bytes,
                      lookup, realPath);
}

bool ReadTrackTags(const std::string& trackPath, std::vector<TagLyricsSource>* sources) {
    sources->clear();
    wchar_t realPath[MAX_PATH];
    return FindRealTrackPath(trackPath.c_str(), realPath) && ReadTrackTagLyrics(realPath, sources);
}

std::string CandidateName(const CandidateText& candidate) { return ShownUtf16(candidate); }

std::string FullTrackPath(const std::string& path) {
    wchar_t full[4096];
    const DWORD length = GetFullPathNameW(FromUtf8(path).c_str(), sizeof full / sizeof full[0], full, nullptr);
    return length > 0 && length < sizeof full / sizeof full[0] ? ToUtf8(full, length) : path;
}

// The command line comes in UTF-16, so a wildcard here is one the user typed.
std::vector<std::string> ExpandWildcards(const std::string& pattern) {
    if (pattern.find_first_of("*?") == std::string::npos) return {pattern};
    // The folder part as written, so that the names come back as the user typed them.
    const size_t separator = pattern.find_last_of("\\/:");
    const std::string folder = separator == std::string::npos ? "" : pattern.substr(0, separator + 1);
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(FromUtf8(pattern).c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.push_back(folder + ToUtf8(entry.cFileName, wcslen(entry.cFileName)));
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    if (names.empty()) return {pattern};
    std::sort(names.begin(), names.end());
    return names;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(FromUtf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ToolFolder() {
    wchar_t path[MAX_PATH] = L"";
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::string folder = ToUtf8(path, length < MAX_PATH ? length : 0);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

// The prompt goes to the console itself: the report may have gone to a file.
void WaitForKeyInOwnConsole(const std::string& prompt) {
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) != 1) return;
    HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (output != INVALID_HANDLE_VALUE) {
        WriteToConsole(output, FromUtf8(prompt));
        CloseHandle(output);
    }
    if (input == INVALID_HANDLE_VALUE) return;
    FlushConsoleInputBuffer(input);
    INPUT_RECORD record;
    DWORD read;
    while (ReadConsoleInputW(input, &record, 1, &read) && read == 1)
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) break;
    CloseHandle(input);
}
