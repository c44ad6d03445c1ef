/*
 * Checks how UTF-8 is recognised and how it is decoded to UTF-16. The first table puts each text
 * through IsUtf8Text and HasUtf8Mark, with well-formed sequences beside broken ones at the limits
 * of the encoding. The second runs DecodeUtf8, which accepts broken input too and puts replacement
 * characters in its place.
 */
#include "lyrics/text_kind.h"
#include "tests/support/named_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::operator<<;
using test_support::CaseName;

// Plain ASCII expects utf8 to be false: without a mark, at least one multi-byte sequence is
// needed, and all of them must be well formed.
struct TextKindCase {
    const char* name;
    std::string bytes;
    bool utf8;
    bool mark;
};

class TextKind : public testing::TestWithParam<TextKindCase> {};

TEST_P(TextKind, RecognisesUtf8) {
    const TextKindCase& c = GetParam();
    // An exact-size heap copy, so that reading past the end is caught by the sanitizers.
    const std::vector<unsigned char> bytes(c.bytes.begin(), c.bytes.end());
    // For the empty row data() may be null, so both functions have to cope with a null pointer and
    // length 0.
    EXPECT_EQ(c.utf8, IsUtf8Text(bytes.data(), bytes.size()));
    EXPECT_EQ(c.mark, HasUtf8Mark(bytes.data(), bytes.size()));
}

// A mark settles the matter even when the bytes after it are no UTF-8, such as 93 FA. Several rows
// sit on either side of a limit: ED 9F BF is U+D7FF and passes, while ED A0 80 would be the
// surrogate U+D800 and fails.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextKind,
    testing::Values(
        TextKindCase{"Empty", "", false, false},
        TextKindCase{"Ascii", "[00:01.00]Hello\r\n", false, false},
        TextKindCase{"MarkAlone", "\xEF\xBB\xBF", true, true},
        TextKindCase{"MarkThenAscii", "\xEF\xBB\xBFHello", true, true},
        TextKindCase{"MarkDecidesOverContent", "\xEF\xBB\xBF\x93\xFA", true, true},
        TextKindCase{"PartOfAMark", "\xEF\xBB", false, false},
        TextKindCase{"TwoByteSequence", "caf\xC3\xA9", true, false},
        TextKindCase{"Hiragana", "[00:01]\xE3\x81\x82\r\n", true, false},
        TextKindCase{"FourByteSequence", "\xF0\x9F\x8E\xB5", true, false},
        TextKindCase{"HighestCodePoint", "\xF4\x8F\xBF\xBF", true, false},
        TextKindCase{"LastBeforeSurrogates", "\xED\x9F\xBF", true, false},
        TextKindCase{"Cp932Kanji", "\x93\xFA\x96\x7B\x8C\xEA", false, false},
        TextKindCase{"Cp932TrailByte5C", "\x83\x5C\x95\x5C", false, false},
        TextKindCase{"HalfWidthKatakana", "\xB1\xB2\xB3", false, false},
        TextKindCase{"LoneContinuation", "a\x80", false, false},
        TextKindCase{"OverlongTwoBytes", "\xC0\xAF", false, false},
        TextKindCase{"OverlongThreeBytes", "\xE0\x80\xAF", false, false},
        TextKindCase{"OverlongFourBytes", "\xF0\x80\x80\xAF", false, false},
        TextKindCase{"Surrogate", "\xED\xA0\x80", false, false},
        TextKindCase{"AboveHighestCodePoint", "\xF4\x90\x80\x80", false, false},
        TextKindCase{"LeadByteF5", "\xF5\x80\x80\x80", false, false},
        TextKindCase{"CutAtTheEnd", "abc\xE3\x81", false, false},
        TextKindCase{"CutBeforeAscii", "\xE3\x81" "a", false, false},
        TextKindCase{"Utf8ThenCp932", "\xE3\x81\x82\x93\xFA", false, false}),
    CaseName());

// Every well-formed sequence becomes its code point, each byte of a broken one U+FFFD;
// never more units than bytes.
TEST(DecodeUtf8, GivesTheCodePointsAndReplacesEachBrokenByte) {
    // The bytes are a C string, so a row cannot contain a zero byte.
    struct Row {
        const char* bytes;
        std::u16string units;
    };
    // Replacement goes by byte and not by sequence: E3 81 cut at the end gives two U+FFFD, and the
    // encoded surrogate ED A0 80 gives three.
    const Row rows[] = {
        {"plain ascii, longer than eight", u"plain ascii, longer than eight"},
        {"\xC3\xA9\xE3\x81\x82\xED\x95\x9C", u"\u00E9\u3042\uD55C"},
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"a\x80" "b", u"a\uFFFDb"},
        {"\xE3\x81", u"\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xC0\xAF\x93\xFA", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        // The edges of the three-byte form, with a byte after them and at the very end.
        {"\xE0\xA0\x80\xEF\xBF\xBF", u"\u0800\uFFFF"},
        {"\xED\x9F\xBF!\xEE\x80\x80", u"\uD7FF!\uE000"},
        {"\xE0\x9F\xBF!", u"\uFFFD\uFFFD\uFFFD!"},
        {"\xED\xBF\xBF!", u"\uFFFD\uFFFD\uFFFD!"},
        {"\xE3\x81\x82\xE3\x81", u"\u3042\uFFFD\uFFFD"},
        {"\xE3\x81\xE3\x81\x82", u"\uFFFD\uFFFD\u3042"},
    };
    for (const Row& row : rows) {
        const std::string bytes = row.bytes;
        // One unit per input byte is room enough: four bytes make at most a surrogate pair, and a
        // broken byte makes one unit. The buffer must have this size before the call, and the
        // returned count then cuts it down. The # filler shows up in the comparison if a counted
        // unit was never written.
        std::u16string units(bytes.size(), u'#');
        units.resize(DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &units[0]));
        EXPECT_TRUE(units == row.units) << bytes;
    }
}

}  // namespace
