#include "lyrics_path.h"

#include <cstring>
#include <string>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Copies `length` bytes into a path buffer as a zero-terminated text.
void CopyPart(const char* from, size_t length, char to[kPathBufferSize]) {
    memcpy(to, from, length);
    to[length] = '\0';
}

// The folder searched, in full: LyricsPath alone, or after the track's drive and directory.
std::string LyricsFolderText(const char* lyricsPath, bool lyricsPathIsAbsolute,
                             const TrackPathParts& parts) {
    if (lyricsPathIsAbsolute) return lyricsPath;
    return std::string(parts.drive) + parts.directory + lyricsPath;
}

std::string TimedCandidateText(const std::string& folderText, const TrackPathParts& parts) {
    return folderText + parts.baseName + ".lrc";
}

}  // namespace

bool IsCp932LeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool SplitTrackPath(const char* trackPath, LeadBytePredicate isLeadByte, TrackPathParts* parts) {
    parts->drive[0] = parts->directory[0] = parts->baseName[0] = '\0';
    const size_t length = strlen(trackPath);
    if (length >= kPathBufferSize) return false;

    const size_t driveLength = (length >= 2 && trackPath[1] == ':') ? 2 : 0;
    size_t nameStart = driveLength;  // just after the last separator
    size_t lastDot = length;         // within the file name; `length` when it has none
    size_t at = driveLength;
    while (at < length) {
        const char c = trackPath[at];
        // A double-byte character is stepped over whole: its trail byte may look like '\'.
        // A lead byte at the very end steps past the end and so ends the loop.
        if (isLeadByte(static_cast<unsigned char>(c))) {
            at += 2;
            continue;
        }
        if (IsSeparator(c)) {
            nameStart = at + 1;
            lastDot = length;
        } else if (c == '.') {
            lastDot = at;
        }
        ++at;
    }
    CopyPart(trackPath, driveLength, parts->drive);
    CopyPart(trackPath + driveLength, nameStart - driveLength, parts->directory);
    CopyPart(trackPath + nameStart, lastDot - nameStart, parts->baseName);
    return true;
}

bool BuildLyricsCandidate(const char* lyricsPath, bool lyricsPathIsAbsolute,
                          const TrackPathParts& parts, char candidate[kPathBufferSize],
                          char folder[kPathBufferSize]) {
    // The candidate is the folder followed by the base name and ".lrc", so it is the
    // longer of the two.
    const std::string folderText = LyricsFolderText(lyricsPath, lyricsPathIsAbsolute, parts);
    const std::string candidateText = TimedCandidateText(folderText, parts);
    const bool fits = candidateText.size() < kPathBufferSize;
    CopyPart(folderText.c_str(), fits ? folderText.size() : 0, folder);
    CopyPart(candidateText.c_str(), fits ? candidateText.size() : 0, candidate);
    return fits;
}

void MakePlainCandidate(char candidate[kPathBufferSize]) {
    const size_t length = strlen(candidate);
    if (length >= 3) memcpy(candidate + length - 3, "txt", 3);
}

void LookUpLyricsFile(const char* trackPath, const char* lyricsPath, bool lyricsPathIsAbsolute,
                      LeadBytePredicate isLeadByte, ReadCandidate read, void* context,
                      LyricsLookup* lookup) {
    *lookup = LyricsLookup();
    lookup->trackPathFits = SplitTrackPath(trackPath, isLeadByte, &lookup->parts);
    if (!lookup->trackPathFits) {
        lookup->outcomes[0] = lookup->outcomes[1] = FileOutcome::PathTooLong;
        return;
    }
    char candidate[kPathBufferSize];
    const bool fits = BuildLyricsCandidate(lyricsPath, lyricsPathIsAbsolute, lookup->parts,
                                           candidate, lookup->folder);
    std::string& timed = lookup->candidates[0];
    timed = TimedCandidateText(LyricsFolderText(lyricsPath, lyricsPathIsAbsolute, lookup->parts),
                               lookup->parts);
    lookup->candidates[1] = timed;
    lookup->candidates[1].replace(timed.size() - 3, 3, "txt");
    if (!fits) {
        lookup->outcomes[0] = lookup->outcomes[1] = FileOutcome::PathTooLong;
        return;
    }
    for (int index = 0; index < 2 && lookup->used < 0; ++index) {
        if (index == 1) MakePlainCandidate(candidate);
        lookup->outcomes[index] = read(candidate, context);
        if (lookup->outcomes[index] == FileOutcome::Read) lookup->used = index;
    }
}
