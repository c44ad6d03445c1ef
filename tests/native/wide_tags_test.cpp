// The wide reading of time tags, through the value builder as the plugin runs it.
#include "lyrics/wide_tags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "lyrics/lyrics_text.h"
#include "lyrics/timed_line.h"
#include "tests/support/widening_converter.h"
#include "tests/support/named_cases.h"

using namespace std::string_literals;

namespace {

using test_support::operator<<;
using test_support::CaseName;

using Lines = std::vector<std::string>;
using Times = std::vector<int32_t>;

struct WideCase {
    const char* name;
    std::string file;
    Lines lines;
    Times times;  // without the end marker
    ByteEncoding encoding = ByteEncoding::Ansi;
};

LyricsText BuildWide(LyricsKind kind, ByteEncoding encoding, const std::string& file) {
    LyricsText lyrics;
    BuildLyricsText(kind, TagReading::Wide, {encoding, std::vector<char>(file.begin(), file.end())},
                    &lyrics);
    return lyrics;
}

Lines ShownLines(const LyricsText& lyrics) { return HandedOverLines(lyrics); }

class WideReading : public testing::TestWithParam<WideCase> {};

TEST_P(WideReading, ShowsOneLinePerTagInTheOrderOfTheTimes) {
    const WideCase& c = GetParam();
    const LyricsText lyrics = BuildWide(LyricsKind::Timed, c.encoding, c.file);
    EXPECT_EQ(c.lines, ShownLines(lyrics));
    Times times = c.times;
    times.push_back(kEndMarkerMs);
    EXPECT_EQ(times, lyrics.times);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, WideReading,
    testing::Values(
        WideCase{"ThreeFractionDigitsAreThousandths", "[00:12.345]a\r\n", {"a"}, {12345}},
        WideCase{"OneFractionDigitIsTenths", "[00:12.3]a", {"a"}, {12300}},
        WideCase{"ColonBeforeTheFraction", "[01:23:456]a", {"a"}, {83456}},
        WideCase{"OneAndThreeMinuteDigits", "[1:23.45]a\n[100:00]b", {"a", "b"}, {83450, 6000000}},
        WideCase{"FieldsOfOtherLengthsAreDropped",
                 "[1000:00.00]a\n[00:.00]b\n[00:123]c\n[00:01.0000000]d\n[00:01.]e\n[:01.00]f\n[00:02]z\n",
                 {"z"}, {2000}},
        WideCase{"SeveralTagsShowTheLineOncePerTag",
                 "[00:10.00][00:50.00]chorus\n[00:20.00]verse\n",
                 {"chorus", "verse", "chorus"}, {10000, 20000, 50000}},
        WideCase{"ABlankEndsTheTags", "[00:10.00] [00:50.00]x\n", {" x"}, {10000}},
        WideCase{"BlanksBeforeTheFirstTag", " \t[00:01.00]a\n\x81\x40[00:02.00]b\n", {"a", "b"},
                 {1000, 2000}},
        WideCase{"IdeographicSpaceInUtf8", "\xE3\x80\x80[00:01.00]a\n\x81\x40[00:02.00]b\n", {"a"},
                 {1000}, ByteEncoding::Utf8},
        WideCase{"IdeographicSpaceInGbk", "\xA1\xA1[00:01.00]a\n\x81\x40[00:02.00]b\n", {"a"}, {1000},
                 ByteEncoding::Gbk},
        WideCase{"LinesEndAtCrLfLfAndALoneCr", "[00:01.00]a\r[00:02.00]b\r\n[00:03.00]c\n\r[00:04]d\r",
                 {"a", "b", "c", "d"}, {1000, 2000, 3000, 4000}},
        WideCase{"WordTagsAreRemovedAndBlanksStay",
                 "[00:01.00]<00:01.00>He<00:01.50>llo <1:02.5> x<ab><00:1.00><00:123>\n",
                 {"Hello  x<ab><00:123>"}, {1000}},
        WideCase{"OffsetShiftsBackAndStopsAtZero", "[offset:+250]\n[00:01.00]a\n[00:00.10]b\n",
                 {"b", "a"}, {0, 750}},
        WideCase{"NegativeOffsetInAnyCaseWithBlanks", "[OffSet: -1000 ]\n[00:01.00]a\n", {"a"}, {2000}},
        WideCase{"OnlyTheFirstOffsetCounts", "[00:05.00]a\n[offset:100]\n[offset:900]\n", {"a"}, {4900}},
        WideCase{"OffsetLinesHoldingAnythingElseAreIgnored",
                 "[offset:abc]\n[offset:]\n[offset:10]x\n[offset:1 0]\n[offset:+-5]\n[00:01.00]a\n",
                 {"a"}, {1000}},
        WideCase{"HugeOffsetsHoldTheTimesInRange",
                 "[offset:-99999999999999999999]\n[00:01.00]a\n", {"a"}, {INT32_MAX}},
        WideCase{"InformationNegativeAndUntaggedLinesAreDropped",
                 "[ti:T]\n[ar:A]\n[length:03:00]\n[00:-03.00]x\nplain\n\n[00:01.00]a\n", {"a"}, {1000}},
        WideCase{"EqualTimesKeepTheFileOrder", "[00:02.00]b\n[00:01.00]a1\n[00:01.00]a2\n",
                 {"a1", "a2", "b"}, {1000, 1000, 2000}},
        WideCase{"RunsOfAnyOrderMergeStably",
                 "[00:03]c1\n[00:01]a1\n[00:03]c2\n[00:02]b1\n[00:01]a2\n[00:00.5]z\n[00:01]a3\n",
                 {"z", "a1", "a2", "a3", "b1", "c1", "c2"}, {500, 1000, 1000, 1000, 2000, 3000, 3000}},
        WideCase{"AFewRunsOfLongerTimesMergeStably",
                 "[01:00]c1\n[00:10]a1\n[01:00]c2\n[00:10]a2\n[00:30]b1\n",
                 {"a1", "a2", "b1", "c1", "c2"}, {10000, 10000, 30000, 60000, 60000}},
        WideCase{"ALineShowsUpToItsZeroByte", "[00:01.00]a\0b\n"s, {"a"}, {1000}},
        WideCase{"AByteOrderMarkStartingALineIsABlankInUtf8",
                 "[ti:x]\n\xEF\xBB\xBF[00:01.00]a\n \xEF\xBB\xBF\xE3\x80\x80[00:02.00]\xEF\xBB\xBF" "b\n",
                 {"a", "\xEF\xBB\xBF" "b"}, {1000, 2000}, ByteEncoding::Utf8},
        WideCase{"AByteOrderMarkStartingALineIsABlankInCp932", "\xEF\xBB\xBF\x81\x40[00:01.00]a\n", {"a"},
                 {1000}},
        WideCase{"AByteOrderMarkStartingALineIsABlankInGbk", "\xEF\xBB\xBF\xA1\xA1[00:01.00]a\n", {"a"},
                 {1000}, ByteEncoding::Gbk},
        WideCase{"DoubledBracketsAndBlanksBeforeTheClosingOne",
                 "[[00:12.00]]a\n[00:08.78 ]b\n[[00:01.5\t]][[00:03]]c\n[[00:04.00]d\n[00:05.00]]e\n"
                 "[ 00:06.00]f\n[[00:07.00]]]g\n",
                 {"c", "c", "]e", "]g", "b", "a"}, {1500, 3000, 5000, 7000, 8780, 12000}},
        WideCase{"OneOrTwoSecondDigitsAndOneToSixFractionDigitsCutToTheMillisecond",
                 "[00:9.75]a\n[08:5.88]b\n[01:36.770004]c\n[00:01.7]d\n[00:02.7709]e\n[00:03.12345]f\n"
                 "[00:04:999999]g\n[0:5]h\n",
                 {"d", "e", "f", "g", "h", "a", "c", "b"}, {1700, 2770, 3123, 4999, 5000, 9750, 96770, 485880}},
        WideCase{"TimeMarksInTheTextAreRemovedAsWordTagsAre",
                 "[00:01.276]A[00:01.300]B{00:01.50}C <00:02.00>D{0:3.5}[00:04.123456]\n"
                 "[00:05.00]x[ab]{y}[00:]{00:02.00 }[[00:03.00]]\n",
                 {"ABC D", "x[ab]{y}[00:]{00:02.00 }[]"}, {1276, 5000}},
        // "\x81[" is the long vowel mark of code page 932, "\xB0[" a GBK character.
        WideCase{"ATrailByteOpensNoMarkInCp932", "[00:01.00]\x81[00:02.00]x\x81[[00:03.00]y\n",
                 {"\x81[00:02.00]x\x81[y"}, {1000}},
        WideCase{"ATrailByteOpensNoMarkInGbk", "[00:01.00]\xB0[00:02.00]x\xB0{{00:03.00}y\n",
                 {"\xB0[00:02.00]x\xB0{y"}, {1000}, ByteEncoding::Gbk},
        // Tags of five bytes, the shortest, as many as the line holds.
        WideCase{"ALineOfTheShortestTags", "[0:1][0:2][0:3][0:4][0:5][0:6][0:7][0:8][0:9][1:0][1:1][1:2]x",
                 Lines(12, "x"), {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 60000, 61000, 62000}},
        WideCase{"TheSameBytesInUtf8AreAMark", "[00:01.00]\xC3\xA9[00:02.00]x\n", {"\xC3\xA9x"}, {1000},
                 ByteEncoding::Utf8}),
    CaseName());

// A plain file's lines end at a lone CR too; their tags and time marks stay as they are.
TEST(WideReading, EndsPlainLinesAtEveryLineEndAndLeavesTheirTags) {
    const std::string file = "[00:01.00]a\rb\n<00:01.00>c\n";
    const LyricsText lyrics = BuildWide(LyricsKind::Plain, ByteEncoding::Ansi, file);
    EXPECT_EQ((Lines{"[00:01.00]a", "b", "<00:01.00>c"}), ShownLines(lyrics));
    EXPECT_TRUE(lyrics.times.empty());
}

TEST(WideReading, AnEmptyOrUntimedFileHoldsTheEndMarkerAlone) {
    for (const std::string& file : {""s, "\r\r\n\n"s, "[offset:100]\n"s, "[ti:x]\n\n\xEF\xBB\xBF[ar:y]\r\n"s}) {
        const LyricsText lyrics = BuildWide(LyricsKind::Timed, ByteEncoding::Ansi, file);
        EXPECT_TRUE(lyrics.lineStarts.empty()) << file;
        EXPECT_EQ(Times{kEndMarkerMs}, lyrics.times) << file;
    }
}

// Shown as a .txt is, but for the information tags and with the wide reading's line
// ends; a line that looks like a timed line but is none stays as it is.
TEST(WideReading, ShowsAFileWithoutATimedLineAsPlainTextWithoutItsInformationTags) {
    const std::string file =
        "[ti:T]\r\n[ar:A]\n\xEF\xBB\xBF[al:B]\r\n\t[by:C]\nfirst <00:01.00>line\r\n\r\n[Chorus]\r"
        "[00:-03.00]x [00:01.00]\n[offset:100]\n[ti: \xEF\xBB\xBF" "last";
    const LyricsText lyrics = BuildWide(LyricsKind::Timed, ByteEncoding::Utf8, file);
    EXPECT_EQ(LyricsKind::Plain, lyrics.kind);
    EXPECT_EQ((Lines{"first <00:01.00>line", "", "[Chorus]", "[00:-03.00]x [00:01.00]"}), ShownLines(lyrics));
    EXPECT_TRUE(lyrics.times.empty());
}

// The stand-in converter: code page 932 has no byte FD to FF, GBK no FF.
TEST(WideReading, TakesAnsiBytesThatOnlyGbkHoldsAsGbk) {
    auto choose = [](const std::string& bytes, TagReading reading) {
        return ChooseTextEncoding(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                  false, reading, kWideningConverter);
    };
    EXPECT_EQ(TextEncoding::Gbk, choose("[00:01.00]\xC4\xE3\xBA\xC3\xFE\n", TagReading::Wide));
    EXPECT_EQ(TextEncoding::Ansi, choose("[00:01.00]\xC4\xE3\xBA\xC3\xFE\n", TagReading::Strict));
    EXPECT_EQ(TextEncoding::Ansi, choose("[00:01.00]\x82\xA0\n", TagReading::Wide));
    EXPECT_EQ(TextEncoding::Ansi, choose("\xFF\xFF", TagReading::Wide)) << "valid in neither";
    EXPECT_EQ(TextEncoding::Utf8, choose("\xE3\x81\x82", TagReading::Wide));
}

// Files sorted against the standard stable sort. With `runs` at 0, every line's time is
// drawn anew: many short ordered runs, as real files never are; times of few and of many
// digits, equal times, and offsets that move the times past a power of two or hold many
// of them at zero. With `runs` set, the lines come in that many ordered runs, each
// drawn up to the latest time, as in a file whose times wrap; every run also holds the
// edge times below, so that equal times fall in different runs and, where the latest
// time is a power of two, it and its half begin a slice of the sort.
struct ShuffledCase {
    const char* name;
    int32_t latestTimeMs;  // the tags' times are multiples of `stepMs` up to it
    int64_t offsetMs;
    int runs = 0;
    int lines = 500;
    int32_t stepMs = 10;
    int32_t drawnUpToMs = 0;  // how far the drawn times reach; 0: the latest time
};

// The times of the case's lines in file order.
Times ShuffledFileTimes(const ShuffledCase& c) {
    uint32_t random = 12345;
    auto draw = [&random, &c] {
        random = random * 1103515245 + 12345;
        const int32_t upTo = c.drawnUpToMs ? c.drawnUpToMs : c.latestTimeMs;
        return static_cast<int32_t>((random >> 8) % (upTo / c.stepMs + 1)) * c.stepMs;
    };
    Times times;
    if (c.runs == 0) {
        for (int line = 0; line < c.lines; ++line) times.push_back(draw());
        return times;
    }
    const int32_t half = c.latestTimeMs / 2;
    for (int run = 0; run < c.runs; ++run) {
        Times runTimes = {0, half - 1, half, half + 1, c.latestTimeMs};
        while (runTimes.size() < static_cast<size_t>(c.lines / c.runs)) runTimes.push_back(draw());
        std::sort(runTimes.begin(), runTimes.end());
        times.insert(times.end(), runTimes.begin(), runTimes.end());
    }
    return times;
}

class ShuffledTimes : public testing::TestWithParam<ShuffledCase> {};

TEST_P(ShuffledTimes, AreShownInTheOrderOfTheTimesAndEqualTimesInFileOrder) {
    const ShuffledCase& c = GetParam();
    std::string file = c.offsetMs ? "[offset:" + std::to_string(c.offsetMs) + "]\n" : "";
    std::vector<std::pair<int32_t, std::string>> expected;
    int line = 0;
    for (const int32_t time : ShuffledFileTimes(c)) {
        char tag[32];
        snprintf(tag, sizeof tag, "[%d:%02d.%03d]", time / 60000, time / 1000 % 60, time % 1000);
        const std::string text = "line " + std::to_string(line++);
        file += tag + text + "\n";
        expected.push_back({ShiftedTime(time, c.offsetMs), text});
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Lines lines;
    Times times;
    for (const auto& [time, text] : expected) {
        times.push_back(time);
        lines.push_back(text);
    }
    times.push_back(kEndMarkerMs);
    const LyricsText lyrics = BuildWide(LyricsKind::Timed, ByteEncoding::Ansi, file);
    EXPECT_EQ(lines, ShownLines(lyrics));
    EXPECT_EQ(times, lyrics.times);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ShuffledTimes,
    testing::Values(ShuffledCase{"ManyEqualTimes", 990, 0}, ShuffledCase{"TimesUpToTenSeconds", 10000, 0},
                    ShuffledCase{"TimesUpToAnHour", 3600000, 0},
                    ShuffledCase{"TimesUpTo999Minutes", 59999990, 0},
                    ShuffledCase{"AnOffsetMovingTimesPastTwoToThe24", 4000, -20000000},
                    ShuffledCase{"AnOffsetHoldingManyTimesAtZero", 10000, 6000},
                    ShuffledCase{"ManyRunsOfManyLines", 3600000, 0, 0, 20000},
                    // Few runs of many lines, as in a file whose times wrap: each bucket
                    // of times takes entries from several runs.
                    ShuffledCase{"ThirteenRunsOfAHundredMinutes", 6000000, 0, 13, 26000},
                    ShuffledCase{"FiveRunsOfMillisecondTimes", 1 << 20, 0, 5, 20000, 1},
                    ShuffledCase{"FiveRunsSharingManyTimes", 1 << 20, 0, 5, 20000, 64},
                    ShuffledCase{"RunsOfTheSameFewTimes", 1 << 12, 0, 5, 2000, 1 << 10},
                    ShuffledCase{"RunsCrowdedBelowOneLateTime", 1 << 20, 0, 8, 8000, 1, 2000},
                    ShuffledCase{"RunsMovedByAnOffset", 600000, 250, 6, 12000}),
    CaseName());

}  // namespace
