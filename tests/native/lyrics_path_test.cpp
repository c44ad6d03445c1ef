/*
 * Checks how a track path is cut into drive, directory and base name, how a lyrics folder is
 * joined to those parts, and which candidate a lookup opens and uses, the .lrc or the .txt. What
 * SplitTrackPath fills goes on into BuildLyricsCandidate, and MakePlainCandidate turns its .lrc
 * name into the .txt one; LookUpLyricsFile is tested as the whole way from track path to outcome,
 * with a callback in place of the file system. The char functions get IsCp932LeadByte to tell a
 * backslash from a trail byte, the char16_t overloads do without. Both keep to a limit of 259
 * characters.
 */
#include "lyrics/lyrics_path.h"
#include "tests/support/named_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::operator<<;
using test_support::CaseName;

// The drive keeps its colon and the directory its separators, so drive, directory, base name and
// extension put together give the track path back. The extension has no field.
struct SplitCase {
    const char* name;
    const char* trackPath;
    const char* drive;
    const char* directory;
    const char* baseName;
};

class TrackPathSplit : public testing::TestWithParam<SplitCase> {};

// In the row NameEndingInTrailByte the path ends in 95 5C; taking that 5C for a separator would
// move both bytes into the directory and leave an empty base name.
TEST_P(TrackPathSplit, GivesDriveDirectoryAndBaseName) {
    const SplitCase& c = GetParam();
    TrackPathParts parts;
    ASSERT_TRUE(SplitTrackPath(c.trackPath, IsCp932LeadByte, &parts));
    EXPECT_STREQ(c.drive, parts.drive);
    EXPECT_STREQ(c.directory, parts.directory);
    EXPECT_STREQ(c.baseName, parts.baseName);
}

// cp932: 0x95 0x5C is a kanji and 0x83 0x5C a katakana whose trail bytes equal '\'.
INSTANTIATE_TEST_SUITE_P(
    Paths, TrackPathSplit,
    testing::Values(
        SplitCase{"Plain", "C:\\Music\\Album\\Song.mp3", "C:", "\\Music\\Album\\", "Song"},
        SplitCase{"LastDotEndsBaseName", "C:\\Music\\Song.live.mp3", "C:", "\\Music\\", "Song.live"},
        SplitCase{"NoExtension", "C:\\Music\\Song", "C:", "\\Music\\", "Song"},
        SplitCase{"DotInDirectoryOnly", "C:\\Music.d\\Song", "C:", "\\Music.d\\", "Song"},
        SplitCase{"NameOfOnlyAnExtension", "C:\\Music\\.mp3", "C:", "\\Music\\", ""},
        SplitCase{"ForwardSlashes", "C:/Music/Album/Song.mp3", "C:", "/Music/Album/", "Song"},
        SplitCase{"MixedSeparators", "C:\\Music/Album\\Song.mp3", "C:", "\\Music/Album\\", "Song"},
        SplitCase{"NoDrive", "\\\\server\\share\\Song.mp3", "", "\\\\server\\share\\", "Song"},
        SplitCase{"NameOnly", "Song.mp3", "", "", "Song"},
        SplitCase{"DriveWithoutDirectory", "C:Song.mp3", "C:", "", "Song"},
        SplitCase{"TrailByteInDirectoryAndName", "C:\\\x95\x5C\\\x83\x5C\x83\x74\x83\x67.mp3", "C:",
                  "\\\x95\x5C\\", "\x83\x5C\x83\x74\x83\x67"},
        SplitCase{"NameEndingInTrailByte", "C:\\Music\\\x95\x5C", "C:", "\\Music\\", "\x95\x5C"},
        SplitCase{"DirectoryEndingInTrailByte", "C:\\\x83\x5C\\Song.mp3", "C:", "\\\x83\x5C\\", "Song"},
        SplitCase{"LeadByteAtTheEnd", "C:\\Music\\a\x95", "C:", "\\Music\\", "a\x95"}),
    CaseName());

// The edges come in pairs, one byte inside a range and its neighbour outside: 80/81, 9F/A0, DF/E0
// and FC/FD. A range one too wide or too narrow at either end fails here.
TEST(IsCp932LeadByte, AcceptsTheTwoLeadRangesUpToTheirEdges) {
    // Half-width katakana (0xA1-0xDF) are single bytes; 0x5C is only ever a trail byte.
    const struct {
        unsigned char byte;
        bool lead;
    } edges[] = {{0x5C, false}, {0x80, false}, {0x81, true},  {0x9F, true},  {0xA0, false},
                 {0xDF, false}, {0xE0, true},  {0xFC, true},  {0xFD, false}, {0xFF, false}};
    for (const auto& edge : edges)
        EXPECT_EQ(edge.lead, IsCp932LeadByte(edge.byte)) << std::hex << int{edge.byte};
}

// A lead byte just before the terminating zero must not take the zero as its trail byte.
TEST(TrackPathSplitBounds, LeadByteBeforeTheEndReadsNoFurther) {
    const std::string path = "C:\\Music\\Song\x95";
    // The zero is the last element of the vector, so a split that stepped over it as a trail byte
    // would read outside the elements, where a memory checker can notice.
    std::vector<char> exact(path.begin(), path.end());
    exact.push_back('\0');
    TrackPathParts parts;
    ASSERT_TRUE(SplitTrackPath(exact.data(), IsCp932LeadByte, &parts));
    EXPECT_STREQ("Song\x95", parts.baseName);
}

TEST(TrackPathSplitBounds, AcceptsAt259CharactersAndRefusesLongerPaths) {
    TrackPathParts parts;
    const std::string baseName(259 - 3 - 4, 'a');
    const std::string fitting = "C:\\" + baseName + ".mp3";
    ASSERT_EQ(259u, fitting.size());
    ASSERT_TRUE(SplitTrackPath(fitting.c_str(), IsCp932LeadByte, &parts));
    EXPECT_EQ(baseName, parts.baseName);
    EXPECT_FALSE(SplitTrackPath((fitting + "3").c_str(), IsCp932LeadByte, &parts));
}

// A relative lyricsPath goes between the track's directory and the base name, an absolute one
// replaces drive and directory. The pieces are joined as they are: no separator is added, so
// "D:\Lyrics" gives D:\LyricsSong.lrc, and ".\" stays in the result. An empty relative path means
// the track's own directory.
struct LookupCase {
    const char* lyricsPath;
    bool absolute;
    const char* candidate;
    const char* plainCandidate;
    const char* folder;
};

// GoogleTest finds this through the namespace of LookupCase. The suite has no name function, so
// its tests are only numbered, and this text tells which row failed.
void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.lyricsPath; }

class SongLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(SongLookup, BuildsBothCandidatesAndTheFolder) {
    const LookupCase& c = GetParam();
    TrackPathParts parts;
    ASSERT_TRUE(SplitTrackPath("C:\\Music\\Album\\Song.mp3", IsCp932LeadByte, &parts));
    char candidate[kPathBufferSize];
    char folder[kPathBufferSize];
    ASSERT_TRUE(BuildLyricsCandidate(c.lyricsPath, c.absolute, parts, candidate, folder));
    EXPECT_STREQ(c.candidate, candidate);
    EXPECT_STREQ(c.folder, folder);
    // Rewrites the buffer in place, so the .lrc name has to be compared before this call.
    MakePlainCandidate(candidate);
    EXPECT_STREQ(c.plainCandidate, candidate);
}

INSTANTIATE_TEST_SUITE_P(
    LyricsPaths, SongLookup,
    testing::Values(
        LookupCase{".\\", false, "C:\\Music\\Album\\.\\Song.lrc", "C:\\Music\\Album\\.\\Song.txt",
                   "C:\\Music\\Album\\.\\"},
        LookupCase{".\\lyrics\\", false, "C:\\Music\\Album\\.\\lyrics\\Song.lrc",
                   "C:\\Music\\Album\\.\\lyrics\\Song.txt", "C:\\Music\\Album\\.\\lyrics\\"},
        LookupCase{"D:\\Lyrics\\", true, "D:\\Lyrics\\Song.lrc", "D:\\Lyrics\\Song.txt", "D:\\Lyrics\\"},
        LookupCase{"D:\\Lyrics", true, "D:\\LyricsSong.lrc", "D:\\LyricsSong.txt", "D:\\Lyrics"},
        LookupCase{"", false, "C:\\Music\\Album\\Song.lrc", "C:\\Music\\Album\\Song.txt",
                   "C:\\Music\\Album\\"}));

// Parts whose joined candidate is `candidateLength` characters: D + R + ".\" + B + ".lrc".
TrackPathParts PartsForCandidateOf(size_t candidateLength) {
    TrackPathParts parts;
    const std::string directory = "\\" + std::string(200, 'd') + "\\";
    // 2 + 202 + 2 + 4 make 210, so a length of 259 asks for a base name of 49 characters.
    // candidateLength must not be below 210, as the subtraction is unsigned and would wrap. The
    // track path is 2 shorter than the candidate, so at 260 it still splits.
    const size_t fixed = 2 + directory.size() + 2 + 4;
    const std::string track = "C:" + directory + std::string(candidateLength - fixed, 'b') + ".mp3";
    // ASSERT_TRUE returns without a value and cannot be used in a function that returns one, so a
    // failed split is recorded and the caller goes on.
    EXPECT_TRUE(SplitTrackPath(track.c_str(), IsCp932LeadByte, &parts));
    return parts;
}

TEST(LyricsCandidateLimit, FitsAt259CharactersAndIsRefusedBeyond) {
    char candidate[kPathBufferSize];
    char folder[kPathBufferSize];
    ASSERT_TRUE(BuildLyricsCandidate(".\\", false, PartsForCandidateOf(259), candidate, folder));
    EXPECT_EQ(259u, std::string(candidate).size());

    // The folder alone still fits here: nothing is cut, both come back empty.
    EXPECT_FALSE(BuildLyricsCandidate(".\\", false, PartsForCandidateOf(260), candidate, folder));
    // The buffers still held the 259-character result of the call before, so the empty strings
    // show that a refusal clears them.
    EXPECT_STREQ("", candidate);
    EXPECT_STREQ("", folder);
}

TEST(LyricsCandidateLimit, RefusesAnAbsoluteFolderThatLeavesNoRoom) {
    TrackPathParts parts;
    ASSERT_TRUE(SplitTrackPath("C:\\Song.mp3", IsCp932LeadByte, &parts));
    char candidate[kPathBufferSize];
    char folder[kPathBufferSize];
    // The folder alone is just at the limit; Song.lrc brings the candidate to 267.
    const std::string lyricsPath(259, 'L');
    EXPECT_FALSE(BuildLyricsCandidate(lyricsPath.c_str(), true, parts, candidate, folder));
    EXPECT_STREQ("", candidate);
    EXPECT_STREQ("", folder);
}

TEST(LyricsCandidateLimit, RefusesARelativeFolderOverTheLimit) {
    TrackPathParts parts;
    ASSERT_TRUE(SplitTrackPath(("C:\\" + std::string(200, 'd') + "\\Song.mp3").c_str(),
                               IsCp932LeadByte, &parts));
    char candidate[kPathBufferSize];
    char folder[kPathBufferSize];
    // Drive and directory take 204 characters and this path 61, so the folder is 265 long and over
    // the limit before the base name is added.
    const std::string lyricsPath = "." + std::string(60, 'L');
    EXPECT_FALSE(BuildLyricsCandidate(lyricsPath.c_str(), false, parts, candidate, folder));
    EXPECT_STREQ("", folder);
}

// The UTF-16 paths of tracks whose names code page 932 cannot hold follow the same
// rules, their limit counted in characters.
TEST(WideLookup, SplitsAndBuildsLikeTheAnsiRules) {
    // This overload takes no lead-byte function: in UTF-16 the unit 0x5C is a backslash and never
    // half of another character.
    WideTrackPathParts parts;
    ASSERT_TRUE(SplitTrackPath(u"C:\\\uC74C\uC545/\uC0AC\uB791.live.mp3", &parts));
    EXPECT_EQ(std::u16string(u"C:"), parts.drive);
    EXPECT_EQ(std::u16string(u"\\\uC74C\uC545/"), parts.directory);
    EXPECT_EQ(std::u16string(u"\uC0AC\uB791.live"), parts.baseName);
    char16_t candidate[kPathBufferSize];
    char16_t folder[kPathBufferSize];
    ASSERT_TRUE(BuildLyricsCandidate(u".\\", false, parts, candidate, folder));
    // EXPECT_STREQ has no char16_t form; the std::u16string on the left makes this a comparison of
    // text and not of addresses.
    EXPECT_EQ(std::u16string(u"C:\\\uC74C\uC545/.\\\uC0AC\uB791.live.lrc"), candidate);
    EXPECT_EQ(std::u16string(u"C:\\\uC74C\uC545/.\\"), folder);
    MakePlainCandidate(candidate);
    EXPECT_EQ(std::u16string(u"C:\\\uC74C\uC545/.\\\uC0AC\uB791.live.txt"), candidate);
    ASSERT_TRUE(BuildLyricsCandidate(u"D:\\Lyrics\\", true, parts, candidate, folder));
    EXPECT_EQ(std::u16string(u"D:\\Lyrics\\\uC0AC\uB791.live.lrc"), candidate);
}

// The UTF-16 lookup opens what the ANSI one opens, and keeps a candidate over the
// limit in full without opening it.
TEST(WideLookup, OpensTheLrcThenTheTxtAndNothingOverTheLimit) {
    std::vector<std::u16string> opened;
    // Answers that the file is missing, so the lookup goes through both candidates. It captures
    // nothing and reaches the vector through context.
    const ReadWideCandidate missing = [](const char16_t* path, void* context) {
        static_cast<std::vector<std::u16string>*>(context)->push_back(path);
        return FileOutcome::Missing;
    };
    WideLyricsLookup lookup;
    LookUpLyricsFile(u"C:\\\uC74C\\\uC0AC\uB791.mp3", u".\\", false, missing, &opened, &lookup);
    EXPECT_EQ((std::vector<std::u16string>{u"C:\\\uC74C\\.\\\uC0AC\uB791.lrc",
                                           u"C:\\\uC74C\\.\\\uC0AC\uB791.txt"}),
              opened);
    EXPECT_EQ(-1, lookup.used);
    EXPECT_EQ(std::u16string(u"\uC0AC\uB791"), lookup.parts.baseName);

    opened.clear();
    const std::u16string folder = u"C:\\" + std::u16string(246, u'\uC74C') + u"\\";  // 250 characters
    LookUpLyricsFile((folder + u"Song.mp3").c_str(), u".\\", false, missing, &opened, &lookup);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(folder + u".\\Song.txt", lookup.candidates[1]);
    EXPECT_EQ(FileOutcome::PathTooLong, lookup.outcomes[0]);
}

TEST(WideLookup, CountsTheLimitInCharacters) {
    WideTrackPathParts parts;
    const std::u16string directory = u"\\" + std::u16string(200, u'\uC74C') + u"\\";
    // 2 for the drive, 202 for the directory and 4 for .mp3 leave 51 for the base name. The path
    // takes 518 bytes in UTF-16, so a limit counted in bytes would refuse it.
    const std::u16string fitting = u"C:" + directory + std::u16string(259 - 2 - directory.size() - 4, u'\uB791') + u".mp3";
    EXPECT_FALSE(SplitTrackPath((fitting + u"3").c_str(), &parts));
    ASSERT_TRUE(SplitTrackPath(fitting.c_str(), &parts));
    char16_t candidate[kPathBufferSize];
    char16_t folder[kPathBufferSize];
    // An empty lyrics path only swaps .mp3 for .lrc, of the same length, so the candidate stays at
    // 259; the "." further down makes it 260.
    ASSERT_TRUE(BuildLyricsCandidate(u"", false, parts, candidate, folder));
    EXPECT_EQ(259u, std::u16string(candidate).size());
    EXPECT_FALSE(BuildLyricsCandidate(u".", false, parts, candidate, folder));
    EXPECT_EQ(std::u16string(), candidate);
    EXPECT_EQ(std::u16string(), folder);
}

// The lookup with a stand-in for the file system: which candidates it opens, in which
// order, and which one it uses.
struct LookupOrderCase {
    const char* name;
    FileOutcome lrc, txt;  // what reading each would give
    // What the lookup records for the .txt. It differs from txt in the row LrcRead: the .txt could
    // be read, but stays NotTried.
    FileOutcome expectedTxt;
    // Index of the candidate in use, 0 for the .lrc and 1 for the .txt, or -1 for none.
    int used;
};

class LyricsLookupOrder : public testing::TestWithParam<LookupOrderCase> {};

TEST_P(LyricsLookupOrder, TriesTheTxtOnlyWhenTheLrcIsNotRead) {
    const LookupOrderCase& c = GetParam();
    struct Files {
        const LookupOrderCase& c;
        std::vector<std::string> opened;
    } files{c, {}};
    LyricsLookup lookup;
    LookUpLyricsFile("C:\\Music\\Song.mp3", ".\\", false, IsCp932LeadByte,
                     [](const char* path, void* context) {
                         Files* files = static_cast<Files*>(context);
                         files->opened.push_back(path);
                         // The path is logged first, so a size of 1 means the first call, which
                         // gets the outcome of the .lrc; a later call gets that of the .txt.
                         return files->opened.size() == 1 ? files->c.lrc : files->c.txt;
                     },
                     &files, &lookup);
    const std::vector<std::string>& opened = files.opened;
    std::vector<std::string> expected = {"C:\\Music\\.\\Song.lrc"};
    // Only Read ends the search: an .lrc that is missing, held open, too large or a folder leads
    // on to the .txt.
    if (c.lrc != FileOutcome::Read) expected.push_back("C:\\Music\\.\\Song.txt");
    EXPECT_EQ(expected, opened);
    EXPECT_EQ(c.lrc, lookup.outcomes[0]);
    EXPECT_EQ(c.expectedTxt, lookup.outcomes[1]);
    EXPECT_EQ(c.used, lookup.used);
    EXPECT_STREQ("C:\\Music\\.\\", lookup.folder);
    EXPECT_EQ("C:\\Music\\.\\Song.txt", lookup.candidates[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, LyricsLookupOrder,
    testing::Values(
        LookupOrderCase{"LrcRead", FileOutcome::Read, FileOutcome::Read, FileOutcome::NotTried, 0},
        LookupOrderCase{"LrcMissing", FileOutcome::Missing, FileOutcome::Read, FileOutcome::Read, 1},
        LookupOrderCase{"LrcHeldOpen", FileOutcome::CannotOpen, FileOutcome::Read, FileOutcome::Read, 1},
        LookupOrderCase{"LrcTooLarge", FileOutcome::TooLarge, FileOutcome::Read, FileOutcome::Read, 1},
        LookupOrderCase{"LrcAFolderTxtMissing", FileOutcome::Folder, FileOutcome::Missing,
                   FileOutcome::Missing, -1}),
    CaseName());

// A candidate over 259 characters is never opened, and neither is anything for a track
// path over 259; the candidates stay in full for the report.
TEST(LyricsLookupLimits, PathsThatDoNotFitAreNeverOpened) {
    int opens = 0;
    const ReadCandidate count = [](const char*, void* context) {
        ++*static_cast<int*>(context);
        return FileOutcome::Read;
    };
    LyricsLookup lookup;
    const std::string folder = "C:\\" + std::string(246, 'd') + "\\";  // 250 characters
    LookUpLyricsFile((folder + "Song.mp3").c_str(), ".\\", false, IsCp932LeadByte, count, &opens, &lookup);
    EXPECT_EQ(0, opens);
    EXPECT_TRUE(lookup.trackPathFits);
    EXPECT_EQ(folder + ".\\Song.lrc", lookup.candidates[0]);
    EXPECT_EQ(260u, lookup.candidates[0].size()) << "the file itself is 258 characters, .\\ adds 2";
    EXPECT_EQ(FileOutcome::PathTooLong, lookup.outcomes[0]);
    EXPECT_EQ(FileOutcome::PathTooLong, lookup.outcomes[1]);
    EXPECT_EQ(-1, lookup.used);
    // The folder would fit by itself with 252 characters, but comes back empty along with the
    // refused candidate.
    EXPECT_STREQ("", lookup.folder);

    // This track path has 312 characters and is itself refused. The counter is not reset, so the 0
    // below covers both calls.
    LookUpLyricsFile(("C:\\" + std::string(300, 'd') + "\\Song.mp3").c_str(), ".\\", false,
                     IsCp932LeadByte, count, &opens, &lookup);
    EXPECT_EQ(0, opens);
    EXPECT_FALSE(lookup.trackPathFits);
    EXPECT_EQ(-1, lookup.used);
}

}  // namespace
