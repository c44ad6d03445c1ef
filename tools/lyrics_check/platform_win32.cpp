// lyrics-check.exe on Windows: the plugin's own UTF-16 test and conversion, and the
// console's code page for the output.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "lyrics/ansi_conversion.h"
#include "lyrics/lyrics_text.h"
#include "lyrics/real_track_path.h"
#include "platform.h"
#include "plugin/file_io.h"

namespace {

std::wstring Widen(UINT codePage, const char* text, size_t size) {
    const int count = static_cast<int>(size);
    const int units = MultiByteToWideChar(codePage, 0, text, count, nullptr, 0);
    std::wstring wide(units > 0 ? units : 0, L'\0');
    if (units > 0) MultiByteToWideChar(codePage, 0, text, count, &wide[0], units);
    return wide;
}

std::string Narrow(UINT codePage, const std::wstring& wide) {
    const int count = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(codePage, 0, wide.data(), count, nullptr, 0, nullptr, nullptr);
    std::string text(size > 0 ? size : 0, '\0');
    if (size > 0) WideCharToMultiByte(codePage, 0, wide.data(), count, &text[0], size, nullptr, nullptr);
    return text;
}

}  // namespace

bool SaysUtf16(const std::vector<char>& bytes, bool* isStandIn) {
    *isStandIn = false;
    return SystemSaysUtf16(bytes);
}

const WideConverter& Converter() { return kSystemWideConverter; }

std::string ArgumentToUtf8(const char* argument) {
    return Narrow(CP_UTF8, Widen(CP_ACP, argument, strlen(argument)));
}

ReportLanguage DefaultLanguage() { return ReportLanguage::Japanese; }

void WriteOutput(const std::string& utf8) {
    UINT codePage = GetConsoleOutputCP();
    if (codePage == 0) codePage = GetACP();  // no console: a pipe or a file
    const std::string text = Narrow(codePage, Widen(CP_UTF8, utf8.data(), utf8.size()));
    fwrite(text.data(), 1, text.size(), stdout);
    fflush(stdout);
}

FileOutcome ReadLyricsCandidate(const char* path, std::vector<char>* bytes) {
    FileOutcome outcome;
    ReadWholeFile(path, 0, kMaxLyricsFileBytes, bytes, &outcome);
    return outcome;
}

void LookUpTrack(const std::string& trackPath, const std::string& lyricsPath, bool lyricsPathIsAbsolute,
                 std::vector<char>* bytes, TrackLookup* lookup) {
    LookUpTrackLyrics(trackPath.c_str(), lyricsPath.c_str(), lyricsPathIsAbsolute, bytes, lookup);
}

std::string CandidateName(const CandidateText& candidate) { return ShownUtf16(candidate); }

std::string FullTrackPath(const std::string& path) {
    char full[4096];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length > 0 && length < sizeof full ? std::string(full, length) : path;
}

std::vector<std::string> ExpandWildcards(const char* argument) {
    const std::string pattern = argument;
    if (pattern.find_first_of("*?") == std::string::npos) return {pattern};
    // The folder part as written, so that the names come back as the user typed them.
    const size_t separator = pattern.find_last_of("\\/:");
    const std::string folder = separator == std::string::npos ? "" : pattern.substr(0, separator + 1);
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(argument, &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(folder + entry.cFileName);
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    if (names.empty()) return {pattern};
    std::sort(names.begin(), names.end());
    return names;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ToolFolder() {
    char path[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path, length < sizeof path ? length : 0);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}
