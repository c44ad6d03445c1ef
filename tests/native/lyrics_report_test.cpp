/*
 * Checks the text report on a lyrics file, mostly word for word against the whole expected output.
 * AnsiFile builds the checked file in memory, a test then sets what it is about, such as an
 * encoding or TagReading::Wide, and ReportLyricsFile fills a string and returns the counts of
 * shown lines, dropped lines and warnings. The strict reading takes few forms of tag and numbers
 * the shown lines in file order; the wide one takes more forms, applies an offset and numbers them
 * by time. The choice of language and the exit statuses are checked apart from the reports.
 */
#include "lyrics/lyrics_report.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/widening_converter.h"
#include "tests/support/named_cases.h"

using namespace std::string_literals;

namespace {

using test_support::operator<<;
using test_support::CaseName;

// The report's own words are what is checked; the ASCII text stays as it is.
const WideConverter& AsIs = kWideningConverter;

// The report is the full expected text, in which the converter has turned a byte such as 0x83 into
// C2 83. The counts are given in the order shown, dropped, warnings; a shown line can carry a
// warning too, so the three need not add up to the number of lines.
struct ReportCase {
    const char* name;
    std::string fileName;
    // A std::string can hold a NUL byte within the data. The row that needs one appends '\0' as a
    // character, since a plain literal would be read only up to it.
    std::string bytes;
    std::string report;
    ReportCounts counts;
};

// The name alone settles the kind: a.lrc and b.LRC are timed, c.txt is plain, and e.lyrics is
// taken as timed with a note in the report. The encoding fields keep their defaults, which the
// report prints as code page 932, so a test for another encoding or reading sets it afterwards.
CheckedFile AnsiFile(const std::string& name, const std::string& bytes) {
    CheckedFile file;
    file.displayName = name;
    file.kind = LyricsKindOfName(name, &file.kindFromName);
    file.source.bytes.assign(bytes.begin(), bytes.end());
    return file;
}

class LyricsReport : public testing::TestWithParam<ReportCase> {};

TEST_P(LyricsReport, PrintsEveryLineWithWhatThePluginDoesWithIt) {
    const ReportCase& c = GetParam();
    std::string out;
    // The nullptr is in the place where LyricsReportOutput passes a counter of lost characters;
    // without a counter no warning about them is printed.
    const ReportCounts counts =
        ReportLyricsFile(AnsiFile(c.fileName, c.bytes), ReportLanguage::English, AsIs, nullptr, &out);
    EXPECT_EQ(c.report, out);
    EXPECT_EQ(c.counts.shown, counts.shown);
    EXPECT_EQ(c.counts.dropped, counts.dropped);
    EXPECT_EQ(c.counts.warnings, counts.warnings);
}

// Header lines shared by the expected reports. They are char arrays, which + cannot join to one
// another or to a plain literal, so a std::string has to come first, as in "a.lrc\n"s.
const char kAnsi[] = "  encoding: code page 932 (Shift_JIS) or ASCII, read as it is\n";
const char kTimed[] = "  read as: timed lyrics (.lrc): each line needs a time tag at its first byte\n";
const char kPlain[] = "  read as: plain lyrics (.txt): every line shows as it is, none is highlighted\n";

// In the strict reading a lone carriage return does not end a line, so "one\rtwo" is one line
// printed as one<CR>two. The 60 seconds of 99:60.00 are carried, which gives 100:00.00 and with it
// the warning for 100 minutes. Numbers follow the file: #2 at 00:05.00 stays after #1 at 00:10.00.
// A line break at the end of the data starts no further line, while "last" without one is still a
// line.
INSTANTIATE_TEST_SUITE_P(
    Files, LyricsReport,
    testing::Values(
        ReportCase{"TagRowsOfTheGuide",
                   "a.lrc",
                   "[01:23]short\r\n[01:23.45]long\r\n[01:23:45]colon\r\n[1:23.45]x\r\n"
                   "[01:23.4]x\r\n [00:01.00]x\r\n[ti:Title]\r\n\r\n[001:23.45]x\r\n",
                   "a.lrc\n"s + kAnsi + kTimed +
                       "  line 1: shown #1 at 01:23.00: short\n"
                       "  line 2: shown #2 at 01:23.45: long\n"
                       "  line 3: shown #3 at 01:23.45: colon\n"
                       "  line 4: dropped (one minute digit (write two: [01:23.45])): [1:23.45]x\n"
                       "  line 5: dropped (one fraction digit (write two: [01:23.40])): [01:23.4]x\n"
                       "  line 6: dropped (a blank before the tag):  [00:01.00]x\n"
                       "  line 7: information tag (title and such): not shown: [ti:Title]\n"
                       "  line 8: dropped (empty line): \n"
                       "  line 9: dropped (three or more minute digits (minutes take two)): [001:23.45]x\n"
                       "  summary: 3 shown, 6 dropped, 0 warnings\n",
                   {3, 6, 0}},
        // What the guide's rows do not show: other information tags, lines of blanks
        // only, a long fraction, a letter in the digits and a lone warning.
        ReportCase{"LinesThatLookLikeSomethingElse",
                   "f.lrc",
                   "[offset:+100]\n[ar:\x83\x5C]\n \t\n\x81\x40\n [00:01.00]x\n[00:01.123456]x\n"
                   "[0a:01.00]x\n[:x]\n[00:02.00][00:03.00]y\n",
                   "f.lrc\n"s + kAnsi + kTimed +
                       "  line 1: information tag (title and such): not shown: [offset:+100]\n"
                       // The test's converter widens each byte to the character of its value.
                       "  line 2: information tag (title and such): not shown: [ar:\xC2\x83\\]\n"
                       "  line 3: dropped (empty line):  \t\n"
                       "  line 4: dropped (empty line): \xC2\x81@\n"
                       "  line 5: dropped (a blank before the tag):  [00:01.00]x\n"
                       "  line 6: dropped (three or more fraction digits (two at most: [01:23.45])): "
                       "[00:01.123456]x\n"
                       "  line 7: dropped (a letter or other character where a digit belongs): [0a:01.00]x\n"
                       "  line 8: dropped (a letter or other character where a digit belongs): [:x]\n"
                       "  line 9: shown #1 at 00:02.00: [00:03.00]y\n"
                       "  line 9: warning: a second time tag stays in the text: the line shows "
                       "once, at the first tag's time\n"
                       "  summary: 1 shown, 8 dropped, 1 warning\n",
                   {1, 8, 1}},
        ReportCase{"WarningsThatMatterOnScreen",
                   "b.LRC",
                   "[00:10.00][00:20.00]La\n[00:05.00]back\n[00:30.00]cut"s + '\0' +
                       "off\n[00:40.00]one\rtwo\n[99:60.00]late\n",
                   "b.LRC\n"s + kAnsi + kTimed +
                       "  line 1: shown #1 at 00:10.00: [00:20.00]La\n"
                       "  line 1: warning: a second time tag stays in the text: the line shows "
                       "once, at the first tag's time\n"
                       "  line 2: shown #2 at 00:05.00: back\n"
                       "  line 2: warning: the time goes back from the shown line before "
                       "(00:10.00): this line lights up right after it\n"
                       "  line 3: shown #3 at 00:30.00: cut\n"
                       "  line 3: warning: a NUL byte cuts this line: only the text before it shows\n"
                       "  line 4: shown #4 at 00:40.00: one<CR>two\n"
                       "  line 4: warning: carriage returns without line feeds: the lines they "
                       "separate are read as this one line\n"
                       "  line 5: shown #5 at 100:00.00: late\n"
                       "  line 5: warning: a time of 100 minutes (100:00.00) or more: it lights up "
                       "only when the track gets there, and every line after it waits until then\n"
                       "  summary: 5 shown, 0 dropped, 5 warnings\n",
                   {5, 0, 5}},
        ReportCase{"PlainFileShowsEveryLineTagsIncluded",
                   "c.txt",
                   "[00:01.00]tagged\r\n\r\nlast",
                   "c.txt\n"s + kAnsi + kPlain +
                       "  line 1: shown #1: [00:01.00]tagged\n"
                       "  line 2: shown #2: \n"
                       "  line 3: shown #3: last\n"
                       "  summary: 3 shown, 0 dropped, 0 warnings\n",
                   {3, 0, 0}},
        ReportCase{"EmptyTimedFileShowsNothing", "d.lrc", "",
                   "d.lrc\n"s + kAnsi + kTimed + "  summary: 0 shown, 0 dropped, 0 warnings\n",
                   {0, 0, 0}},
        ReportCase{"OtherNameIsCheckedAsTimed", "e.lyrics", "[00:01]x\n",
                   "e.lyrics\n"s + kAnsi + kTimed +
                       "  note: the plugin looks only for NAME.lrc and NAME.txt; checked here as .lrc\n"
                       "  line 1: shown #1 at 00:01.00: x\n"
                       "  summary: 1 shown, 0 dropped, 0 warnings\n",
                   {1, 0, 0}}),
    CaseName());

TEST(LyricsReportNotes, ConvertedTextSaysHowAndWhatTheLinuxStandInsCannotTell) {
    CheckedFile file = AnsiFile("s.lrc", "[00:01.00]x\n");
    // This field and source.encoding have different types and are set together here; the blank
    // tests further down change the second alone.
    file.encoding = TextEncoding::Utf8;
    file.source.encoding = ByteEncoding::Utf8;
    // The bytes hold no mark: the flag alone brings in the words about it, as the next flag does
    // for the Linux note, on whichever system the test runs.
    file.hasByteOrderMark = true;
    file.utf16TestIsStandIn = true;
    std::string out;
    ReportLyricsFile(file, ReportLanguage::English, AsIs, nullptr, &out);
    EXPECT_EQ(
        "s.lrc\n"
        "  encoding: UTF-8, shown in Unicode (its byte-order mark dropped)\n"
        "  note: on Linux a simple check stands in for the UTF-16 test of Windows (IsTextUnicode); "
        "for a file without a UTF-16 byte-order mark Windows may decide otherwise\n"s +
            kTimed + "  line 1: shown #1 at 00:01.00: x\n  summary: 1 shown, 0 dropped, 0 warnings\n",
        out);
}

TEST(LyricsReportWide, ReportsEachLineInFileOrderWithItsPlacesInTheList) {
    CheckedFile file = AnsiFile("w.lrc", "[offset:-500]\n[00:03.000][00:01.5]a\n\n[ar:x]\n[offset:9]\nb\n"
                                         "[00:02]<00:02.50>c\r[100:00]d\n");
    file.reading = TagReading::Wide;
    std::string out;
    const ReportCounts counts = ReportLyricsFile(file, ReportLanguage::English, AsIs, nullptr, &out);
    EXPECT_EQ(
        "w.lrc\n"s + kAnsi +
            "  read as: timed lyrics (.lrc) with the wide reading of time tags (--wide)\n"
            "  line 1: offset: every time 500 ms later\n"
            "  line 2: shown #1 at 00:02.000: a\n"
            "  line 2: shown #3 at 00:03.500: a\n"
            "  line 3: dropped (empty line): \n"
            "  line 4: information tag (title and such): not shown: [ar:x]\n"
            "  line 5: dropped (only the first offset line counts): [offset:9]\n"
            "  line 6: dropped (no time tag at the start): b\n"
            "  line 7: shown #2 at 00:02.500: <00:03.00>c\n"
            "  line 8: shown #4 at 100:00.500: d\n"
            "  line 8: warning: a time of 100 minutes (100:00.00) or more: it lights up only when the "
            "track gets there, and every line after it waits until then\n"
            "  summary: 4 shown, 4 dropped, 1 warning\n",
        out);
    EXPECT_EQ(4u, counts.shown);
}

// What the output cannot show is counted over the lines' texts, once per file; here
// every character beyond ASCII.
size_t NonAsciiCharacters(const std::string& utf8) {
    size_t count = 0;
    // In UTF-8 a character beyond ASCII starts with a byte whose two top bits are set, and its
    // further bytes have only the higher of them set, so C3 A9 counts as one.
    for (char byte : utf8) count += (static_cast<unsigned char>(byte) & 0xC0) == 0xC0;
    return count;
}

TEST(LyricsReportOutput, WarnsOfCharactersTheOutputLosesAndCountsTheWideLines) {
    // The converter makes one character of an E9 or E0 byte, so the lines hold 2 and 1. The strict
    // reading drops the second line for its three fraction digits, yet its character is in the 3:
    // the warning covers dropped lines too.
    CheckedFile file = AnsiFile("o.lrc", "[00:01.00]\xE9t\xE9\n[00:02.000]\xE0\n");
    // The number of lines the wide reading would show, set by hand; the report takes off the 1
    // line shown strictly and speaks of 1 more.
    file.wideShown = 2;
    std::string out;
    ReportLyricsFile(file, ReportLanguage::English, AsIs, NonAsciiCharacters, &out);
    EXPECT_NE(std::string::npos,
              out.find("  warning: 3 characters cannot show in this code page 932 output and print as ? "
                       "(--utf8 prints UTF-8)\n  summary: 1 shown, 1 dropped, 1 warning\n"
                       "  with 時刻タグを広く読む (read time tags widely) checked in the right-click menu, 1 more line "
                       "would show\n"))
        << out;
}

TEST(LyricsReportLanguage, JapaneseByDefaultEnglishWhenTheLocaleAsks) {
    CheckedFile file = AnsiFile("j.lrc", "[00:01.5]x\n[00:02.00]y\n");
    std::string out;
    ReportLyricsFile(file, ReportLanguage::Japanese, AsIs, nullptr, &out);
    EXPECT_EQ(
        "j.lrc\n"
        "  文字コード: シフトJIS（コードページ 932）またはASCII、そのまま読む\n"
        "  読み方: 時刻つき歌詞（.lrc）。各行の先頭に時刻タグが要る\n"
        "  1行目: 表示しない（秒の後ろが1桁（2桁にする: [01:23.40]））: [00:01.5]x\n"
        "  2行目: 表示 1番 00:02.00: y\n"
        "  結果: 表示 1行、表示しない 1行、警告 0件\n",
        out);
    // A locale that names no language, such as an empty one, C or POSIX, gives Japanese; in the
    // next loop a named language other than Japanese gives English, German included.
    for (const char* locale : {"", "C", "POSIX", "C.UTF-8", "ja_JP.UTF-8", "ja"})
        EXPECT_EQ(ReportLanguage::Japanese, LanguageOfLocale(locale)) << locale;
    for (const char* locale : {"en_US.UTF-8", "en", "de_DE"})
        EXPECT_EQ(ReportLanguage::English, LanguageOfLocale(locale)) << locale;
}

TEST(LyricsReportExit, OneStatusForEachReasonAFileIsNotRead) {
    EXPECT_EQ(kExitLinesShown, ExitStatusOf(ReportCounts{1, 5, 0}));
    EXPECT_EQ(kExitNoLineShown, ExitStatusOf(ReportCounts{0, 5, 2}));
    // The statuses are written out as numbers, so giving one of these outcomes another status
    // fails here.
    const struct {
        FileOutcome outcome;
        int status;
    } statuses[] = {{FileOutcome::Missing, 3}, {FileOutcome::Folder, 4}, {FileOutcome::TooLarge, 5},
                    {FileOutcome::CannotOpen, 6}, {FileOutcome::PathTooLong, 7}};
    for (const auto& s : statuses)
        EXPECT_EQ(s.status, ExitStatusOf(s.outcome)) << static_cast<int>(s.outcome);
    LyricsLookup lookup;
    // The .lrc comes first, but its Missing is passed over when the .txt has another reason, here
    // CannotOpen with 6; 3 is left for two missing files.
    lookup.outcomes[0] = FileOutcome::Missing;
    lookup.outcomes[1] = FileOutcome::CannotOpen;
    EXPECT_EQ(6, ExitStatusOf(lookup)) << "the first reason that is not a missing file";
    lookup.outcomes[1] = FileOutcome::Missing;
    EXPECT_EQ(3, ExitStatusOf(lookup));
}

TEST(LyricsReportLanguage, LangTakesJaOrEnOnly) {
    // Starts as Japanese, so "en" has to change it and "ja" has to change it back.
    ReportLanguage language = ReportLanguage::Japanese;
    EXPECT_TRUE(ParseLanguage("en", &language));
    EXPECT_EQ(ReportLanguage::English, language);
    EXPECT_TRUE(ParseLanguage("ja", &language));
    EXPECT_EQ(ReportLanguage::Japanese, language);
    // The whole value has to match, case included: "ja_JP" is refused, though LanguageOfLocale
    // reads "ja_JP.UTF-8" as Japanese.
    for (const char* value : {"fr", "", "EN", "english", "ja_JP"})
        EXPECT_FALSE(ParseLanguage(value, &language)) << value;
}

// The second round's forms: each line shows at its time, the time marks out of its text.
TEST(LyricsReportWide, ShowsWordTimesAndWhichLineACompanionIsLitWith) {
    CheckedFile file = AnsiFile("w.lrc", "[00:12.00]<00:12.00>When <00:12.40>the <00:12.905>truth\n[00:12.00]toki\n"
                                         "[00:14.00]next\n");
    file.reading = TagReading::Wide;
    std::string out;
    ReportLyricsFile(file, ReportLanguage::English, AsIs, nullptr, &out);
    EXPECT_EQ("w.lrc\n"s + kAnsi +
                  "  read as: timed lyrics (.lrc) with the wide reading of time tags (--wide)\n"
                  "  line 1: shown #1 at 00:12.000: <00:12.00>When <00:12.40>the <00:12.905>truth\n"
                  "  line 2: shown #2 at 00:12.000: toki (with line 1)\n"
                  "  line 3: shown #3 at 00:14.000: next\n"
                  "  summary: 3 shown, 0 dropped, 0 warnings\n",
              out);
}

TEST(LyricsReportWide, ReportsTheLinesOfEachFormAtTheirTimes) {
    CheckedFile file = AnsiFile("f.lrc", "\xEF\xBB\xBF[00:01.00]a\n[[00:02.00]]b\n[00:03.00 ]c\n[00:4.5]d\n"
                                         "[00:05.123456]e[00:05.50]f{00:05.70}g\n");
    file.reading = TagReading::Wide;
    std::string out;
    ReportLyricsFile(file, ReportLanguage::English, AsIs, nullptr, &out);
    EXPECT_EQ(
        "f.lrc\n"s + kAnsi +
            "  read as: timed lyrics (.lrc) with the wide reading of time tags (--wide)\n"
            "  line 1: shown #1 at 00:01.000: a\n"
            "  line 2: shown #2 at 00:02.000: b\n"
            "  line 3: shown #3 at 00:03.000: c\n"
            "  line 4: shown #4 at 00:04.500: d\n"
            "  line 5: shown #5 at 00:05.123: e<00:05.50>f<00:05.70>g\n"
            "  summary: 5 shown, 0 dropped, 0 warnings\n",
        out);
}

// An .lrc without a timed line: the reason once, each line shown as plain text or left
// out as an information tag; a NUL byte still cuts a line.
TEST(LyricsReportWide, ReportsAFileWithoutATimedLineAsPlainText) {
    // The s suffix takes the literal's full length, so the bytes after \0 are in the data. The two
    // carriage returns end "first" and an empty line, which is shown as #2, where a timed file
    // would drop it. The offset has no times to move and is listed as an information tag, even
    // after a tab.
    CheckedFile file = AnsiFile("u.lrc", "[ti:T]\n\t[offset:5]\nfirst\r\rsecond\0cut\n"s);
    file.reading = TagReading::Wide;
    std::string out;
    const ReportCounts counts = ReportLyricsFile(file, ReportLanguage::English, AsIs, nullptr, &out);
    EXPECT_EQ(
        "u.lrc\n"s + kAnsi +
            "  read as: timed lyrics (.lrc) with the wide reading of time tags (--wide)\n"
            "  no line has a time tag: every line shows as it is, as in a .txt, but for the information "
            "tags; none is highlighted\n"
            "  line 1: information tag (title and such): not shown: [ti:T]\n"
            "  line 2: information tag (title and such): not shown: \t[offset:5]\n"
            "  line 3: shown #1: first\n"
            "  line 4: shown #2: \n"
            "  line 5: shown #3: second\n"
            "  line 5: warning: a NUL byte cuts this line: only the text before it shows\n"
            "  summary: 3 shown, 2 dropped, 1 warning\n",
        out);
    EXPECT_EQ(3u, counts.shown);
}

// A file past the list's bounds: the lines it cannot take are counted as not shown, in
// one warning, in both readings.
TEST(LyricsReportBounds, CountsTheLinesPastTheListInOneWarning) {
    std::string lines;
    for (size_t i = 0; i < kMaxListLines + 2; ++i) lines += "[00:01.00]t\n";
    // The number is written out, so kMaxListLines has to be 1000000 for the text to match. E2 80
    // A6 is the ellipsis in UTF-8.
    const std::string warning =
        "  warning: the list takes the first 1000000 lines only: the other 2 are not shown (a last line "
        "\"\xE2\x80\xA6\" says so)\n";
    for (TagReading reading : {TagReading::Strict, TagReading::Wide}) {
        CheckedFile file = AnsiFile("Big.lrc", lines);
        file.reading = reading;
        std::string out;
        const ReportCounts counts = ReportLyricsFile(file, ReportLanguage::English, AsIs, nullptr, &out);
        EXPECT_EQ(kMaxListLines, counts.shown);
        EXPECT_EQ(2u, counts.dropped);
        EXPECT_EQ(1u, counts.warnings);
        // The report runs to a million lines, so a failure prints only its last 300 characters.
        EXPECT_NE(std::string::npos, out.find(warning)) << out.substr(out.size() - 300);
        EXPECT_EQ(std::string::npos, out.find("line 1000001:")) << "a line past the list is reported as shown";
    }
}

// English counts of one take the singular; the offset says which way the lines move,
// as the guides do (a positive offset shows them earlier).
TEST(LyricsReportWording, SingularCountsAndTheOffsetsDirection) {
    // The strict reading shows the first line and drops the second for its three fraction digits;
    // with wideShown at 2 that leaves 1 more line, and the single E9 is the one lost character.
    CheckedFile file = AnsiFile("s.lrc", "[00:01.00]\xE9\n[00:02.000]x\n");
    file.wideShown = 2;
    std::string out;
    ReportLyricsFile(file, ReportLanguage::English, AsIs, NonAsciiCharacters, &out);
    EXPECT_NE(std::string::npos, out.find("  warning: 1 character cannot show in this code page 932 output "
                                          "and prints as ? (--utf8 prints UTF-8)\n"))
        << out;
    EXPECT_NE(std::string::npos, out.find("checked in the right-click menu, 1 more line would show\n")) << out;

    struct OffsetCase {
        const char* tag;
        ReportLanguage language;
        const char* line;
    };
    // An offset without a sign counts as positive: 250 moves the times earlier, as +250 does.
    const OffsetCase cases[] = {
        {"[offset:+250]", ReportLanguage::English, "  line 1: offset: every time 250 ms earlier\n"},
        {"[offset:-250]", ReportLanguage::English, "  line 1: offset: every time 250 ms later\n"},
        {"[offset:250]", ReportLanguage::Japanese, "  1行目: オフセット: すべての時刻を 250 ミリ秒早める\n"},
        {"[offset:-250]", ReportLanguage::Japanese, "  1行目: オフセット: すべての時刻を 250 ミリ秒遅らせる\n"},
    };
    for (const OffsetCase& c : cases) {
        // The offset needs the timed line after it: in a file without one it would be listed as an
        // information tag, as in the test of u.lrc.
        CheckedFile timed = AnsiFile("o.lrc", std::string(c.tag) + "\n[00:01.00]x\n");
        timed.reading = TagReading::Wide;
        std::string report;
        ReportLyricsFile(timed, c.language, AsIs, nullptr, &report);
        EXPECT_NE(std::string::npos, report.find(c.line)) << report;
    }
}

}  // namespace

namespace {

// A blank is what the line's encoding makes one: U+3000 in Unicode text (E3 80 80 in
// the UTF-8 the builder cuts), 81 40 only in code page 932, where GBK reads 81 40 as a
// character (丂).
struct BlankCase {
    const char* name;
    ByteEncoding encoding;
    TagReading reading;
    std::string line;
    // The text expected after the line number, with bytes beyond ASCII widened by the converter:
    // 81 40 becomes C2 81 and @.
    std::string reported;
};

void PrintTo(const BlankCase& c, std::ostream* out) { *out << c.name; }

class LyricsReportBlanks : public testing::TestWithParam<BlankCase> {};

TEST_P(LyricsReportBlanks, GiveTheReasonOfTheLinesEncoding) {
    const BlankCase& c = GetParam();
    CheckedFile file = AnsiFile("b.lrc", "[00:01.00]a\n" + c.line + "\n");
    // Changing this field alone is enough to change what counts as a blank. file.encoding keeps
    // its default, and the header is not compared.
    file.source.encoding = c.encoding;
    file.reading = c.reading;
    std::string out;
    ReportLyricsFile(file, ReportLanguage::English, AsIs, nullptr, &out);
    EXPECT_NE(std::string::npos, out.find("  line 2: " + c.reported + "\n")) << out;
}

// The bytes 81 40 81 40 are tried in two encodings: an empty line in code page 932, text without a
// tag in GBK, whose own ideographic space is A1 A1. The wording also follows the reading: a line
// without a tag is told so "at the first byte" in the strict one and "at the start" in the wide
// one.
INSTANTIATE_TEST_SUITE_P(
    Lines, LyricsReportBlanks,
    testing::Values(
        BlankCase{"GbkCharactersAreNoBlanks", ByteEncoding::Gbk, TagReading::Wide, "\x81\x40\x81\x40",
                  "dropped (no time tag at the start): \xC2\x81@\xC2\x81@"},
        BlankCase{"Cp932IdeographicSpacesAreBlank", ByteEncoding::Ansi, TagReading::Wide, "\x81\x40\x81\x40",
                  "dropped (empty line): \xC2\x81@\xC2\x81@"},
        BlankCase{"Utf8IdeographicSpaceBeforeTheTag", ByteEncoding::Utf8, TagReading::Strict,
                  "\xE3\x80\x80[00:02.00]x",
                  "dropped (a blank before the tag): \xC3\xA3\xC2\x80\xC2\x80[00:02.00]x"},
        BlankCase{"Cp932IdeographicSpaceBeforeTheTag", ByteEncoding::Ansi, TagReading::Strict,
                  "\x81\x40[00:02.00]x", "dropped (a blank before the tag): \xC2\x81@[00:02.00]x"},
        BlankCase{"Utf8BytesInCp932AreNoBlank", ByteEncoding::Ansi, TagReading::Strict, "\xE3\x80\x80[00:02.00]x",
                  "dropped (no time tag at the first byte): \xC3\xA3\xC2\x80\xC2\x80[00:02.00]x"},
        BlankCase{"GbkIdeographicSpaceBeforeNoTagIsAnEmptyLine", ByteEncoding::Gbk, TagReading::Wide, "\xA1\xA1",
                  "dropped (empty line): \xC2\xA1\xC2\xA1"}),
    [](const testing::TestParamInfo<BlankCase>& info) { return info.param.name; });

}  // namespace

namespace {

// An .lrc without a timed line, read widely, past the list's bounds: its lines past
// the list are counted as the timed ones are, never looked up in the list.
TEST(LyricsReportBounds, CountsThePlainLinesOfAnUntimedFilePastTheList) {
    std::string lines;
    for (size_t i = 0; i < kMaxListLines + 2; ++i) lines += "t\n";
    CheckedFile file = AnsiFile("Big.lrc", lines);
    // Needed for these lines to be shown at all: without a tag they are plain text in the wide
    // reading, while the strict one would drop them.
    file.reading = TagReading::Wide;
    std::string out;
    const ReportCounts counts = ReportLyricsFile(file, ReportLanguage::English, AsIs, nullptr, &out);
    EXPECT_EQ(kMaxListLines, counts.shown);
    EXPECT_EQ(2u, counts.dropped);
    EXPECT_NE(std::string::npos, out.find("the other 2 are not shown")) << out.substr(out.size() - 300);
}

}  // namespace
