/*
 * Checks which lyrics source of a tag is chosen, what lines and times come out of it, and how the
 * bytes of a synced lyrics field are parsed. Small builders make the sources from literals, table
 * rows pair them with the expected result, and a parameterised body runs each table. The parsing
 * rows go from bytes to entries, the synced rows from entries to lines, and the choice rows from a
 * list of sources to the finished lyrics. Timed lyrics carry one time more than they have lines,
 * because an end marker closes them.
 */
#include "lyrics/tag_lyrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lyrics/timed_line.h"
#include "tests/support/widening_converter.h"
#include "tests/support/named_cases.h"

namespace {

using test_support::operator<<;
using test_support::CaseName;

using Lines = std::vector<std::string>;
using Times = std::vector<int32_t>;

// Does not touch synced and entries, so they keep the values a new TagLyricsSource has. Sylt sets
// those two on top of the result.
TagLyricsSource Text(TagFormat format, const char* field, const char* language, std::string text,
                     TagTextEncoding encoding = TagTextEncoding::Utf8) {
    TagLyricsSource source;
    source.format = format;
    source.field = field;
    source.language = language;
    source.encoding = encoding;
    source.text = std::move(text);
    return source;
}

TagLyricsSource Uslt(const char* language, std::string text) {
    return Text(TagFormat::Id3v2, "USLT", language, std::move(text));
}

// A synced source carries its words in entries, so the text stays empty. The language is fixed to
// jpn, and synced has to be set here because Text does not set it.
TagLyricsSource Sylt(std::vector<SyncedLyricsEntry> entries, TagTextEncoding encoding = TagTextEncoding::Utf8) {
    TagLyricsSource source = Text(TagFormat::Id3v2, "SYLT", "jpn", "", encoding);
    source.synced = true;
    source.entries = std::move(entries);
    return source;
}

struct Chosen {
    int index;
    LyricsKind kind;
    Lines lines;
    Times times;
};

// Joins the returned index and the LyricsText filled through the pointer into one value. The
// braces fill Chosen in the order of its declaration, so its members cannot be reordered without
// changing this line too.
Chosen Choose(const std::vector<TagLyricsSource>& sources, TagReading reading = TagReading::Strict) {
    LyricsText lyrics;
    const int index = ChooseTagLyrics(sources, reading, &lyrics);
    return {index, lyrics.kind, HandedOverLines(lyrics), lyrics.times};
}

// Read as timed text this gives two lines at 1000 and 2000 ms, and so three times with the end
// marker.
const std::string kLrc = "[00:01.00]one\n[00:02.00]two\n";

// The index is a place in sources as the row lists them, counted from 0, and -1 means that no
// source held lyrics. The times themselves are not part of a row; the test checks only how many
// there are.
struct ChoiceCase {
    const char* name;
    std::vector<TagLyricsSource> sources;
    TagReading reading;
    int index;
    LyricsKind kind;
    Lines lines;
};

class TagLyricsChoice : public ::testing::TestWithParam<ChoiceCase> {};

// A row's text that stands for one past the size limit. The 64 MiB text is made when
// the row runs: the rows are made at every start of the test program, and each test
// is a process of its own.
const std::string kOverLimitMark = "[00:01.00]past the size limit";

// Takes the sources by value, so the row itself keeps its short mark and only this copy grows. The
// text made is ten bytes over kMaxLyricsFileBytes, the length of its tag. It starts with a valid
// time tag on purpose: if its size were ignored, it would win as timed text with index 0, and the
// row that expects index 1 would fail.
std::vector<TagLyricsSource> WithTextsOverTheLimit(std::vector<TagLyricsSource> sources) {
    for (TagLyricsSource& source : sources)
        if (source.text == kOverLimitMark) source.text = "[00:01.00]" + std::string(kMaxLyricsFileBytes, 'a');
    return sources;
}

TEST_P(TagLyricsChoice, PicksTheSourceAndReadsItAsAFile) {
    const ChoiceCase& c = GetParam();
    const Chosen chosen = Choose(WithTextsOverTheLimit(c.sources), c.reading);
    EXPECT_EQ(c.index, chosen.index);
    EXPECT_EQ(c.kind, chosen.kind);
    EXPECT_EQ(c.lines, chosen.lines);
    // Plain lyrics must leave the times empty, while timed lyrics need one per line and the end
    // marker: two lines give three times. A row of kind None checks neither.
    if (c.kind == LyricsKind::Plain) EXPECT_TRUE(chosen.times.empty());
    if (c.kind == LyricsKind::Timed) EXPECT_EQ(c.lines.size() + 1, chosen.times.size());
}

// Where several sources compete, the winner stands at index 1, so simply taking the first would
// fail. Together the rows fix the ranking: synced entries come before text with time tags, timed
// text in any language before plain Japanese text, and Japanese before an earlier text in another
// language. Sources without entries, with blank text only or over the size limit are passed over
// and do not end the search.
INSTANTIATE_TEST_SUITE_P(
    Sources, TagLyricsChoice,
    ::testing::Values(
        ChoiceCase{"NothingHoldsLyrics", {}, TagReading::Strict, -1, LyricsKind::None, {}},
        ChoiceCase{"SyltBeforeTimedUslt",
                   {Uslt("jpn", kLrc), Sylt({{500, "synced"}})}, TagReading::Strict, 1, LyricsKind::Timed,
                   {"synced"}},
        ChoiceCase{"SyltWithoutEntriesPassedOver",
                   {Sylt({}), Uslt("eng", "plain\n")}, TagReading::Strict, 1, LyricsKind::Plain, {"plain"}},
        ChoiceCase{"JapaneseUsltBeforeTheFirst",
                   {Uslt("eng", "english\n"), Uslt("jpn", "japanese\n")}, TagReading::Strict, 1,
                   LyricsKind::Plain, {"japanese"}},
        ChoiceCase{"TimedTextBeforePlainJapanese",
                   {Uslt("jpn", "plain\n"), Uslt("eng", kLrc)}, TagReading::Strict, 1, LyricsKind::Timed,
                   {"one", "two"}},
        ChoiceCase{"BlankTextPassedOver",
                   {Uslt("jpn", " \r\n\t\n"), Uslt("eng", "words")}, TagReading::Strict, 1, LyricsKind::Plain,
                   {"words"}},
        ChoiceCase{"OnlyBlankText", {Uslt("jpn", "\n\n")}, TagReading::Strict, -1, LyricsKind::None, {}},
        ChoiceCase{"TextOverTheSizeLimitPassedOver",
                   {Uslt("jpn", kOverLimitMark), Uslt("eng", "small\n")}, TagReading::Strict, 1, LyricsKind::Plain,
                   {"small"}},
        ChoiceCase{"SyncedVorbisTextBeforeLyrics",
                   {Text(TagFormat::Vorbis, "LYRICS", "", "plain\n"),
                    Text(TagFormat::Vorbis, "SYNCEDLYRICS", "", kLrc)},
                   TagReading::Strict, 1, LyricsKind::Timed, {"one", "two"}},
        // Three fraction digits are a time tag only to the wide reading.
        ChoiceCase{"StrictReadingShowsMillisecondTagsAsPlainText",
                   {Uslt("jpn", "[00:01.500]ms\n")}, TagReading::Strict, 0, LyricsKind::Plain,
                   {"[00:01.500]ms"}},
        ChoiceCase{"WideReadingTimesMillisecondTags",
                   {Uslt("jpn", "[00:01.500]ms\n")}, TagReading::Wide, 0, LyricsKind::Timed, {"ms"}},
        // A lone CR ends a line of plain text in the wide reading only.
        ChoiceCase{"LoneCarriageReturnsEndLinesWidely",
                   {Uslt("eng", "Foo\rbar\r\rend\r\n")}, TagReading::Wide, 0, LyricsKind::Plain,
                   {"Foo", "bar", "", "end"}},
        ChoiceCase{"LoneCarriageReturnsStayInTheStrictReading",
                   {Uslt("eng", "Foo\rbar\r\n")}, TagReading::Strict, 0, LyricsKind::Plain, {"Foo\rbar"}}),
    CaseName());

// The times are those of the lines alone; the test adds the end marker before it compares.
struct SyncedCase {
    const char* name;
    std::vector<SyncedLyricsEntry> entries;
    Lines lines;
    Times times;
};

class SyncedLyrics : public ::testing::TestWithParam<SyncedCase> {};

// A frame without entries still counts as timed: it gives no lines, and its times hold the end
// marker alone.
TEST_P(SyncedLyrics, BecomeLinesAtTheirTimes) {
    LyricsText lyrics;
    ReadSyncedLyrics(Sylt(GetParam().entries), TagReading::Strict, &lyrics);
    EXPECT_EQ(LyricsKind::Timed, lyrics.kind);
    EXPECT_EQ(GetParam().lines, HandedOverLines(lyrics));
    Times times = GetParam().times;
    times.push_back(kEndMarkerMs);
    EXPECT_EQ(times, lyrics.times);
}

// If entries begin with line breaks, the others join the line before them, and a line takes the
// time of its first entry: Hel at 1000 and lo at 1200 become Hello at 1000. Without such leading
// breaks each entry is a line, and breaks inside or at its end are dropped. Entries are not sorted
// by time. Entry times are unsigned but line times are signed 32-bit, so 4294967295 is held at
// 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Entries, SyncedLyrics,
    ::testing::Values(
        SyncedCase{"NoLineBreaksEachEntryALine", {{1000, "one"}, {2000, "two"}}, {"one", "two"}, {1000, 2000}},
        SyncedCase{"LineBreaksStartLinesWordsJoinThem",
                   {{1000, "Hel"}, {1200, "lo"}, {2000, "\nwor"}, {2500, "ld"}, {3000, "\r\nend"}},
                   {"Hello", "world", "end"}, {1000, 2000, 3000}},
        SyncedCase{"TrailingAndInnerBreaksDropped", {{1000, "one\r\n"}, {2000, "tw\no\n"}}, {"one", "two"},
                   {1000, 2000}},
        SyncedCase{"EmptyEntriesAreEmptyLines", {{1000, ""}, {2000, "two"}}, {"", "two"}, {1000, 2000}},
        SyncedCase{"FrameOrderKept", {{3000, "late"}, {1000, "early"}}, {"late", "early"}, {3000, 1000}},
        SyncedCase{"TimesBeyondThoseOfALineKeepTheLargest", {{4294967295u, "far"}}, {"far"}, {2147483647}},
        SyncedCase{"NoEntriesNoLines", {}, {}, {}}),
    CaseName());

// Text declared Latin-1 is read by what its bytes read as.
TEST(Latin1TagText, ReadByWhatTheirBytesReadAs) {
    // The encoding is the one the result must be read with, and shown holds its bytes after the
    // call. They differ from the input where a byte order mark is dropped or Latin-1 is rewritten
    // as UTF-8.
    struct Case {
        const char* name;
        std::string bytes;
        TagReading reading;
        ByteEncoding encoding;
        std::string shown;
    };
    // Literals such as "Sch\xE4" "del" are split because a hex escape takes in every hex digit
    // that follows, and d, e and c are such digits.
    const Case cases[] = {
        {"ascii", "plain words", TagReading::Strict, ByteEncoding::Utf8, "plain words"},
        // 君の: kept as the ANSI bytes of a file.
        {"shiftJis", "\x8C\x4E\x82\xCC", TagReading::Strict, ByteEncoding::Ansi, "\x8C\x4E\x82\xCC"},
        {"utf8WithoutMark", "\xE6\xAD\x8C", TagReading::Strict, ByteEncoding::Utf8, "\xE6\xAD\x8C"},
        {"utf8MarkDropped", "\xEF\xBB\xBF\xE6\xAD\x8C", TagReading::Strict, ByteEncoding::Utf8, "\xE6\xAD\x8C"},
        // Not Shift_JIS (FD), but GBK: the wide reading's rule.
        {"gbkWide", "\xFD\xA1", TagReading::Wide, ByteEncoding::Gbk, "\xFD\xA1"},
        {"gbkStrict", "\xFD\xA1", TagReading::Strict, ByteEncoding::Ansi, "\xFD\xA1"},
        // Schädel lächelnd, also valid code page 932: Latin-1, as UTF-8.
        {"latin1German", "Sch\xE4" "del l\xE4" "chelnd", TagReading::Strict, ByteEncoding::Utf8,
         "Sch\xC3\xA4" "del l\xC3\xA4" "chelnd"},
        {"cp1252Quote", "don\x92t \x80", TagReading::Wide, ByteEncoding::Utf8, "don\xE2\x80\x99t \xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        // All rows run inside one test, so each check prints the row's name to tell which of them
        // failed.
        const SourceText text = ReadLatin1Text(c.bytes, c.reading);
        EXPECT_EQ(c.encoding, text.encoding) << c.name;
        EXPECT_EQ(c.shown, std::string(text.bytes.begin(), text.bytes.end())) << c.name;
    }
}

// The first entry's bytes are valid Shift_JIS as well, but FD A1 in the second is not, so the
// whole frame becomes GBK and both lines keep their bytes. Deciding entry by entry could give two
// encodings, while a LyricsText has room for one.
TEST(Latin1TagText, ChoosesOneEncodingForAWholeSyncedFrame) {
    LyricsText lyrics;
    ReadSyncedLyrics(Sylt({{1000, "\x83\x5C"}, {2000, "\xFD\xA1"}}, TagTextEncoding::Latin1), TagReading::Wide,
                     &lyrics);
    EXPECT_EQ(ByteEncoding::Gbk, lyrics.encoding);
    EXPECT_EQ((Lines{"\x83\x5C", "\xFD\xA1"}), HandedOverLines(lyrics));
    // The same lyrics object is filled a second time, so the read must replace the earlier lines
    // and times. Appending would leave more than the three times expected at the end.
    ReadSyncedLyrics(Sylt({{1000, "Sch\xE4" "del"}, {2000, "l\xE4" "cheln"}}, TagTextEncoding::Latin1),
                     TagReading::Strict, &lyrics);
    EXPECT_EQ(ByteEncoding::Utf8, lyrics.encoding);
    EXPECT_EQ((Lines{"Sch\xC3\xA4" "del", "l\xC3\xA4" "cheln"}), HandedOverLines(lyrics));
    EXPECT_EQ((std::vector<int32_t>{1000, 2000, kEndMarkerMs}), lyrics.times);
}

// When read is false, the encoding and entries of the row are not compared; they only fill the
// places.
struct SyltCase {
    const char* name;
    std::string fields;  // after the frame header
    bool read;
    TagTextEncoding encoding;
    std::vector<SyncedLyricsEntry> entries;
};

class SyltFields : public ::testing::TestWithParam<SyltCase> {};

TEST_P(SyltFields, ReadInOnePass) {
    const SyltCase& c = GetParam();
    // An exact-size heap copy, so that reading past the end is caught by the sanitizers.
    const std::vector<unsigned char> bytes(c.fields.begin(), c.fields.end());
    TagLyricsSource source;
    // The source is marked as synced even when the fields are refused, but it must then hold no
    // entries. Its encoding and language are not checked in that case.
    ASSERT_EQ(c.read, ReadSyltFields(bytes.data(), bytes.size(), &source));
    EXPECT_TRUE(source.synced);
    if (!c.read) {
        EXPECT_TRUE(source.entries.empty());
        return;
    }
    EXPECT_EQ(c.encoding, source.encoding);
    EXPECT_EQ("jpn", source.language);
    // Stops the test on a different count, since the loop below indexes both lists by the expected
    // size.
    ASSERT_EQ(c.entries.size(), source.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
        EXPECT_EQ(c.entries[i].timeMs, source.entries[i].timeMs) << i;
        EXPECT_EQ(c.entries[i].text, source.entries[i].text) << i;
    }
}

// Writes the six bytes that stand before the descriptor: encoding, three of language, time format
// and content type. Rest is a std::string, so the zero bytes in it survive the joining.
std::string Fields(char encoding, char format, const std::string& rest) {
    return std::string(1, encoding) + "jpn" + format + "\x01" + rest;
}
// Writes the time as four bytes, highest first: 70000 is 0x00011170 and becomes 00 01 11 70. The
// braces list characters, so zero bytes are kept.
std::string Time(uint32_t ms) {
    return {static_cast<char>(ms >> 24), static_cast<char>(ms >> 16), static_cast<char>(ms >> 8), static_cast<char>(ms)};
}
// Made by count, because a string built from the literal "\0" would be empty. One zero ends a text
// in the single-byte encodings and UTF-8, two end one in UTF-16.
const std::string z(1, '\0'), zz(2, '\0');

// Each entry is a text, its terminator and then its time. Fields cut short later on are still
// read, and the entries completed before the cut are kept; a wrong time format, an unknown
// encoding or fewer than the six leading bytes refuse the frame. UTF-16 texts arrive as UTF-8
// although the source still names the encoding of the frame. In the aligned row 41 00 00 42 holds
// two zeros side by side, but at offset 1, so they belong to U+4100 and U+0042.
INSTANTIATE_TEST_SUITE_P(
    Frames, SyltFields,
    ::testing::Values(
        SyltCase{"Latin1", Fields('\0', '\x02', "desc" + z + "one" + z + Time(1000) + "\ntwo" + z + Time(70000)), true,
                 TagTextEncoding::Latin1, {{1000, "one"}, {70000, "\ntwo"}}},
        SyltCase{"Utf8", Fields('\x03', '\x02', z + "\xE6\xAD\x8C" + z + Time(5)), true, TagTextEncoding::Utf8,
                 {{5, "\xE6\xAD\x8C"}}},
        // The descriptor's mark gives the order of the entries without one; an entry's own
        // mark its own. 歌 is U+6B4C.
        SyltCase{"Utf16OrderOfTheDescriptorOrItsOwn",
                 Fields('\x01', '\x02', "\xFE\xFF" + zz + "\x6B\x4C" + zz + Time(1) + "\xFF\xFE\x4C\x6B" + zz + Time(2)),
                 true, TagTextEncoding::Utf16, {{1, "\xE6\xAD\x8C"}, {2, "\xE6\xAD\x8C"}}},
        SyltCase{"Utf16LittleEndianWithoutAnyMark", Fields('\x01', '\x02', zz + "\x4C\x6B" + zz + Time(3)), true,
                 TagTextEncoding::Utf16, {{3, "\xE6\xAD\x8C"}}},
        // A terminator is two zeros at an even distance from the text's start.
        SyltCase{"Utf16BigEndianTerminatorAligned",
                 Fields('\x02', '\x02', zz + std::string("\x41\x00\x00\x42", 4) + zz + Time(4)), true,
                 TagTextEncoding::Utf16BigEndian, {{4, "\xE4\x84\x80" "B"}}},
        SyltCase{"EntriesEndWhereATerminatorIsMissing",
                 Fields('\0', '\x02', z + "one" + z + Time(1) + std::string(4000, 'A')), true, TagTextEncoding::Latin1,
                 {{1, "one"}}},
        SyltCase{"EntriesEndWhereATimeIsCutOff", Fields('\0', '\x02', z + "one" + z + Time(1) + "two" + z + "\x01\x02"),
                 true, TagTextEncoding::Latin1, {{1, "one"}}},
        SyltCase{"DescriptorWithoutTerminator", Fields('\0', '\x02', "desc"), true, TagTextEncoding::Latin1, {}},
        SyltCase{"MpegFramesAreNoTimes", Fields('\0', '\x01', z + "one" + z + Time(1)), false, TagTextEncoding::Latin1,
                 {}},
        SyltCase{"UnknownEncoding", Fields('\x04', '\x02', z + "one" + z + Time(1)), false, TagTextEncoding::Latin1, {}},
        SyltCase{"TooShort", std::string("\0jpn\x02", 5), false, TagTextEncoding::Latin1, {}}),
    CaseName());

// An empty language is left out together with its comma, as the last two names show.
TEST(TagSource, NamesFormatFieldLanguageAndEncoding) {
    EXPECT_EQ("ID3v2 USLT, jpn, UTF-16",
              TagSourceName(Text(TagFormat::Id3v2, "USLT", "jpn", "", TagTextEncoding::Utf16)));
    EXPECT_EQ("Vorbis comment UNSYNCEDLYRICS, UTF-8",
              TagSourceName(Text(TagFormat::Vorbis, "UNSYNCEDLYRICS", "", "")));
    EXPECT_EQ("ID3v2 SYLT, Latin-1", TagSourceName(Text(TagFormat::Id3v2, "SYLT", "", "", TagTextEncoding::Latin1)));
}

}  // namespace
