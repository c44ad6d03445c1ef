#include "load_lyrics.h"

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

namespace {

// Opens a candidate for exclusive reading and reads it whole into the bytes given as
// the context; a file too large for any real lyrics is not read.
FileOutcome ReadLyricsCandidate(const char* candidate, void* bytes) {
    FileOutcome outcome;
    ReadWholeFile(candidate, 0, kMaxLyricsFileBytes, static_cast<std::vector<char>*>(bytes), &outcome);
    return outcome;
}

// Looks up the track's lyrics file and records the track and the folder looked in.
// There is no file when there is no path, or it or a path built from it does not fit;
// a path that does not fit is never cut into another one, and is not recorded. The
// ".lrc" and ".txt" are each opened for exclusive reading; a file too large for any
// real lyrics is not read and counts as none.
LyricsKind ReadLyricsFile(const char* trackPath, std::vector<char>* bytes) {
    LookupPaths paths = {};
    LyricsLookup lookup;
    if (trackPath && *trackPath) {
        char folderSetting[kSettingsPathSize];
        ReadTextSetting(LyricsPath, folderSetting, sizeof folderSetting);
        LookUpLyricsFile(trackPath, folderSetting, lyricsPathIsAbsolute != 0, IsAnsiLeadByte,
                         ReadLyricsCandidate, bytes, &lookup);
        if (lookup.trackPathFits) {
            lstrcpynA(paths.lastLoadedTrackPath, trackPath, MAX_PATH);
            lstrcpynA(paths.trackBaseName, lookup.parts.baseName, MAX_PATH);
            lstrcpynA(paths.lyricsFolder, lookup.folder, MAX_PATH);
        }
    }
    WriteLookupPaths(paths);
    if (lookup.used == 0) return LyricsKind::Timed;
    if (lookup.used == 1) return LyricsKind::Plain;
    return LyricsKind::None;
}

// The file's text in the encoding it was found in, UTF-16 as UTF-8. The ANSI form of
// UTF-16 and UTF-8 text is kept in the scratch file; the lines come from the text in
// memory, so a scratch file that cannot be written never brings back an older song's
// lyrics.
SourceText ReadSourceText(std::vector<char> bytes, TagReading reading) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    TextEncoding encoding = ChooseTextEncoding(data, bytes.size(), SystemSaysUtf16(bytes), reading,
                                               kSystemWideConverter);
    if (encoding != TextEncoding::Ansi && encoding != TextEncoding::Gbk) {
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
        // The setting is read once per load; a .txt file is read the same either way.
        const TagReading reading = kind == LyricsKind::Timed && WideTimeTags == 1
                                       ? TagReading::Wide : TagReading::Strict;
        SourceText source;
        if (kind != LyricsKind::None) source = ReadSourceText(std::move(bytes), reading);
        BuildLyricsText(kind, reading, std::move(source), lyrics);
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
        if (LyricsMasterAutoRun == 1) StartAutomaticLyricsSearch();
    }
    return loaded;
}

void ReloadLyrics(const char* trackPath) { OfferReloadedLineTimes(LoadLyrics(trackPath)); }
