#include "lyrics/lyrics_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
    const char* name;
    const char* trackPath;
    const char* drive;
    const char* directory;
    const char* baseName;
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class TrackPathSplit : public testing::TestWithParam<SplitCase> {};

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
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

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

struct LookupCase {
    const char* lyricsPath;
    bool absolute;
    const char* candidate;
    const char* plainCandidate;
    const char* folder;
};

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
    const size_t fixed = 2 + directory.size() + 2 + 4;
    const std::string track = "C:" + directory + std::string(candidateLength - fixed, 'b') + ".mp3";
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
    EXPECT_STREQ("", candidate);
    EXPECT_STREQ("", folder);
}

TEST(LyricsCandidateLimit, RefusesAnAbsoluteFolderThatLeavesNoRoom) {
    TrackPathParts parts;
    ASSERT_TRUE(SplitTrackPath("C:\\Song.mp3", IsCp932LeadByte, &parts));
    char candidate[kPathBufferSize];
    char folder[kPathBufferSize];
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
    const std::string lyricsPath = "." + std::string(60, 'L');
    EXPECT_FALSE(BuildLyricsCandidate(lyricsPath.c_str(), false, parts, candidate, folder));
    EXPECT_STREQ("", folder);
}

// The UTF-16 paths of tracks whose names code page 932 cannot hold follow the same
// rules, their limit counted in characters.
TEST(WideLookup, SplitsAndBuildsLikeTheAnsiRules) {
    WideTrackPathParts parts;
    ASSERT_TRUE(SplitTrackPath(L"C:\\\uC74C\uC545/\uC0AC\uB791.live.mp3", &parts));
    EXPECT_EQ(std::wstring(L"C:"), parts.drive);
    EXPECT_EQ(std::wstring(L"\\\uC74C\uC545/"), parts.directory);
    EXPECT_EQ(std::wstring(L"\uC0AC\uB791.live"), parts.baseName);
    wchar_t candidate[kPathBufferSize];
    wchar_t folder[kPathBufferSize];
    ASSERT_TRUE(BuildLyricsCandidate(L".\\", false, parts, candidate, folder));
    EXPECT_EQ(std::wstring(L"C:\\\uC74C\uC545/.\\\uC0AC\uB791.live.lrc"), candidate);
    EXPECT_EQ(std::wstring(L"C:\\\uC74C\uC545/.\\"), folder);
    MakePlainCandidate(candidate);
    EXPECT_EQ(std::wstring(L"C:\\\uC74C\uC545/.\\\uC0AC\uB791.live.txt"), candidate);
    ASSERT_TRUE(BuildLyricsCandidate(L"D:\\Lyrics\\", true, parts, candidate, folder));
    EXPECT_EQ(std::wstring(L"D:\\Lyrics\\\uC0AC\uB791.live.lrc"), candidate);
}

TEST(WideLookup, CountsTheLimitInCharacters) {
    WideTrackPathParts parts;
    const std::wstring directory = L"\\" + std::wstring(200, L'\uC74C') + L"\\";
    const std::wstring fitting = L"C:" + directory + std::wstring(259 - 2 - directory.size() - 4, L'\uB791') + L".mp3";
    EXPECT_FALSE(SplitTrackPath((fitting + L"3").c_str(), &parts));
    ASSERT_TRUE(SplitTrackPath(fitting.c_str(), &parts));
    wchar_t candidate[kPathBufferSize];
    wchar_t folder[kPathBufferSize];
    ASSERT_TRUE(BuildLyricsCandidate(L"", false, parts, candidate, folder));
    EXPECT_EQ(259u, std::wstring(candidate).size());
    EXPECT_FALSE(BuildLyricsCandidate(L".", false, parts, candidate, folder));
    EXPECT_EQ(std::wstring(), candidate);
    EXPECT_EQ(std::wstring(), folder);
}

}  // namespace
