// Time tags of timed lyrics lines, and the splitting of lyrics text into lines.
// Pure rules: no Win32 here, so they build and are tested natively too.
#pragma once

#include <cstddef>
#include <cstdint>

// The end marker that closes LineTimes of a timed file: 100 minutes, no line of its own.
constexpr int32_t kEndMarkerMs = 6000000;

// Recognises the time tag at the very first byte of one line (without its line end):
// "[mm:ss]" or "[mm:ss.xx]" / "[mm:ss:xx]", two digits per field, no range limits.
// On success returns true, the tag's time in milliseconds and the text after the
// closing bracket (pointer into the line, byte for byte, possibly empty).
bool ParseTimedLine(const char* line, size_t length, int32_t* timeMs,
                    const char** text, size_t* textLength);

// Reads the next line of text starting at *offset, the way a text-mode stream does:
// a line ends at LF, a CR directly before that LF is dropped, a last line without
// LF counts, and a LF at the very end adds no further line. Returns false at the end.
bool NextTextLine(const char* data, size_t size, size_t* offset,
                  const char** line, size_t* length);
