// Lyrics kept in the track's own tags, shown when the track has no lyrics file: tracks
// tagged by real taggers at build time (make-tag-fixtures.sh), read through the DLL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_folder.h"
#include "../support/named_cases.h"

namespace {

using test_support::operator<<;

using WideLines = std::vector<std::wstring>;

// The number itself does not matter, but open and progress must use the same one.
constexpr uint32_t kStream = 5;

// The LRC text the taggers wrote, as lines and times.
const WideLines kLrcLines = {L"\u4E00\u884C\u76EE\u306E\u6B4C\u8A5E", L"\u4E8C\u884C\u76EE \u30BD\u8868",
                             L"\u4E09\u884C\u76EE"};
// Milliseconds, one for each entry of kLrcLines in the same order, since the test uses one index
// for both the time and the selected line.
const std::vector<int32_t> kLrcTimes = {1000, 2000, 3500};
// The plain text, an empty line in the middle.
const WideLines kPlainLines = {L"\u306F\u3058\u3081\u306E\u884C", L"", L"\u7D42\u308F\u308A\u306E\u884C"};

// What stands in the track's way besides its tags: nothing, a lyrics file with the same base name,
// or another process that has the track open.
enum class Holder { None, LrcBeside, SharedForWriting };

// Empty lines mean that the window must not be shown. Lines with empty times must be shown but
// never highlighted.
struct TagCase {
    const char* name;
    const char* fixture;
    Holder holder;
    WideLines lines;
    std::vector<int32_t> times;  // empty: plain, nothing is highlighted
    bool wide = false;           // WideTimeTags = 1
};

class TagLyrics : public ::testing::TestWithParam<TagCase> {};

TEST_P(TagLyrics, ShowAsAFileWouldWithTheirHighlight) {
    RUN_IN_FRESH_HOST_FOLDER();
    const TagCase& c = GetParam();
    const std::string fixture = c.fixture;
    // Keeps the fixture's extension, so "flac-lyrics.flac" becomes "Song.flac". The fixed base
    // name lets Song.lrc stand beside any of them.
    const std::string trackName = "Song" + fixture.substr(fixture.find_last_of('.'));
    const std::string track = TrackPath(trackName);
    const std::string bytes = TagFixtureBytes(fixture);
    // An empty fixture is accepted only where no lyrics are expected, as for the empty file;
    // elsewhere it means that the fixture was not built.
    ASSERT_TRUE(!bytes.empty() || c.lines.empty()) << "no fixture " << fixture;
    WriteMusicFile(trackName, bytes);
    // Both the text and the time differ from the tags: the first highlight comes at 500 instead of
    // 1000, so the result shows which source was used.
    if (c.holder == Holder::LrcBeside) WriteMusicFile("Song.lrc", "[00:00.50]from the file\n");
    HeldByHelper holder;
    if (c.holder == Holder::SharedForWriting) {
        // Starts after the track is written and lasts until the plugin has stopped, so the
        // plugin's reading falls within the time the file is held. The quotes keep a path with
        // spaces in one argument.
        ASSERT_TRUE(StartHolding("--share-file \"" + track + "\"", &holder));
    }

    PluginSession session;
    SettingsText settings;
    if (c.wide) settings.wideTimeTags = "1";
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, track.c_str()));
    // Read with no wait, so the lines must be in the list when the open call returns.
    EXPECT_EQ(c.lines, ListLinesW(session.window));
    const bool shown = !c.lines.empty();
    // Unlike the lines, the window's visibility may settle later, so it is waited for before it is
    // compared.
    EXPECT_TRUE(WaitForShownState(session.window));
    // A minimised window counts as not shown, although IsWindowVisible is true for it.
    EXPECT_EQ(shown, IsWindowVisible(session.window) && !IsIconic(session.window));
    if (c.times.empty()) {
        // One minute in, later than any time used in these cases, so a line wrongly given a time
        // would be selected by now.
        EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, 60000));
        EXPECT_EQ(LB_ERR, ListSelection(session.window)) << "plain lyrics are never highlighted";
    }
    for (size_t line = 0; line < c.times.size(); ++line) {
        EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, c.times[line] - 1));
        EXPECT_EQ(static_cast<int>(line) - 1 < 0 ? LB_ERR : static_cast<int>(line) - 1,
                  ListSelection(session.window)) << "just before " << c.times[line];
        EXPECT_EQ(0, HostTrackProgress(session.plugin, kStream, c.times[line]));
        EXPECT_EQ(static_cast<int>(line), ListSelection(session.window)) << "at " << c.times[line];
    }
    StopPlugin(&session);
    if (c.holder == Holder::SharedForWriting) {
        // Anything but 0 would mean that the helper never had the file open, and the case would
        // have tested an ordinary read.
        EXPECT_EQ(0u, StopHolding(&holder)) << "the helper could not open it";
    }
}

// Some fixtures appear in two rows that differ in the wide flag or the holder. The tags
// [00:01.250] and [00:02.750] stay part of the plain text in the strict reading and become the
// times 1250 and 2750 in the wide one. Row names must differ, because GoogleTest builds the test
// names from them.
INSTANTIATE_TEST_SUITE_P(
    Tracks, TagLyrics,
    ::testing::Values(
        TagCase{"Id3v23Utf16UsltWithLrcText", "mp3-uslt-lrc.mp3", Holder::None, kLrcLines, kLrcTimes},
        TagCase{"Id3v24Utf8UsltWithPlainText", "mp3-uslt-plain.mp3", Holder::None, kPlainLines, {}},
        TagCase{"TwoUsltLanguagesTheJapaneseOneShows", "mp3-two-languages.mp3", Holder::None,
                {L"\u65E5\u672C\u8A9E\u306E\u6B4C\u8A5E", L"\u4E8C\u884C\u76EE"}, {}},
        // Entries that begin with a line break start lines; SYLT wins over the USLT beside it.
        TagCase{"SyltInMillisecondsWithLineBreaks", "mp3-sylt.mp3", Holder::None,
                {L"\u4E00\u884C\u76EE", L"\u4E8C\u884C\u76EE", L"\u4E09\u884C\u76EE"}, {1000, 2000, 3500}},
        TagCase{"SyltInMpegFramesPassedOverForTheUslt", "mp3-sylt-frames.mp3", Holder::None, kPlainLines, {}},
        TagCase{"MillisecondTagsPlainInTheStrictReading", "mp3-uslt-ms-tags.mp3", Holder::None,
                {L"[00:01.250]ms one", L"[00:02.750]ms two"}, {}},
        TagCase{"MillisecondTagsTimedInTheWideReading", "mp3-uslt-ms-tags.mp3", Holder::None,
                {L"ms one", L"ms two"}, {1250, 2750}, true},
        TagCase{"WavId3Chunk", "wav-id3-chunk.wav", Holder::None, kLrcLines, kLrcTimes},
        TagCase{"FlacLyrics", "flac-lyrics.flac", Holder::None, kLrcLines, kLrcTimes},
        TagCase{"OggUnsyncedLyrics", "ogg-unsyncedlyrics.ogg", Holder::None, kPlainLines, {}},
        TagCase{"M4aLyrAtomFromFfmpeg", "m4a-lyr.m4a", Holder::None, kLrcLines, kLrcTimes},
        TagCase{"Apev2LyricsInAnMp3", "mp3-apev2.mp3", Holder::None, kLrcLines, kLrcTimes},
        TagCase{"M4aLyrAfterTheAudio", "m4a-lyr-after-the-audio.m4a", Holder::None, kLrcLines, kLrcTimes},
        TagCase{"AiffId3Chunk", "aiff-id3-chunk.aiff", Holder::None, kLrcLines, kLrcTimes},
        TagCase{"WmaLyrics", "wma-lyrics.wma", Holder::None, kLrcLines, kLrcTimes},
        TagCase{"UsltAfterACoverLargerThanTheReadAhead", "mp3-cover-then-uslt.mp3", Holder::None, kLrcLines,
                kLrcTimes},
        TagCase{"ShiftJisDeclaredLatin1", "mp3-sjis-latin1.mp3", Holder::None,
                {L"\u30B7\u30D5\u30C8JIS\u306E\u884C", L"\u8868\u793A"}, {1000, 2000}},
        TagCase{"FfmpegLyricsInAnMp3", "mp3-ffmpeg-lyrics.mp3", Holder::None, kLrcLines, kLrcTimes},
        TagCase{"TxxxUnsyncedLyrics", "mp3-txxx-unsyncedlyrics.mp3", Holder::None, kPlainLines, {}},
        TagCase{"Apev2ItemOfTwoValuesTheFirst", "mp3-apev2-two-values.mp3", Holder::None, {L"first value"}, {}},
        TagCase{"Latin1GermanDeclaredLatin1", "mp3-uslt-latin1-german.mp3", Holder::None,
                {L"Sch\u00E4del l\u00E4chelnd"}, {}},
        TagCase{"LoneCarriageReturnsOneLineStrictly", "mp3-uslt-lone-cr.mp3", Holder::None, {L"Foo\rbar\r"}, {}},
        TagCase{"LoneCarriageReturnsEndLinesWidely", "mp3-uslt-lone-cr.mp3", Holder::None, {L"Foo", L"bar"}, {}, true},
        TagCase{"LrcBesideATaggedTrackWins", "mp3-uslt-lrc.mp3", Holder::LrcBeside, {L"from the file"}, {500}},
        TagCase{"NoLyricsAnywhere", "mp3-no-lyrics.mp3", Holder::None, {}, {}},
        TagCase{"FrameOverTheSizeLimit", "mp3-huge-frame.mp3", Holder::None, {}, {}},
        TagCase{"TruncatedTag", "mp3-truncated.mp3", Holder::None, {}, {}},
        // The frames that lie within the file are read.
        TagCase{"TagSizeBeyondTheEndOfTheFile", "mp3-size-beyond-end.mp3", Holder::None, kLrcLines, kLrcTimes},
        TagCase{"HeldOpenByAnotherProgramForWriting", "mp3-uslt-lrc.mp3", Holder::SharedForWriting, kLrcLines,
                kLrcTimes},
        TagCase{"EmptyFile", "mp3-empty.mp3", Holder::None, {}, {}}),
    CaseName());

}  // namespace
