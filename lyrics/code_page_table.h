// A double-byte code page's verdict on each of its characters, asked of the system once
// (lyrics/ansi_conversion.cpp), so that a whole file is judged without a call per file.
// Pure rules: no Win32 here, so they build and are tested natively too.
#pragma once

#include <cstddef>
#include <cstdint>

struct CodePageTable {
    enum ByteKind : uint8_t { Invalid, Single, Lead };
    // What each byte is where a character begins: a valid character alone, the lead
    // byte of a pair, or neither.
    ByteKind kinds[256] = {};
    // One bit per pair (lead << 8 | trail): the pair is one valid character.
    uint32_t validPairs[65536 / 32] = {};

    void SetValidPair(unsigned lead, unsigned trail);
    bool IsValidPair(unsigned lead, unsigned trail) const;
};

// True when the bytes are valid characters by the table, read from the first byte on:
// a lead byte and the byte after it are one character, any other byte one alone.
// False says only that the table cannot tell them valid (an invalid character, or a
// lead byte at the very end); the system's own call then judges the bytes.
bool TableSaysValid(const CodePageTable& table, const unsigned char* bytes, size_t size);
