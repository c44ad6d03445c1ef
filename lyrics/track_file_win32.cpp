#include "track_tags.h"

#include <windows.h>

#include <climits>
#include <string>

#include <taglib/tiostream.h>

namespace {

// TagLib reads a tag in a few reads, the whole ID3v2 tag in one; but an ".mp3" file with
// no ID3v2 tag and no MPEG frame at its start it scans to the end in 1 KiB reads, at about
// 35 ns a byte (3.5 s for 100 MB of zeros under Wine) on the host's thread. Past this many
// reads the file ends for TagLib: a scan stops after 4 MiB, and what was read is kept.
constexpr int kMaxTagReads = 4096;

// TagLib's own file stream shares the file for reading only, so it cannot open a track
// that the player or a tagger holds open for writing; this one opens it as the lookup
// must, and refuses every write. TagLib reads through this interface alone.
class SharedReadStream : public TagLib::IOStream {
  public:
    SharedReadStream(HANDLE file, const wchar_t* path) : file_(file), name_(path) {}
    ~SharedReadStream() override { CloseHandle(file_); }

    TagLib::FileName name() const override { return name_.c_str(); }
    TagLib::ByteVector readBlock(unsigned long length) override {
        if (readsLeft_ == 0) return TagLib::ByteVector();
        --readsLeft_;
        const long left = FileSize() - tell();
        if (left <= 0) return TagLib::ByteVector();
        if (length > static_cast<unsigned long>(left)) length = static_cast<unsigned long>(left);
        TagLib::ByteVector block(static_cast<unsigned int>(length), 0);
        DWORD read = 0;
        if (!ReadFile(file_, block.data(), static_cast<DWORD>(length), &read, nullptr)) read = 0;
        block.resize(read);
        return block;
    }
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return true; }
    void seek(long offset, Position position) override {
        const DWORD method = position == Beginning ? FILE_BEGIN : position == Current ? FILE_CURRENT : FILE_END;
        LARGE_INTEGER distance;
        distance.QuadPart = offset;
        SetFilePointerEx(file_, distance, nullptr, method);
    }
    long tell() const override {
        LARGE_INTEGER zero = {}, position = {};
        SetFilePointerEx(file_, zero, &position, FILE_CURRENT);
        return position.QuadPart > LONG_MAX ? LONG_MAX : static_cast<long>(position.QuadPart);
    }
    long length() override { return FileSize(); }
    void truncate(long) override {}

  private:
    long FileSize() const {
        LARGE_INTEGER size = {};
        if (!GetFileSizeEx(file_, &size)) return 0;
        return size.QuadPart > LONG_MAX ? LONG_MAX : static_cast<long>(size.QuadPart);
    }

    HANDLE file_;
    std::wstring name_;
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
    ReadTagLyricsFrom(&stream, sources);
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
