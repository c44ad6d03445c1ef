// Cuts the value out of arbitrary reply bytes and holds the result against a plain
// reading of the layout: the text up to its first zero byte, the last marker in it,
// 2 bytes skipped after the marker, the value, 2 bytes dropped at the end.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "search/track_reply.h"
#include "tests/support/fuzz_require.h"

namespace {

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* reply = reinterpret_cast<const char*>(data);
    const std::string bytes(reply, size);
    const std::string text = bytes.substr(0, bytes.find('\0'));
    const size_t marker = text.rfind(std::string(kReplyMarker, kReplyMarkerSize));
    const size_t around = kReplyMarkerSize + kReplySkippedSize + kReplyDroppedSize;
    const bool usable = marker != std::string::npos && text.size() - marker >= around;

    size_t valueStart = 12345, valueLength = 67890;
    const bool found = FindReplyValue(reply, size, &valueStart, &valueLength);
    Require(found == usable);
    if (!found) {
        Require(valueStart == 12345 && valueLength == 67890);
        return 0;
    }
    Require(valueStart == marker + kReplyMarkerSize + kReplySkippedSize);
    Require(valueStart + valueLength + kReplyDroppedSize == text.size());
    return 0;
}
