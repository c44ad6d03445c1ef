/*
 * Checks, mostly as tables of input and expected output, the rules for looking up lyrics on a web
 * service. A file name becomes a query, the query becomes a get path and a search path, and each
 * reply is reduced to an outcome, a timed flag and the lyrics text. The outcome Search of a get
 * reply is what leads on to the rules for search replies. Found text then gets a file name and its
 * bytes, and the last tests cover how long to wait and which tracks to remember. The current time
 * is passed in as a number, so results do not depend on when the tests run.
 */
#include "search/web_lyrics_rules.h"
#include "tests/support/named_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test_support::operator<<;

// "夜に駆ける" and "YOASOBI" in UTF-8.
const std::string kTitle = "\xE5\xA4\x9C\xE3\x81\xAB\xE9\xA7\x86\xE3\x81\x91\xE3\x82\x8B";
// The 15 bytes of kTitle, three characters each with upper-case hex digits. The two constants must
// change together.
const std::string kTitleEncoded = "%E5%A4%9C%E3%81%AB%E9%A7%86%E3%81%91%E3%82%8B";

// The encoding works on bytes, not characters, and a blank becomes %20, not a plus sign. The last
// row gives its length because a plain literal would end at the zero byte.
TEST(PercentEncoding, KeepsOnlyTheUnreservedCharacters) {
    const struct {
        std::string text, encoded;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b&c=d?e/f+g%h#i", "a%20b%26c%3Dd%3Fe%2Ff%2Bg%25h%23i"},
        {kTitle, kTitleEncoded},
        {std::string("\x00\x7F\xFF", 3), "%00%7F%FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.encoded, PercentEncode(c.text)) << c.text;
}

// An empty text drops its whole parameter, but a duration of 0 is a known one and is sent;
// kUnknownDuration alone leaves it out. The search path carries neither album nor duration, and
// the duration is instead matched against the records of the search reply.
TEST(RequestPaths, NameOnlyWhatIsKnownInTheServiceOrder) {
    const struct {
        WebLyricsQuery query;
        std::string get, search;
    } cases[] = {
        {{kTitle, "YOASOBI", "THE BOOK", 261},
         "/api/get?track_name=" + kTitleEncoded + "&artist_name=YOASOBI&album_name=THE%20BOOK&duration=261",
         "/api/search?track_name=" + kTitleEncoded + "&artist_name=YOASOBI"},
        {{"Song", "", "", kUnknownDuration}, "/api/get?track_name=Song", "/api/search?track_name=Song"},
        {{"Song", "", "Album", 0}, "/api/get?track_name=Song&album_name=Album&duration=0",
         "/api/search?track_name=Song"},
        {{"", "Artist", "", 5}, "/api/get?artist_name=Artist&duration=5", "/api/search?artist_name=Artist"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.get, WebLyricsGetPath(c.query));
        EXPECT_EQ(c.search, WebLyricsSearchPath(c.query));
    }
}

// A null page address counts as an empty one: neither may leave empty parentheses behind. The
// version is spelled out, so these strings must follow when it changes.
TEST(UserAgent, NamesTheVersionAndThePageWhenThereIsOne) {
    EXPECT_EQ("pomery lyrics v0.920", WebLyricsUserAgent(""));
    EXPECT_EQ("pomery lyrics v0.920", WebLyricsUserAgent(nullptr));
    EXPECT_EQ("pomery lyrics v0.920 (https://example.org/pomery)",
              WebLyricsUserAgent("https://example.org/pomery"));
}

// The separator is a hyphen with a blank on both sides, and text must stand before and after it.
// Otherwise the whole name is the title, unchanged: "Artist - " keeps its hyphen and blanks, and
// the artist stays empty.
TEST(QueryFromName, SplitsArtistAndTitleAtTheFirstSeparator) {
    const struct {
        std::string name, artist, title;
    } cases[] = {
        {"YOASOBI - " + kTitle, "YOASOBI", kTitle},
        {"A - B - C", "A", "B - C"},
        {kTitle, "", kTitle},
        {"A-B", "", "A-B"},
        {" - Title", "", " - Title"},
        {"Artist - ", "", "Artist - "},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const WebLyricsQuery query = WebLyricsQueryFromName(c.name);
        EXPECT_EQ(c.artist, query.artist) << c.name;
        EXPECT_EQ(c.title, query.title) << c.name;
        // A name tells neither album nor length. Any other value here would add a parameter to the
        // get path and narrow the request wrongly.
        EXPECT_EQ("", query.album);
        EXPECT_EQ(kUnknownDuration, query.durationSeconds);
    }
}

// One row for either kind of reply. The get test ignores the duration, so its rows hold 0 there.
struct ReplyCase {
    const char* name;
    int status;
    std::string body;
    int32_t duration;  // for the search
    WebLyricsOutcome outcome;
    bool timed;
    std::string lyrics;
};

// The lyrics are compared for every outcome, so a choice other than Found must leave no text
// behind. The outcomes are compared as int so that a failure prints plain numbers.
void ExpectChoice(const ReplyCase& c, const WebLyricsChoice& choice) {
    EXPECT_EQ(static_cast<int>(c.outcome), static_cast<int>(choice.outcome));
    EXPECT_EQ(c.lyrics, choice.lyrics);
    // Without lyrics the timed flag has no meaning; the false in the other rows is filler and is
    // not checked.
    if (c.outcome == WebLyricsOutcome::Found) EXPECT_EQ(c.timed, choice.timed);
}

class GetReply : public testing::TestWithParam<ReplyCase> {};

// The body goes in as pointer and length, so a zero byte does not end it. ZeroByteBeforeGarbage
// relies on that: 19 bytes of valid JSON, the zero and six more bytes make 26, and the whole must
// be refused.
TEST_P(GetReply, GivesTheRecordsLyricsOrWhatToDoNext) {
    const ReplyCase& c = GetParam();
    ExpectChoice(c, ChooseFromGetReply(c.status, c.body.data(), c.body.size()));
}

using O = WebLyricsOutcome;

// Under status 200 an instrumental value of true decides first, then a non-empty synced text, then
// a non-empty plain one. A null or a value of another type counts as missing, not as a broken
// reply. Statuses 404 and 400 lead to the search, while 500 is refused even with a usable body.
INSTANTIATE_TEST_SUITE_P(
    Replies, GetReply,
    testing::Values(
        ReplyCase{"SyncedBeforePlain", 200,
                  R"({"id":1,"instrumental":false,"plainLyrics":"a","syncedLyrics":"[00:01.00]a"})", 0,
                  O::Found, true, "[00:01.00]a"},
        ReplyCase{"PlainWhenSyncedIsNull", 200, R"({"plainLyrics":"a\nb","syncedLyrics":null})", 0,
                  O::Found, false, "a\nb"},
        ReplyCase{"PlainWhenSyncedIsEmpty", 200, R"({"plainLyrics":"a","syncedLyrics":""})", 0, O::Found,
                  false, "a"},
        ReplyCase{"InstrumentalWinsOverText", 200, R"({"instrumental":true,"plainLyrics":"a"})", 0,
                  O::Instrumental, false, ""},
        ReplyCase{"NoLyricsAtAll", 200, R"({"plainLyrics":null,"syncedLyrics":null})", 0, O::NotFound,
                  false, ""},
        ReplyCase{"FieldsOfAnotherType", 200, R"({"instrumental":"yes","syncedLyrics":5,"plainLyrics":[]})",
                  0, O::NotFound, false, ""},
        ReplyCase{"NotFoundAsksTheSearch", 404, R"({"code":404,"name":"TrackNotFound"})", 0, O::Search,
                  false, ""},
        ReplyCase{"BadRequestAsksTheSearch", 400, R"({"code":400,"name":"ValidationError"})", 0, O::Search,
                  false, ""},
        ReplyCase{"ServerError", 500, R"({"plainLyrics":"a"})", 0, O::NotTheService, false, ""},
        ReplyCase{"BrokenJson", 200, R"({"plainLyrics":"a")", 0, O::NotTheService, false, ""},
        ReplyCase{"HtmlPage", 200, "<html>a</html>", 0, O::NotTheService, false, ""},
        ReplyCase{"ArrayForTheGet", 200, R"([{"plainLyrics":"a"}])", 0, O::NotTheService, false, ""},
        ReplyCase{"EmptyBody", 200, "", 0, O::NotTheService, false, ""},
        ReplyCase{"ZeroByteBeforeGarbage", 200, std::string("{\"plainLyrics\":\"a\"}\0<html>", 26), 0,
                  O::NotTheService, false, ""}));

class SearchReply : public testing::TestWithParam<ReplyCase> {};

// The duration filter comes before the preference for synced text. In AboveTheTolerance the synced
// record at 202.5 is out for a track of 200, so the plain one at 202 is taken.
TEST_P(SearchReply, TakesTheFirstRecordWithinTheDurationPreferringSynced) {
    const ReplyCase& c = GetParam();
    ExpectChoice(c, ChooseFromSearchReply(c.status, c.body.data(), c.body.size(), c.duration));
}

// The tolerance includes its ends: for 200 seconds, 198.0 and 202 pass, 197.9 does not. A record
// without a numeric duration passes only when the track's own is unknown. An instrumental record
// counts only if no record that passes has lyrics. An empty array means NotFound, but a 404 here
// is NotTheService, unlike for the get.
INSTANTIATE_TEST_SUITE_P(
    Replies, SearchReply,
    testing::Values(
        ReplyCase{"SyncedLaterBeatsPlainFirst", 200,
                  R"([{"duration":200,"plainLyrics":"p"},{"duration":201,"syncedLyrics":"[00:00]s"}])", 200,
                  O::Found, true, "[00:00]s"},
        ReplyCase{"FirstPlainWithoutSynced", 200,
                  R"([{"duration":200,"plainLyrics":"p1"},{"duration":200,"plainLyrics":"p2"}])", 200,
                  O::Found, false, "p1"},
        ReplyCase{"TwoSecondsEitherWayCount", 200,
                  R"([{"duration":197.9,"syncedLyrics":"early"},{"duration":198.0,"syncedLyrics":"edge"}])",
                  200, O::Found, true, "edge"},
        ReplyCase{"AboveTheTolerance", 200,
                  R"([{"duration":202.5,"syncedLyrics":"late"},{"duration":202,"plainLyrics":"edge"}])",
                  200, O::Found, false, "edge"},
        ReplyCase{"NoneWithinTheDuration", 200, R"([{"duration":100,"syncedLyrics":"s"}])", 200,
                  O::NotFound, false, ""},
        ReplyCase{"NoDurationInTheRecord", 200, R"([{"syncedLyrics":"s"},{"duration":"200","plainLyrics":"p"}])",
                  200, O::NotFound, false, ""},
        ReplyCase{"AnyDurationWhenTheTracksIsUnknown", 200, R"([{"syncedLyrics":"s"}])", kUnknownDuration,
                  O::Found, true, "s"},
        ReplyCase{"InstrumentalOnly", 200, R"([{"duration":200,"instrumental":true}])", 200,
                  O::Instrumental, false, ""},
        ReplyCase{"LyricsBeatInstrumental", 200,
                  R"([{"duration":200,"instrumental":true},{"duration":200,"plainLyrics":"p"}])", 200, O::Found,
                  false, "p"},
        ReplyCase{"RecordsThatAreNoObjects", 200, R"([1,"a",null,[],{"duration":200,"plainLyrics":"p"}])",
                  200, O::Found, false, "p"},
        ReplyCase{"EmptyArray", 200, "[]", 200, O::NotFound, false, ""},
        // Read without recursion: a nesting this deep would exhaust a recursive reader's stack.
        ReplyCase{"DeeplyNestedArrays", 200, std::string(200000, '[') + std::string(200000, ']'), 200,
                  O::NotFound, false, ""},
        ReplyCase{"InvalidUtf8InALyricsText", 200, "[{\"plainLyrics\":\"\xFF\xFE\"}]", 200, O::NotTheService,
                  false, ""},
        ReplyCase{"ObjectForTheSearch", 200, R"({"plainLyrics":"p"})", 200, O::NotTheService, false, ""},
        ReplyCase{"NotFoundStatus", 404, "[]", 200, O::NotTheService, false, ""},
        ReplyCase{"BrokenJson", 200, R"([{"plainLyrics":"p"})", 200, O::NotTheService, false, ""}));

TEST(LyricsFileName, TheFolderTheBaseNameAndTheKindsExtension) {
    char16_t name[16];
    ASSERT_TRUE(WebLyricsFileName(u"D:\\L\\", u"\u66F2", true, name, 16));
    EXPECT_EQ(std::u16string(u"D:\\L\\\u66F2.lrc"), std::u16string(name));
    ASSERT_TRUE(WebLyricsFileName(u"", u"song", false, name, 16));
    EXPECT_EQ(std::u16string(u"song.txt"), std::u16string(name));
    // 11 units and the zero fill 12 exactly; one more does not fit.
    ASSERT_TRUE(WebLyricsFileName(u"ab\\", u"cdef", false, name, 12));
    EXPECT_EQ(std::u16string(u"ab\\cdef.txt"), std::u16string(name));
    EXPECT_FALSE(WebLyricsFileName(u"ab\\", u"cdefg", false, name, 12));
    // The buffer still held the name from the call before. A failure must empty it, so that
    // neither that name nor a cut-off one can be used.
    EXPECT_EQ(std::u16string(), std::u16string(name));
}

// Whether a LF needs a CR depends on the last byte kept, not the last one read: in CR, zero, LF
// the zero is dropped and the CR still counts. C2 85 is a control in UTF-8 and goes as a pair,
// while C2 A0 stays. The title's own bytes between 80 and 9F must survive, since there they are
// parts of longer characters.
TEST(LyricsFileBytes, MarkThenTheTextWithCrLfLineEnds) {
    const struct {
        std::string lyrics, bytes;
    } cases[] = {
        {"", "\xEF\xBB\xBF"},
        {"[00:01.00]" + kTitle + "\n[00:02.00]b", "\xEF\xBB\xBF[00:01.00]" + kTitle + "\r\n[00:02.00]b"},
        {"a\r\nb\n\nc\r", "\xEF\xBB\xBF" "a\r\nb\r\n\r\nc\r"},
        {"\n", "\xEF\xBB\xBF\r\n"},
        // Controls go, tab stays; a LF whose CR came before a dropped control keeps it.
        {std::string("a\0b\tc\x01\x1F\x7F\r\0\nd\xC2\x85" "e\xC2\xA0", 17),
         "\xEF\xBB\xBF" "ab\tc\r\nde\xC2\xA0"},
        {std::string("\0", 1), "\xEF\xBB\xBF"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.bytes, WebLyricsFileBytes(c.lyrics));
}

// The part before the dot is compared after its trailing blanks are cut, so "NUL .lrc" counts as
// NUL. COM and LPT need exactly one digit from 1 to 9, and a full-width letter does not match its
// ASCII form.
TEST(ReservedNames, TheDevicesInAnyCaseWithExtensionsOrTrailingBlanks) {
    for (const char16_t* name : {u"CON", u"con", u"Nul", u"PRN", u"aux", u"COM1", u"com9", u"LPT1", u"CON.x",
                                 u"NUL .lrc", u"CON "})
        EXPECT_TRUE(IsReservedDeviceName(name)) << std::u16string(name).size();
    for (const char16_t* name : {u"", u"CONS", u"COM0", u"COM10", u"LPT", u"xCON", u"\uFF23ON", u"Con-Air"})
        EXPECT_FALSE(IsReservedDeviceName(name)) << std::u16string(name).size();
}

// A date gives its distance from now, and one already past gives 0, not a negative number. That
// keeps -1 free to mean a value that cannot be read, such as a zone other than GMT or a number of
// eleven digits.
TEST(RetryAfter, SecondsOrAnHttpDate) {
    const int64_t now = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT
    EXPECT_EQ(3600, RetryAfterSeconds("3600", now));
    EXPECT_EQ(0, RetryAfterSeconds("0", now));
    EXPECT_EQ(120, RetryAfterSeconds("Sun, 06 Nov 1994 08:51:37 GMT", now));
    EXPECT_EQ(86400 + 3600, RetryAfterSeconds("Mon, 07 Nov 1994 09:49:37 GMT", now));
    EXPECT_EQ(0, RetryAfterSeconds("Sat, 05 Nov 1994 08:49:37 GMT", now));
    // The span crosses eight leap days, 1996 to 2024, that of 2000 included.
    EXPECT_EQ(1798761600 - now, RetryAfterSeconds("Fri, 01 Jan 2027 00:00:00 GMT", now));
    for (const char* value : {"", "-5", "1.5", "soon", "Sun, 06 Nov 1994 08:49:37 UTC", "Sun, 06 Xyz 1994 08:49:37 GMT",
                              "12345678901"})
        EXPECT_EQ(-1, RetryAfterSeconds(value, now)) << value;
}

// From the first refusal on, the pause is 60 doubled once for each further one: six give 60 * 32 =
// 1920. Seven would give 3840 and are held at 3600.
TEST(GrowingPause, AMinuteDoubledUpToAnHour) {
    const int64_t expected[] = {60, 60, 120, 240, 480, 960, 1920, 3600, 3600};
    for (unsigned refusals = 0; refusals < 9; ++refusals)
        EXPECT_EQ(expected[refusals], GrowingPauseSeconds(refusals)) << refusals;
    // No integer shift could take a count this large, so the limit must hold without doubling that
    // often.
    EXPECT_EQ(3600, GrowingPauseSeconds(4000000000u));
}

TEST(RememberedTracks, UnknownForAWeekInstrumentalForGoodWithinTheBound) {
    const int64_t now = 1800000000;
    const uint64_t a = WebLyricsTrackKey({"A", "", "", kUnknownDuration});
    const uint64_t b = WebLyricsTrackKey({"B", "", "", kUnknownDuration});
    EXPECT_NE(a, b);
    EXPECT_EQ(a, WebLyricsTrackKey({"A", "", "", kUnknownDuration}));
    std::vector<RememberedTrack> tracks;
    // This entry has ten seconds of its memory left at now, while the instrumental one below dates
    // from second 5 and must outlast it.
    RememberTrack(&tracks, {a, false, now - kUnknownTrackMemorySeconds + 10});
    RememberTrack(&tracks, {b, true, 5});
    const std::string text = RememberedTracksText(tracks);
    const std::vector<RememberedTrack> read = ReadRememberedTracks(text.data(), text.size(), now);
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ(a, read[0].key);
    EXPECT_FALSE(read[0].instrumental);
    EXPECT_TRUE(read[1].instrumental);
    // Ten seconds later the unknown one is forgotten; the instrumental one stays.
    const std::vector<RememberedTrack> later = ReadRememberedTracks(text.data(), text.size(), now + 10);
    // At now + 10 the unknown track's age equals kUnknownTrackMemorySeconds exactly, so the limit
    // itself already counts as expired.
    ASSERT_EQ(1u, later.size());
    EXPECT_EQ(b, later[0].key);
    ASSERT_NE(nullptr, FindRememberedTrack(later, b));
    EXPECT_EQ(nullptr, FindRememberedTrack(later, a));
    // Broken lines and a time ahead of the clock are skipped; the last line of a key wins.
    const std::string mixed = "junk\r\nU 00000000000000zz 5\r\nX 0000000000000001 5\r\nU 0000000000000001 " +
                              std::to_string(now + 100) + "\r\nU 0000000000000002 " + std::to_string(now) +
                              "\r\nI 0000000000000002 " + std::to_string(now) + "\r\n";
    const std::vector<RememberedTrack> kept = ReadRememberedTracks(mixed.data(), mixed.size(), now);
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ(2u, kept[0].key);
    EXPECT_TRUE(kept[0].instrumental);

    // Past the bound the oldest unknown track goes, never an instrumental one before it.
    std::vector<RememberedTrack> full;
    // The oldest entry of all, so dropping purely by age would remove it first.
    RememberTrack(&full, {0, true, 1});
    // Together with key 0 this is one track over the bound. The times rise with the keys, so key 1
    // is the oldest unknown track and the one to go.
    for (uint64_t key = 1; key <= kMaxRememberedTracks; ++key) RememberTrack(&full, {key, false, now + int64_t(key)});
    ASSERT_EQ(kMaxRememberedTracks, full.size());
    EXPECT_NE(nullptr, FindRememberedTrack(full, 0));
    EXPECT_EQ(nullptr, FindRememberedTrack(full, 1));
    EXPECT_NE(nullptr, FindRememberedTrack(full, 2));
}

}  // namespace
