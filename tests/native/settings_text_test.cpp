#include "plugin/settings_text.h"
#include "tests/support/named_cases.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using test_support::operator<<;

const std::string kSixteenLines =
    "x1 = 10\r\ny1 = 20\r\nx2 = 300\r\ny2 = 400\r\nTopMost = 1\r\nTaskBar = 1\r\nModKey = 2\r\n"
    "VirKey = 13\r\nFontSize = 14\r\nFontColor = 0,0,0\r\nFontFace = MS UI Gothic\r\n"
    "BGColor = 255,255,255\r\nExStyle = 8\r\nLyricsPath = .\\\r\n"
    "LyricsMasterPath = C:\\LyricsMaster\\ExtSupport.js\r\nLyricsMasterAutoRun = 0\r\n";

// A record whose web lyrics settings are not the defaults, so that reading shows
// what it sets them to.
SettingsRecord StartingRecord() {
    SettingsRecord settings;
    memset(&settings, 0, sizeof settings);
    settings.WideTimeTags = 1;
    settings.WebLyricsAuto = 7;
    strcpy(settings.WebLyricsServer, "http://stale.example");
    return settings;
}

struct LaterLinesCase {
    const char* name;
    std::string afterSixteen;
    int entries;
    int32_t wideTimeTags, webLyricsAuto;
    std::string server;
    bool whole = true;
};

class LaterLines : public testing::TestWithParam<LaterLinesCase> {};

TEST_P(LaterLines, AreReadByTheirKeysInAnyOrder) {
    const LaterLinesCase& c = GetParam();
    const std::string text = kSixteenLines + c.afterSixteen;
    SettingsRecord settings = StartingRecord();
    const SettingsTextRead read = ParseSettingsText(text.data(), text.size(), &settings);
    EXPECT_EQ(16, read.fixedEntries);
    EXPECT_EQ(c.entries, 16 + read.laterEntries);
    EXPECT_EQ(c.whole, read.whole);
    EXPECT_EQ(c.wideTimeTags, settings.WideTimeTags);
    EXPECT_EQ(c.webLyricsAuto, settings.WebLyricsAuto);
    EXPECT_EQ(c.server, settings.WebLyricsServer);
    EXPECT_EQ(0, settings.LyricsMasterAutoRun);
}

const std::string kDefault = "https://lrclib.net";

INSTANTIATE_TEST_SUITE_P(
    Files, LaterLines,
    testing::Values(
        LaterLinesCase{"NoneGivesTheDefaults", "", 16, 0, 0, kDefault},
        LaterLinesCase{"AllInTheWrittenOrder",
                       "WideTimeTags = 1\r\nWebLyricsAuto = 1\r\nWebLyricsServer = http://127.0.0.1:8080\r\n", 19,
                       1, 1, "http://127.0.0.1:8080"},
        LaterLinesCase{"ReversedWithUnknownKeysBetween",
                       "WebLyricsServer = http://a\r\nNewKey = 5\r\n\r\nWebLyricsAuto = 1\r\n"
                       "garbage line\nWideTimeTags = 1",
                       19, 1, 1, "http://a"},
        LaterLinesCase{"AKeyThatOnlyStartsLikeOne", "WebLyricsAutoRun = 1\r\nWideTimeTagsX = 1\r\n", 16, 0, 0,
                       kDefault},
        LaterLinesCase{"AnUnreadableValueIsSkipped", "WebLyricsAuto = on\r\nWideTimeTags = 1\r\n", 17, 1, 0,
                       kDefault, false},
        LaterLinesCase{"LinesEndingInCrAlone", "WideTimeTags = 1\rWebLyricsAuto = 1\rWebLyricsServer = http://a\r",
                       19, 1, 1, "http://a"},
        LaterLinesCase{"AnUnreadableServerNamesNone", "WebLyricsServer http://a\r\nWebLyricsAuto = 1\r\n", 17,
                       0, 1, "", false},
        LaterLinesCase{"AServerTooLongNamesNone",
                       "WebLyricsServer = http://" + std::string(300, 'a') + "\r\n", 16, 0, 0, "", false},
        LaterLinesCase{"TheLastOfAKeyCounts", "WebLyricsAuto = 1\r\nWebLyricsAuto = 2\r\n", 17, 0, 2, kDefault},
        LaterLinesCase{"AnEmptyServerIsAValue", "WebLyricsServer =\r\n", 17, 0, 0, ""}));

// A hand-edit that puts a later line first, or among the sixteen, or a file that ends
// early: the later lines are read wherever they stand, and skipped by the sixteen.
TEST(LaterLines, AreReadWhereverTheyStand) {
    const std::string server = "WebLyricsServer = http://127.0.0.1:8080\r\n";
    const struct {
        const char* name;
        std::string text;
        int fixedEntries;
    } cases[] = {
        {"first", server + "WideTimeTags = 1\r\n" + kSixteenLines, 16},
        {"among the sixteen",
         kSixteenLines.substr(0, kSixteenLines.find("FontSize")) + server + "WideTimeTags = 1\r" +
             kSixteenLines.substr(kSixteenLines.find("FontSize")),
         16},
        {"after a cut", "x1 = 10\r\ny1 = 20\r\nbroken\r\n" + server + "WideTimeTags = 1\n", 2},
    };
    for (const auto& c : cases) {
        SettingsRecord settings = StartingRecord();
        const SettingsTextRead read = ParseSettingsText(c.text.data(), c.text.size(), &settings);
        EXPECT_EQ(c.fixedEntries, read.fixedEntries) << c.name;
        EXPECT_EQ(2, read.laterEntries) << c.name;
        EXPECT_EQ(c.fixedEntries == 16, read.whole) << c.name;
        EXPECT_EQ(1, settings.WideTimeTags) << c.name;
        EXPECT_EQ(0, settings.WebLyricsAuto) << c.name;
        EXPECT_STREQ("http://127.0.0.1:8080", settings.WebLyricsServer) << c.name;
        if (c.fixedEntries == 16) EXPECT_EQ(14, settings.FontSize) << c.name;
    }
}

// Numbers past 32 bits and past their settings' ranges: the nearest value held, never
// one wrapped around.
TEST(FixedLines, NumbersAreClampedNotWrapped) {
    const struct {
        const char* key;
        const char* value;
        int32_t SettingsRecord::*field;
        int32_t expected;
    } cases[] = {
        {"FontSize", "99999999999", &SettingsRecord::FontSize, 500},
        {"FontSize", "-99999999999", &SettingsRecord::FontSize, -500},
        {"FontSize", "501", &SettingsRecord::FontSize, 500},
        {"FontSize", "72", &SettingsRecord::FontSize, 72},
        {"VirKey", "4294967309", &SettingsRecord::VirKey, 255},
        {"VirKey", "-1", &SettingsRecord::VirKey, 0},
        {"y1", "2147483648", &SettingsRecord::y1, 2147483647},
        {"x1", "-99999999999", &SettingsRecord::x1, INT32_MIN},
        {"TopMost", "4294967297", &SettingsRecord::TopMost, 2147483647},
    };
    for (const auto& c : cases) {
        std::string text = kSixteenLines;
        const size_t line = text.find(std::string(c.key) + " = ");
        const size_t valueStart = line + strlen(c.key) + 3;
        text.replace(valueStart, text.find('\r', line) - valueStart, c.value);
        SettingsRecord settings = StartingRecord();
        EXPECT_EQ(16, ParseSettingsText(text.data(), text.size(), &settings).fixedEntries) << c.key << c.value;
        EXPECT_EQ(c.expected, settings.*c.field) << c.key << " = " << c.value;
    }
}

TEST(LaterLines, AreWrittenOnlyWhenNotTheirDefaultsAndInOneOrder) {
    SettingsRecord settings;
    SettingsRecord* read = &settings;
    memset(read, 0, sizeof settings);
    ASSERT_EQ(16, ParseSettingsText(kSixteenLines.data(), kSixteenLines.size(), read).fixedEntries);
    EXPECT_EQ(kSixteenLines, FormatSettingsText(settings)) << "an untouched file changed";

    const struct {
        int32_t wide, autoFetch;
        const char* server;
        std::string lines;
    } cases[] = {
        {0, 1, "https://lrclib.net", "WebLyricsAuto = 1\r\n"},
        {0, 0, "http://127.0.0.1:8080", "WebLyricsServer = http://127.0.0.1:8080\r\n"},
        {1, 1, "https://lrclib.net/", "WideTimeTags = 1\r\nWebLyricsAuto = 1\r\nWebLyricsServer = https://lrclib.net/\r\n"},
        {2, 0, "https://lrclib.net", "WideTimeTags = 2\r\n"},
        {0, 0, "", "WebLyricsServer = \r\n"},
    };
    for (const auto& c : cases) {
        settings.WideTimeTags = c.wide;
        settings.WebLyricsAuto = c.autoFetch;
        strcpy(settings.WebLyricsServer, c.server);
        EXPECT_EQ(kSixteenLines + c.lines, FormatSettingsText(settings)) << c.server;
    }
}

TEST(LaterLines, TheWordWipeIsOnByDefaultAndWrittenOnlyWhenOff) {
    SettingsRecord settings = StartingRecord();
    ASSERT_EQ(16, ParseSettingsText(kSixteenLines.data(), kSixteenLines.size(), &settings).fixedEntries);
    EXPECT_EQ(1, settings.WordWipe);
    EXPECT_EQ(kSixteenLines, FormatSettingsText(settings));
    settings.WordWipe = 0;
    const std::string off = FormatSettingsText(settings);
    EXPECT_EQ(kSixteenLines + "WordWipe = 0\r\n", off);
    SettingsRecord read = StartingRecord();
    const SettingsTextRead offRead = ParseSettingsText(off.data(), off.size(), &read);
    EXPECT_EQ(16, offRead.fixedEntries);
    EXPECT_EQ(1, offRead.laterEntries);
    EXPECT_EQ(0, read.WordWipe);
}

// The interface's language: read by its key among the later lines, written only when set.
TEST(LaterLines, LanguageIsReadByItsKeyAndWrittenOnlyWhenSet) {
    const struct {
        const char* afterSixteen;
        const char* language;
    } cases[] = {
        {"", ""},
        {"Language = en\r\n", "en"},
        {"Language = ja\r\nWideTimeTags = 1\r\n", "ja"},
        {"WebLyricsAuto = 1\r\nLanguage=en", "en"},
        {"Language = english-of-the-us\r\n", "english"},
    };
    for (const auto& c : cases) {
        const std::string text = kSixteenLines + c.afterSixteen;
        SettingsRecord settings = StartingRecord();
        strcpy(settings.Language, "stale");
        ParseSettingsText(text.data(), text.size(), &settings);
        EXPECT_STREQ(c.language, settings.Language) << c.afterSixteen;
        const std::string written = FormatSettingsText(settings);
        const std::string line = std::string("Language = ") + c.language + "\r\n";
        EXPECT_EQ(*c.language != '\0', written.size() >= line.size() &&
                                            written.compare(written.size() - line.size(), line.size(), line) == 0)
            << written;
        EXPECT_EQ(*c.language != '\0', written.find("Language") != std::string::npos) << written;
    }
}

}  // namespace
