// What lyrics-check needs from the system it runs on: the UTF-16 test and the
// conversion the plugin uses, and the console.
#pragma once

#include <string>
#include <vector>

#include "lyrics/lyrics_path.h"
#include "lyrics/lyrics_report.h"
#include "lyrics/tag_lyrics.h"

// What the system's UTF-16 test says of the bytes; *isStandIn is true where that test
// is not available and a simpler one decided.
bool SaysUtf16(const std::vector<char>& bytes, bool* isStandIn);

// The conversion to UTF-16 that the plugin's list uses.
const WideConverter& Converter();

// The command line in UTF-8, the program's name first: on Windows read in UTF-16, so
// that every name comes whole, whatever the ANSI code page holds.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

ReportLanguage DefaultLanguage();

// Where the report goes: a console, which shows every character; or a pipe or file,
// in UTF-8 or in code page 932.
enum class OutputForm { Console, Utf8, CodePage932 };
OutputForm ChooseOutputForm(bool utf8Asked);
// What the output cannot show; null when it shows every character.
LostInOutput LostIn(OutputForm form);
// Writes UTF-8 text in the output's form; in code page 932 a character without a form
// there is one "?".
void WriteOutput(const std::string& utf8, OutputForm form);

// Paths below are UTF-8, as the command line gives them.
// Reads a lyrics file as the plugin does: for exclusive reading, whole, at most
// kMaxLyricsFileBytes; or says why not.
FileOutcome ReadLyricsCandidate(const std::string& path, std::vector<char>* bytes);
// The lookup lyrics-check makes of a track, as the plugin makes it: on Windows in
// UTF-16, from the ANSI path the player would give (a name that the ANSI code page
// cannot hold has "?" or a best-fit letter there), from which it finds the track's real
// file as the plugin does; elsewhere by the path as given.
#ifdef _WIN32
using TrackLookup = WideLyricsLookup;
using CandidateText = std::u16string;
#else
using TrackLookup = LyricsLookup;
using CandidateText = std::string;
#endif
void LookUpTrack(const std::string& trackPath, const std::string& lyricsPath, bool lyricsPathIsAbsolute,
                 std::vector<char>* bytes, TrackLookup* lookup);
// The lyrics fields of the track's own tags, read as the plugin reads them (on Windows,
// from the track's real file); false when the track's file cannot be opened.
bool ReadTrackTags(const std::string& trackPath, std::vector<TagLyricsSource>* sources);
// A candidate of that lookup in UTF-8.
std::string CandidateName(const CandidateText& candidate);
// A track path as the player hands it to the plugin: in full.
std::string FullTrackPath(const std::string& path);
// The files a command-line argument names: the wildcards the user typed expanded where
// the shell does not (cmd), in name order; the argument itself when nothing matches.
std::vector<std::string> ExpandWildcards(const std::string& argument);
bool IsFolder(const std::string& path);
// The folder of lyrics-check's own executable, with its final separator.
std::string ToolFolder();
// Started from Explorer (a double click, or files dropped on it) lyrics-check has a
// console of its own, which closes as it ends: then the prompt (UTF-8) is shown and a
// key is waited for. In a console that others share (a command prompt) it returns at once.
void WaitForKeyInOwnConsole(const std::string& prompt);
