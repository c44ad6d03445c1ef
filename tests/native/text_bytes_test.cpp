/*
 * Checks how many bytes a blank at the start of a text takes up in a given encoding, and how the
 * answer changes at the start of a line. Each row is run through both BlankLength and
 * LineStartBlankLength, so the table shows where they agree and where they part.
 */
#include "lyrics/text_bytes.h"
#include "tests/support/named_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test_support::operator<<;
using test_support::CaseName;

// Both lengths are in bytes, and 0 means that the text does not start with a blank. They differ
// only in the rows that start with a byte order mark.
struct BlankCase {
    const char* name;
    std::string text;
    ByteEncoding encoding;
    size_t blank;
    size_t lineStartBlank;
};

class Blank : public testing::TestWithParam<BlankCase> {};

// An ideographic space is a blank only in the encoding that writes it so: 81 40 is one
// in code page 932 and the character 丂 in GBK.
TEST_P(Blank, IsTheEncodingsOwnAndAtALineStartAlsoAByteOrderMark) {
    const BlankCase& c = GetParam();
    EXPECT_EQ(c.blank, BlankLength(c.text.data(), c.text.size(), c.encoding));
    EXPECT_EQ(c.lineStartBlank, LineStartBlankLength(c.text.data(), c.text.size(), c.encoding));
}

// The rows cut short, 81 alone and E3 80, must give 0 without reading past the given size. The
// byte order mark counts as three bytes at a line start even when the encoding is Ansi.
INSTANTIATE_TEST_SUITE_P(
    Encodings, Blank,
    testing::Values(BlankCase{"SpaceInEvery", " x", ByteEncoding::Gbk, 1, 1},
                    BlankCase{"TabInEvery", "\tx", ByteEncoding::Utf8, 1, 1},
                    BlankCase{"Cp932IdeographicSpace", "\x81\x40x", ByteEncoding::Ansi, 2, 2},
                    BlankCase{"Cp932LeadByteCutAtTheEnd", "\x81", ByteEncoding::Ansi, 0, 0},
                    BlankCase{"GbkCharacterWithTheCp932Bytes", "\x81\x40\x81\x40", ByteEncoding::Gbk, 0, 0},
                    BlankCase{"GbkIdeographicSpace", "\xA1\xA1x", ByteEncoding::Gbk, 2, 2},
                    BlankCase{"GbkIdeographicSpaceInCp932", "\xA1\xA1x", ByteEncoding::Ansi, 0, 0},
                    BlankCase{"Utf8IdeographicSpace", "\xE3\x80\x80x", ByteEncoding::Utf8, 3, 3},
                    BlankCase{"Utf8IdeographicSpaceCut", "\xE3\x80", ByteEncoding::Utf8, 0, 0},
                    BlankCase{"Cp932IdeographicSpaceInUtf8", "\x81\x40x", ByteEncoding::Utf8, 0, 0},
                    BlankCase{"ByteOrderMarkOnlyAtALineStart", "\xEF\xBB\xBFx", ByteEncoding::Utf8, 0, 3},
                    BlankCase{"ByteOrderMarkInCp932Bytes", "\xEF\xBB\xBF", ByteEncoding::Ansi, 0, 3},
                    BlankCase{"Empty", "", ByteEncoding::Ansi, 0, 0}),
    CaseName());

}  // namespace
