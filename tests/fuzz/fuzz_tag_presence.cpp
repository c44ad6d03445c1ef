// Takes arbitrary bytes as a track file and hands MayHoldTag its head and its tail as the
// track's stream does, each an exact-size copy so that a read past either is caught.
// Checks what the rules promise whatever the bytes: a file that an ID3v1 tag ends, or
// that an "ID3" starts, may hold a tag; the verdict depends on nothing but the head and
// the tail.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lyrics/tag_presence.h"
#include "tests/support/tag_presence_file.h"
#include "tests/support/fuzz_require.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    using test_support::MayHoldTagFile;
    const bool mayHold = MayHoldTagFile(file);
    Require(MayHoldTagFile("ID3" + file));
    Require(MayHoldTagFile(file + "TAG" + std::string(125, '\0')));
    // Bytes in the middle of a long file change nothing.
    if (file.size() >= kTagHeadBytes + kTagTailBytes) {
        std::string longer = file;
        longer.insert(kTagHeadBytes, std::string(4096, '\xFF'));
        Require(MayHoldTagFile(longer) == mayHold);
    }
    return 0;
}
