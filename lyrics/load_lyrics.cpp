#include "load_lyrics.h"

#include <atomic>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "file_io.h"
#include "../plugin/plugin_state.h"
#include "../search/search.h"
#include "../search/web_lyrics.h"
#include "../window/lyrics_list.h"
#include "../window/window_thread.h"
#include "ansi_conversion.h"
#include "lyrics_path.h"
#include "lyrics_text.h"
#include "real_track_path.h"
#include "tag_lyrics.h"
#include "track_tags.h"

namespace {

// Looks up the track's lyrics file as LookUpTrackLyrics does and records the track and
// the folder looked in. There is no file when there is no path, or it or a path built
// from it does not fit; a path that does not fit is never cut into another one, and is
// not recorded.
LyricsKind ReadLyricsFile(const char* trackPath, std::vector<char>* bytes) {
    LookupPaths paths = {};
    WideLyricsLookup lookup;
    if (trackPath && *trackPath) {
        char folderSetting[kSettingsPathSize];
        ReadTextSetting(LyricsPath, folderSetting, sizeof folderSetting);
        LookUpTrackLyrics(trackPath, folderSetting, lyricsPathIsAbsolute != 0, bytes, &lookup);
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

// What the scratch file is to hold: the bytes of a UTF-16 or UTF-8 file, converted to
// ANSI by the window thread after the fill, so that neither the conversion nor the
// write is in the host's wait; nothing reads the file before the call returns.
struct ScratchText {
    std::vector<char> bytes;
    TextEncoding encoding;
};

// The scratch text the window thread wrote last, kept for the next load's copy: under
// Wine a copy into memory the process holds costs far less than one into new memory,
// whose pages fault in first. Exchanged whole: a load takes it, the window thread (or a
// load without a window) gives it back once written. One over kKeptScratchCapacity is
// freed instead; StopPlugin frees the one kept.
std::atomic<ScratchText*> keptScratch{nullptr};
constexpr size_t kKeptScratchCapacity = 1u << 20;

std::unique_ptr<ScratchText> CopyForScratch(const std::vector<char>& bytes, TextEncoding encoding) {
    std::unique_ptr<ScratchText> scratch(keptScratch.exchange(nullptr, std::memory_order_acquire));
    if (!scratch) scratch.reset(new ScratchText);
    scratch->bytes.assign(bytes.begin(), bytes.end());
    scratch->encoding = encoding;
    return scratch;
}

void KeepForNextLoad(std::unique_ptr<ScratchText> scratch) {
    if (scratch->bytes.capacity() > kKeptScratchCapacity) return;
    delete keptScratch.exchange(scratch.release(), std::memory_order_acq_rel);
}

// The bytes of a timed file read strictly, for the window thread to count the lines
// that only the wide reading would show, once the fill of its load has answered the
// host. Handed over through countForFill: a load puts its count there before its fill
// and the fill of that load takes it; one that a later load replaced, or that no fill
// took, is dropped. The buffer counted last is kept for the next copy, as the scratch
// text's is; StopPlugin frees both.
struct HiddenLinesCount {
    std::vector<char> bytes;
    size_t strictShown;
    uint32_t load;
};
std::atomic<HiddenLinesCount*> countForFill{nullptr};
std::atomic<HiddenLinesCount*> keptCount{nullptr};

std::unique_ptr<HiddenLinesCount> CopyForCount(const std::vector<char>& bytes) {
    std::unique_ptr<HiddenLinesCount> count(keptCount.exchange(nullptr, std::memory_order_acquire));
    if (!count) count.reset(new HiddenLinesCount);
    count->bytes.assign(bytes.begin(), bytes.end());
    return count;
}

void KeepCountForNextLoad(std::unique_ptr<HiddenLinesCount> count) {
    if (count->bytes.capacity() > kKeptScratchCapacity) return;
    delete keptCount.exchange(count.release(), std::memory_order_acq_rel);
}

void OfferCountToFill(std::unique_ptr<HiddenLinesCount> count, uint32_t load) {
    count->load = load;
    std::unique_ptr<HiddenLinesCount> replaced(countForFill.exchange(count.release(), std::memory_order_acq_rel));
    if (replaced) KeepCountForNextLoad(std::move(replaced));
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
    WriteScratchFile(tempTextPath, ansi.data(), static_cast<DWORD>(ansi.size()));
    ReleaseSRWLockExclusive(&lyricsFilesLock);
}

// The encoding the file's bytes are read in. The bytes of UTF-16 and UTF-8 text are
// kept for the scratch file; the lines come from the text in memory, so a scratch file
// that cannot be written never brings back an older song's lyrics.
TextEncoding ChooseEncoding(const std::vector<char>& bytes, TagReading reading,
                            std::unique_ptr<ScratchText>* scratch) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const TextEncoding encoding = ChooseTextEncoding(data, bytes.size(), SystemSaysUtf16(bytes), reading,
                                                     kSystemWideConverter);
    if (encoding != TextEncoding::Ansi && encoding != TextEncoding::Gbk)
        *scratch = CopyForScratch(bytes, encoding);
    return encoding;
}

// A track without a lyrics file: the lyrics its own tags hold, read as a file's text
// is, or none.
void ReadTagLyrics(const char* trackPath, LyricsText* lyrics) {
    wchar_t realPath[MAX_PATH];
    if (!trackPath || !*trackPath || !FindRealTrackPath(trackPath, realPath)) return;
    std::vector<TagLyricsSource> sources;
    ReadTrackTagLyrics(realPath, &sources);
    ChooseTagLyrics(sources, WideTimeTags == 1 ? TagReading::Wide : TagReading::Strict, kSystemWideConverter,
                    lyrics);
}

// What the lookup found, as one value. Memory that runs out while reading counts as
// no lyrics file, like a file that cannot be read. A reload (lastLoaded) reads the track
// loaded last, taken once the files lock is held: a load that ran while the reload
// waited for the lock is the one read again, not the track before it.
void ReadLyrics(const char* trackPath, bool lastLoaded, LyricsText* lyrics,
                std::unique_ptr<ScratchText>* scratch, std::unique_ptr<HiddenLinesCount>* count) {
    AcquireSRWLockExclusive(&lyricsFilesLock);
    LookupPaths last;
    if (lastLoaded) {
        last = ReadLookupPaths();
        trackPath = last.lastLoadedTrackPath;
    }
    try {
        std::vector<char> bytes;
        LyricsKind kind = ReadLyricsFile(trackPath, &bytes);
        // The setting is read once per load; of a .txt file it changes only the choice of
        // its encoding.
        const TagReading reading = WideTimeTags == 1 ? TagReading::Wide : TagReading::Strict;
        if (kind == LyricsKind::Timed && reading == TagReading::Strict) *count = CopyForCount(bytes);
        const TextEncoding encoding =
            kind != LyricsKind::None ? ChooseEncoding(bytes, reading, scratch) : TextEncoding::Ansi;
        ReadLyricsText(kind, reading, encoding, std::move(bytes), lyrics);
        if (*count) (*count)->strictShown = lyrics->lineStarts.size();
        if (kind == LyricsKind::None) ReadTagLyrics(trackPath, lyrics);
    } catch (const std::bad_alloc&) {
        *lyrics = LyricsText();
        scratch->reset();
        count->reset();
    }
    ReleaseSRWLockExclusive(&lyricsFilesLock);
}

// Gives the scratch text to the window thread, behind the fill; without a window (or
// a queue with room) it is written here.
void HandOverScratchText(HWND window, std::unique_ptr<ScratchText> scratch) {
    if (!scratch) return;
    if (window && PostMessageA(window, kWriteScratchFileMessage, 0, reinterpret_cast<LPARAM>(scratch.get()))) {
        scratch.release();
        return;
    }
    WriteScratchText(*scratch);
    KeepForNextLoad(std::move(scratch));
}

void ShowLyricsWindow(HWND window) {
    if (IsIconic(window))
        OpenIcon(window);
    else
        AnimateWindow(window, 150, AW_BLEND);
}

LoadedTimes Load(const char* trackPath, bool lastLoaded) {
    HWND window = lyricsWindow.load(std::memory_order_acquire);
    const uint32_t load = EmptyListAhead(window);
    LyricsText lyrics;
    std::unique_ptr<ScratchText> scratch;
    std::unique_ptr<HiddenLinesCount> count;
    ReadLyrics(trackPath, lastLoaded, &lyrics, &scratch, &count);
    if (count && window)
        OfferCountToFill(std::move(count), load);
    else if (count)
        KeepCountForNextLoad(std::move(count));
    const bool found = lyrics.kind != LyricsKind::None;
    LoadedTimes loaded = {FillLyricsWindow(window, lyrics, load), std::move(lyrics.times)};
    // A host's fill counts in the window procedure, once the host is answered.
    if (window && OnWindowThread(window)) ShowHiddenLinesOf(window, load, loaded.listGeneration);
    // The list keeps its own copy of the lines.
    lyrics = LyricsText();
    HandOverScratchText(window, std::move(scratch));
    if (found)
        ShowLyricsWindow(window);
    else if (LyricsMasterAutoRun == 1)
        StartAutomaticLyricsSearch();
    if (!found && WebLyricsAuto == 1) StartAutomaticWebLyricsFetch();
    return loaded;
}

}  // namespace

LoadedTimes LoadLyrics(const char* trackPath) { return Load(trackPath, false); }

void ReloadLyrics() { OfferReloadedLineTimes(Load(nullptr, true)); }

void WriteScratchFileOf(LPARAM scratch) {
    std::unique_ptr<ScratchText> owned(reinterpret_cast<ScratchText*>(scratch));
    WriteScratchText(*owned);
    KeepForNextLoad(std::move(owned));
}

void ShowHiddenLinesOf(HWND window, uint32_t load, uint32_t listGeneration) {
    std::unique_ptr<HiddenLinesCount> count(countForFill.exchange(nullptr, std::memory_order_acq_rel));
    if (count && count->load != load) KeepCountForNextLoad(std::move(count));
    ShowHiddenLinesHint(window, count ? LinesOnlyTheWideReadingShows(*count) : 0, listGeneration);
    if (count) KeepCountForNextLoad(std::move(count));
}

void FreeKeptScratchText() {
    delete keptScratch.exchange(nullptr, std::memory_order_acquire);
    delete countForFill.exchange(nullptr, std::memory_order_acquire);
    delete keptCount.exchange(nullptr, std::memory_order_acquire);
}
