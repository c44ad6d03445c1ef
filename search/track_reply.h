// The reply of the outside DDE client, as the plugin reads it. Pure rules: no Win32
// here, so they build and are tested natively too.
#pragma once

#include <cstddef>

// "戻り値:" in code page 932.
constexpr char kReplyMarker[] = "\x96\xDF\x82\xE8\x92\x6C\x3A";
constexpr size_t kReplyMarkerSize = sizeof kReplyMarker - 1;
// After the marker come 2 bytes that are skipped, the value and 2 final bytes.
constexpr size_t kReplySkippedSize = 2;
constexpr size_t kReplyDroppedSize = 2;

// Finds the value in the bytes read: the reply text ends at the first zero byte, and
// only its last marker counts. Returns false when there is no marker, or when fewer
// than 11 bytes follow the start of the last one (no room for the bytes around the
// value); the value is then not set.
bool FindReplyValue(const char* reply, size_t size, size_t* valueStart, size_t* valueLength);
