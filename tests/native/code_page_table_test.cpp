#include "lyrics/code_page_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A small double-byte code page: ASCII alone, 0x81 a lead byte whose valid pairs are
// 81 40 and 81 5C (a trail byte in the ASCII range), 0xA1 alone, the rest invalid.
CodePageTable SmallTable() {
    CodePageTable table;
    for (unsigned byte = 0; byte < 0x80; ++byte) table.kinds[byte] = CodePageTable::Single;
    table.kinds[0x81] = CodePageTable::Lead;
    table.kinds[0xA1] = CodePageTable::Single;
    table.SetValidPair(0x81, 0x40);
    table.SetValidPair(0x81, 0x5C);
    return table;
}

TEST(CodePageTable, ReadsCharactersFromTheFirstByteOn) {
    struct Row {
        const char* name;
        std::string bytes;
        bool valid;
    };
    const Row rows[] = {
        {"empty", "", true},
        {"ASCII longer than a word", "[00:01.00]abc\r\n", true},
        {"pairs and single bytes", "\x81\x40\xA1" "ab\x81\x5C\x81\x40", true},
        {"trail byte in the ASCII range", "abcd\x81\x5C" "efgh", true},
        {"pair that is no character", "abcd\x81\x41", false},
        {"lead byte at the very end", "abcdefgh\x81", false},
        {"invalid byte alone", "abc\xA2" "defgh", false},
        {"trail byte read alone is not a pair", "ab\x40\x81", false},
    };
    const CodePageTable table = SmallTable();
    for (const Row& row : rows) {
        // An exact-size heap copy, so that a read past the end is caught by the sanitizers.
        const std::vector<unsigned char> bytes(row.bytes.begin(), row.bytes.end());
        EXPECT_EQ(row.valid, TableSaysValid(table, bytes.data(), bytes.size())) << row.name;
    }
}

}  // namespace
