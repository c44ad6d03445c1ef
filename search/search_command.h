// The command line of the outside search script. Pure rules: no Win32 here, so they
// build and are tested natively too.
#pragma once

#include <cstddef>

#include "../lyrics/lyrics_path.h"

constexpr size_t kSearchCommandLineSize = 512;  // at most 511 characters and the zero

// Builds  wscript.exe "SCRIPT" multi "TITLE" "ARTIST  (the line ends with the artist).
//
// Title and artist are outside data, so each must stay exactly one argument for any
// parser that follows the CommandLineToArgvW rules, and for Windows Script Host,
// which knows no escape for a double quote. So nothing is escaped; what could break
// out is taken away:
// - every double quote is removed from the values;
// - backslashes that end a quoted value stand before its closing quote and are
//   doubled (the script path is quoted like the title); the artist has no closing
//   quote and keeps its trailing backslashes;
// - double-byte characters are taken whole: a trail byte 0x5C is no backslash, since
//   the line becomes UTF-16 before any parser sees it. A lead byte that ends a value
//   has no trail byte of its own; the conversion would take the next byte, the
//   closing quote, as its trail, so it is left out.
//
// A line that does not fit 511 characters is refused (false, an empty text): cut, it
// would name other arguments, and the caller runs nothing then.
bool BuildSearchCommandLine(const char* scriptPath, const char* title, const char* artist,
                            LeadBytePredicate isLeadByte, char commandLine[kSearchCommandLineSize]);
