// Word times: the wide reading's word stamps and a syllable frame's entries, as the list
// shows them; where the wipe stands; the groups of lines that share a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lyrics/lyrics_text.h"
#include "lyrics/tag_lyrics.h"
#include "lyrics/timed_line.h"
#include "plugin/line_tracker.h"
#include "tests/support/named_cases.h"
#include "tests/support/widening_converter.h"
#include "window/lit_lines.h"

namespace {

using test_support::operator<<;
using test_support::CaseName;

using Marks = std::vector<std::pair<uint32_t, int32_t>>;  // unit, time

// A shown line as the tests compare it. The text is in bytes, but a mark's unit counts UTF-16
// units of the shown line, so the two part where a character takes more than one byte.
struct LineWords {
    std::string text;
    int32_t time;
    Marks marks;
};

std::vector<LineWords> ShownWords(const LyricsText& lyrics) {
    std::vector<LineWords> lines;
    const std::vector<std::string> texts = HandedOverLines(lyrics);
    std::vector<WordMark> marks;
    for (size_t index = 0; index < texts.size(); ++index) {
        marks.clear();
        ShownLineWords(lyrics, index, &marks);
        Marks pairs;
        for (const WordMark& mark : marks) pairs.push_back({mark.unit, mark.timeMs});
        lines.push_back({texts[index], lyrics.times[index], pairs});
    }
    return lines;
}

// Like PrintTo below, in the namespace of LineWords so that GoogleTest finds it by the argument's
// type.
bool operator==(const LineWords& a, const LineWords& b) {
    return a.text == b.text && a.time == b.time && a.marks == b.marks;
}
// A failed comparison then reads {"a b" at 1000: 0@1000 2@2000} rather than raw bytes.
void PrintTo(const LineWords& line, std::ostream* out) {
    *out << "{\"" << line.text << "\" at " << line.time << ":";
    for (const auto& mark : line.marks) *out << " " << mark.first << "@" << mark.second;
    *out << "}";
}

struct StampCase {
    const char* name;
    std::string file;
    std::vector<LineWords> lines;
    ByteEncoding encoding = ByteEncoding::Ansi;
};

class WordStamps : public testing::TestWithParam<StampCase> {};

// In the first row "When " takes units 0 to 4 and "the " 5 to 8, so the marks stand at 0, 5 and 9;
// the stamp after the last word gives a mark at 14, the length of the line, where that word ends.
// With an offset of 500 both times fall by 500: 10000 to 9500 and 11000 to 10500. A copy of a line
// at 70000 instead of 10000 moves its mark by the same 60000, from 11000 to 71000.
TEST_P(WordStamps, AreTheWordsOfTheLinesAsShown) {
    const StampCase& c = GetParam();
    LyricsText lyrics;
    BuildLyricsText(LyricsKind::Timed, TagReading::Wide, {c.encoding, std::vector<char>(c.file.begin(), c.file.end())},
                    &lyrics);
    EXPECT_EQ(c.lines, ShownWords(lyrics));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, WordStamps,
    testing::Values(
        StampCase{"TheA2FormWithATrailingStamp",
                  "[00:12.00]<00:12.00>When <00:12.40>the <00:12.90>truth<00:13.50>\n",
                  {{"When the truth", 12000, {{0, 12000}, {5, 12400}, {9, 12900}, {14, 13500}}}}},
        StampCase{"WithoutATrailingStampTheLastWordRunsOn", "[00:01.00]<00:01.00>a <00:02.00>b\n[00:03.00]c\n",
                  {{"a b", 1000, {{0, 1000}, {2, 2000}}}, {"c", 3000, {}}}},
        StampCase{"TextBeforeTheFirstStampHasNoMarkOfItsOwn", "[00:01.00]so <00:01.50>long\n",
                  {{"so long", 1000, {{3, 1500}}}}},
        StampCase{"ShortMinutesAndThreeFractionDigits", "[0:01.5]a<0:01.725>b<00:02.9>c\n",
                  {{"abc", 1500, {{1, 1725}, {2, 2900}}}}},
        StampCase{"AMarkInMidLineInSquareOrCurlyBrackets", "[00:01.00]a[00:02.00]b{00:03.00}c\n",
                  {{"abc", 1000, {{1, 2000}, {2, 3000}}}}},
        StampCase{"OneStampPerJapaneseCharacter",
                  "[00:05.00]<00:05.00>\xE6\x98\x9F<00:05.30>\xE3\x81\xAE<00:05.60>\xE3\x81\x86<00:06.00>\n",
                  {{"\xE6\x98\x9F\xE3\x81\xAE\xE3\x81\x86", 5000, {{0, 5000}, {1, 5300}, {2, 5600}, {3, 6000}}}},
                  ByteEncoding::Utf8},
        StampCase{"ACodePage932CharacterIsOneUnit", "[00:01.00]\x89\xcc<00:02.00>\x8e\x8c\n",
                  {{"\x89\xcc\x8e\x8c", 1000, {{1, 2000}}}}},
        StampCase{"ARepeatedLineShiftsItsStampsWithEachCopy", "[00:10.00][01:10.00]la <00:11.00>la\n",
                  {{"la la", 10000, {{3, 11000}}}, {"la la", 70000, {{3, 71000}}}}},
        StampCase{"AStampEarlierThanTheOneBeforeTakesItsTime", "[00:10.00]a<00:12.00>b<00:11.00>c<00:09.00>d\n",
                  {{"abcd", 10000, {{1, 12000}, {2, 12000}, {3, 12000}}}}},
        StampCase{"AStampBeforeTheLineTakesTheLinesTime", "[00:10.00]a<00:08.00>b\n", {{"ab", 10000, {{1, 10000}}}}},
        StampCase{"StampsAtOnePlaceCountTheLast", "[00:01.00]a<00:02.00><00:03.00>b\n",
                  {{"ab", 1000, {{1, 3000}}}}},
        StampCase{"TheOffsetMovesTheStampsWithTheLine", "[offset:500]\n[00:10.00]a<00:11.00>b\n",
                  {{"ab", 9500, {{1, 10500}}}}}),
    CaseName());

TEST(WordStamps, TheStrictReadingKeepsThemAsText) {
    const std::string file = "[00:12.00]<00:12.00>When <00:12.40>the\n";
    LyricsText lyrics;
    BuildLyricsText(LyricsKind::Timed, TagReading::Strict, {ByteEncoding::Ansi, std::vector<char>(file.begin(), file.end())},
                    &lyrics);
    // Only the stamp that opens the line is read as its time; the rest stays in the text, and
    // neither word marks nor grouping by time come of it.
    EXPECT_EQ(std::vector<std::string>{"<00:12.00>When <00:12.40>the"}, HandedOverLines(lyrics));
    EXPECT_TRUE(lyrics.words.empty());
    EXPECT_FALSE(lyrics.groupsEqualTimes);
}

TEST(WordStamps, ASyllableFrameGivesEachSyllableOnItsLineAWordTime) {
    TagLyricsSource source;
    source.field = "SYLT";
    source.synced = true;
    // A newline at the head of an entry starts a line, and that entry's time becomes the line's,
    // with no mark. Each later entry gets a mark at the length so far: "Strang" is 6 units, so
    // "ers" starts at 6, " in" at 9 and " the" at 12.
    source.entries = {{1000, "\nStrang"}, {1500, "ers"}, {2000, " in"}, {2500, " the"}, {3000, " night"},
                      {5000, "\nEx"}, {5600, "chang"}};
    LyricsText lyrics;
    ReadSyncedLyrics(source, TagReading::Strict, &lyrics);
    const std::vector<LineWords> expected = {
        {"Strangers in the night", 1000, {{6, 1500}, {9, 2000}, {12, 2500}, {16, 3000}}},
        {"Exchang", 5000, {{2, 5600}}}};
    EXPECT_EQ(expected, ShownWords(lyrics));
}

// Three words of 10 pixels a unit, "ab cd ef": units 0-2, 3-5, 6-7.
struct SplitCase {
    const char* name;
    Marks marks;
    int64_t position;
    int32_t x;
};

class Wipe : public testing::TestWithParam<SplitCase> {};

TEST_P(Wipe, StandsWhereTheWordsHaveBeenSung) {
    const SplitCase& c = GetParam();
    // The right edge of each of the 8 units, spaces counted, so a word's stretch takes in the
    // space after it: the first runs from 0 to 30.
    const std::vector<int32_t> unitEnds = {10, 20, 30, 40, 50, 60, 70, 80};
    std::vector<WordMark> marks;
    for (const auto& mark : c.marks) marks.push_back({mark.first, mark.second});
    // The line runs from 1000 to the next line's 9000. At 1500 half of the first word's 1000 to
    // 2000 has passed, hence 30 / 2 = 15. The last word, without a trailing mark, has until 9000:
    // at 6000 it is half done, 60 + 20 / 2 = 70. With no marks at all the 80 pixels spread over
    // the whole time, 40 at 5000.
    EXPECT_EQ(c.x, WipeSplitX(marks.data(), marks.size(), unitEnds.data(), unitEnds.size(), 1000, 9000, c.position));
}

const Marks kThreeWords = {{0, 1000}, {3, 2000}, {6, 3000}};
INSTANTIATE_TEST_SUITE_P(
    Times, Wipe,
    testing::Values(SplitCase{"BeforeTheLine", kThreeWords, 500, 0}, SplitCase{"AtTheLinesTime", kThreeWords, 1000, 0},
                    SplitCase{"HalfwayThroughTheFirstWord", kThreeWords, 1500, 15},
                    SplitCase{"AtTheSecondWordsTime", kThreeWords, 2000, 30},
                    SplitCase{"TheLastWordRunsToTheNextLine", kThreeWords, 6000, 70},
                    SplitCase{"AtTheNextLine", kThreeWords, 9000, 80},
                    SplitCase{"ATrailingMarkEndsTheLastWord", {{0, 1000}, {3, 2000}, {6, 3000}, {8, 4000}}, 3500, 70},
                    SplitCase{"PastATrailingMark", {{0, 1000}, {3, 2000}, {6, 3000}, {8, 4000}}, 4000, 80},
                    SplitCase{"TextBeforeTheFirstMarkFromTheLinesTime", {{3, 3000}}, 2000, 15},
                    SplitCase{"NoMarksWipeTheLineToTheNext", {}, 5000, 40},
                    SplitCase{"AWordOfNoTimeIsPassedAtOnce", {{0, 1000}, {3, 2000}, {6, 2000}}, 2000, 60}),
    CaseName());

TEST(Wipe, TheEstimateGoesOnAtMostAFixedTimePastTheReport) {
    EXPECT_EQ(1040, EstimatedPosition(1000, 40));
    // Without the cap, 5000 ms since the report would give 6000.
    EXPECT_EQ(1000 + kMaxEstimateMs, EstimatedPosition(1000, 5000));
    // Half of each channel, rounded down: FF gives 7F, 80 gives 40, 40 gives 20.
    EXPECT_EQ(0x7F4020u, MixColor(0x000000, 0xFF8040, 1, 2));
}

TEST(Companions, AnEmptyOrSlashCompanionShowsNothing) {
    EXPECT_TRUE(IsEmptyCompanion(u"", 0));
    // The length of 4 counts a space, two slashes and the ideographic space U+3000, which is blank
    // here too.
    EXPECT_TRUE(IsEmptyCompanion(u" //\u3000", 4));
    EXPECT_FALSE(IsEmptyCompanion(u"//x", 3));
    EXPECT_FALSE(IsEmptyCompanion(u"ha", 2));
}

// Closes each list of times below and is counted in the size passed to the tracker.
constexpr int32_t M = kEndMarkerMs;

struct GroupReport {
    int64_t position;
    int32_t highlight;  // -1: none
    // After the report: the first line of the group to be lit next.
    int32_t nextLine;
};

struct GroupCase {
    const char* name;
    std::vector<int32_t> times;
    std::vector<GroupReport> reports;
};

class GroupedTracker : public testing::TestWithParam<GroupCase> {};

TEST_P(GroupedTracker, LightsEachGroupAtItsFirstLine) {
    const GroupCase& c = GetParam();
    int32_t nextLine = 0;
    // Before any position in the tables, so the first report is no step back.
    int64_t lastPosition = -1;
    for (const GroupReport& report : c.reports) {
        const TrackerStep step =
            AdvanceGroupedTracker(c.times.data(), c.times.size(), nextLine, lastPosition, report.position,
                                  TrackerRule::LineOfThePosition);  // the wide reading's, where lines group
        EXPECT_EQ(report.highlight, step.highlightLine) << "at position " << report.position;
        EXPECT_EQ(report.nextLine, step.nextLine) << "at position " << report.position;
        nextLine = step.nextLine;
        lastPosition = report.position;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Groups, GroupedTracker,
    testing::Values(
        // Two pairs: 0, 1, 1, 1, then 2, 3, 3, 3 was what the list lit before.
        GroupCase{"APairKeepsTheHighlightOnItsOriginal",
                  {1000, 1000, 2000, 2000, M},
                  {{1000, 0, 2}, {1100, -1, 2}, {1200, -1, 2}, {2000, 2, 4}, {2100, -1, 4}}},
        GroupCase{"OriginalRomajiAndTranslation", {1000, 1000, 1000, 3000, M}, {{1000, 0, 3}, {1100, -1, 3}, {3000, 3, 4}}},
        GroupCase{"ASeekBackIntoAGroupLightsItsFirstLine",
                  {1000, 2000, 2000, 2000, 5000, M},
                  {{1000, 0, 1}, {2000, 1, 4}, {5000, 4, 5}, {2500, -1, 1}, {2600, 1, 4}}},
        GroupCase{"ASeekBeforeTheFirstGroup", {1000, 1000, 2000, M}, {{1000, 0, 2}, {500, -1, 0}, {1200, 0, 2}}},
        GroupCase{"ADuetSharingAStampIsOneGroup", {0, 0, 4000, 4000, M}, {{0, 0, 2}, {4000, 2, 4}, {9000000, -1, 4}}}),
    CaseName());

}  // namespace
