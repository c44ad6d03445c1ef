#include "code_page_table.h"

void CodePageTable::SetValidPair(unsigned lead, unsigned trail) {
    const unsigned pair = lead << 8 | trail;
    validPairs[pair / 32] |= uint32_t(1) << pair % 32;
}

bool CodePageTable::IsValidPair(unsigned lead, unsigned trail) const {
    const unsigned pair = lead << 8 | trail;
    return validPairs[pair / 32] >> pair % 32 & 1;
}

// A loop on the kind of each byte: faster on the DLL's target than one that also
// passes over ASCII four bytes at a time.
bool TableSaysValid(const CodePageTable& table, const unsigned char* bytes, size_t size) {
    size_t at = 0;
    while (at < size) {
        const unsigned byte = bytes[at];
        const CodePageTable::ByteKind kind = table.kinds[byte];
        if (kind == CodePageTable::Single) {
            ++at;
        } else if (kind == CodePageTable::Lead && size - at >= 2 && table.IsValidPair(byte, bytes[at + 1])) {
            at += 2;
        } else {
            return false;
        }
    }
    return true;
}
