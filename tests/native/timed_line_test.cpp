/*
 * Checks the reading of lyrics text from single time tags up to whole texts. One table judges and
 * parses a line with its tag, another splits a text into lines, and the remaining tests cover the
 * byte search and the line feed estimate. The functions work on a pointer and a length, so much of
 * the checking is about staying inside that length and handing back places within the caller's own
 * bytes.
 */
#include "lyrics/timed_line.h"
#include "tests/support/named_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

using test_support::operator<<;
using test_support::CaseName;

using V = TimedLineVerdict;

// The time and text count only when the verdict is Accepted; rejected rows carry 0 and an empty
// text, which are not compared.
struct SingleLineCase {
    const char* name;
    std::string line;
    TimedLineVerdict verdict;
    int32_t timeMs;
    std::string text;
};

class SingleTimedLine : public testing::TestWithParam<SingleLineCase> {};

// Runs the line through both JudgeTimedLine and ParseTimedLine, which must agree on whether it is
// accepted, and on the time if it is.
TEST_P(SingleTimedLine, GivesTheVerdictTheTagsTimeAndTheTextAfterIt) {
    const SingleLineCase& c = GetParam();
    int32_t judgedTime = -1;
    size_t tagLength = 0;
    EXPECT_EQ(static_cast<int>(c.verdict),
              static_cast<int>(JudgeTimedLine(c.line.data(), c.line.size(), &judgedTime, &tagLength)));
    const bool accepted = c.verdict == V::Accepted;
    int32_t time = -1;
    const char* text = nullptr;
    size_t textLength = 0;
    ASSERT_EQ(accepted, ParseTimedLine(c.line.data(), c.line.size(), &time, &text, &textLength));
    if (!accepted) return;
    EXPECT_EQ(c.timeMs, judgedTime);
    // What is left of the line without its text is the tag: [01:23.45]Hello has 15 bytes, 5 of
    // them text, so the tag length is 10.
    EXPECT_EQ(c.line.size() - c.text.size(), tagLength);
    EXPECT_EQ(c.timeMs, time);
    EXPECT_EQ(c.text, std::string(text, textLength));
    EXPECT_EQ(c.line.data() + c.line.size(), text + textLength) << "text must point into the line";
}

// A time is minutes * 60000 + seconds * 1000 + hundredths * 10, so 98:76.54 gives 5880000 + 76000
// + 540 = 5956540. Seconds above 59 are accepted and simply added. Only the first tag is taken
// off, and a second one stays in the text. The verdicts separate a wrong number of digits from a
// wrong byte: 23.4] has one fraction digit, but 23.4x] has a letter where a digit belongs.
INSTANTIATE_TEST_SUITE_P(
    Lines, SingleTimedLine,
    testing::Values(
        SingleLineCase{"LongForm", "[01:23.45]Hello", V::Accepted, 83450, "Hello"},
        SingleLineCase{"ShortForm", "[01:23]Hello", V::Accepted, 83000, "Hello"},
        SingleLineCase{"ColonBeforeFraction", "[01:23:45]Hello", V::Accepted, 83450, "Hello"},
        SingleLineCase{"EveryPlaceHasItsWeight", "[98:76.54]x", V::Accepted, 5956540, "x"},
        SingleLineCase{"OneFractionDigit", "[01:23.4]Hello", V::OneFractionDigit, 0, ""},
        SingleLineCase{"ThreeFractionDigits", "[01:23.456]Hello", V::ThreeFractionDigits, 0, ""},
        SingleLineCase{"OneMinuteDigit", "[1:23.45]Hello", V::OneMinuteDigit, 0, ""},
        SingleLineCase{"ThreeMinuteDigits", "[001:23.45]Hello", V::ThreeMinuteDigits, 0, ""},
        SingleLineCase{"SecondsWithoutRangeLimit", "[00:75.00]Hello", V::Accepted, 75000, "Hello"},
        SingleLineCase{"LargestTagPastTheEndMarker", "[99:99.99]Hello", V::Accepted, 6039990, "Hello"},
        SingleLineCase{"SpaceBeforeTag", " [00:01.00]Hello", V::BlankBeforeTag, 0, ""},
        SingleLineCase{"ByteOrderMarkBeforeTag", "\xEF\xBB\xBF[00:01.00]Hello", V::NoTagAtFirstByte, 0, ""},
        SingleLineCase{"SecondTagStaysInText", "[00:10.00][00:20.00]La", V::Accepted, 10000, "[00:20.00]La"},
        SingleLineCase{"EmptyText", "[00:10.00]", V::Accepted, 10000, ""},
        SingleLineCase{"TextKeptByteForByte", "[00:01]  \x95\x5C\r\t"s + '\0' + "x", V::Accepted, 1000,
                       "  \x95\x5C\r\t"s + '\0' + "x"},
        SingleLineCase{"Letters", "[ab:cd]", V::NotADigit, 0, ""},
        SingleLineCase{"DoubleByteAfterBracket", "[\x82\x4F\x82\x50:00]", V::NotADigit, 0, ""},
        SingleLineCase{"SemicolonForColon", "[01;23]x", V::WrongSeparator, 0, ""},
        SingleLineCase{"CommaBeforeFraction", "[01:23,45]x", V::WrongSeparator, 0, ""},
        SingleLineCase{"WrongClosingByte", "[01:23.45)x", V::WrongSeparator, 0, ""},
        SingleLineCase{"EmptyLine", "", V::EmptyLine, 0, ""},
        SingleLineCase{"TabBeforeTag", "\t[00:01.00]x", V::BlankBeforeTag, 0, ""},
        SingleLineCase{"IdeographicSpaceBeforeTag", "\x81\x40[00:01.00]x", V::BlankBeforeTag, 0, ""},
        SingleLineCase{"TextWithoutTag", "Hello", V::NoTagAtFirstByte, 0, ""},
        SingleLineCase{"EndsInsideTag", "[01:23.4", V::CutBeforeClosing, 0, ""},
        SingleLineCase{"OneSecondDigit", "[01:2]x", V::OneSecondDigit, 0, ""},
        SingleLineCase{"OneSecondDigitBeforeFraction", "[01:2.45]x", V::OneSecondDigit, 0, ""},
        SingleLineCase{"ThreeSecondDigits", "[01:234]x", V::ThreeSecondDigits, 0, ""},
        SingleLineCase{"LetterInSeconds", "[01:2x]", V::NotADigit, 0, ""},
        SingleLineCase{"LetterInFraction", "[01:23.4x]", V::NotADigit, 0, ""}),
    CaseName());

// The line's length bounds the tag: bytes that follow in memory must not complete it.
TEST(TimedLineEnd, RejectsEveryTagCutBeforeItsClosingBracket) {
    for (const std::string tag : {"[01:23]x", "[01:23.45]x"}) {
        const size_t closing = tag.find(']');
        // The longest cut ends just before the bracket, which still follows in memory. For
        // [01:23]x the lengths run from 0 to 6, so a parser that looked one byte too far would
        // accept the last one.
        for (size_t length = 0; length <= closing; ++length) {
            int32_t time;
            const char* text;
            size_t textLength;
            EXPECT_FALSE(ParseTimedLine(tag.data(), length, &time, &text, &textLength))
                << tag << " cut to " << length;
        }
    }
}

// NextTextLine moves offset forward itself and returns false once no line is left, so offset must
// start at 0 and is not changed here. Lines are built from pointer and length, which keeps zero
// bytes in them.
std::vector<std::string> ReadLines(const std::string& data) {
    std::vector<std::string> lines;
    size_t offset = 0;
    const char* line;
    size_t length;
    while (NextTextLine(data.data(), data.size(), &offset, &line, &length))
        lines.emplace_back(line, length);
    return lines;
}

struct LineReadingCase {
    const char* name;
    std::string data;
    std::vector<std::string> lines;
};

class TextLines : public testing::TestWithParam<LineReadingCase> {};

TEST_P(TextLines, SplitLikeATextModeStream) {
    EXPECT_EQ(GetParam().lines, ReadLines(GetParam().data));
}

// A line feed ends a line and does not begin another, so a text that finishes with one gets no
// empty line at its end. Just one CR directly before it goes with it: a\r\r\n leaves a\r.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextLines,
    testing::Values(
        LineReadingCase{"EmptyText", "", {}},
        LineReadingCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
        LineReadingCase{"Lf", "a\nb\n", {"a", "b"}},
        LineReadingCase{"LastLineWithoutLineFeed", "a\r\nb", {"a", "b"}},
        LineReadingCase{"FinalLineFeedAddsNoLine", "a\n", {"a"}},
        LineReadingCase{"EmptyLinesCount", "\n\r\n\n", {"", "", ""}},
        LineReadingCase{"LoneCrStaysInLine", "a\rb\n", {"a\rb"}},
        LineReadingCase{"CrAtEndWithoutLineFeedStays", "a\r", {"a\r"}},
        LineReadingCase{"OnlyTheCrBeforeLfIsDropped", "a\r\r\n", {"a\r"}},
        LineReadingCase{"ZeroByteIsText", "a"s + '\0' + "b\n", {"a"s + '\0' + "b"}}),
    CaseName());

// The byte sought at every place of texts longer than two words, beside bytes that
// differ from it by one bit or by the high bit; the first of two wins; a text without it
// gives null. Each text is an exact-size heap copy, so that the sanitizers see a
// read past its end.
TEST(FindByteByWords, FindsTheFirstOccurrenceAtEveryPlace) {
    for (const char byte : {'\n', '\0', '\x80', '\xFF'}) {
        // For a line feed, 0A, these are 0B and 8A, values that a search testing several bytes at
        // once could easily mistake for it.
        const char neighbour = static_cast<char>(byte ^ 1), highBit = static_cast<char>(byte ^ 0x80);
        // Where a pointer has eight bytes the sizes run from 0 to 19, which covers texts shorter
        // than a word, whole words and leftover bytes after them.
        for (size_t size = 0; size <= 2 * sizeof(uintptr_t) + 3; ++size) {
            const std::vector<char> without(size, neighbour);
            EXPECT_EQ(nullptr, FindByteByWords(without.data(), size, byte)) << size;
            for (size_t place = 0; place < size; ++place) {
                std::vector<char> text(size);
                for (size_t i = 0; i < size; ++i) text[i] = i % 2 ? neighbour : highBit;
                text[place] = byte;
                // Puts a second match at the very end, unless the first already stands there; the
                // result must still be the earlier place.
                if (place + 1 < size) text[size - 1] = byte;
                EXPECT_EQ(text.data() + place, FindByteByWords(text.data(), size, byte))
                    << "byte " << int(static_cast<unsigned char>(byte)) << ", size " << size << ", place " << place;
                // FindByte has to give the same answer as the search by words for the same text.
                EXPECT_EQ(text.data() + place, FindByte(text.data(), size, byte));
            }
        }
    }
}

// Exact up to the sample; past it, enough for a text of even lines and not far more.
TEST(LineFeeds, EstimateIsExactUpToTheSampleAndCoversEvenLinesPastIt) {
    EXPECT_EQ(0u, EstimateLineFeeds("", 0));
    const std::string small = "[00:01.00]a\n\nb\r\nc";
    // Line feeds are counted, not lines: the last line c has none, so four lines give 3, and the
    // CR does not count.
    EXPECT_EQ(3u, EstimateLineFeeds(small.data(), small.size()));
    std::string even;
    while (even.size() < 10 * kLineFeedSampleBytes) even += "[00:01.00]line of lyrics\n";
    // The text is at least ten samples long, so the estimate has to be projected from a part of
    // it, while CountLineFeeds gives the true number to compare with.
    const size_t lines = CountLineFeeds(even.data(), even.size());
    const size_t estimate = EstimateLineFeeds(even.data(), even.size());
    // An estimate below the true count would fail here, and one more than a fifth above it fails
    // on the next line: for 1000 lines, 1000 to 1200 is accepted.
    EXPECT_GE(estimate, lines);
    EXPECT_LE(estimate, lines + lines / 5);
}

}  // namespace
