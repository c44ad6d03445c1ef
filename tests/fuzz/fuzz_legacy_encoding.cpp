// Takes arbitrary bytes and judges them with ChooseLegacyEncoding, then builds from them
// a Latin-1 text (accented letters never next to each other) and a Shift_JIS one
// (hiragana among ASCII), and checks that each is read as what it is.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lyrics/legacy_encoding.h"
#include "lyrics/text_kind.h"
#include "tests/support/fuzz_require.h"

namespace {

bool AllAscii(const uint8_t* data, size_t size) {
    for (size_t at = 0; at < size; ++at)
        if (data[at] >= 0x80) return false;
    return true;
}

// Each input byte from 0x80 as an accented letter, the others as ASCII letters: after
// each accented letter an ASCII one.
std::vector<unsigned char> Latin1Text(const uint8_t* data, size_t size) {
    std::vector<unsigned char> text;
    for (size_t at = 0; at < size; ++at) {
        if (data[at] >= 0x80) {
            const unsigned char letter = static_cast<unsigned char>(0xC0 | (data[at] & 0x3F));
            text.push_back(letter == 0xD7 || letter == 0xF7 ? 0xE4 : letter);
        }
        text.push_back(static_cast<unsigned char>('a' + data[at] % 26));
    }
    return text;
}

// Each input byte from 0x80 as a hiragana (82 9F to 82 F1), the others as ASCII.
std::vector<unsigned char> ShiftJisText(const uint8_t* data, size_t size) {
    std::vector<unsigned char> text;
    for (size_t at = 0; at < size; ++at) {
        if (data[at] >= 0x80) {
            text.push_back(0x82);
            text.push_back(static_cast<unsigned char>(0x9F + data[at] % 0x53));
        } else {
            text.push_back(static_cast<unsigned char>(0x20 + data[at] % 0x5F));
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    const LegacyEncoding chosen = ChooseLegacyEncoding(bytes.data(), bytes.size());
    Require((chosen == LegacyEncoding::Utf8) == (AllAscii(data, size) || IsUtf8Text(bytes.data(), bytes.size())));

    const std::vector<unsigned char> latin1 = Latin1Text(data, size);
    const LegacyEncoding latin1Chosen = ChooseLegacyEncoding(latin1.data(), latin1.size());
    Require(latin1Chosen == (AllAscii(data, size) ? LegacyEncoding::Utf8 : LegacyEncoding::Western));

    const std::vector<unsigned char> shiftJis = ShiftJisText(data, size);
    const LegacyEncoding shiftJisChosen = ChooseLegacyEncoding(shiftJis.data(), shiftJis.size());
    Require(shiftJisChosen == (AllAscii(data, size) ? LegacyEncoding::Utf8 : LegacyEncoding::ShiftJis));
    return 0;
}
