/*
 * Scans the reply text backwards, so the first marker met is the last one in it.
 */
#include "track_reply.h"

#include <cstring>

bool FindReplyValue(const char* reply, size_t size, size_t* valueStart, size_t* valueLength) {
    const void* zero = memchr(reply, '\0', size);
    const size_t textLength = zero ? static_cast<const char*>(zero) - reply : size;
    for (size_t at = textLength; at-- > 0;) {
        if (textLength - at < kReplyMarkerSize ||
            memcmp(reply + at, kReplyMarker, kReplyMarkerSize) != 0)
            continue;
        // This is 7 + 2 + 2 = 11: 15 bytes from the marker on leave a 4-byte value, exactly 11 an
        // empty one.
        const size_t around = kReplyMarkerSize + kReplySkippedSize + kReplyDroppedSize;
        if (textLength - at < around) return false;
        *valueStart = at + kReplyMarkerSize + kReplySkippedSize;
        *valueLength = textLength - at - around;
        return true;
    }
    return false;
}
