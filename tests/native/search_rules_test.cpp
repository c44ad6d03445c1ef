#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "search/search_command.h"
#include "search/track_reply.h"
#include "tests/support/command_line_split.h"
#include "tests/support/named_cases.h"

namespace {

using test_support::operator<<;
using test_support::CaseName;

const std::string kMarker = kReplyMarker;

struct ReplyCase {
    const char* name;
    std::string reply;
    bool found;
    std::string value;
};

class ReplyValue : public testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyValue, IsCutFromTheLastMarker) {
    const ReplyCase& c = GetParam();
    size_t start = 99, length = 99;
    // Stops the test on a mismatch, since substr with the start still at 99 would throw for a
    // short reply.
    ASSERT_EQ(c.found, FindReplyValue(c.reply.data(), c.reply.size(), &start, &length));
    if (c.found) {
        EXPECT_EQ(c.value, c.reply.substr(start, length));
    } else {
        EXPECT_EQ(99u, start) << "the value was set without a usable reply";
        EXPECT_EQ(99u, length);
    }
}

const std::string kLongText(300, 'x');

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyValue,
    testing::Values(
        ReplyCase{"Value", "XTYP_REQUEST\r\n" + kMarker + "\r\n\x89\xCC\x8E\xE8\r\n", true,
                  "\x89\xCC\x8E\xE8"},
        ReplyCase{"ElevenBytesGiveAnEmptyValue", kMarker + "ab" + "cd", true, ""},
        ReplyCase{"TenBytesAreNoReply", kMarker + "ab" + "c", false, ""},
        ReplyCase{"MarkerAloneIsNoReply", kMarker, false, ""},
        ReplyCase{"TheLaterOfTwoMarkers", kMarker + "\r\nfirst\r\n" + kMarker + "\r\nsecond\r\n",
                  true, "second"},
        ReplyCase{"ALastMarkerWithoutRoomIsNoReply", kMarker + "\r\nfirst\r\n" + kMarker + "ab",
                  false, ""},
        ReplyCase{"NoMarker", "no value here\r\n", false, ""},
        ReplyCase{"Empty", "", false, ""},
        ReplyCase{"MarkerCutShort", "text " + kMarker.substr(0, 6) + "ab value cd", false, ""},
        ReplyCase{"TextEndsAtTheFirstZero",
                  kMarker + "\r\nkept\r\n" + std::string(1, '\0') + kMarker + "\r\nlost\r\n", true,
                  "kept"},
        ReplyCase{"MarkerOnlyAfterAZero", std::string("text") + '\0' + kMarker + "\r\nlost\r\n",
                  false, ""},
        ReplyCase{"LongerThan256Bytes", kLongText + kMarker + "\r\n" + kLongText + "\r\n", true,
                  kLongText}),
    CaseName());

constexpr char kDefaultScript[] = "C:\\LyricsMaster\\ExtSupport.js";

// A refused line is reported but does not end the test; the buffer can still be read as text then,
// because a refusal leaves an empty string in it.
std::string Build(const char* script, const char* title, const char* artist) {
    char line[kSearchCommandLineSize];
    EXPECT_TRUE(BuildSearchCommandLine(script, title, artist, IsCp932LeadByte, line));
    return line;
}

// The artist's opening quote has no partner: the end of the line closes the last argument.
TEST(SearchCommandLine, DefaultLayout) {
    EXPECT_EQ("wscript.exe \"C:\\LyricsMaster\\ExtSupport.js\" multi \"Title\" \"Artist",
              Build(kDefaultScript, "Title", "Artist"));
}

struct QuotingCase {
    const char* name;
    const char* script;
    const char* title;
    const char* artist;
    const char* line;         // the command line built
    const char* scriptArgument;
    const char* titleArgument;   // what a parser gives back
    const char* artistArgument;
};

class SearchQuoting : public testing::TestWithParam<QuotingCase> {};

TEST_P(SearchQuoting, KeepsEachValueOneArgument) {
    const QuotingCase& c = GetParam();
    std::string line = Build(c.script, c.title, c.artist);
    EXPECT_EQ(c.line, line);
    EXPECT_EQ((std::vector<std::string>{"wscript.exe", c.scriptArgument, "multi", c.titleArgument,
                                        c.artistArgument}),
              SplitCommandLine(line, IsCp932LeadByte));
}

// 表 (95 5C) and ソ (83 5C) end in a byte equal to a backslash.
INSTANTIATE_TEST_SUITE_P(
    Values, SearchQuoting,
    testing::Values(
        QuotingCase{"QuotesAreRemoved", kDefaultScript, "a \"b\" c", "\"d\"",
                    "wscript.exe \"C:\\LyricsMaster\\ExtSupport.js\" multi \"a b c\" \"d", kDefaultScript,
                    "a b c", "d"},
        QuotingCase{"BreakOutAttempt", kDefaultScript, "x\" /x \"y", "z\" \"w",
                    "wscript.exe \"C:\\LyricsMaster\\ExtSupport.js\" multi \"x /x y\" \"z w",
                    kDefaultScript, "x /x y", "z w"},
        QuotingCase{"TrailingBackslashOfTheTitleIsDoubled", kDefaultScript, "a\\\\", "b\\\\",
                    "wscript.exe \"C:\\LyricsMaster\\ExtSupport.js\" multi \"a\\\\\\\\\" \"b\\\\",
                    kDefaultScript, "a\\\\", "b\\\\"},
        QuotingCase{"BackslashQuoteBecomesATrailingBackslash", kDefaultScript, "a\\\"", "b\\\"",
                    "wscript.exe \"C:\\LyricsMaster\\ExtSupport.js\" multi \"a\\\\\" \"b\\",
                    kDefaultScript, "a\\", "b\\"},
        QuotingCase{"InnerBackslashesStay", kDefaultScript, "a\\b\\\"c", "\\\\d",
                    "wscript.exe \"C:\\LyricsMaster\\ExtSupport.js\" multi \"a\\b\\c\" \"\\\\d",
                    kDefaultScript, "a\\b\\c", "\\\\d"},
        QuotingCase{"TrailBytes5CAreNoBackslashes", kDefaultScript, "\x95\x5C", "\x83\x5C",
                    "wscript.exe \"C:\\LyricsMaster\\ExtSupport.js\" multi \"\x95\x5C\" \"\x83\x5C",
                    kDefaultScript, "\x95\x5C", "\x83\x5C"},
        QuotingCase{"TrailByte5CThenABackslash", kDefaultScript, "\x94\x5C\\", "\x94\x5C\\",
                    "wscript.exe \"C:\\LyricsMaster\\ExtSupport.js\" multi \"\x94\x5C\\\\\" \"\x94\x5C\\",
                    kDefaultScript, "\x94\x5C\\", "\x94\x5C\\"},
        QuotingCase{"ALeadByteEndingAValueIsLeftOut", kDefaultScript, "a\x95", "b\x95\"",
                    "wscript.exe \"C:\\LyricsMaster\\ExtSupport.js\" multi \"a\" \"b", kDefaultScript,
                    "a", "b"},
        QuotingCase{"EmptyValues", kDefaultScript, "", "",
                    "wscript.exe \"C:\\LyricsMaster\\ExtSupport.js\" multi \"\" \"", kDefaultScript, "",
                    ""},
        QuotingCase{"BlanksTabsAndShellCharacters", kDefaultScript, " a\tb %PATH% ", "^&|<> ",
                    "wscript.exe \"C:\\LyricsMaster\\ExtSupport.js\" multi \" a\tb %PATH% \" \"^&|<> ",
                    kDefaultScript, " a\tb %PATH% ", "^&|<> "},
        QuotingCase{"ScriptPathQuotedLikeTheTitle", "D:\\\"my\" scripts\\", "t", "a",
                    "wscript.exe \"D:\\my scripts\\\\\" multi \"t\" \"a", "D:\\my scripts\\", "t", "a"}),
    CaseName());

TEST(SearchCommandLine, ALineLongerThan511CharactersIsRefused) {
    // wscript.exe "S" multi "" "A: 26 characters besides the artist.
    const std::string script = "S";
    // The first length gives 26 + 485 = 511 characters, the longest line taken; the second gives
    // 512.
    for (size_t artistLength : {485u, 486u}) {
        std::string artist(artistLength, 'a');
        char line[kSearchCommandLineSize];
        // With no zero byte in the buffer beforehand, a length of 0 proves that a refusal writes
        // an empty text itself.
        memset(line, 'x', sizeof line);
        bool built = BuildSearchCommandLine(script.c_str(), "", artist.c_str(), IsCp932LeadByte, line);
        EXPECT_EQ(artistLength == 485, built) << artistLength;
        EXPECT_EQ(built ? 511u : 0u, strlen(line)) << artistLength;
    }
    // Doubled backslashes count: undoubled this title would give 511 characters.
    char line[kSearchCommandLineSize];
    std::string title = std::string(484, 't') + "\\";
    // The title is written as 484 + 2 = 486 characters, which with the other 26 makes 512.
    EXPECT_FALSE(BuildSearchCommandLine("S", title.c_str(), "", IsCp932LeadByte, line));
}

}  // namespace
