// The look for a tag over a whole file's bytes, as the track's stream hands them over:
// its head and tail, each an exact-size heap copy so that the sanitizers catch a read
// past either. Shared by the native tests and the fuzzer.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "lyrics/tag_presence.h"

namespace test_support {

inline bool MayHoldTagFile(const std::string& file) {
    const size_t headSize = std::min(file.size(), kTagHeadBytes);
    const size_t tailSize = std::min(file.size(), kTagTailBytes);
    const std::vector<unsigned char> head(file.begin(), file.begin() + headSize);
    const std::vector<unsigned char> tail(file.end() - tailSize, file.end());
    return MayHoldTag(head.data(), head.size(), tail.data(), tail.size());
}

}  // namespace test_support
