// lyrics-check as a user runs it: each case makes its files in a folder of its own,
// runs the program there and compares every line printed and the exit status.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../support/named_cases.h"

namespace {

using test_support::operator<<;
using test_support::CaseName;

// One run of the program. The files are made in the order given, so a folder, whose name ends in a
// slash, has to stand before the files inside it. The content "<65 MiB>" is not written as text
// but asks for a file just over the size limit.
struct CliCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name in the folder, bytes
    // Goes to the shell unquoted, which splits it into words; "@" is replaced here as well.
    std::string arguments;
    std::string output;  // "@" stands for the case's folder
    // In these cases 2 goes with a wrong command line or unreadable settings, 3 with a missing
    // file or a track without lyrics, 4 with a folder, 5 with a file over the limit and 7 with a
    // path too long. 1 goes with a lyrics file of which no line is shown. The run that meets a
    // missing file, a folder and a large file ends with 3.
    int status;
};

// Gives a copy of the text with each occurrence of from replaced. As "@" is replaced throughout, a
// case cannot expect a literal "@" in the output. from must not be empty: an empty string is found
// at every position, and the loop would never end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that itself contains from is
    // not replaced again.
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Runs lyrics-check in the folder; returns what it printed, *status its exit status.
std::string RunLyricsCheck(const std::string& folder, const std::string& arguments, int* status) {
    // The program runs inside the folder, so that the relative names of a case find its files.
    // POMERY_LYRICS_CHECK has to be a string literal, since it is joined to its neighbours at
    // compile time. Error messages are sent into the same pipe as the normal output, so one
    // comparison covers both. The single quotes hold because the folder's name contains none.
    const std::string command =
        "cd '" + folder + "' && LANG=C '" POMERY_LYRICS_CHECK "' " + arguments + " 2>&1";
    // If the pipe cannot be opened, nothing is read and the result below becomes -1.
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    size_t count;
    while (pipe && (count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    // pclose waits for the program and gives its wait status, not its exit status. For -1
    // WIFEXITED is false, as it is for a program ended by a signal, so both come out as status -1,
    // which no case expects.
    const int result = pipe ? pclose(pipe) : -1;
    *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

// The fixture holds nothing; the test makes and removes the folder itself, so the cases share no
// files.
class LyricsCheckCli : public testing::TestWithParam<CliCase> {};

TEST_P(LyricsCheckCli, PrintsTheseLinesAndEndsWithThisStatus) {
    const CliCase& c = GetParam();
    // mkdtemp writes the folder's name over the six X, so this has to be a writable array. Its
    // length counts too: the case on the path limit relies on these 24 characters to reach exactly
    // 260.
    char pattern[] = "/tmp/lyrics-check-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string folder = pattern;
    for (const auto& file : c.files) {
        const std::string path = folder + "/" + file.first;
        // Looks at the last character, so the name must not be empty.
        if (file.first.back() == '/') {
            ASSERT_EQ(0, mkdir(path.c_str(), 0755)) << path;
        } else if (file.second == "<65 MiB>") {
            // Creates the file empty; the temporary stream closes it at the end of the statement,
            // before truncate changes its size.
            std::ofstream{path};
            // Grows the file to 67108865 bytes, one more than the limit the message names, without
            // writing that much data. A file of exactly 64 MiB would not be over it.
            ASSERT_EQ(0, truncate(path.c_str(), (64 << 20) + 1)) << path;
        } else {
            // Binary mode keeps the bytes as the case gives them. The temporary stream is flushed
            // and closed at the end of the statement, so the file is complete when the program
            // starts.
            std::ofstream(path, std::ios::binary) << file.second;
        }
    }
    int status = -1;
    const std::string output = RunLyricsCheck(folder, Replace(c.arguments, "@", folder), &status);
    // The output is compared whole, so an added, missing or reordered line fails the case. These
    // are EXPECT checks so that the test goes on to remove the folder; a failed ASSERT above
    // returns early and leaves it behind.
    EXPECT_EQ(Replace(c.output, "@", folder), output);
    EXPECT_EQ(c.status, status);
    EXPECT_EQ(0, system(("rm -rf '" + folder + "'").c_str()));
}

// The constants from here on are whole lines of output with their newlines. The cases join them in
// the order in which the program prints them, so a change of wording is made here once.
const std::string kAnsi = "  encoding: code page 932 (Shift_JIS) or ASCII, read as it is\n";
// Belongs to the strict reading: the cases that expect it pass a settings file without the
// WideTimeTags line. Without a settings file an .lrc is read widely and another line stands here.
const std::string kTimed =
    "  read as: timed lyrics (.lrc): each line needs a time tag at its first byte\n";
// Expected for a .txt in both readings.
const std::string kPlain =
    "  read as: plain lyrics (.txt): every line shows as it is, none is highlighted\n";
// In one run the note comes once, at the first file it applies to: even1.lrc with 12 bytes gets
// it, even2.lrc after it does not, nor does odd.lrc with 13. The empty both.lrc gets none either.
// A new case with a file of even length has to reckon with this line.
const std::string kLinuxNote =
    "  note: on Linux a simple check stands in for the UTF-16 test of Windows (IsTextUnicode); for "
    "a file without a UTF-16 byte-order mark Windows may decide otherwise\n";
// Printed below a track's name when no settings file is given; a lyrics file named directly does
// not bring it.
const std::string kDefaults =
    "  settings: the defaults (lyrics folder .\\); to check with the player's settings, give its file: "
    "--settings \"C:\\Program Files\\Player\\pomery_lyrics.cfg\"\n";
// Follows each message of the cases that end with status 2, and stays in English even after a
// Japanese one.
const std::string kSeeHelp = "  lyrics-check --help\n";
// The settings file's thirteen lines before LyricsPath.
const std::string kSettingsBeforeLyricsPath =
    "x1 = 1\r\ny1 = 2\r\nx2 = 3\r\ny2 = 4\r\nTopMost = 1\r\nTaskBar = 1\r\nModKey = 2\r\nVirKey = 13\r\n"
    "FontSize = 14\r\nFontColor = 0,0,0\r\nFontFace = MS UI Gothic\r\nBGColor = 255,255,255\r\n"
    "ExStyle = 0\r\n";
// Sixteen lines without WideTimeTags: an install from before, which reads strictly.
const std::pair<std::string, std::string> kStrictSettings = {
    "strict.cfg", kSettingsBeforeLyricsPath + "LyricsPath = .\\\r\nLyricsMasterPath = x\r\nLyricsMasterAutoRun = 0\r\n"};
// In the case's folder (/tmp/lyrics-check-XXXXXX, 24 characters) the track
// FOLDER/NAME/song.mp3 is then 258 characters and its ".lrc" candidate, with ".\\", 260.
const std::string kLongName(224, 'n');

// A name such as song.mp3 is taken as a track and its .lrc is looked for before its .txt; --track
// makes a track of any name, even song.lrc. An .lrc that is found ends the search even when it is
// empty, so both.txt is not tried and the run ends with 1. Paths are printed with the setting's
// backslashes: music/lyrics/song.lrc shows as music/.\lyrics\song.lrc.
INSTANTIATE_TEST_SUITE_P(
    Cases, LyricsCheckCli,
    testing::Values(
        CliCase{"Version", {}, "--version", "lyrics-check (pomery lyrics) 0.920\n", 0},
        CliCase{"UnknownLanguageIsAnError", {}, "--lang fr a.lrc",
                "lyrics-check: --lang の値 fr は使えない（ja か en）\n" + kSeeHelp, 2},
        CliCase{"TrailingLangIsAnError", {{"a.lrc", "[00:01.00]x\n"}}, "--lang en a.lrc --lang",
                "lyrics-check: --lang needs a value\n" + kSeeHelp, 2},
        CliCase{"UnknownOptionIsAnError", {}, "--lang en --colour a.lrc",
                "lyrics-check: unknown option --colour\n" + kSeeHelp, 2},
        CliCase{"EachFailureItsOwnMessage",
                {{"folder.lrc/", ""}, {"large.lrc", "<65 MiB>"}},
                "--lang en none.lrc folder.lrc large.lrc",
                "none.lrc\n  no such file\n"
                "folder.lrc\n  a folder, not a file\n"
                "large.lrc\n  over the plugin's size limit of 64 MiB (67108864 bytes): not read, as "
                "if there were no lyrics\n",
                3},
        CliCase{"JapaneseByDefault", {{"album/", ""}}, "none.lrc album song.mp3",
                "none.lrc\n  ファイルがない\nalbum\n  フォルダで、ファイルではない\n"
                "曲のファイル: @/song.mp3\n  設定: 最初の値（歌詞フォルダ .\\）。プレーヤーの設定で調べるには --settings "
                "\"C:\\Program Files\\Player\\pomery_lyrics.cfg\" のように設定ファイルを渡す\n"
                "  @/.\\song.lrc: ファイルがない\n  @/.\\song.txt: ファイルがない\n"
                "  この曲でプラグインが使う歌詞ファイルはない\n",
                3},
        CliCase{"AFolderIsNoTrack", {{"album/", ""}}, "--lang en album", "album\n  a folder, not a file\n", 4},
        CliCase{"TooLargeAlone", {{"large.txt", "<65 MiB>"}}, "--lang en large.txt",
                "large.txt\n  over the plugin's size limit of 64 MiB (67108864 bytes): not read, as "
                "if there were no lyrics\n",
                5},
        CliCase{"TrackWithAnEmptyLrcBesideTheTxt",
                {{"both.lrc", ""}, {"both.txt", "one\r\ntwo\r\n"}},
                "--lang en both.mp3",
                "track: @/both.mp3\n" + kDefaults +
                    "  @/.\\both.lrc: used\n"
                    "  @/.\\both.txt: not tried: the .lrc is used\n"
                    "  the plugin uses: @/.\\both.lrc\n"
                    "@/.\\both.lrc\n" + kAnsi +
                    "  read as: timed lyrics (.lrc) with the wide reading of time tags (--wide)\n"
                    "  summary: 0 shown, 0 dropped, 0 warnings\n",
                1},
        CliCase{"TxtHiddenByTheLrcSaysSo",
                {{"both.lrc", ""}, {"both.txt", "one\r\n"}},
                "--lang en both.txt",
                "both.txt\n" + kAnsi + kPlain +
                    "  note: both.lrc lies beside it: the plugin uses that file, not this .txt\n"
                    "  line 1: shown #1: one\n  summary: 1 shown, 0 dropped, 0 warnings\n",
                0},
        CliCase{"TrackOfAnyNameThroughTrack",
                {{"song.txt", "la\n"}},
                "--lang en --track song.lrc",
                "track: @/song.lrc\n" + kDefaults +
                    "  @/.\\song.lrc: no such file\n"
                    "  @/.\\song.txt: used\n"
                    "  the plugin uses: @/.\\song.txt\n"
                    "@/.\\song.txt\n" + kAnsi + kPlain + "  line 1: shown #1: la\n"
                    "  summary: 1 shown, 0 dropped, 0 warnings\n",
                0},
        CliCase{"NoLyricsForTheTrack", {}, "--lang en song.mp3",
                "track: @/song.mp3\n" + kDefaults +
                    "  @/.\\song.lrc: no such file\n"
                    "  @/.\\song.txt: no such file\n"
                    "  the plugin finds no lyrics file for this track\n",
                3},
        CliCase{"TheSettingsFileGivesTheFolder",
                {{"music/", ""}, {"music/lyrics/", ""}, {"music/lyrics/song.lrc", "[00:01.00]la\n"},
                 {"my.cfg", kSettingsBeforeLyricsPath + "LyricsPath = .\\lyrics\\\r\n"}},
                "--lang en --settings my.cfg music/song.mp3",
                "track: @/music/song.mp3\n  settings: my.cfg (lyrics folder .\\lyrics\\)\n"
                "  @/music/.\\lyrics\\song.lrc: used\n"
                "  @/music/.\\lyrics\\song.txt: not tried: the .lrc is used\n"
                "  the plugin uses: @/music/.\\lyrics\\song.lrc\n"
                "@/music/.\\lyrics\\song.lrc\n" + kAnsi + kTimed +
                    "  line 1: shown #1 at 00:01.00: la\n"
                    "  summary: 1 shown, 0 dropped, 0 warnings\n",
                0},
        CliCase{"TheSettingsFileGivesTheWideReading",
                {{"music/", ""}, {"music/song.lrc", "[00:01.234]la\n[1:02.00]lia\n"},
                 {"wide.cfg", kSettingsBeforeLyricsPath +
                                  "LyricsPath = .\\\r\nLyricsMasterPath = \r\nLyricsMasterAutoRun = 0\r\n"
                                  "WideTimeTags = 1\r\n"}},
                "--lang en --settings wide.cfg music/song.mp3",
                "track: @/music/song.mp3\n  settings: wide.cfg (lyrics folder .\\)\n"
                "  @/music/.\\song.lrc: used\n"
                "  @/music/.\\song.txt: not tried: the .lrc is used\n"
                "  the plugin uses: @/music/.\\song.lrc\n"
                "@/music/.\\song.lrc\n" + kAnsi +
                    "  read as: timed lyrics (.lrc) with the wide reading of time tags (--wide)\n"
                    "  line 1: shown #1 at 00:01.234: la\n"
                    "  line 2: shown #2 at 01:02.000: lia\n"
                    "  summary: 2 shown, 0 dropped, 0 warnings\n",
                0},
        CliCase{"ASettingsFileThatCannotBeRead", {}, "--lang en --settings none.cfg song.mp3",
                "lyrics-check: cannot read the settings file none.cfg\n" + kSeeHelp, 2},
        CliCase{"TheDotFolderCountsTowardsThePathLimit",
                {{kLongName + "/", ""}, {kLongName + "/song.lrc", "[00:01.00]la\n"}},
                "--lang en " + kLongName + "/song.mp3",
                "track: @/" + kLongName + "/song.mp3\n" + kDefaults + "  @/" + kLongName +
                    "/.\\song.lrc: the path is too long (260 characters; at most 259)\n"
                    "  @/" + kLongName + "/.\\song.txt: the path is too long (260 characters; at most 259)\n"
                    "  the plugin finds no lyrics file for this track\n",
                7},
        // 13, 12 and 12 bytes: Windows takes no text of an odd length for UTF-16.
        CliCase{"TheLinuxNoteOnceAndOnlyWhereWindowsMayDiffer",
                {{"odd.lrc", "[00:01.00]ab\n"}, {"even1.lrc", "[00:01.00]x\n"}, {"even2.lrc", "[00:01.00]y\n"},
                 kStrictSettings},
                "--lang en --settings strict.cfg odd.lrc even1.lrc even2.lrc",
                "odd.lrc\n" + kAnsi + kTimed + "  line 1: shown #1 at 00:01.00: ab\n"
                "  summary: 1 shown, 0 dropped, 0 warnings\n"
                "even1.lrc\n" + kAnsi + kLinuxNote + kTimed + "  line 1: shown #1 at 00:01.00: x\n"
                "  summary: 1 shown, 0 dropped, 0 warnings\n"
                "even2.lrc\n" + kAnsi + kTimed + "  line 1: shown #1 at 00:01.00: y\n"
                "  summary: 1 shown, 0 dropped, 0 warnings\n",
                0},
        // "你好中国" and "朋友" in GBK: not valid code page 932, so the strict reading
        // garbles them and the hint names the wide reading, which reads GBK.
        CliCase{"GbkInTheStrictReadingGetsTheHint",
                {{"gbk.lrc", "[00:01.00]\xC4\xE3\xBA\xC3\xD6\xD0\xB9\xFA\n[00:02.00]\xC5\xF3\xD3\xD1!\n"},
                 kStrictSettings},
                "--lang en --settings strict.cfg gbk.lrc",
                "gbk.lrc\n" + kAnsi +
                    "  hint: the file holds bytes that are not valid code page 932 but are valid GBK "
                    "(Chinese): with 時刻タグを広く読む (read time tags widely) checked in the right-click "
                    "menu they are read as GBK\n" +
                    kTimed +
                    "  line 1: shown #1 at 00:01.00: ﾄ羲ﾃﾖﾐｹ\uFFFD\n"
                    "  line 2: shown #2 at 00:02.00: ﾅ\uE2C6ﾑ!\n"
                    "  summary: 2 shown, 0 dropped, 0 warnings\n",
                0}),
    CaseName());

// With the wide reading a .txt is read in GBK as an .lrc is, and an .lrc without a timed
// line shows as plain text; the strict reading counts the new forms as more to show.
// Files of an odd length keep the note on the UTF-16 test away.
const std::string kWide = "  read as: timed lyrics (.lrc) with the wide reading of time tags (--wide)\n";
// Stands after kWide, since only the wide reading falls back to plain text. In u.lrc the tag of
// the third line comes after "la", so no line counts as timed: that line shows whole, and the two
// information tags are dropped.
const std::string kUntimedAsPlain =
    "  no line has a time tag: every line shows as it is, as in a .txt, but for the information tags; "
    "none is highlighted\n";
// Eight bytes; the newline a case adds makes the file nine bytes long.
const std::string kGbkNiHao = "\xC4\xE3\xBA\xC3\xD6\xD0\xB9\xFA";  // 你好中国, not valid code page 932

// In "[00:2.5]" the single digit after the point counts as tenths, so the time is 2500 ms and
// prints as 00:02.500; the wide reading prints three decimals, the strict one two. Dropped lines
// alone do not make the status 1: u.lrc drops two information tags but shows a line and ends with
// 0, while s.lrc shows none and ends with 1.
INSTANTIATE_TEST_SUITE_P(
    WideReading, LyricsCheckCli,
    testing::Values(
        CliCase{"AGbkTxtIsReadAsGbk",
                {{"g.txt", kGbkNiHao + "\n"}},
                "--lang en --wide --utf8 g.txt",
                "g.txt\n  encoding: GBK (code page 936, Chinese): not valid code page 932\n" + kPlain +
                    "  line 1: shown #1: 你好中国\n  summary: 1 shown, 0 dropped, 0 warnings\n",
                0},
        CliCase{"WithoutASettingsFileAsANewInstallReads",
                {{"n.lrc", "[00:2.5]bc\n"}},
                "--lang en n.lrc",
                "n.lrc\n" + kAnsi + kWide + "  line 1: shown #1 at 00:02.500: bc\n"
                "  summary: 1 shown, 0 dropped, 0 warnings\n",
                0},
        CliCase{"AnLrcWithoutATimedLineShowsAsPlainText",
                {{"u.lrc", "[ti:T]\r\n\xEF\xBB\xBF[ar:A]\r\nla [00:01.00]la\n"}},
                "--lang en --wide --utf8 u.lrc",
                "u.lrc\n  encoding: UTF-8, shown in Unicode\n" + kWide + kUntimedAsPlain +
                    "  line 1: information tag (title and such): not shown: [ti:T]\n"
                    "  line 2: information tag (title and such): not shown: \xEF\xBB\xBF[ar:A]\n"
                    "  line 3: shown #1: la [00:01.00]la\n"
                    "  summary: 1 shown, 2 dropped, 0 warnings\n",
                0},
        CliCase{"TheStrictReadingCountsTheNewFormsAsMoreToShow",
                {{"s.lrc", "[[00:01.00]]a\n[00:2.5]b\n[00:03.00 ]c\n"}, kStrictSettings},
                "--lang en --utf8 --settings strict.cfg s.lrc",
                "s.lrc\n" + kAnsi + kTimed +
                    "  line 1: dropped (a letter or other character where a digit belongs): [[00:01.00]]a\n"
                    "  line 2: dropped (one second digit (write two: [01:05.00])): [00:2.5]b\n"
                    "  line 3: dropped (another character where \":\", \".\" or \"]\" belongs): [00:03.00 ]c\n"
                    "  summary: 0 shown, 3 dropped, 0 warnings\n"
                    "  with 時刻タグを広く読む (read time tags widely) checked in the right-click menu, 3 more lines "
                    "would show\n",
                1}),
    CaseName());

// A track without a lyrics file is reported with the lyrics of its own tags: here an
// ID3v2.3 tag put together by hand, one USLT frame of UTF-8 LRC text; without a tag
// the status stays that of a track without lyrics.
TEST(LyricsCheckCliTags, ReportsTheLyricsOfATracksOwnTags) {
    // Two lines of 14 bytes each, 28 in all.
    const std::string text = "[00:01.00]one\n[00:02.50]two\n";
    // The fields of a USLT frame: encoding byte 3 for UTF-8, the language, then an empty
    // description ended by its zero byte. The length 5 is given because that zero would otherwise
    // end the string early. With the text the body has 33 bytes.
    const std::string body = std::string("\x03jpn\0", 5) + text;
    // The frame's size takes four bytes, highest first: three zeros from the literal, then the
    // body's 33. Two flag bytes follow, so header and body make 43 bytes.
    const std::string frame = std::string("USLT\0\0\0", 7) + static_cast<char>(body.size()) + std::string(2, '\0') + body;
    // Version 3, revision 0 and no flags, then the size of what follows the ten-byte header, again
    // with only the lowest byte set, to 43.
    const std::string tag = std::string("ID3\x03\0\0\0\0\0", 9) + static_cast<char>(frame.size()) + frame;
    // An ID3v2 tag's size holds seven bits in each byte, while a version 2.3 frame's size uses all
    // eight. Below 128 both forms are the same single byte, which is all that the lines above
    // write. A longer text needs the size bytes worked out. Checked before the folder is made, so
    // that a failure leaves nothing behind.
    ASSERT_LT(body.size(), 128u);
    ASSERT_LT(frame.size(), 128u);
    char pattern[] = "/tmp/lyrics-check-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string folder = pattern;
    // Zero bytes stand in for the audio after the tag.
    std::ofstream(folder + "/tagged.mp3", std::ios::binary) << tag << std::string(64, '\0');
    // This file has to exist for the line about its tags: in the cases above the track itself is
    // not made, and their output has no such line.
    std::ofstream(folder + "/untagged.mp3", std::ios::binary) << std::string(64, '\0');
    int status = -1;
    std::string output = RunLyricsCheck(folder, "--lang en tagged.mp3", &status);
    EXPECT_EQ(0, status) << output;
    // Only the parts on the tags are looked for, so the lines on the settings and the tried files
    // may change without touching this test.
    EXPECT_NE(std::string::npos,
              output.find("the track's tags: ID3v2 USLT, jpn, UTF-8\n  encoding: UTF-8, shown in Unicode\n"))
        << output;
    // No option asks for the wide reading, but without a settings file it applies to the text of a
    // tag as well, hence three decimals.
    EXPECT_NE(std::string::npos, output.find("  line 1: shown #1 at 00:01.000: one\n  line 2: shown #2 at 00:02.500: two\n"))
        << output;
    // Uses the same folder again; output and status are overwritten, so the checks of the first
    // run have to stand before this call.
    output = RunLyricsCheck(folder, "--lang en untagged.mp3", &status);
    EXPECT_EQ(3, status) << output;
    EXPECT_NE(std::string::npos, output.find("the track's tags: no lyrics\n")) << output;
    // Reached even after a failed EXPECT, so the folder goes away in that case too.
    EXPECT_EQ(0, system(("rm -rf '" + folder + "'").c_str()));
}

}  // namespace
