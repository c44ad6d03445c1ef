#include "lyrics/lyrics_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "lyrics/timed_line.h"
#include "tests/support/widening_converter.h"
#include "tests/support/named_cases.h"

using namespace std::string_literals;

namespace {

using test_support::operator<<;
using test_support::CaseName;

using Lines = std::vector<std::string>;
using Times = std::vector<int32_t>;

// Copies by length, so zero bytes inside the text survive, which the UTF-16 cases need; the
// string's own terminator is not copied.
std::vector<char> Bytes(const std::string& text) { return std::vector<char>(text.begin(), text.end()); }

SourceText Ansi(const std::string& file) { return {ByteEncoding::Ansi, Bytes(file)}; }

LyricsText Build(LyricsKind kind, const std::string& file) {
    LyricsText lyrics;
    BuildLyricsText(kind, TagReading::Strict, Ansi(file), &lyrics);
    return lyrics;
}

// Each shown line as the list box takes it from the hand-off: a zero-terminated text,
// read back as the bytes the stand-in converter widened.
Lines ShownLines(const LyricsText& lyrics) { return HandedOverLines(lyrics); }

// Tag lines without a time, blank lines and untimed lines are dropped and leave no entry in the
// times. The rest keep the file's order, here 30, 20 and 10 seconds, because nothing sorts them. A
// tag without a fraction, [00:10], gives 10000, and the last line counts although no line feed
// ends it.
TEST(TimedLyrics, KeepsAcceptedLinesInFileOrderWithoutTheirCarriageReturns) {
    const LyricsText lyrics = Build(LyricsKind::Timed,
                                    "[ti:Title]\r\n"
                                    "[00:30.00]third\r\n"
                                    "\r\n"
                                    "[00:20.00]second\r\n"
                                    "not timed\r\n"
                                    "[00:10]first");
    EXPECT_EQ((Lines{"third", "second", "first"}), ShownLines(lyrics));
    // The times are one longer than the lines: the end marker follows the last line's time.
    EXPECT_EQ((Times{30000, 20000, 10000, kEndMarkerMs}), lyrics.times);
}

TEST(TimedLyrics, WithoutAcceptedLinesHoldsTheEndMarkerAlone) {
    // In the second file the three mark bytes stand before the tag, so the tag is not at the start
    // of its line and the line is not accepted.
    for (const std::string file : {""s, "\xEF\xBB\xBF[00:01.00]after a mark\r\nplain\r\n"s, "\n\n"s}) {
        const LyricsText lyrics = Build(LyricsKind::Timed, file);
        EXPECT_TRUE(lyrics.lineStarts.empty()) << '"' << file << '"';
        EXPECT_EQ(Times{kEndMarkerMs}, lyrics.times) << '"' << file << '"';
    }
}

// The room for the lines is judged from the text's first 64 KiB: short lines after long
// ones outgrow it, and every one of them is still kept with its time.
TEST(TimedLyrics, KeepsEveryLineWhenLaterLinesAreShorterThanTheFirstOnes) {
    std::string file;
    while (file.size() < kLineFeedSampleBytes) file += "[00:01.00]" + std::string(200, 'a') + "\n";
    const size_t longLines = std::count(file.begin(), file.end(), '\n');
    for (int line = 0; line < 100000; ++line) file += "[00:02.00]b\n";
    const LyricsText lyrics = Build(LyricsKind::Timed, file);
    ASSERT_EQ(longLines + 100000, lyrics.lineStarts.size());
    ASSERT_EQ(longLines + 100001, lyrics.times.size());
    EXPECT_EQ(1000, lyrics.times[longLines - 1]);
    EXPECT_EQ(2000, lyrics.times[longLines + 99999]);
    EXPECT_EQ("b", ShownLines(lyrics).back());
}

TEST(TimedLyrics, ShowsTheTextAfterTheTagByteForByte) {
    // Only the first tag is taken as the time, so the second one remains as text. A tag with
    // nothing after it is still a line, empty and timed at 11000, and the blanks in front of the
    // last text are kept.
    const LyricsText lyrics =
        Build(LyricsKind::Timed, "[00:10.00][00:20.00]La\n[00:11]\n[00:12.00]  \x95\x5C\r\n");
    EXPECT_EQ((Lines{"[00:20.00]La", "", "  \x95\x5C"}), ShownLines(lyrics));
    EXPECT_EQ((Times{10000, 11000, 12000, kEndMarkerMs}), lyrics.times);
}

struct PlainCase {
    const char* name;
    std::string file;
    Lines lines;
};

class PlainLyrics : public testing::TestWithParam<PlainCase> {};

// Every line as a text-mode stream reads it, shown unchanged; no times.
TEST_P(PlainLyrics, ShowsEveryLineAsItIs) {
    const LyricsText lyrics = Build(LyricsKind::Plain, GetParam().file);
    EXPECT_EQ(GetParam().lines, ShownLines(lyrics));
    EXPECT_TRUE(lyrics.times.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlainLyrics,
    testing::Values(
        PlainCase{"Empty", "", {}},
        PlainCase{"CrLfWithTagsAndEmptyLines", "[00:01.00]a\r\n\r\nb\r\n", {"[00:01.00]a", "", "b"}},
        PlainCase{"LastLineWithoutLineFeed", "a\nb", {"a", "b"}},
        PlainCase{"FinalLineFeedAddsNoLine", "a\n", {"a"}},
        PlainCase{"LoneCrStaysInLine", "a\rb\n", {"a\rb"}},
        PlainCase{"CrAtEndWithoutLineFeedStays", "a\r", {"a\r"}},
        PlainCase{"OnlyTheCrBeforeLfGoes", "a\r\r\n", {"a\r"}},
        PlainCase{"ZeroByteCutsTheShownLine", "a"s + '\0' + "b\nc", {"a", "c"}},
        PlainCase{"MarkStaysInFrontOfTheFirstLine", "\xEF\xBB\xBFx\n", {"\xEF\xBB\xBFx"}}),
    CaseName());

// The wide reading ends a plain line at a lone CR too; the rest is the strict reading's.
TEST(PlainLyrics, WideReadingEndsLinesAtEveryLineEnd) {
    const std::pair<std::string, Lines> cases[] = {
        {"a\rb\n", {"a", "b"}},     {"a\r", {"a"}},          {"a\r\r\n", {"a", ""}},
        {"a\r\rb", {"a", "", "b"}}, {"a\r\nb\nc", {"a", "b", "c"}}, {"", {}},
        {"a"s + '\0' + "b\rc", {"a", "c"}},
    };
    for (const auto& [file, lines] : cases) {
        LyricsText lyrics;
        LyricsVerdicts verdicts;
        BuildLyricsText(LyricsKind::Plain, TagReading::Wide, Ansi(file), &lyrics, &verdicts);
        EXPECT_EQ(lines, ShownLines(lyrics)) << '"' << file << '"';
        EXPECT_TRUE(lyrics.times.empty());
        EXPECT_EQ(lines.size(), verdicts.lines.size()) << '"' << file << '"';
    }
    LyricsText bounded;
    BuildLyricsText(LyricsKind::Plain, TagReading::Wide, Ansi(std::string(kMaxListLines, '\r') + "past\ragain"),
                    &bounded);
    EXPECT_EQ(kMaxListLines, bounded.lineStarts.size());
    EXPECT_EQ(2u, bounded.cutLines);
}

TEST(NoLyrics, ShowsNothingAndHasNoTimes) {
    const LyricsText lyrics = Build(LyricsKind::None, "[00:01.00]a\n");
    EXPECT_EQ(LyricsKind::None, lyrics.kind);
    EXPECT_TRUE(lyrics.lineStarts.empty());
    EXPECT_TRUE(lyrics.times.empty());
}

// A value built again starts from nothing.
TEST(TimedLyrics, BuildingAgainReplacesTheOldValue) {
    LyricsText lyrics;
    BuildLyricsText(LyricsKind::Timed, TagReading::Strict, Ansi("[00:01]a\n[00:02]b\n"), &lyrics);
    BuildLyricsText(LyricsKind::Plain, TagReading::Strict, Ansi("c\n"), &lyrics);
    EXPECT_EQ(Lines{"c"}, ShownLines(lyrics));
    EXPECT_TRUE(lyrics.times.empty());
}

TEST(TextEncoding, FollowsTheBigEndianMarkThenTheSystemTestThenUtf8ThenAnsi) {
    const std::string utf8 = "\xE3\x81\x82\n", cp932 = "\x82\xA0\n", ascii = "abc\n";
    auto choose = [](const std::string& bytes, bool isTextUnicode) {
        return ChooseTextEncoding(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                  isTextUnicode, TagReading::Strict, kWideningConverter);
    };
    EXPECT_EQ(TextEncoding::Utf16BigEndian, choose("\xFE\xFF\0a"s, false));
    EXPECT_EQ(TextEncoding::Utf16BigEndian, choose("\xFE\xFF\0a"s, true));
    // The literal is split because a hex escape takes every hex digit that follows: in one piece,
    // the letter a would be read as part of the FE escape.
    EXPECT_EQ(TextEncoding::Utf16, choose("\xFF\xFE" "a\0"s, true));
    // A positive system test wins even over well-formed UTF-8.
    EXPECT_EQ(TextEncoding::Utf16, choose(utf8, true));
    EXPECT_EQ(TextEncoding::Utf8, choose(utf8, false));
    // The mark alone makes plain ASCII count as UTF-8; without it the same letters are taken as
    // ANSI.
    EXPECT_EQ(TextEncoding::Utf8, choose("\xEF\xBB\xBF" + ascii, false));
    EXPECT_EQ(TextEncoding::Ansi, choose(cp932, false));
    EXPECT_EQ(TextEncoding::Ansi, choose(ascii, false));
    EXPECT_EQ(TextEncoding::Ansi, choose("", false));
}

// Where the system's code page is not 932, the wide reading goes by the bytes; the strict
// one keeps the system's code page. Western text has no characters of two bytes, so a
// mark after an accented letter is still one.
TEST(TextEncoding, WideReadingOnAWesternSystemGoesByTheBytes) {
    constexpr WideConverter western = {WidenEachByte, LacksBytesFrom, 1252};
    const struct {
        std::string bytes;
        TextEncoding wide;
    } cases[] = {
        {"\x8d\xf7\x82\xaa\x8d\xe7\x82\xad\n", TextEncoding::ShiftJis},
        {"\xc4\xe3\xba\xc3\xd6\xd0\xb9\xfa\n", TextEncoding::Gbk},
        {"\xc7" "a va, Gr\xfc\xdf" "e\n", TextEncoding::Western},
        {"abc\n", TextEncoding::Ansi},
    };
    for (const auto& c : cases) {
        const unsigned char* data = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(c.wide, ChooseTextEncoding(data, c.bytes.size(), false, TagReading::Wide, western)) << c.bytes;
        EXPECT_EQ(TextEncoding::Ansi, ChooseTextEncoding(data, c.bytes.size(), false, TagReading::Strict, western));
        EXPECT_EQ(TextEncoding::Ansi, ChooseTextEncoding(data, c.bytes.size(), false, TagReading::Strict,
                                                         kWideningConverter));
    }
    LyricsText lyrics;
    ReadLyricsText(LyricsKind::Timed, TagReading::Wide, TextEncoding::Western,
                   Bytes("[00:01.00]\xe9t\xe9<00:02.00>\xe0 x\n"), &lyrics);
    EXPECT_EQ(std::vector<std::string>{"\xe9t\xe9\xe0 x"}, HandedOverLines(lyrics));
}

// Stand-ins for the system's conversions: they show what they were given.
std::string lastInput;
// The count is in two-byte units, so twice as many bytes are kept. The fixed answer w shows which
// converter ran; the UTF-8 one answers 8.
bool RecordUtf16(const char* units, size_t unitCount, std::vector<char>* ansi) {
    lastInput.assign(units, unitCount * 2);
    ansi->assign({'w'});
    return true;
}
bool RecordUtf8(const char* bytes, size_t size, std::vector<char>* ansi) {
    lastInput.assign(bytes, size);
    ansi->assign({'8'});
    return true;
}
// Leaves a byte in the output before failing, so a caller that used the output despite the failure
// would be noticed.
bool Refuse(const char*, size_t, std::vector<char>* ansi) {
    ansi->assign({'x'});
    return false;
}
constexpr AnsiConverters kRecording = {RecordUtf16, RecordUtf8};

struct ConversionCase {
    const char* name;
    TextEncoding encoding;
    std::string file;
    std::string converterInput;  // what the system's conversion is given
    std::string text;            // the ANSI text
};

class Conversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, GivesTheSystemTheTextWithoutItsMark) {
    // This text stays if no converter runs, which tells that apart from a call with empty input.
    // It is set for each case, since the string outlives the test.
    lastInput = "(not called)";
    const std::vector<char> ansi = ConvertToAnsiText(Bytes(GetParam().file), GetParam().encoding, kRecording);
    EXPECT_EQ(GetParam().converterInput, lastInput);
    EXPECT_EQ(GetParam().text, std::string(ansi.begin(), ansi.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, Conversion,
    testing::Values(
        ConversionCase{"AnsiAsItIs", TextEncoding::Ansi, "\x82\xA0\r\n", "(not called)", "\x82\xA0\r\n"},
        ConversionCase{"Utf16LittleEndianMark", TextEncoding::Utf16, "\xFF\xFE" "a\0b\0"s, "a\0b\0"s, "w"},
        ConversionCase{"Utf16BigEndianInUnitOrder", TextEncoding::Utf16BigEndian,
                       "\xFE\xFF\0a\x30\x42"s, "a\0\x42\x30"s, "w"},
        ConversionCase{"Utf16WithoutMark", TextEncoding::Utf16, "a\0b\0"s, "a\0b\0"s, "w"},
        ConversionCase{"Utf16OddLastByteDropped", TextEncoding::Utf16, "\xFF\xFE" "a\0b"s, "a\0"s, "w"},
        ConversionCase{"Utf16MarkAlone", TextEncoding::Utf16, "\xFF\xFE", "(not called)", ""},
        ConversionCase{"Utf8Mark", TextEncoding::Utf8, "\xEF\xBB\xBF\xE3\x81\x82", "\xE3\x81\x82", "8"},
        ConversionCase{"Utf8WithoutMark", TextEncoding::Utf8, "\xE3\x81\x82", "\xE3\x81\x82", "8"}),
    CaseName());

TEST(Conversion, ThatFailsGivesAnEmptyText) {
    const AnsiConverters refusing = {Refuse, Refuse};
    EXPECT_TRUE(ConvertToAnsiText(Bytes("\xFF\xFE" "a\0"s), TextEncoding::Utf16, refusing).empty());
    EXPECT_TRUE(ConvertToAnsiText(Bytes("\xE3\x81\x82"), TextEncoding::Utf8, refusing).empty());
}

// UTF-16 reaches the builder as UTF-8, every character kept.
struct DecodeCase {
    const char* name;
    TextEncoding encoding;
    std::string file;
    std::string bytes;  // what the builder cuts
};

class Decoding : public testing::TestWithParam<DecodeCase> {};

// UTF-16 bytes can look like ASCII inside a character, as the 5C in U+D55C does; in UTF-8 every
// byte of such a character is 0x80 or above, so a byte-wise search for tags and line ends cannot
// hit one. A surrogate pair joins into one character: D83D DE00 is 10000 + (3D << 10) + 200 =
// 1F600 in hex, written as F0 9F 98 80.
TEST_P(Decoding, GivesTheBuilderBytesInWhichAsciiStaysAscii) {
    const SourceText source = DecodeLyricsBytes(Bytes(GetParam().file), GetParam().encoding);
    EXPECT_EQ(GetParam().encoding == TextEncoding::Ansi ? ByteEncoding::Ansi : ByteEncoding::Utf8,
              source.encoding);
    EXPECT_EQ(GetParam().bytes, std::string(source.bytes.begin(), source.bytes.end()));
}

// あ U+3042, 한 U+D55C, 😀 U+1F600 (a surrogate pair), an unpaired surrogate.
INSTANTIATE_TEST_SUITE_P(
    Files, Decoding,
    testing::Values(
        DecodeCase{"AnsiAsItIs", TextEncoding::Ansi, "\x82\xA0\r\n", "\x82\xA0\r\n"},
        DecodeCase{"Utf8WithoutItsMark", TextEncoding::Utf8, "\xEF\xBB\xBF\xE3\x81\x82", "\xE3\x81\x82"},
        DecodeCase{"Utf16LittleEndian", TextEncoding::Utf16,
                   "\xFF\xFE[\0\x42\x30\x5C\xD5\x3D\xD8\x00\xDE\n\0"s,
                   "[\xE3\x81\x82\xED\x95\x9C\xF0\x9F\x98\x80\n"},
        DecodeCase{"Utf16BigEndian", TextEncoding::Utf16BigEndian,
                   "\xFE\xFF\0[\x30\x42\xD5\x5C\xD8\x3D\xDE\x00\0\n"s,
                   "[\xE3\x81\x82\xED\x95\x9C\xF0\x9F\x98\x80\n"},
        DecodeCase{"Utf16WithoutMarkOddByteDropped", TextEncoding::Utf16, "a\0b"s, "a"},
        DecodeCase{"UnpairedSurrogatesReplaced", TextEncoding::Utf16,
                   "\xFF\xFE\x3D\xD8" "a\0\x00\xDE"s, "\xEF\xBF\xBD" "a\xEF\xBF\xBD"}),
    CaseName());

// The hand-off gives the converter each shown line alone, without its tag or line end,
// once, in the order of the list.
std::string converterInput;
size_t RecordAndWiden(ByteEncoding encoding, const char* bytes, size_t size, char16_t* units) {
    converterInput += std::string(encoding == ByteEncoding::Utf8 ? "8:" : "a:") + std::string(bytes, size) + "|";
    return WidenEachByte(encoding, bytes, size, units);
}

void Ignore(void*, size_t, const char16_t*) {}

TEST(HandOff, ConvertsEachShownLineOnceInItsEncoding) {
    LyricsText lyrics;
    BuildLyricsText(LyricsKind::Timed, TagReading::Strict,
                    {ByteEncoding::Utf8, Bytes("[00:01]\xE3\x81\x82\r\nx\n[00:02]\n[00:03]b")}, &lyrics);
    converterInput.clear();
    HandOverLines(lyrics, {RecordAndWiden, LacksBytesFrom}, Ignore, nullptr);
    EXPECT_EQ("8:\xE3\x81\x82|8:b|", converterInput) << "an empty line needs no conversion";
    // The empty line is handed over all the same, between the two converted ones; the untagged x
    // is not.
    EXPECT_EQ((Lines{"\xE3\x81\x82", "", "b"}), ShownLines(lyrics));
}

// --- The list's bounds -------------------------------------------------------------------

std::string RepeatedLines(const std::string& line, size_t count) {
    std::string text;
    text.reserve(line.size() * count);
    for (size_t i = 0; i < count; ++i) text += line;
    return text;
}

struct BoundCase {
    const char* name;
    LyricsKind kind;
    TagReading reading;
    std::string (*file)();  // made by the test that needs it, not by every test program's start
    size_t shown, cut;
    std::string lastShown;
    int32_t firstTime;  // timed lyrics: the first shown line's
};

class ListBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(ListBounds, KeepTheFirstLinesAndCountTheRest) {
    const BoundCase& c = GetParam();
    LyricsText lyrics;
    BuildLyricsText(c.kind, c.reading, Ansi(c.file()), &lyrics);
    EXPECT_EQ(c.shown, lyrics.lineStarts.size());
    EXPECT_EQ(c.cut, lyrics.cutLines);
    if (c.kind == LyricsKind::Timed) {
        ASSERT_EQ(c.shown + 1, lyrics.times.size());
        EXPECT_EQ(c.firstTime, lyrics.times.front());
        EXPECT_EQ(kEndMarkerMs, lyrics.times.back());
    }
    const Lines shown = ShownLines(lyrics);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(c.lastShown, shown.back());
}

// Each line of 600 letters counts as the 500 units it keeps, its mark and one more.
constexpr size_t kLinesWithinTheUnits = kMaxListUnits / 502;
const std::string kCutLetters = std::string(500, 'z') + static_cast<char>(kCutMark & 0xFF);

INSTANTIATE_TEST_SUITE_P(
    Lyrics, ListBounds,
    ::testing::Values(
        BoundCase{"PlainAtTheLineBound", LyricsKind::Plain, TagReading::Strict,
                  [] { return RepeatedLines("x\n", kMaxListLines); }, kMaxListLines, 0, "x", 0},
        BoundCase{"PlainPastTheLineBound", LyricsKind::Plain, TagReading::Strict,
                  [] { return RepeatedLines("x\n", kMaxListLines) + "past\nagain"; }, kMaxListLines, 2, "x", 0},
        BoundCase{"TimedPastTheLineBoundCountsOnlyTimedLines", LyricsKind::Timed, TagReading::Strict,
                  [] { return RepeatedLines("[00:01.00]t\n", kMaxListLines) + "untimed\n[00:02.00]past"; },
                  kMaxListLines, 1, "t", 1000},
        BoundCase{"StrictPastTheUnitsBound", LyricsKind::Timed, TagReading::Strict,
                  [] { return RepeatedLines("[00:01.00]" + std::string(600, 'z') + "\n", kLinesWithinTheUnits + 3); },
                  kLinesWithinTheUnits, 3, kCutLetters, 1000},
        // Lines that all fit by the longest one are taken without a look at each.
        BoundCase{"WideAtTheLineBound", LyricsKind::Timed, TagReading::Wide,
                  [] { return RepeatedLines("[00:01.00]t\n", kMaxListLines); }, kMaxListLines, 0, "t", 1000},
        BoundCase{"WidePastTheLineBound", LyricsKind::Timed, TagReading::Wide,
                  [] { return RepeatedLines("[00:01.00]t\n", kMaxListLines) + "[00:02.00]past"; }, kMaxListLines, 1,
                  "t", 1000},
        BoundCase{"WideAtTheUnitsBound", LyricsKind::Timed, TagReading::Wide,
                  [] { return RepeatedLines("[00:01.00]" + std::string(600, 'z') + "\n", kLinesWithinTheUnits); },
                  kLinesWithinTheUnits, 0, kCutLetters, 1000},
        BoundCase{"WideOneLinePastTheUnitsBound", LyricsKind::Timed, TagReading::Wide,
                  [] { return RepeatedLines("[00:01.00]" + std::string(600, 'z') + "\n", kLinesWithinTheUnits + 1); },
                  kLinesWithinTheUnits, 1, kCutLetters, 1000},
        // The lines of one file line's tags share its text; the latest times are cut.
        BoundCase{"WidePastTheUnitsBoundKeepsTheFirstInTime", LyricsKind::Timed, TagReading::Wide,
                  [] {
                      return RepeatedLines("[00:02.00]", kLinesWithinTheUnits) + std::string(600, 'z') + "\n" +
                             "[00:03.00][00:01.00]" + std::string(600, 'z');
                  },
                  kLinesWithinTheUnits, 2, kCutLetters, 1000}),
    CaseName());

// Each byte a unit, but H and L the halves of a surrogate pair; records the most bytes it
// was given at once.
size_t largestConversion = 0;
size_t WidenWithPairs(ByteEncoding encoding, const char* bytes, size_t size, char16_t* units) {
    largestConversion = std::max(largestConversion, size);
    WidenEachByte(encoding, bytes, size, units);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] == 'H') units[i] = 0xD83D;
        if (bytes[i] == 'L') units[i] = 0xDE00;
    }
    return size;
}

void CollectUnits(void* lines, size_t, const char16_t* line) {
    static_cast<std::vector<std::u16string>*>(lines)->push_back(line);
}

struct CutCase {
    const char* name;
    std::string text;
    std::u16string shown;
};

class LineCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(LineCut, KeepsTheLimitThenTheMarkAndConvertsOnlyWhatItKeeps) {
    const CutCase& c = GetParam();
    LyricsText lyrics;
    BuildLyricsText(LyricsKind::Plain, TagReading::Strict, Ansi(c.text), &lyrics);
    std::vector<std::u16string> shown;
    largestConversion = 0;
    HandOverLines(lyrics, {WidenWithPairs, LacksBytesFrom}, CollectUnits, &shown);
    ASSERT_EQ(1u, shown.size());
    EXPECT_TRUE(c.shown == shown[0]) << "got " << shown[0].size() << " units";
    EXPECT_LE(largestConversion, 4 * kMaxShownLineUnits);
}

const std::u16string kLimitLetters(kMaxShownLineUnits, u'a');

INSTANTIATE_TEST_SUITE_P(
    Lines, LineCut,
    ::testing::Values(
        CutCase{"AtTheLimitIsWhole", std::string(kMaxShownLineUnits, 'a'), kLimitLetters},
        CutCase{"OneOverIsCut", std::string(kMaxShownLineUnits + 1, 'a'), kLimitLetters + kCutMark},
        CutCase{"AMegabyteIsCut", std::string(1 << 20, 'a'), kLimitLetters + kCutMark},
        CutCase{"APairAtTheLimitGoesWhole",
                std::string(kMaxShownLineUnits - 1, 'a') + "HLb",
                std::u16string(kMaxShownLineUnits - 1, u'a') + kCutMark},
        CutCase{"APairBeforeTheLimitStays", std::string(kMaxShownLineUnits - 2, 'a') + "HLb",
                std::u16string(kMaxShownLineUnits - 2, u'a') + u"\xD83D\xDE00" + kCutMark}),
    CaseName());


// --- The pieces the hand-off is done with ------------------------------------------------

// Lines long enough that a piece holds only a few of them and a line's reading spans
// several, each its own text.
std::string LongText(int line) { return std::to_string(line) + std::string(700, 'a' + line % 26); }

std::string TimedLongLines(int count, const std::function<std::string(int)>& tagsOf) {
    std::string file;
    for (int line = 0; line < count; ++line) file += tagsOf(line) + LongText(line) + "\r\n";
    return file;
}

std::string TagAt(int seconds) {
    char tag[16];
    snprintf(tag, sizeof tag, "[%02d:%02d.00]", seconds / 60, seconds % 60);
    return tag;
}

constexpr size_t kFirstPieceEnd = 100, kPieceBytes = 256;

struct SpentCase {
    const char* name;
    LyricsKind kind;
    TagReading reading;
    std::string file;
};

void PrintTo(const SpentCase& c, std::ostream* out) { *out << c.name; }

class SpentPieces : public ::testing::TestWithParam<SpentCase> {};

TEST_P(SpentPieces, CoverTheTextAndAreNeverReadOnceSpent) {
    const SpentCase& c = GetParam();
    LyricsText lyrics;
    BuildLyricsText(c.kind, c.reading, Ansi(c.file), &lyrics);
    const Lines whole = ShownLines(lyrics);
    ASSERT_FALSE(whole.empty());
    const std::vector<SpentPiece> pieces = PlanSpentPieces(lyrics, kFirstPieceEnd, kPieceBytes);
    // The fill spends them as it goes: a piece behind one of a later line would wait for it.
    EXPECT_TRUE(std::is_sorted(pieces.begin(), pieces.end(), [](const SpentPiece& a, const SpentPiece& b) {
        return a.lastLine < b.lastLine;
    }));

    // The pieces cut the whole text at the given ends, each byte in one piece.
    std::vector<SpentPiece> inText = pieces;
    std::sort(inText.begin(), inText.end(), [](const SpentPiece& a, const SpentPiece& b) { return a.begin < b.begin; });
    size_t next = 0;
    for (const SpentPiece& piece : inText) {
        EXPECT_EQ(next, piece.begin);
        EXPECT_EQ(next == 0 ? kFirstPieceEnd : std::min(next + kPieceBytes, lyrics.text.size()), piece.end);
        next = piece.end;
    }
    EXPECT_EQ(lyrics.text.size(), next);

    // Each piece goes with a line whose reading may reach it (what the hand-off reads of a
    // line at most: the bytes of its cut and one more), or with line 0 when none does.
    for (const SpentPiece& piece : pieces) {
        if (piece.lastLine == 0) continue;
        ASSERT_LT(piece.lastLine, lyrics.lineStarts.size());
        const size_t start = lyrics.lineStarts[piece.lastLine];
        EXPECT_LT(start, piece.end) << "piece at " << piece.begin;
        EXPECT_GT(start + 4 * kMaxShownLineUnits + 1, piece.begin) << "piece at " << piece.begin;
    }

    size_t spent = 0;
    EXPECT_EQ(whole, HandedOverLinesSpending(lyrics, pieces, &spent)) << "a line read a piece already spent";
    EXPECT_EQ(pieces.size(), spent) << "pieces left unspent after the last line";
}

INSTANTIATE_TEST_SUITE_P(
    Lyrics, SpentPieces,
    ::testing::Values(
        SpentCase{"StrictInFileOrder", LyricsKind::Timed, TagReading::Strict,
                  TimedLongLines(30, [](int line) { return TagAt(line); })},
        // Times that wrap round, as a file of many lines whose minutes ran out: the list
        // takes the lines in an order that goes back and forth through the text.
        SpentCase{"WideTimesGoingBackAndForth", LyricsKind::Timed, TagReading::Wide,
                  TimedLongLines(30, [](int line) { return TagAt(line * 7 % 30); })},
        SpentCase{"WideLastLineShownFirst", LyricsKind::Timed, TagReading::Wide,
                  TimedLongLines(30, [](int line) { return TagAt(line == 29 ? 0 : line + 1); })},
        // The first file line's text is shown again last, after every other.
        SpentCase{"WideTagsSharingTheirText", LyricsKind::Timed, TagReading::Wide,
                  TimedLongLines(30, [](int line) { return line == 0 ? TagAt(0) + TagAt(99) : TagAt(line); })},
        // Untimed lines between the timed ones are read by no line.
        SpentCase{"StrictWithUntimedLinesBetween", LyricsKind::Timed, TagReading::Strict,
                  TimedLongLines(30, [](int line) { return line % 3 == 0 ? TagAt(line) : ""; })},
        // Lines past the cut are read only as far as the cut needs.
        SpentCase{"PlainLinesPastTheCut", LyricsKind::Plain, TagReading::Strict,
                  RepeatedLines(std::string(5000, 'p') + "\n", 3) + RepeatedLines(std::string(3000, 'q') + "\n", 3)}),
    CaseName());

}  // namespace
