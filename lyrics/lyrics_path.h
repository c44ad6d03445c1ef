// Splitting a track path and building the lyrics file candidates from it.
// Pure rules: no Win32 here, so they build and are tested natively too. Each rule
// comes for ANSI paths (code page 932, char) and for UTF-16 ones (char16_t, which the
// plugin's wchar_t paths are on Windows), where the limits count characters alike.
#pragma once

#include <cstddef>
#include <string>

#include "file_outcome.h"

constexpr size_t kPathBufferSize = 260;  // at most 259 characters and the terminating zero

// Tells whether a byte starts a double-byte character of the ANSI code page.
typedef bool (*LeadBytePredicate)(unsigned char byte);

// The lead bytes of code page 932 (Shift-JIS): 0x81-0x9F and 0xE0-0xFC.
bool IsCp932LeadByte(unsigned char byte);

template <class Char>
struct BasicTrackPathParts {
    Char drive[kPathBufferSize];      // "C:" when the second character is ':', else empty
    Char directory[kPathBufferSize];  // up to and including the last '\' or '/'
    Char baseName[kPathBufferSize];   // file name up to its last '.', the whole name without one
};
using TrackPathParts = BasicTrackPathParts<char>;
using WideTrackPathParts = BasicTrackPathParts<char16_t>;

// Splits a track path; double-byte characters are taken whole, so a trail byte 0x5C
// is no separator. Returns false when the path does not fit 259 characters.
bool SplitTrackPath(const char* trackPath, LeadBytePredicate isLeadByte, TrackPathParts* parts);
bool SplitTrackPath(const char16_t* trackPath, WideTrackPathParts* parts);

// Builds the ".lrc" candidate and the folder searched:
// absolute: LyricsPath + base + ".lrc", folder LyricsPath;
// relative: drive + directory + LyricsPath + base + ".lrc", folder drive + directory + LyricsPath.
// Returns false, leaving both empty, when either would not fit 259 characters.
bool BuildLyricsCandidate(const char* lyricsPath, bool lyricsPathIsAbsolute,
                          const TrackPathParts& parts, char candidate[kPathBufferSize],
                          char folder[kPathBufferSize]);
bool BuildLyricsCandidate(const char16_t* lyricsPath, bool lyricsPathIsAbsolute,
                          const WideTrackPathParts& parts, char16_t candidate[kPathBufferSize],
                          char16_t folder[kPathBufferSize]);

// Turns the ".lrc" candidate into the ".txt" one (its last three characters replaced).
void MakePlainCandidate(char candidate[kPathBufferSize]);
void MakePlainCandidate(char16_t candidate[kPathBufferSize]);

// The plugin's lookup of one track's lyrics file, with what it tried.
template <class Char>
struct BasicLyricsLookup {
    bool trackPathFits = false;      // false: the track's own path is over 259 characters
    BasicTrackPathParts<Char> parts = {};
    std::basic_string<Char> candidates[2];  // ".lrc", ".txt"; in full even where too long
    FileOutcome outcomes[2] = {FileOutcome::NotTried, FileOutcome::NotTried};
    Char folder[kPathBufferSize] = {};  // the folder searched; empty when a path does not fit
    int used = -1;                   // 0: the ".lrc" (timed), 1: the ".txt" (plain), -1: none
};
using LyricsLookup = BasicLyricsLookup<char>;
using WideLyricsLookup = BasicLyricsLookup<char16_t>;

// Opens and reads one candidate as the plugin does (for exclusive reading, whole);
// `context` is the caller's, handed through.
typedef FileOutcome (*ReadCandidate)(const char* path, void* context);
typedef FileOutcome (*ReadWideCandidate)(const char16_t* path, void* context);

// Looks up the track's lyrics file: the ".lrc" candidate, and the ".txt" only when the
// ".lrc" is not read; a candidate that does not fit 259 characters is never opened.
void LookUpLyricsFile(const char* trackPath, const char* lyricsPath, bool lyricsPathIsAbsolute,
                      LeadBytePredicate isLeadByte, ReadCandidate read, void* context,
                      LyricsLookup* lookup);
void LookUpLyricsFile(const char16_t* trackPath, const char16_t* lyricsPath, bool lyricsPathIsAbsolute,
                      ReadWideCandidate read, void* context, WideLyricsLookup* lookup);
