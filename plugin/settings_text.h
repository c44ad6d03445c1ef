// The text of the settings file "pomery_lyrics.cfg": sixteen "key = value" lines in a
// fixed order, then the later settings (WideTimeTags, the web lyrics, the word wipe, the
// interface's Language) each only when it is not its default. One table of the entries
// drives reading and writing.
// Pure rules: no Win32 here, so they build and are tested natively too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "../window/settings_rules.h"

// WebLyricsAuto 0, the public LRCLIB server and WordWipe 1.
void SetWebLyricsDefaults(SettingsRecord* settings);

// The rectangle that lets the system choose position and size.
void SetDefaultRectangle(SettingsRecord* settings);

// What reading the file's text gave.
struct SettingsTextRead {
    int fixedEntries;  // of the sixteen, read in their order: 0 to 16
    int laterEntries;  // keys after the sixteen that a line of gave a value
    // All sixteen were read, and every line of a later key: nothing in the file was
    // lost, so writing the settings back keeps what it said.
    bool whole;
};

constexpr int kFixedEntryCount = 16;

// Reads the file's text over *settings. Lines end at CR LF, LF or CR. A line of a key
// that may follow the sixteen (WideTimeTags, WebLyricsAuto, WebLyricsServer, ...) is
// read by its key wherever it stands, the last of a key counting; without one the key
// has its default (Language: empty, the system's choice). The other lines are the
// sixteen, read in their fixed order: the first without its key, or whose value cannot
// be read, ends them, and that setting and all after it keep the values they had; other
// lines after the sixteen are skipped. A
// rectangle not read in full is the default one. A number beyond 32 bits is taken as the
// nearest 32 bits hold, and one outside its setting's range (FontSize within
// kMaxFontPoints, VirKey 0 to 255) as the nearest bound; colour components keep their
// low 8 bits; text values are cut at 7, 31 or 259 characters, but a WebLyricsServer that
// does not fit, or whose line cannot be read, is left empty: no server rather than
// another. A LyricsPath read gets its final backslash as the settings dialog gives it
// (AppendFolderBackslash).
SettingsTextRead ParseSettingsText(const char* text, size_t size, SettingsRecord* settings);

// The entry count at which LyricsPath has been read, for the rule above.
constexpr int kEntriesThroughLyricsPath = 14;

// Whether the text read gave a LyricsPath of a folder of its own (IsAbsoluteLyricsPath):
// only a LyricsPath read from the file counts.
bool ReadAbsoluteLyricsPath(const SettingsRecord& settings, const SettingsTextRead& read);

// The sixteen lines with CR LF line ends, exactly as the file holds them; then each later
// key (WideTimeTags, WebLyricsAuto, WebLyricsServer, WordWipe, Language) only when it is
// not its default, so that a user who never turns these on keeps the file the sixteen
// lines give.
std::string FormatSettingsText(const SettingsRecord& settings);
