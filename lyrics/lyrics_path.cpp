/*
 * Splits a track path into drive, directory and base name, joins these with the lyrics folder into
 * a ".lrc" path, and offers that path, then its ".txt" twin, to the caller's read function until
 * one is read. The templates hold the logic once for ANSI and UTF-16 text; the public overloads at
 * the end only choose the character type and the way lead bytes are told. Paths are joined in
 * strings and measured before they go into fixed buffers, so one that is too long is reported and
 * not cut.
 */
#include "lyrics_path.h"

#include <cstring>
#include <string>

#include "text_bytes.h"

namespace {

template <class Char>
using Text = std::basic_string<Char>;

// Copies `length` characters into a path buffer as a zero-terminated text.
template <class Char>
void CopyPart(const Char* from, size_t length, Char to[kPathBufferSize]) {
    // The caller keeps `length` below kPathBufferSize, which leaves room for the terminator; a
    // length of 0 gives an empty text.
    memcpy(to, from, length * sizeof(Char));
    to[length] = '\0';
}

// The folder searched, in full: LyricsPath alone, or after the track's drive and directory.
template <class Char>
Text<Char> LyricsFolderText(const Char* lyricsPath, bool lyricsPathIsAbsolute,
                            const BasicTrackPathParts<Char>& parts) {
    if (lyricsPathIsAbsolute) return lyricsPath;
    // Nothing puts a separator between the folder and what follows it: the directory ends in its
    // own, and lyricsPath has to bring one for the base name to land inside the folder.
    return Text<Char>(parts.drive) + parts.directory + lyricsPath;
}

template <class Char>
Text<Char> TimedCandidateText(const Text<Char>& folderText, const BasicTrackPathParts<Char>& parts) {
    // Spelled out by character because a string literal would have one fixed character type.
    static const Char kTimedExtension[] = {'.', 'l', 'r', 'c', '\0'};
    return folderText + parts.baseName + kTimedExtension;
}

template <class Char>
void MakeAnyPlainCandidate(Char* candidate, size_t length) {
    // Covers the empty candidate that a path too long leaves behind; without this test `length -
    // 3` would wrap round.
    if (length < 3) return;
    candidate[length - 3] = 't';
    candidate[length - 2] = 'x';
    candidate[length - 1] = 't';
}

// UTF-16 has no lead bytes: no unit of a surrogate pair equals a separator or '.'.
bool IsNoLeadUnit(char16_t) { return false; }

// "C:\Music\a.b\song.v2.mp3" gives the drive "C:", the directory "\Music\a.b\" and the base name
// "song.v2": only the last dot of the file name starts the extension.
template <class Char, class IsLead>
bool SplitAnyTrackPath(const Char* trackPath, IsLead isLead, BasicTrackPathParts<Char>* parts) {
    // Emptied before the length test, so that a path refused leaves three empty texts.
    parts->drive[0] = parts->directory[0] = parts->baseName[0] = '\0';
    const size_t length = std::char_traits<Char>::length(trackPath);
    if (length >= kPathBufferSize) return false;

    const size_t driveLength = (length >= 2 && trackPath[1] == ':') ? 2 : 0;
    size_t nameStart = driveLength;  // just after the last separator
    size_t lastDot = length;         // within the file name; `length` when it has none
    size_t at = driveLength;
    while (at < length) {
        const Char c = trackPath[at];
        // A double-byte character is stepped over whole: its trail byte may look like '\'.
        // A lead byte at the very end steps past the end and so ends the loop.
        if (isLead(c)) {
            at += 2;
            continue;
        }
        if (IsPathSeparator(c)) {
            nameStart = at + 1;
            // Forgets a dot found in a folder's name. In "C:\a.b\song" it would otherwise lie
            // before nameStart, and the length of the base name, lastDot - nameStart, would wrap
            // round.
            lastDot = length;
        } else if (c == '.') {
            lastDot = at;
        }
        ++at;
    }
    // The parts are separate pieces of a text shorter than kPathBufferSize, so each fits with its
    // terminator.
    CopyPart(trackPath, driveLength, parts->drive);
    CopyPart(trackPath + driveLength, nameStart - driveLength, parts->directory);
    CopyPart(trackPath + nameStart, lastDot - nameStart, parts->baseName);
    return true;
}

template <class Char>
bool BuildAnyLyricsCandidate(const Char* lyricsPath, bool lyricsPathIsAbsolute,
                             const BasicTrackPathParts<Char>& parts, Char candidate[kPathBufferSize],
                             Char folder[kPathBufferSize]) {
    // The candidate is the folder followed by the base name and ".lrc", so it is the
    // longer of the two.
    const Text<Char> folderText = LyricsFolderText(lyricsPath, lyricsPathIsAbsolute, parts);
    const Text<Char> candidateText = TimedCandidateText(folderText, parts);
    // Strictly less, as the terminator needs the last place.
    const bool fits = candidateText.size() < kPathBufferSize;
    // When the candidate does not fit, both buffers become empty texts, the folder too even if it
    // would fit alone.
    CopyPart(folderText.c_str(), fits ? folderText.size() : 0, folder);
    CopyPart(candidateText.c_str(), fits ? candidateText.size() : 0, candidate);
    return fits;
}

template <class Char, class Split, class Read>
void LookUpAnyLyricsFile(const Char* trackPath, const Char* lyricsPath, bool lyricsPathIsAbsolute,
                         Split split, Read read, void* context, BasicLyricsLookup<Char>* lookup) {
    *lookup = BasicLyricsLookup<Char>();
    lookup->trackPathFits = split(trackPath, &lookup->parts);
    if (!lookup->trackPathFits) {
        lookup->outcomes[0] = lookup->outcomes[1] = FileOutcome::PathTooLong;
        return;
    }
    Char candidate[kPathBufferSize];
    const bool fits = BuildAnyLyricsCandidate(lyricsPath, lyricsPathIsAbsolute, lookup->parts,
                                              candidate, lookup->folder);
    // Both candidates are recorded before `fits` is looked at, so the lookup holds the full paths
    // even when they are too long to be opened.
    Text<Char>& timed = lookup->candidates[0];
    timed = TimedCandidateText(LyricsFolderText(lyricsPath, lyricsPathIsAbsolute, lookup->parts),
                               lookup->parts);
    lookup->candidates[1] = timed;
    // The text ends in ".lrc", so it is never empty here, and the change keeps its length:
    // "song.lrc" becomes "song.txt".
    MakeAnyPlainCandidate(&lookup->candidates[1][0], timed.size());
    if (!fits) {
        lookup->outcomes[0] = lookup->outcomes[1] = FileOutcome::PathTooLong;
        return;
    }
    // Any outcome but Read moves on to the ".txt", not just a missing file. Once the ".lrc" is
    // read the loop ends, and outcomes[1] stays as the reset at the top left it.
    for (int index = 0; index < 2 && lookup->used < 0; ++index) {
        // Rewrites the buffer in place, so the ".lrc" has to be tried first.
        if (index == 1) MakePlainCandidate(candidate);
        lookup->outcomes[index] = read(candidate, context);
        if (lookup->outcomes[index] == FileOutcome::Read) lookup->used = index;
    }
}

}  // namespace

// The gap from 0xA0 to 0xDF holds the half-width katakana, which are single bytes. Taking one for
// a lead byte would skip the character after it, perhaps a separator.
bool IsCp932LeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The predicate must match the path's code page. In code page 932 the bytes 95 5C are one
// character; without the lead byte known, 5C would count as a backslash and split the name.
bool SplitTrackPath(const char* trackPath, LeadBytePredicate isLeadByte, TrackPathParts* parts) {
    return SplitAnyTrackPath(
        trackPath, [isLeadByte](char c) { return isLeadByte(static_cast<unsigned char>(c)); }, parts);
}

bool SplitTrackPath(const char16_t* trackPath, WideTrackPathParts* parts) {
    return SplitAnyTrackPath(trackPath, IsNoLeadUnit, parts);
}

bool BuildLyricsCandidate(const char* lyricsPath, bool lyricsPathIsAbsolute,
                          const TrackPathParts& parts, char candidate[kPathBufferSize],
                          char folder[kPathBufferSize]) {
    return BuildAnyLyricsCandidate(lyricsPath, lyricsPathIsAbsolute, parts, candidate, folder);
}

bool BuildLyricsCandidate(const char16_t* lyricsPath, bool lyricsPathIsAbsolute,
                          const WideTrackPathParts& parts, char16_t candidate[kPathBufferSize],
                          char16_t folder[kPathBufferSize]) {
    return BuildAnyLyricsCandidate(lyricsPath, lyricsPathIsAbsolute, parts, candidate, folder);
}

// Expects a zero-terminated path ending in a three-letter extension, as BuildLyricsCandidate makes
// it; the last three characters are replaced unseen.
void MakePlainCandidate(char candidate[kPathBufferSize]) {
    MakeAnyPlainCandidate(candidate, strlen(candidate));
}

void MakePlainCandidate(char16_t candidate[kPathBufferSize]) {
    MakeAnyPlainCandidate(candidate, std::char_traits<char16_t>::length(candidate));
}

void LookUpLyricsFile(const char* trackPath, const char* lyricsPath, bool lyricsPathIsAbsolute,
                      LeadBytePredicate isLeadByte, ReadCandidate read, void* context,
                      LyricsLookup* lookup) {
    // The lambda binds the predicate, so that the shared lookup can call either split with just a
    // path and its parts.
    LookUpAnyLyricsFile(
        trackPath, lyricsPath, lyricsPathIsAbsolute,
        [isLeadByte](const char* path, TrackPathParts* parts) { return SplitTrackPath(path, isLeadByte, parts); },
        read, context, lookup);
}

void LookUpLyricsFile(const char16_t* trackPath, const char16_t* lyricsPath, bool lyricsPathIsAbsolute,
                      ReadWideCandidate read, void* context, WideLyricsLookup* lookup) {
    // SplitTrackPath is overloaded and cannot be passed by name to a deduced parameter; the lambda
    // picks the UTF-16 one.
    LookUpAnyLyricsFile(
        trackPath, lyricsPath, lyricsPathIsAbsolute,
        [](const char16_t* path, WideTrackPathParts* parts) { return SplitTrackPath(path, parts); },
        read, context, lookup);
}
