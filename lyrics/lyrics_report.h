// What lyrics-check says about one lyrics file: the lines the plugin shows, the lines
// it drops and why, and what on screen may surprise. Pure rules: no Win32 here.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "lyrics_path.h"
#include "lyrics_text.h"

enum class ReportLanguage { Japanese, English };

// A lyrics file as the plugin would take it, with what the platform noticed on the way.
struct CheckedFile {
    std::string displayName;  // UTF-8
    LyricsKind kind = LyricsKind::Timed;
    bool kindFromName = true;  // false: the name ends neither in .lrc nor in .txt
    TextEncoding encoding = TextEncoding::Ansi;
    bool hasByteOrderMark = false;     // UTF-8 with its mark
    bool utf16TestIsStandIn = false;   // a stand-in for the system's UTF-16 test decided, and
                                       // the system's own might decide otherwise
    SourceText source;                 // what the lyrics builder gets
    std::string timedTwinName;         // UTF-8: the ".lrc" beside a ".txt" that the plugin reads instead
    TagReading reading = TagReading::Strict;
    // The strict reading of a timed file: how many lines the wide reading would show.
    size_t wideShown = 0;
    // The strict reading of a timed file: the encoding the wide reading would choose
    // (GBK where code page 932 fails), for the hint; else as `encoding`.
    TextEncoding wideEncoding = TextEncoding::Ansi;
};

struct ReportCounts {
    size_t shown = 0, dropped = 0, warnings = 0;
};

// The kind the plugin gives a file found under this name: ".lrc" timed, ".txt"
// plain (letter case aside, as Windows file names); *fromName is false for others.
LyricsKind LyricsKindOfName(const std::string& name, bool* fromName);

// How many characters of the UTF-8 text the output cannot show (it prints "?" for
// each); null when the output shows every character.
using LostInOutput = size_t (*)(const std::string& utf8);

// Appends the report of one file to *out (UTF-8) and returns its counts. The lines'
// text reaches UTF-8 through the converter the plugin's list uses; a warning says how
// many of the file's characters the output loses.
ReportCounts ReportLyricsFile(const CheckedFile& file, ReportLanguage language,
                              const WideConverter& converter, LostInOutput lostInOutput,
                              std::string* out);

// Appends why a file named on the command line is not reported (not Read, NotTried).
void ReportFileFailure(const std::string& displayName, FileOutcome outcome, ReportLanguage language,
                       std::string* out);

// What the lookup of a track found: which settings it used, each candidate and what
// came of it, and the file the plugin uses. `settingsFile` is empty for the defaults;
// the lyrics folder is ANSI; the track is ANSI with ANSI candidates, and UTF-8 (as
// lyrics-check was given it) with UTF-16 ones.
void ReportLookup(const std::string& trackPath, const std::string& settingsFile,
                  const std::string& lyricsPath, const LyricsLookup& lookup,
                  ReportLanguage language, const WideConverter& converter, std::string* out);
void ReportLookup(const std::string& trackPath, const std::string& settingsFile,
                  const std::string& lyricsPath, const WideLyricsLookup& lookup,
                  ReportLanguage language, const WideConverter& converter, std::string* out);
// UTF-16 text (a candidate's name) in UTF-8.
std::string ShownUtf16(const std::u16string& units);

// Exit status: 0 when a line shows, 1 when none does, 2 for a wrong command line, and
// one for each reason why a file is not read: 3 no such file (for a track: no lyrics
// file), 4 a folder, 5 over the size limit, 6 cannot be opened, 7 the path is too long.
constexpr int kExitLinesShown = 0, kExitNoLineShown = 1, kExitUsage = 2;
int ExitStatusOf(const ReportCounts& counts);
int ExitStatusOf(FileOutcome outcome);
// The status of a track whose lookup found no file: the first reason that is not "missing".
int ExitStatusOf(const LyricsLookup& lookup);
int ExitStatusOf(const WideLyricsLookup& lookup);

// --lang's value: true and *language for "ja" or "en", false for anything else.
bool ParseLanguage(const std::string& value, ReportLanguage* language);

// The language a locale name asks for ("ja_JP.UTF-8", "en_US"): Japanese unless it
// names another language; C, POSIX and empty keep Japanese.
ReportLanguage LanguageOfLocale(const std::string& locale);

// Appends the report of the lines of a track's synchronised lyrics frame (SYLT), each
// at its time in milliseconds, under the name given, and returns its counts.
ReportCounts ReportSyncedTagLyrics(const std::string& displayName, const LyricsText& lyrics,
                                   ReportLanguage language, const WideConverter& converter,
                                   LostInOutput lostInOutput, std::string* out);
