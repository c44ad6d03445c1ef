// Splitting a track path and building the lyrics file candidates from it.
// Pure rules: no Win32 here, so they build and are tested natively too. Each rule
// comes for ANSI paths (code page 932) and for UTF-16 ones (wchar_t), where the
// limits count characters alike.
#pragma once

#include <cstddef>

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
using WideTrackPathParts = BasicTrackPathParts<wchar_t>;

// Splits a track path; double-byte characters are taken whole, so a trail byte 0x5C
// is no separator. Returns false when the path does not fit 259 characters.
bool SplitTrackPath(const char* trackPath, LeadBytePredicate isLeadByte, TrackPathParts* parts);
bool SplitTrackPath(const wchar_t* trackPath, WideTrackPathParts* parts);

// Builds the ".lrc" candidate and the folder searched:
// absolute: LyricsPath + base + ".lrc", folder LyricsPath;
// relative: drive + directory + LyricsPath + base + ".lrc", folder drive + directory + LyricsPath.
// Returns false, leaving both empty, when either would not fit 259 characters.
bool BuildLyricsCandidate(const char* lyricsPath, bool lyricsPathIsAbsolute,
                          const TrackPathParts& parts, char candidate[kPathBufferSize],
                          char folder[kPathBufferSize]);
bool BuildLyricsCandidate(const wchar_t* lyricsPath, bool lyricsPathIsAbsolute,
                          const WideTrackPathParts& parts, wchar_t candidate[kPathBufferSize],
                          wchar_t folder[kPathBufferSize]);

// Turns the ".lrc" candidate into the ".txt" one (its last three characters replaced).
void MakePlainCandidate(char candidate[kPathBufferSize]);
void MakePlainCandidate(wchar_t candidate[kPathBufferSize]);
