#include "fill_work.h"

#include <atomic>
#include <new>
#include <utility>

#include "../lyrics/ansi_conversion.h"
#include "../lyrics/file_io.h"
#include "lyrics_list.h"
#include "window_fade.h"

char scratchFilePath[MAX_PATH];

namespace {

// The buffer of the work done last, kept for the next load's copy. Taken by a host
// thread or the window thread as a load copies, given back by the thread that did the
// work; one over kKeptCapacity is freed instead.
template <class Work>
struct KeptBuffer {
    std::atomic<Work*> kept{nullptr};
};
constexpr size_t kKeptCapacity = 1u << 20;

KeptBuffer<ScratchText> keptScratch;
KeptBuffer<HiddenLinesCount> keptCount;

template <class Work>
std::unique_ptr<Work> CopyIntoKept(KeptBuffer<Work>& slot, const std::vector<char>& bytes) {
    std::unique_ptr<Work> work(slot.kept.exchange(nullptr, std::memory_order_acquire));
    if (!work) work.reset(new Work());
    work->bytes.assign(bytes.begin(), bytes.end());
    return work;
}

template <class Work>
void KeepForNextLoad(KeptBuffer<Work>& slot, std::unique_ptr<Work> work) {
    if (!work || work->bytes.capacity() > kKeptCapacity) return;
    delete slot.kept.exchange(work.release(), std::memory_order_acq_rel);
}

template <class Work>
void FreeKept(KeptBuffer<Work>& slot) {
    delete slot.kept.exchange(nullptr, std::memory_order_acquire);
}

// The scratch file has two writers: the window thread, and a load that has no window.
SRWLOCK scratchFileLock = SRWLOCK_INIT;

// The ANSI form of the text; when memory runs out for the conversion, the file is left
// as it was.
void WriteScratchText(std::unique_ptr<ScratchText> scratch) {
    if (!scratch) return;
    std::vector<char> ansi;
    bool converted = true;
    try {
        ansi = ConvertToAnsiText(scratch->bytes, scratch->encoding, kSystemAnsiConverters);
    } catch (const std::bad_alloc&) {
        converted = false;
    }
    if (converted) {
        AcquireSRWLockExclusive(&scratchFileLock);
        WriteScratchFile(scratchFilePath, ansi.data(), static_cast<DWORD>(ansi.size()));
        ReleaseSRWLockExclusive(&scratchFileLock);
    }
    KeepForNextLoad(keptScratch, std::move(scratch));
}

// How many more lines the wide reading shows than the strict one did; 0 for a load
// that was not read strictly from a timed file.
size_t LinesOnlyTheWideReadingShows(const HiddenLinesCount* count) {
    if (!count) return 0;
    TextEncoding encoding;
    const size_t wide =
        CountWideTimedLines(count->bytes, SystemSaysUtf16(count->bytes), kSystemWideConverter, &encoding);
    return wide > count->strictShown ? wide - count->strictShown : 0;
}

// Window thread, once the fill's sender is answered.
void FollowUpFill(HWND window, bool found, FillWork work, uint32_t generation) {
    if (found)
        ShowLyricsWindow(window);
    else
        HideLyricsWindow(window);
    ShowHiddenLinesHint(window, LinesOnlyTheWideReadingShows(work.count.get()), generation);
    KeepForNextLoad(keptCount, std::move(work.count));
    WriteScratchText(std::move(work.scratch));
}

struct FillMessage {
    LyricsText* lyrics;
    FillWork* work;
};

}  // namespace

std::unique_ptr<ScratchText> CopyForScratchFile(const std::vector<char>& bytes) {
    return CopyIntoKept(keptScratch, bytes);
}

std::unique_ptr<HiddenLinesCount> CopyForHiddenLinesCount(const std::vector<char>& bytes) {
    return CopyIntoKept(keptCount, bytes);
}

uint32_t FillLyricsWindow(HWND window, LyricsText& lyrics, FillWork& work, uint32_t load) {
    if (!window) {
        KeepForNextLoad(keptCount, std::move(work.count));
        WriteScratchText(std::move(work.scratch));
        return 0;
    }
    if (!OnWindowThread(window)) {
        FillMessage message = {&lyrics, &work};
        return static_cast<uint32_t>(
            SendMessageA(window, kFillListMessage, load, reinterpret_cast<LPARAM>(&message)));
    }
    const bool found = lyrics.kind != LyricsKind::None;
    const uint32_t generation = static_cast<uint32_t>(FillList(window, lyrics, load));
    FollowUpFill(window, found, std::move(work), generation);
    return generation;
}

// The message and what it points to are the sender's: what comes after the answer is
// taken out of them before it.
LRESULT AnswerFillMessage(HWND window, WPARAM wParam, LPARAM lParam) {
    const FillMessage& message = *reinterpret_cast<const FillMessage*>(lParam);
    const bool found = message.lyrics->kind != LyricsKind::None;
    FillWork work = std::move(*message.work);
    const LRESULT generation = FillList(window, *message.lyrics, static_cast<uint32_t>(wParam));
    ReplyMessage(generation);
    FollowUpFill(window, found, std::move(work), static_cast<uint32_t>(generation));
    return generation;
}

void FreeKeptFillBuffers() {
    FreeKept(keptScratch);
    FreeKept(keptCount);
}
