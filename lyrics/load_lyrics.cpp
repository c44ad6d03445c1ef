#include "load_lyrics.h"

#include <cstring>
#include <cwchar>
#include <new>
#include <utility>
#include <vector>

#include "../plugin/file_io.h"
#include "../plugin/plugin_state.h"
#include "../search/search.h"
#include "../window/lyrics_list.h"
#include "../window/window_thread.h"
#include "ansi_conversion.h"
#include "lyrics_path.h"
#include "lyrics_text.h"
#include "real_track_path.h"

namespace {

// Records the lookup (the track's path as the player gave it, the folder looked in and
// the base name) and builds the ".lrc" candidate in UTF-16 from the path the lyrics are
// named after (with the lyrics folder setting converted from the ANSI code page).
// Returns false, leaving the candidate empty, when a path built from it does not fit
// 259 characters; a path that does not fit is never cut into another one, and is not
// recorded.
bool PrepareLookup(const char* trackPath, const wchar_t* namingPath, wchar_t (&candidate)[MAX_PATH]) {
    LookupPaths paths = {};
    WideTrackPathParts parts;
    bool found = false;
    candidate[0] = L'\0';
    if (SplitTrackPath(namingPath, &parts)) {
        lstrcpynA(paths.lastLoadedTrackPath, trackPath, MAX_PATH);
        wcscpy(paths.trackBaseName, parts.baseName);
        char folderSetting[kSettingsPathSize];
        ReadTextSetting(LyricsPath, folderSetting, sizeof folderSetting);
        wchar_t wideSetting[MAX_PATH];
        found = WidenAnsiPath(folderSetting, wideSetting) &&
                BuildLyricsCandidate(wideSetting, lyricsPathIsAbsolute != 0, parts, candidate,
                                     paths.lyricsFolder);
    }
    WriteLookupPaths(paths);
    return found;
}

bool ReadCandidate(const wchar_t* candidate, std::vector<char>* bytes) {
    return ReadWholeFile(candidate, 0, kMaxLyricsFileBytes, bytes);
}

// The ".lrc" file first, else the ".txt" file, each opened for exclusive reading;
// the name that opened decides the kind. They are named after the track's real file
// (FindRealTrackPath), but the path as given is tried first: when its ".lrc" file
// opens, the common case needs no query of the track itself. Not so for a path with a
// short-form name, whose ".lrc" name may be the short name of another track's file.
// A file too large for any real lyrics is not read and counts as none; so is a path
// of 260 bytes or more.
LyricsKind ReadLyricsFile(const char* trackPath, std::vector<char>* bytes) {
    wchar_t givenPath[MAX_PATH], realPath[MAX_PATH], candidate[MAX_PATH];
    if (!trackPath || !*trackPath || strnlen(trackPath, MAX_PATH) == MAX_PATH ||
        !WidenAnsiPath(trackPath, givenPath)) {
        WriteLookupPaths(LookupPaths());
        return LyricsKind::None;
    }
    const bool givenFirst = wcschr(givenPath, L'~') == nullptr;
    if (givenFirst && PrepareLookup(trackPath, givenPath, candidate) && ReadCandidate(candidate, bytes))
        return LyricsKind::Timed;
    const wchar_t* namingPath = FindRealTrackPath(trackPath, realPath) ? realPath : givenPath;
    if (!givenFirst || wcscmp(namingPath, givenPath) != 0) {
        if (!PrepareLookup(trackPath, namingPath, candidate)) return LyricsKind::None;
        if (ReadCandidate(candidate, bytes)) return LyricsKind::Timed;
    } else if (!candidate[0]) {
        return LyricsKind::None;
    }
    MakePlainCandidate(candidate);
    return ReadCandidate(candidate, bytes) ? LyricsKind::Plain : LyricsKind::None;
}

// The file's text in the encoding it was found in, UTF-16 as UTF-8. The ANSI form of
// UTF-16 and UTF-8 text is kept in the scratch file; the lines come from the text in
// memory, so a scratch file that cannot be written never brings back an older song's
// lyrics.
SourceText ReadSourceText(std::vector<char> bytes) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    TextEncoding encoding = ChooseTextEncoding(data, bytes.size(), SystemSaysUtf16(bytes));
    if (encoding != TextEncoding::Ansi) {
        std::vector<char> ansi = ConvertToAnsiText(bytes, encoding, kSystemAnsiConverters);
        WriteScratchFile(tempTextPath, ansi.data(), static_cast<DWORD>(ansi.size()));
    }
    return DecodeLyricsBytes(std::move(bytes), encoding);
}

// A host thread's load and the window thread's reload each open the lyrics file without
// sharing and write the scratch file, so the one would find the other's file held open
// and take the track for one without lyrics: their reading never overlaps. The lock is
// held only while files are read, never while a message is sent or a thread waited for.
SRWLOCK lyricsFilesLock = SRWLOCK_INIT;

// What the lookup found, as one value. Memory that runs out while reading counts as
// no lyrics file, like a file that cannot be read.
void ReadLyrics(const char* trackPath, LyricsText* lyrics) {
    AcquireSRWLockExclusive(&lyricsFilesLock);
    try {
        std::vector<char> bytes;
        LyricsKind kind = ReadLyricsFile(trackPath, &bytes);
        SourceText source;
        if (kind != LyricsKind::None) source = ReadSourceText(std::move(bytes));
        BuildLyricsText(kind, std::move(source), kSystemWideConverter, lyrics);
    } catch (const std::bad_alloc&) {
        *lyrics = LyricsText();
    }
    ReleaseSRWLockExclusive(&lyricsFilesLock);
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
