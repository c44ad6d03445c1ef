// The text of the settings file "pomery_lyrics.cfg": sixteen "key = value" lines in a
// fixed order, then "WideTimeTags = 1" only when that setting is 1, the web lyrics
// settings only when they are not their defaults, and Language only when it is set.
// Pure rules: no Win32 here, so they build and are tested natively too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "../window/settings_rules.h"

// WebLyricsAuto 0 and the public LRCLIB server.
void SetWebLyricsDefaults(SettingsRecord* settings);

// The rectangle that lets the system choose position and size.
void SetDefaultRectangle(SettingsRecord* settings);

// Reads the file's text over *settings, line by line in the fixed order. The first
// line without its key, or whose value cannot be read, ends the reading: that setting
// and all after it keep the values they had. A rectangle not read in full is the
// default one. Text values are cut at 31 or 259 characters, colour components keep
// their low 8 bits; a LyricsPath read gets its final backslash as the settings dialog
// gives it (AppendFolderBackslash). After the sixteen, the lines WideTimeTags,
// WebLyricsAuto, WebLyricsServer and Language are read by their keys in any order, each by
// the same rules (the last of a key counts); other lines there are ignored. Without its
// line WideTimeTags is 0, the web lyrics settings are their defaults and Language is
// empty. Returns the number of entries read: 0 to 16, and each later key read adds one
// (up to 20).
int ParseSettingsText(const char* text, size_t size, SettingsRecord* settings);

// The entry count at which LyricsPath has been read, for the rule above.
constexpr int kEntriesThroughLyricsPath = 14;

// Whether the text read gave a LyricsPath of a folder of its own (IsAbsoluteLyricsPath):
// only a LyricsPath read from the file counts, with the entries ParseSettingsText read.
bool ReadAbsoluteLyricsPath(const SettingsRecord& settings, int entriesRead);

// The sixteen lines with CR LF line ends, exactly as the file holds them; then
// WideTimeTags only when it is 1, WebLyricsAuto and WebLyricsServer only when they are
// not their defaults, Language only when it is not empty, so that a user who never turns
// these on keeps the file the sixteen lines give.
std::string FormatSettingsText(const SettingsRecord& settings);
