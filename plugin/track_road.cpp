#include "track_road.h"

#include <atomic>
#include <cstring>
#include <cwchar>
#include <memory>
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
#include "../window/lookup_paths.h"
#include "../window/lyrics_list.h"
#include "../window/settings_store.h"
#include "../window/window_thread.h"
#include "host_folder.h"

namespace {

// Looks up the track's lyrics file as LookUpTrackLyrics does and records the track and
// the folder looked in. There is no file when there is no path, or it or a path built
// from it does not fit; a path that does not fit is never cut into another one, and is
// not recorded.
LyricsKind ReadLyricsFile(const char* trackPath, const StoredSettings& settings, std::vector<char>* bytes) {
    LookupPaths paths = {};
    WideLyricsLookup lookup;
    if (trackPath && *trackPath) {
        LookUpTrackLyrics(trackPath, settings.record.LyricsPath, settings.lyricsPathIsAbsolute, bytes,
                          &lookup);
        if (lookup.trackPathFits) {
            lstrcpynA(paths.lastLoadedTrackPath, trackPath, MAX_PATH);
            wcscpy(paths.trackBaseName, AsWide(lookup.parts.baseName));
            wcscpy(paths.lyricsFolder, AsWide(lookup.folder));
        }
    }
    WriteLookupPaths(paths);
    if (lookup.used == 0) return LyricsKind::Timed;
    if (lookup.used == 1) return LyricsKind::Plain;
    return LyricsKind::None;
}

// A host thread's load and the window thread's reload each open the lyrics file without
// sharing, so the one would find the other's file held open and take the track for one
// without lyrics: their reading never overlaps, nor a write of the scratch file. The
// lock is held only while files are read or the scratch file written, never while a
// message is sent or a thread waited for.
SRWLOCK lyricsFilesLock = SRWLOCK_INIT;

// What a load leaves for the window thread, so that it is not in the host's wait.
// The scratch file is to hold the ANSI form of the last UTF-16 or UTF-8 text: its bytes,
// converted and written after the fill; nothing reads the file before the call returns.
struct ScratchText {
    std::vector<char> bytes;
    TextEncoding encoding;
};

// The bytes of a timed file read strictly, for the window thread to count the lines
// that only the wide reading would show once the fill of its load has answered the
// host; the count of lines the strict reading shows; the load they belong to.
struct HiddenLinesCount {
    std::vector<char> bytes;
    size_t strictShown;
    uint32_t load;
};

// One kind of work on its way to the window thread, handed over whole: a load leaves it
// in `waiting`, where a later load's replaces it (only the last load's counts), and the
// window thread takes it from there: the scratch text once the load has posted
// kWriteScratchFileMessage, the count right after that load's fill. The one done last is kept for the next load's
// copy: under Wine a copy into memory the process holds costs far less than one into new
// memory, whose pages fault in first. One over kKeptCapacity is freed instead;
// StopPlugin frees the ones kept.
template <class Work>
struct WorkSlot {
    std::atomic<Work*> waiting{nullptr};
    std::atomic<Work*> kept{nullptr};
};
constexpr size_t kKeptCapacity = 1u << 20;

WorkSlot<ScratchText> scratchSlot;
WorkSlot<HiddenLinesCount> countSlot;

template <class Work>
std::unique_ptr<Work> CopyIntoKept(WorkSlot<Work>& slot, const std::vector<char>& bytes) {
    std::unique_ptr<Work> work(slot.kept.exchange(nullptr, std::memory_order_acquire));
    if (!work) work.reset(new Work());
    work->bytes.assign(bytes.begin(), bytes.end());
    return work;
}

template <class Work>
void KeepForNextLoad(WorkSlot<Work>& slot, std::unique_ptr<Work> work) {
    if (!work || work->bytes.capacity() > kKeptCapacity) return;
    delete slot.kept.exchange(work.release(), std::memory_order_acq_rel);
}

template <class Work>
void LeaveForWindow(WorkSlot<Work>& slot, std::unique_ptr<Work> work) {
    KeepForNextLoad(slot, std::unique_ptr<Work>(slot.waiting.exchange(work.release(), std::memory_order_acq_rel)));
}

template <class Work>
std::unique_ptr<Work> TakeWaiting(WorkSlot<Work>& slot) {
    return std::unique_ptr<Work>(slot.waiting.exchange(nullptr, std::memory_order_acq_rel));
}

template <class Work>
void FreeSlot(WorkSlot<Work>& slot) {
    delete slot.waiting.exchange(nullptr, std::memory_order_acquire);
    delete slot.kept.exchange(nullptr, std::memory_order_acquire);
}

// How many more lines the wide reading shows than the strict one did.
size_t LinesOnlyTheWideReadingShows(const HiddenLinesCount& count) {
    TextEncoding encoding;
    const size_t wide =
        CountWideTimedLines(count.bytes, SystemSaysUtf16(count.bytes), kSystemWideConverter, &encoding);
    return wide > count.strictShown ? wide - count.strictShown : 0;
}

// The ANSI form of the text, written to the scratch file under the files lock; when
// memory runs out for the conversion, the file is left as it was.
void WriteScratchText(const ScratchText& scratch) {
    std::vector<char> ansi;
    try {
        ansi = ConvertToAnsiText(scratch.bytes, scratch.encoding, kSystemAnsiConverters);
    } catch (const std::bad_alloc&) {
        return;
    }
    AcquireSRWLockExclusive(&lyricsFilesLock);
    WriteScratchFile(scratchFilePath, ansi.data(), static_cast<DWORD>(ansi.size()));
    ReleaseSRWLockExclusive(&lyricsFilesLock);
}

// What the load read besides its lines: the text for the scratch file, and the bytes to
// count hidden lines in.
struct LoadWork {
    std::unique_ptr<ScratchText> scratch;
    std::unique_ptr<HiddenLinesCount> count;
};

// The encoding the file's bytes are read in. The bytes of UTF-16 and UTF-8 text are
// kept for the scratch file; the lines come from the text in memory, so a scratch file
// that cannot be written never brings back an older song's lyrics.
TextEncoding ChooseEncoding(const std::vector<char>& bytes, TagReading reading, LoadWork* work) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const TextEncoding encoding = ChooseTextEncoding(data, bytes.size(), SystemSaysUtf16(bytes), reading,
                                                     kSystemWideConverter);
    if (encoding == TextEncoding::Utf16 || encoding == TextEncoding::Utf16BigEndian || encoding == TextEncoding::Utf8) {
        work->scratch = CopyIntoKept(scratchSlot, bytes);
        work->scratch->encoding = encoding;
    }
    return encoding;
}

// A track without a lyrics file: the lyrics its own tags hold, read as a file's text
// is, or none.
void ReadTagLyrics(const char* trackPath, TagReading reading, LyricsText* lyrics) {
    wchar_t realPath[MAX_PATH];
    if (!trackPath || !*trackPath || !FindRealTrackPath(trackPath, realPath)) return;
    std::vector<TagLyricsSource> sources;
    ReadTrackTagLyrics(realPath, &sources);
    ChooseTagLyrics(sources, reading, kSystemWideConverter, lyrics);
}

// What the lookup found, as one value. Memory that runs out while reading counts as
// no lyrics file, like a file that cannot be read. A reload (lastLoaded) reads the track
// loaded last, taken once the files lock is held: a load that ran while the reload
// waited for the lock is the one read again, not the track before it.
void ReadLyrics(const char* trackPath, bool lastLoaded, const StoredSettings& settings, LyricsText* lyrics,
                LoadWork* work) {
    AcquireSRWLockExclusive(&lyricsFilesLock);
    LookupPaths last;
    if (lastLoaded) {
        last = ReadLookupPaths();
        trackPath = last.lastLoadedTrackPath;
    }
    try {
        std::vector<char> bytes;
        LyricsKind kind = ReadLyricsFile(trackPath, settings, &bytes);
        // Of a .txt file the reading changes only the choice of its encoding.
        const TagReading reading =
            settings.record.WideTimeTags == 1 ? TagReading::Wide : TagReading::Strict;
        if (kind == LyricsKind::Timed && reading == TagReading::Strict) work->count = CopyIntoKept(countSlot, bytes);
        const TextEncoding encoding =
            kind != LyricsKind::None ? ChooseEncoding(bytes, reading, work) : TextEncoding::Ansi;
        ReadLyricsText(kind, reading, encoding, std::move(bytes), lyrics);
        if (work->count) work->count->strictShown = lyrics->lineStarts.size();
        if (kind == LyricsKind::None) ReadTagLyrics(trackPath, reading, lyrics);
    } catch (const std::bad_alloc&) {
        *lyrics = LyricsText();
        *work = LoadWork();
    }
    ReleaseSRWLockExclusive(&lyricsFilesLock);
}

// Leaves the scratch text for the window thread, behind the fill; without a window, or
// a queue with room, it is written here.
void HandOverScratchText(HWND window, std::unique_ptr<ScratchText> scratch) {
    if (!scratch) return;
    LeaveForWindow(scratchSlot, std::move(scratch));
    if (!window || !PostMessageA(window, kWriteScratchFileMessage, 0, 0)) WriteWaitingScratchText();
}

// The count goes ahead of the fill: the window thread takes it as that fill ends.
void OfferCountToFill(HWND window, std::unique_ptr<HiddenLinesCount> count, uint32_t load) {
    if (!count) return;
    count->load = load;
    if (window)
        LeaveForWindow(countSlot, std::move(count));
    else
        KeepForNextLoad(countSlot, std::move(count));
}

void ShowLyricsWindow(HWND window) {
    if (IsIconic(window))
        OpenIcon(window);
    else
        AnimateWindow(window, 150, AW_BLEND);
}

// The settings are read once, for the whole load.
LoadedTimes Load(const char* trackPath, bool lastLoaded) {
    const StoredSettings settings = ReadSettings();
    HWND window = lyricsWindow.load(std::memory_order_acquire);
    const uint32_t load = EmptyListAhead(window);
    LyricsText lyrics;
    LoadWork work;
    ReadLyrics(trackPath, lastLoaded, settings, &lyrics, &work);
    OfferCountToFill(window, std::move(work.count), load);
    const bool found = lyrics.kind != LyricsKind::None;
    LoadedTimes loaded = {FillLyricsWindow(window, lyrics, load), std::move(lyrics.times)};
    // A host's fill counts in the window procedure, once the host is answered.
    if (window && OnWindowThread(window)) ShowHiddenLinesOf(window, load, loaded.listGeneration);
    // The list keeps its own copy of the lines.
    lyrics = LyricsText();
    HandOverScratchText(window, std::move(work.scratch));
    if (found)
        ShowLyricsWindow(window);
    else if (settings.record.LyricsMasterAutoRun == 1)
        StartAutomaticLyricsSearch();
    if (!found && settings.record.WebLyricsAuto == 1) StartAutomaticWebLyricsFetch();
    return loaded;
}

}  // namespace

LoadedTimes LoadLyrics(const char* trackPath) { return Load(trackPath, false); }

void ReloadLyrics() { OfferReloadedLineTimes(Load(nullptr, true)); }

void WriteWaitingScratchText() {
    std::unique_ptr<ScratchText> scratch = TakeWaiting(scratchSlot);
    if (!scratch) return;
    WriteScratchText(*scratch);
    KeepForNextLoad(scratchSlot, std::move(scratch));
}

void ShowHiddenLinesOf(HWND window, uint32_t load, uint32_t listGeneration) {
    std::unique_ptr<HiddenLinesCount> count = TakeWaiting(countSlot);
    if (count && count->load != load) KeepForNextLoad(countSlot, std::move(count));
    ShowHiddenLinesHint(window, count ? LinesOnlyTheWideReadingShows(*count) : 0, listGeneration);
    KeepForNextLoad(countSlot, std::move(count));
}

void FreeKeptLoadBuffers() {
    FreeSlot(scratchSlot);
    FreeSlot(countSlot);
}
