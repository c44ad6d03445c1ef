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
};

class LaterLines : public testing::TestWithParam<LaterLinesCase> {};

TEST_P(LaterLines, AreReadByTheirKeysInAnyOrder) {
    const LaterLinesCase& c = GetParam();
    const std::string text = kSixteenLines + c.afterSixteen;
    SettingsRecord settings = StartingRecord();
    EXPECT_EQ(c.entries, ParseSettingsText(text.data(), text.size(), &settings));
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
                       kDefault},
        LaterLinesCase{"TheLastOfAKeyCounts", "WebLyricsAuto = 1\r\nWebLyricsAuto = 2\r\n", 17, 0, 2, kDefault},
        LaterLinesCase{"AnEmptyServerIsAValue", "WebLyricsServer =\r\n", 17, 0, 0, ""}));

TEST(LaterLines, AreNotReadAfterACutFile) {
    const std::string text = "x1 = 10\r\nWebLyricsAuto = 1\r\nWideTimeTags = 1\r\n";
    SettingsRecord settings = StartingRecord();
    EXPECT_EQ(1, ParseSettingsText(text.data(), text.size(), &settings));
    EXPECT_EQ(0, settings.WideTimeTags);
    EXPECT_EQ(0, settings.WebLyricsAuto);
    EXPECT_EQ(kDefault, settings.WebLyricsServer);
}

TEST(LaterLines, ServerIsCutToTheSettingsRoom) {
    const std::string text = kSixteenLines + "WebLyricsServer = http://" + std::string(300, 'a') + "\r\n";
    SettingsRecord settings = StartingRecord();
    EXPECT_EQ(17, ParseSettingsText(text.data(), text.size(), &settings));
    EXPECT_EQ("http://" + std::string(259 - 7, 'a'), settings.WebLyricsServer);
}

TEST(LaterLines, AreWrittenOnlyWhenNotTheirDefaultsAndInOneOrder) {
    SettingsRecord settings;
    SettingsRecord* read = &settings;
    memset(read, 0, sizeof settings);
    ASSERT_EQ(16, ParseSettingsText(kSixteenLines.data(), kSixteenLines.size(), read));
    EXPECT_EQ(kSixteenLines, FormatSettingsText(settings)) << "an untouched file changed";

    const struct {
        int32_t wide, autoFetch;
        const char* server;
        std::string lines;
    } cases[] = {
        {0, 1, "https://lrclib.net", "WebLyricsAuto = 1\r\n"},
        {0, 0, "http://127.0.0.1:8080", "WebLyricsServer = http://127.0.0.1:8080\r\n"},
        {1, 1, "https://lrclib.net/", "WideTimeTags = 1\r\nWebLyricsAuto = 1\r\nWebLyricsServer = https://lrclib.net/\r\n"},
        {2, 0, "https://lrclib.net", ""},
    };
    for (const auto& c : cases) {
        settings.WideTimeTags = c.wide;
        settings.WebLyricsAuto = c.autoFetch;
        strcpy(settings.WebLyricsServer, c.server);
        EXPECT_EQ(kSixteenLines + c.lines, FormatSettingsText(settings)) << c.server;
    }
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
