// What lyrics-check says about one lyrics file: the lines the plugin shows, the lines
// it drops and why, and what on screen may surprise. Pure rules: no Win32 here.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "lyrics_text.h"

enum class ReportLanguage { Japanese, English };

// A lyrics file as the plugin would take it, with what the platform noticed on the way.
struct CheckedFile {
    std::string displayName;  // UTF-8
    LyricsKind kind = LyricsKind::Timed;
    bool kindFromName = true;  // false: the name ends neither in .lrc nor in .txt
    TextEncoding encoding = TextEncoding::Ansi;
    bool hasByteOrderMark = false;     // UTF-8 with its mark
    bool utf16TestIsStandIn = false;   // the system's UTF-16 test was not available
    SourceText source;                 // what the lyrics builder gets
};

struct ReportCounts {
    size_t shown = 0, dropped = 0, warnings = 0;
};

// The kind the plugin gives a file found under this name: ".lrc" timed, ".txt"
// plain (letter case aside, as Windows file names); *fromName is false for others.
LyricsKind LyricsKindOfName(const std::string& name, bool* fromName);

// Appends the report of one file to *out (UTF-8) and returns its counts. The lines'
// text reaches UTF-8 through the converter the plugin's list uses.
ReportCounts ReportLyricsFile(const CheckedFile& file, ReportLanguage language,
                              const WideConverter& converter, std::string* out);

// Appends the report of a file that cannot be read.
void ReportUnreadableFile(const std::string& displayName, ReportLanguage language,
                          std::string* out);

// The exit status for one file: 0 when a line shows, 1 when none does, 2 when unreadable.
constexpr int kExitLinesShown = 0, kExitNoLineShown = 1, kExitUnreadable = 2;
int ExitStatusOf(const ReportCounts& counts);

// --lang's value, or the language a locale name asks for ("ja_JP.UTF-8", "en_US"):
// Japanese unless it names another language; C, POSIX and empty keep Japanese.
ReportLanguage LanguageOfLocale(const std::string& locale);
