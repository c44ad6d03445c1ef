#include "lyrics_path.h"

#include <cstring>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Copies `length` bytes into a path buffer as a zero-terminated text.
void CopyPart(const char* from, size_t length, char to[kPathBufferSize]) {
    memcpy(to, from, length);
    to[length] = '\0';
}

// Appends `text` at *length; false, changing nothing, when it would not fit.
bool AppendText(char buffer[kPathBufferSize], size_t* length, const char* text) {
    const size_t textLength = strlen(text);
    if (textLength >= kPathBufferSize - *length) return false;
    memcpy(buffer + *length, text, textLength + 1);
    *length += textLength;
    return true;
}

bool BuildFolder(const char* lyricsPath, bool lyricsPathIsAbsolute,
                 const TrackPathParts& parts, char folder[kPathBufferSize], size_t* length) {
    folder[0] = '\0';
    *length = 0;
    if (lyricsPathIsAbsolute) return AppendText(folder, length, lyricsPath);
    return AppendText(folder, length, parts.drive) &&
           AppendText(folder, length, parts.directory) &&
           AppendText(folder, length, lyricsPath);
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
    // The candidate is the folder followed by the base name and ".lrc".
    size_t length = 0;
    bool fits = BuildFolder(lyricsPath, lyricsPathIsAbsolute, parts, folder, &length);
    if (fits) {
        memcpy(candidate, folder, length + 1);
        fits = AppendText(candidate, &length, parts.baseName) &&
               AppendText(candidate, &length, ".lrc");
    }
    if (!fits) {
        candidate[0] = '\0';
        folder[0] = '\0';
    }
    return fits;
}

void MakePlainCandidate(char candidate[kPathBufferSize]) {
    const size_t length = strlen(candidate);
    if (length >= 3) memcpy(candidate + length - 3, "txt", 3);
}
