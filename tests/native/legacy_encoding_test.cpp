#include "lyrics/legacy_encoding.h"
#include "tests/support/named_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::operator<<;
using test_support::CaseName;

struct LegacyCase {
    const char* name;
    std::string bytes;
    LegacyEncoding encoding;
};

class LegacyEncodingOf : public testing::TestWithParam<LegacyCase> {};

TEST_P(LegacyEncodingOf, Text) {
    const LegacyCase& c = GetParam();
    // An exact-size heap copy, so that reading past the end is caught by the sanitizers.
    const std::vector<unsigned char> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(static_cast<int>(c.encoding), static_cast<int>(ChooseLegacyEncoding(bytes.data(), bytes.size())));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LegacyEncodingOf,
    testing::Values(
        LegacyCase{"Empty", "", LegacyEncoding::Utf8},
        LegacyCase{"Ascii", "[00:01.00]Hello\r\n", LegacyEncoding::Utf8},
        LegacyCase{"Utf8Japanese", "\xE5\x90\x9B\xE3\x81\xAE\xE5\x90\x8D", LegacyEncoding::Utf8},
        LegacyCase{"Utf8German", "Sch\xC3\xA4" "del", LegacyEncoding::Utf8},
        // 君の名は, 夜空に光る星
        LegacyCase{"ShiftJisKanjiAndKana", "\x8C\x4E\x82\xCC\x96\xBC\x82\xCD\n\x96\xE9\x8B\xF3\x82\xC9\x8C\xF5\x82\xE9\x90\xAF",
                   LegacyEncoding::ShiftJis},
        // シフトJISの行 / 表示: four characters whose second byte is ASCII, two of two high bytes.
        LegacyCase{"ShiftJisWithAsciiSecondBytes",
                   "[00:01.00]\x83\x56\x83\x74\x83\x67JIS\x82\xCC\x8D\x73\n[00:02.00]\x95\x5C\x8E\xA6",
                   LegacyEncoding::ShiftJis},
        // 你好世界 / 我爱你 / 月亮代表我的心: valid Shift_JIS in part, half-width katakana there.
        LegacyCase{"GbkEndingInALeadOfShiftJis", "\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7", LegacyEncoding::Gbk},
        LegacyCase{"GbkThatIsWholeShiftJis", "\xD4\xC2\xC1\xC1\xB4\xFA\xB1\xED\xCE\xD2\xB5\xC4\xD0\xC4",
                   LegacyEncoding::Gbk},
        LegacyCase{"Latin1German", "Sch\xE4" "del l\xE4" "chelnd", LegacyEncoding::Western},
        LegacyCase{"Latin1CapitalUmlauts", "\xDC" "ber \xC4" "pfel", LegacyEncoding::Western},
        LegacyCase{"Latin1Spanish", "\xBF" "D\xF3" "nde est\xE1 mi coraz\xF3" "n?", LegacyEncoding::Western},
        LegacyCase{"Latin1French", "\xC7" "a va tr\xE8" "s bien", LegacyEncoding::Western},
        LegacyCase{"Cp1252Quotes", "I don\x92t know \x96 \x93maybe\x94", LegacyEncoding::Western},
        // Two accented letters in a row outnumber none alone; a whole text has many more.
        LegacyCase{"LatinPairAloneReadsAsShiftJis", "r\xE9\xE9lu", LegacyEncoding::ShiftJis},
        LegacyCase{"LatinPairAmongLoneLetters", "r\xE9\xE9lu \xE0 l'\xE9t\xE9", LegacyEncoding::Western},
        // The limits of the rule: half-width katakana alone, katakana with ASCII second bytes.
        LegacyCase{"HalfWidthKatakana", "\xB1\xB2\xBC\xC3\xD9", LegacyEncoding::Western},
        LegacyCase{"KatakanaWithAsciiSecondBytes", "\x83\x41\x83\x43\x83\x58", LegacyEncoding::Western},
        LegacyCase{"LeadByteAtTheEnd", "abc\x82", LegacyEncoding::Western}),
    CaseName());

}  // namespace
