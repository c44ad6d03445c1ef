/*
 * Compares a few fixed marks against a file's first and last bytes to tell whether it may hold a
 * tag. Either end is enough.
 */
#include "tag_presence.h"

#include <cstring>

namespace {

// Whether the bytes hold `mark` at `offset`.
bool HasAt(const unsigned char* bytes, size_t size, size_t offset, const char* mark, size_t markSize) {
    // The offset is checked first so that the subtraction cannot wrap: "ftyp" at 4 in a 3-byte
    // head stops there.
    return offset <= size && markSize <= size - offset && std::memcmp(bytes + offset, mark, markSize) == 0;
}

template <size_t N>
bool HasAt(const unsigned char* bytes, size_t size, size_t offset, const char (&mark)[N]) {
    // N counts the literal's closing zero. The length comes from the array because the ASF GUID
    // has a zero byte at index 10, where strlen would stop.
    return HasAt(bytes, size, offset, mark, N - 1);
}

// The GUID that begins every ASF file (ASF_Header_Object), as it is stored.
constexpr char kAsfHeaderGuid[] = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C";

bool HeadHoldsMark(const unsigned char* head, size_t size) {
    return HasAt(head, size, 0, "ID3") || HasAt(head, size, 0, "fLaC") || HasAt(head, size, 0, "OggS") ||
           HasAt(head, size, 4, "ftyp") || HasAt(head, size, 0, kAsfHeaderGuid) ||
           (HasAt(head, size, 0, "RIFF") && HasAt(head, size, 8, "WAVE")) ||
           (HasAt(head, size, 0, "FORM") && (HasAt(head, size, 8, "AIFF") || HasAt(head, size, 8, "AIFC")));
}

bool TailHoldsMark(const unsigned char* tail, size_t size) {
    // With a full 128-byte tail the footer is sought at 96 and "TAG" at 0.
    return (size >= 32 && HasAt(tail, size, size - 32, "APETAGEX")) ||
           (size >= 128 && HasAt(tail, size, size - 128, "TAG"));
}

}  // namespace

bool MayHoldTag(const unsigned char* head, size_t headSize, const unsigned char* tail, size_t tailSize) {
    return HeadHoldsMark(head, headSize) || TailHoldsMark(tail, tailSize);
}
