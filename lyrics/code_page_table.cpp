#include "code_page_table.h"

#include <cstring>

void CodePageTable::SetValidPair(unsigned lead, unsigned trail) {
    const unsigned pair = lead << 8 | trail;
    validPairs[pair / 32] |= uint32_t(1) << pair % 32;
}

bool CodePageTable::IsValidPair(unsigned lead, unsigned trail) const {
    const unsigned pair = lead << 8 | trail;
    return validPairs[pair / 32] >> pair % 32 & 1;
}

namespace {

// Every byte below 0x80 a valid character alone, as in code pages 932 and 936: ASCII
// runs are then passed over four bytes at a time.
bool AsciiStandsAlone(const CodePageTable& table) {
    for (unsigned byte = 0; byte < 0x80; ++byte)
        if (table.kinds[byte] != CodePageTable::Single) return false;
    return true;
}

bool FourAsciiBytes(const unsigned char* bytes) {
    uint32_t word;
    memcpy(&word, bytes, 4);
    return (word & 0x80808080u) == 0;
}

}  // namespace

bool TableSaysValid(const CodePageTable& table, const unsigned char* bytes, size_t size) {
    const bool asciiStandsAlone = AsciiStandsAlone(table);
    size_t at = 0;
    while (at < size) {
        if (asciiStandsAlone && size - at >= 4 && FourAsciiBytes(bytes + at)) {
            at += 4;
            continue;
        }
        const unsigned byte = bytes[at];
        switch (table.kinds[byte]) {
        case CodePageTable::Single:
            ++at;
            break;
        case CodePageTable::Lead:
            if (size - at < 2 || !table.IsValidPair(byte, bytes[at + 1])) return false;
            at += 2;
            break;
        case CodePageTable::Invalid:
            return false;
        }
    }
    return true;
}
