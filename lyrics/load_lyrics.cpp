#include "load_lyrics.h"

#include <new>
#include <utility>
#include <vector>

#include "../plugin/file_io.h"
#include "../plugin/plugin_state.h"
#include "../search/search.h"
#include "../window/lyrics_list.h"
#include "../window/window_thread.h"
#include "lyrics_path.h"
#include "lyrics_text.h"

namespace {

// Records the track and the folder looked in, and builds the ".lrc" candidate.
// Returns false when there is no path, or it or a path built from it does not fit;
// a path that does not fit is never cut into another one, and is not recorded.
bool PrepareLookup(const char* trackPath, char (&candidate)[MAX_PATH]) {
    LookupPaths paths = {};
    TrackPathParts parts;
    bool found = false;
    if (trackPath && *trackPath && SplitTrackPath(trackPath, IsAnsiLeadByte, &parts)) {
        lstrcpynA(paths.lastLoadedTrackPath, trackPath, MAX_PATH);
        lstrcpynA(paths.trackBaseName, parts.baseName, MAX_PATH);
        char folderSetting[kSettingsPathSize];
        ReadTextSetting(LyricsPath, folderSetting, sizeof folderSetting);
        found = BuildLyricsCandidate(folderSetting, lyricsPathIsAbsolute != 0, parts, candidate,
                                     paths.lyricsFolder);
    }
    WriteLookupPaths(paths);
    return found;
}

// The ".lrc" file first, else the ".txt" file, each opened for exclusive reading;
// the name that opened decides the kind. A file too large for any real lyrics is
// not read and counts as none.
LyricsKind ReadLyricsFile(char (&candidate)[MAX_PATH], std::vector<char>* bytes) {
    if (ReadWholeFile(candidate, 0, kMaxLyricsFileBytes, bytes)) return LyricsKind::Timed;
    MakePlainCandidate(candidate);
    if (ReadWholeFile(candidate, 0, kMaxLyricsFileBytes, bytes)) return LyricsKind::Plain;
    return LyricsKind::None;
}

bool WideToAnsi(const wchar_t* units, int count, std::vector<char>* ansi) {
    int size = WideCharToMultiByte(CP_ACP, 0, units, count, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    ansi->reserve(static_cast<size_t>(size) + 1);  // room for the zero of a last line
    ansi->resize(size);
    WideCharToMultiByte(CP_ACP, 0, units, count, ansi->data(), size, nullptr, nullptr);
    return true;
}

// The units follow the file's first byte or its 2-byte mark in a heap buffer, so they
// are aligned as wchar_t.
bool Utf16ToAnsi(const char* units, size_t unitCount, std::vector<char>* ansi) {
    return WideToAnsi(reinterpret_cast<const wchar_t*>(units), static_cast<int>(unitCount), ansi);
}

bool Utf8ToAnsi(const char* bytes, size_t size, std::vector<char>* ansi) {
    const int byteCount = static_cast<int>(size);
    int unitCount = MultiByteToWideChar(CP_UTF8, 0, bytes, byteCount, nullptr, 0);
    if (unitCount <= 0) return false;
    std::vector<wchar_t> units(unitCount);
    MultiByteToWideChar(CP_UTF8, 0, bytes, byteCount, units.data(), unitCount);
    return WideToAnsi(units.data(), unitCount, ansi);
}

constexpr AnsiConverters kSystemConverters = {Utf16ToAnsi, Utf8ToAnsi};

// UTF-16 and UTF-8 text is converted to the ANSI code page and the result kept in the
// scratch file; the lines come from the converted text in memory, so a scratch file
// that cannot be written never brings back an older song's lyrics.
std::vector<char> ReadAnsiText(std::vector<char> bytes) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    bool isTextUnicode = IsTextUnicode(bytes.data(), static_cast<int>(bytes.size()), nullptr) != FALSE;
    TextEncoding encoding = ChooseTextEncoding(data, bytes.size(), isTextUnicode);
    if (encoding == TextEncoding::Ansi) return bytes;
    std::vector<char> ansi = ConvertToAnsiText(std::move(bytes), encoding, kSystemConverters);
    WriteWholeFile(tempTextPath, ansi.data(), static_cast<DWORD>(ansi.size()));
    return ansi;
}

// What the lookup found, as one value. Memory that runs out while reading counts as
// no lyrics file, like a file that cannot be read.
void ReadLyrics(const char* trackPath, LyricsText* lyrics) {
    try {
        char candidate[MAX_PATH];
        std::vector<char> bytes;
        LyricsKind kind = PrepareLookup(trackPath, candidate) ? ReadLyricsFile(candidate, &bytes)
                                                              : LyricsKind::None;
        if (kind != LyricsKind::None) bytes = ReadAnsiText(std::move(bytes));
        BuildLyricsText(kind, std::move(bytes), lyrics);
    } catch (const std::bad_alloc&) {
        *lyrics = LyricsText();
    }
}

void ShowLyricsWindow(HWND window) {
    if (IsIconic(window))
        OpenIcon(window);
    else
        AnimateWindow(window, 150, AW_BLEND);
}

void HideLyricsWindow(HWND window) {
    if (IsIconic(window)) return;
    if (TaskBar == 1)
        MinimizeWithTaskbarButton();
    else
        AnimateWindow(window, 100, AW_BLEND | AW_HIDE);
}

}  // namespace

LoadedTimes LoadLyrics(const char* trackPath) {
    HWND window = lyricsWindow.load(std::memory_order_acquire);
    LyricsText lyrics;
    ReadLyrics(trackPath, &lyrics);
    LoadedTimes loaded = {FillLyricsWindow(window, lyrics), std::move(lyrics.times)};
    const bool found = lyrics.kind != LyricsKind::None;
    // The list keeps its own copy of the lines.
    lyrics = LyricsText();
    if (found) {
        ShowLyricsWindow(window);
    } else {
        HideLyricsWindow(window);
        if (LyricsMasterAutoRun == 1) StartLyricsSearch();
    }
    return loaded;
}

void ReloadLyrics(const char* trackPath) { OfferReloadedLineTimes(LoadLyrics(trackPath)); }
