// A stand-in for the system's conversion to UTF-16 in native tests, fuzzing and
// benchmarks: each byte becomes the unit of the same value, so that a test can read the
// shown lines back byte for byte whatever the encoding.
#pragma once

#include <string>

#include "lyrics/lyrics_text.h"

inline size_t WidenEachByte(ByteEncoding, const char* bytes, size_t size, char16_t* units) {
    for (size_t i = 0; i < size; ++i) units[i] = static_cast<unsigned char>(bytes[i]);
    return size;
}

constexpr WideConverter kWideningConverter = {WidenEachByte};

// The units of a line made by kWideningConverter, as the bytes they came from.
inline std::string NarrowEachUnit(const char16_t* units) {
    std::string bytes;
    for (; *units; ++units) bytes += static_cast<char>(*units);
    return bytes;
}
