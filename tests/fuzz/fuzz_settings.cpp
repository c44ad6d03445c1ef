// Reads arbitrary bytes as a settings file, then checks the round trip: the record written
// out again and read back over the same starting record must come back unchanged, in full.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plugin/settings_text.h"
#include "window/window_placement.h"
#include "tests/support/fuzz_require.h"

namespace {

// The zero fill comes first, because it would wipe every value set after it; it also leaves the
// text fields not filled here, such as Language, as empty terminated strings. WordWipe is not set
// here, although its default is 1, so HasWebLyricsDefaults does not simply repeat what this record
// holds.
SettingsRecord StartingRecord() {
    SettingsRecord settings;
    memset(&settings, 0, sizeof settings);
    SetDefaultRectangle(&settings);
    settings.TopMost = 1;
    settings.TaskBar = 1;
    settings.ModKey = 2;
    settings.VirKey = 13;
    settings.FontSize = 14;
    strcpy(settings.FontFace, "MS UI Gothic");
    settings.BGColor = {255, 255, 255};
    strcpy(settings.LyricsPath, ".\\");
    strcpy(settings.LyricsMasterPath, "C:\\LyricsMaster\\ExtSupport.js");
    return settings;
}

// The search stops at the array's size, so a text without a terminator gives false instead of a
// read past its end.
bool IsTerminated(const char* text, size_t size) { return memchr(text, '\0', size) != nullptr; }

bool SameColor(const SettingsColor& a, const SettingsColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Texts are compared up to their first zero, so leftover bytes behind it do not count, as a memcmp
// of the records would have it. A field missing from this list could change in the round trip
// unnoticed.
bool SameRecord(const SettingsRecord& a, const SettingsRecord& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 &&
           a.TopMost == b.TopMost && a.TaskBar == b.TaskBar && a.ModKey == b.ModKey &&
           a.VirKey == b.VirKey && a.FontSize == b.FontSize &&
           SameColor(a.FontColor, b.FontColor) && strcmp(a.FontFace, b.FontFace) == 0 &&
           SameColor(a.BGColor, b.BGColor) && a.ExStyle == b.ExStyle &&
           strcmp(a.LyricsPath, b.LyricsPath) == 0 &&
           strcmp(a.LyricsMasterPath, b.LyricsMasterPath) == 0 &&
           a.LyricsMasterAutoRun == b.LyricsMasterAutoRun &&
           a.WideTimeTags == b.WideTimeTags && a.WebLyricsAuto == b.WebLyricsAuto &&
           strcmp(a.WebLyricsServer, b.WebLyricsServer) == 0 && a.WordWipe == b.WordWipe &&
           strcmp(a.Language, b.Language) == 0;
}

void RequireTerminatedTexts(const SettingsRecord& settings) {
    Require(IsTerminated(settings.FontFace, kFontFaceSize));
    Require(IsTerminated(settings.LyricsPath, kSettingsPathSize));
    Require(IsTerminated(settings.LyricsMasterPath, kSettingsPathSize));
    Require(IsTerminated(settings.WebLyricsServer, kSettingsPathSize));
    Require(IsTerminated(settings.Language, kLanguageSettingSize));
}

bool HasWebLyricsDefaults(const SettingsRecord& settings) {
    return settings.WebLyricsAuto == 0 && strcmp(settings.WebLyricsServer, kDefaultWebLyricsServer) == 0 &&
           settings.WordWipe == 1;
}

// The lines FormatSettingsText writes after the sixteen.
int LaterLinesWritten(const SettingsRecord& settings) {
    // Each comparison adds 0 or 1, so the sum runs from 0 to 5. With WideTimeTags 1, WordWipe 0
    // and the other three at their defaults it is 1 + 0 + 0 + 1 + 0 = 2.
    return (settings.WideTimeTags != 0) + (settings.WebLyricsAuto != 0) +
           (strcmp(settings.WebLyricsServer, kDefaultWebLyricsServer) != 0) + (settings.WordWipe != 1) +
           (settings.Language[0] != '\0');
}

// Both ends belong to the range.
bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SettingsRecord start = StartingRecord();
    SettingsRecord first = start;
    const SettingsTextRead read = ParseSettingsText(reinterpret_cast<const char*>(data), size, &first);
    Require(read.fixedEntries >= 0 && read.fixedEntries <= 16);
    Require(read.laterEntries >= 0 && read.laterEntries <= 5);
    // A whole read implies all sixteen fixed entries; sixteen entries alone do not imply a whole
    // read.
    Require(read.fixedEntries == 16 || !read.whole);
    Require(read.laterEntries > 0 || first.WideTimeTags == 0);
    Require(read.laterEntries > 0 || first.Language[0] == '\0');
    Require(read.laterEntries > 0 || !read.whole || HasWebLyricsDefaults(first));
    Require(InRange(first.FontSize, -kMaxFontPoints, kMaxFontPoints) && InRange(first.VirKey, 0, 255));
    // This has to precede LaterLinesWritten and SameRecord, whose strcmp calls need terminated
    // texts.
    RequireTerminatedTexts(first);

    const std::string text = FormatSettingsText(first);
    // Starts from the same record as the first read, not from its result, so that a changed value
    // lost in writing shows up as a difference.
    SettingsRecord second = start;
    const SettingsTextRead again = ParseSettingsText(text.data(), text.size(), &second);
    // The expected count comes from the values in the record, not from how many later entries the
    // input had.
    Require(again.whole && again.fixedEntries == 16 && again.laterEntries == LaterLinesWritten(first));
    RequireTerminatedTexts(second);
    Require(SameRecord(first, second));
    return 0;
}
