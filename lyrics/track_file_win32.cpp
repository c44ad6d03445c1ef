#include "track_tags.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include <taglib/tiostream.h>

#include "tag_presence.h"

namespace {

// TagLib reads a tag in a few reads, the whole ID3v2 tag in one; but an ".mp3" file with
// no ID3v2 tag and no MPEG frame at its start it scans to the end in 1 KiB reads, at about
// 35 ns a byte (3.5 s for 100 MB of zeros under Wine) on the host's thread. Past this many
// reads the file ends for TagLib: a scan stops after 4 MiB, and what was read is kept.
constexpr int kMaxTagReads = 4096;

// TagLib asks for a tag's pieces in many small reads and seeks near one another, at the
// file's start and at its end (an MP4 file: some 40 reads and 190 seeks); each would be a
// system call. They are answered from two blocks of this size, each filled by one read.
// Larger blocks cost a track without lyrics more than they save (docs/benchmarks.md).
constexpr DWORD kBlockBytes = 16 * 1024;

long ClampedToLong(long long value) { return value > LONG_MAX ? LONG_MAX : static_cast<long>(value); }

// TagLib's own file stream shares the file for reading only, so it cannot open a track
// that the player or a tagger holds open for writing; this one opens it as the lookup
// must, and refuses every write. TagLib reads through this interface alone. The file's
// size is taken once, at the start: a file that a tagger changes meanwhile reads short.
class SharedReadStream : public TagLib::IOStream {
  public:
    SharedReadStream(HANDLE file, const wchar_t* path) : file_(file), name_(path) {
        LARGE_INTEGER size = {};
        if (GetFileSizeEx(file_, &size)) size_ = size.QuadPart;
    }
    ~SharedReadStream() override { CloseHandle(file_); }

    // Whether the file may hold a tag at all (lyrics/tag_presence.h), from its first and
    // last bytes: for a file of up to one block one read, else two into the two blocks,
    // which TagLib reads from again.
    bool MayHoldTag() {
        const DWORD headSize = static_cast<DWORD>(std::min<long long>(size_, kTagHeadBytes));
        const DWORD tailSize = static_cast<DWORD>(std::min<long long>(size_, kTagTailBytes));
        const unsigned char* head = Bytes(0, headSize);
        const unsigned char* tail = Bytes(size_ - tailSize, tailSize);
        return head && tail && ::MayHoldTag(head, headSize, tail, tailSize);
    }

    TagLib::FileName name() const override { return name_.c_str(); }
    TagLib::ByteVector readBlock(unsigned long length) override {
        if (readsLeft_ == 0 || length == 0 || position_ >= size_) return TagLib::ByteVector();
        --readsLeft_;
        const DWORD wanted = static_cast<DWORD>(std::min<long long>(length, size_ - position_));
        TagLib::ByteVector block;
        if (wanted <= kBlockBytes) {
            if (const unsigned char* bytes = Bytes(position_, wanted))
                block = TagLib::ByteVector(reinterpret_cast<const char*>(bytes), wanted);
        } else {
            block.resize(wanted);
            block.resize(ReadAt(position_, block.data(), wanted));
        }
        position_ += block.size();
        return block;
    }
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return true; }
    // As SetFilePointerEx: past the end is allowed, before the start leaves the position.
    void seek(long offset, Position position) override {
        const long long from = position == Beginning ? 0 : position == Current ? position_ : size_;
        if (from + offset >= 0) position_ = from + offset;
    }
    long tell() const override { return ClampedToLong(position_); }
    long length() override { return ClampedToLong(size_); }
    void truncate(long) override {}

  private:
    struct Block {
        long long start = 0;
        DWORD size = 0;
        std::unique_ptr<unsigned char[]> bytes;
    };

    // Up to `length` bytes at `offset` into `into`, in one read; how many it read.
    DWORD ReadAt(long long offset, void* into, DWORD length) {
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD read = 0;
        return ReadFile(file_, into, length, &read, &at) ? read : 0;
    }

    // The block that holds the `length` bytes at `offset`, read into the block filled less
    // recently when neither does (so two such reads in a row keep both): from `offset`, or the file's last block when `offset`
    // lies in it. Null when the file holds nothing at `offset` any more.
    const Block* BlockHolding(long long offset, DWORD length) {
        for (const Block& block : blocks_)
            if (block.bytes && offset >= block.start && offset + length <= block.start + block.size) return &block;
        Block& block = blocks_[older_];
        older_ = 1 - older_;
        if (!block.bytes) block.bytes.reset(new unsigned char[kBlockBytes]);
        block.start = std::max(0LL, std::min(offset, size_ - kBlockBytes));
        block.size = ReadAt(block.start, block.bytes.get(), kBlockBytes);
        return offset >= block.start && offset < block.start + block.size ? &block : nullptr;
    }

    // The `length` bytes at `offset` from the blocks, or null when the file holds fewer
    // (a tagger made it shorter since its size was taken).
    const unsigned char* Bytes(long long offset, DWORD length) {
        if (length == 0) return reinterpret_cast<const unsigned char*>("");
        const Block* block = BlockHolding(offset, length);
        if (!block || offset + length > block->start + block->size) return nullptr;
        return block->bytes.get() + (offset - block->start);
    }

    HANDLE file_;
    std::wstring name_;
    long long size_ = 0;
    long long position_ = 0;
    Block blocks_[2];
    int older_ = 0;
    int readsLeft_ = kMaxTagReads;
};

// The track, read only and shared with programs that read, write or delete it.
HANDLE OpenTrackShared(const wchar_t* trackPath) {
    return CreateFileW(trackPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

bool ReadTrackTagLyrics(const wchar_t* trackPath, std::vector<TagLyricsSource>* sources) {
    sources->clear();
    HANDLE file = OpenTrackShared(trackPath);
    if (file == INVALID_HANDLE_VALUE) return false;
    SharedReadStream stream(file, trackPath);
    if (stream.MayHoldTag()) ReadTagLyricsFrom(&stream, sources);
    return true;
}

bool ReadTrackTagInfo(const wchar_t* trackPath, TrackTagInfo* info) {
    *info = TrackTagInfo();
    HANDLE file = OpenTrackShared(trackPath);
    if (file == INVALID_HANDLE_VALUE) return false;
    SharedReadStream stream(file, trackPath);
    ReadTagInfoFrom(&stream, info);
    return true;
}
