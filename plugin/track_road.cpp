#include "track_road.h"

#include <cstring>
#include <cwchar>
#include <new>
#include <utility>
#include <vector>

#include "../lyrics/ansi_conversion.h"
#include "../lyrics/file_io.h"
#include "../lyrics/lyrics_path.h"
#include "../lyrics/lyrics_text.h"
#include "../lyrics/real_track_path.h"
#include "../lyrics/tag_lyrics.h"
#include "../lyrics/track_tags.h"
#include "../search/search.h"
#include "../search/web_lyrics.h"
#include "../window/fill_work.h"
#include "../window/lookup_paths.h"
#include "../window/lyrics_list.h"
#include "../window/settings_store.h"
#include "../window/window_thread.h"

namespace {

// Looks up the track's lyrics file as LookUpTrackLyrics does and records the track, the
// folder looked in and the track's real file when the lookup found it. There is no file
// when there is no path, or it or a path built from it does not fit; a path that does
// not fit is never cut into another one, and is not recorded.
LyricsKind ReadLyricsFile(const char* trackPath, const StoredSettings& settings, std::vector<char>* bytes,
                          LookupPaths* paths) {
    *paths = {};
    WideLyricsLookup lookup;
    if (trackPath && *trackPath) {
        LookUpTrackLyrics(trackPath, settings.record.LyricsPath, settings.lyricsPathIsAbsolute, bytes,
                          &lookup, paths->realTrackPath);
        if (lookup.trackPathFits) {
            lstrcpynA(paths->lastLoadedTrackPath, trackPath, MAX_PATH);
            wcscpy(paths->trackBaseName, AsWide(lookup.parts.baseName));
            wcscpy(paths->lyricsFolder, AsWide(lookup.folder));
        } else {
            paths->realTrackPath[0] = L'\0';
        }
        paths->pathsTooLong = !lookup.trackPathFits || !*lookup.folder;
    }
    WriteLookupPaths(*paths);
    if (lookup.used == 0) return LyricsKind::Timed;
    if (lookup.used == 1) return LyricsKind::Plain;
    return LyricsKind::None;
}

// A host thread's load and the window thread's reload each open the lyrics file without
// sharing, so the one would find the other's file held open and take the track for one
// without lyrics: their reading never overlaps. The lock is held only while files are
// read, never while a message is sent or a thread waited for.
SRWLOCK lyricsFilesLock = SRWLOCK_INIT;

// The encoding the file's bytes are read in. The bytes of UTF-16 and UTF-8 text are
// kept for the scratch file; the lines come from the text in memory, so a scratch file
// that cannot be written never brings back an older song's lyrics.
TextEncoding ChooseEncoding(const std::vector<char>& bytes, TagReading reading, FillWork* work) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const TextEncoding encoding = ChooseTextEncoding(data, bytes.size(), SystemSaysUtf16(bytes), reading,
                                                     kSystemWideConverter);
    if (encoding == TextEncoding::Utf16 || encoding == TextEncoding::Utf16BigEndian || encoding == TextEncoding::Utf8) {
        work->scratch = CopyForScratchFile(bytes);
        work->scratch->encoding = encoding;
    }
    return encoding;
}

// A track without a lyrics file: the lyrics its own tags hold, read as a file's text
// is, or none. Its real file is the one the lookup found.
void ReadTagLyrics(const wchar_t* realPath, TagReading reading, LyricsText* lyrics) {
    if (!*realPath) return;
    std::vector<TagLyricsSource> sources;
    ReadTrackTagLyrics(realPath, &sources);
    ChooseTagLyrics(sources, reading, lyrics);
}

// What the lookup found, as one value. Memory that runs out while reading counts as
// no lyrics file, like a file that cannot be read. A reload (lastLoaded) reads the track
// loaded last, taken once the files lock is held: a load that ran while the reload
// waited for the lock is the one read again, not the track before it.
void ReadLyrics(const char* trackPath, bool lastLoaded, const StoredSettings& settings, LyricsText* lyrics,
                FillWork* work) {
    AcquireSRWLockExclusive(&lyricsFilesLock);
    LookupPaths last;
    if (lastLoaded) {
        last = ReadLookupPaths();
        trackPath = last.lastLoadedTrackPath;
    }
    try {
        std::vector<char> bytes;
        LookupPaths paths;
        LyricsKind kind = ReadLyricsFile(trackPath, settings, &bytes, &paths);
        // Of a .txt file the reading changes only the choice of its encoding and its line ends.
        const TagReading reading =
            settings.record.WideTimeTags == 1 ? TagReading::Wide : TagReading::Strict;
        if (kind == LyricsKind::Timed && reading == TagReading::Strict) work->count = CopyForHiddenLinesCount(bytes);
        const TextEncoding encoding =
            kind != LyricsKind::None ? ChooseEncoding(bytes, reading, work) : TextEncoding::Ansi;
        ReadLyricsText(kind, reading, encoding, std::move(bytes), lyrics);
        if (work->count) work->count->strictShown = lyrics->lineStarts.size();
        if (kind == LyricsKind::None) ReadTagLyrics(paths.realTrackPath, reading, lyrics);
    } catch (const std::bad_alloc&) {
        *lyrics = LyricsText();
        *work = FillWork();
    }
    ReleaseSRWLockExclusive(&lyricsFilesLock);
}

// The settings are read once, for the whole load.
LoadedTimes Load(const char* trackPath, bool lastLoaded) {
    const StoredSettings settings = ReadSettings();
    HWND window = lyricsWindow.load(std::memory_order_acquire);
    const uint32_t load = EmptyListAhead(window);
    LyricsText lyrics;
    FillWork work;
    ReadLyrics(trackPath, lastLoaded, settings, &lyrics, &work);
    const bool found = lyrics.kind != LyricsKind::None;
    const bool groupsEqualTimes = lyrics.groupsEqualTimes;
    LoadedTimes loaded = {FillLyricsWindow(window, lyrics, work, load), std::move(lyrics.times),
                          settings.record.WideTimeTags == 1, groupsEqualTimes};
    // The list keeps its own copy of the lines.
    lyrics = LyricsText();
    if (!found && settings.record.LyricsMasterAutoRun == 1) StartAutomaticLyricsSearch();
    if (!found && settings.record.WebLyricsAuto == 1) StartAutomaticWebLyricsFetch();
    return loaded;
}

}  // namespace

LoadedTimes LoadLyrics(const char* trackPath) { return Load(trackPath, false); }

void ReloadLyrics() { OfferReloadedLineTimes(Load(nullptr, true)); }
