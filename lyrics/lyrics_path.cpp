#include "lyrics_path.h"

#include <cstring>
#include <string>

namespace {

template <class Char>
size_t TextLength(const Char* text) {
    return std::char_traits<Char>::length(text);
}

template <class Char>
bool IsSeparator(Char c) {
    return c == '\\' || c == '/';
}

// Copies `length` characters into a path buffer as a zero-terminated text.
template <class Char>
void CopyPart(const Char* from, size_t length, Char to[kPathBufferSize]) {
    memcpy(to, from, length * sizeof(Char));
    to[length] = '\0';
}

// Appends `text` at *length; false, changing nothing, when it would not fit.
template <class Char>
bool AppendText(Char buffer[kPathBufferSize], size_t* length, const Char* text) {
    const size_t textLength = TextLength(text);
    if (textLength >= kPathBufferSize - *length) return false;
    memcpy(buffer + *length, text, (textLength + 1) * sizeof(Char));
    *length += textLength;
    return true;
}

template <class Char>
bool BuildFolder(const Char* lyricsPath, bool lyricsPathIsAbsolute,
                 const BasicTrackPathParts<Char>& parts, Char folder[kPathBufferSize], size_t* length) {
    folder[0] = '\0';
    *length = 0;
    if (lyricsPathIsAbsolute) return AppendText(folder, length, lyricsPath);
    return AppendText(folder, length, parts.drive) &&
           AppendText(folder, length, parts.directory) &&
           AppendText(folder, length, lyricsPath);
}

// UTF-16 has no lead bytes: no unit of a surrogate pair equals a separator or '.'.
bool IsNoLeadByte(wchar_t) { return false; }
bool IsLeadByteOf(LeadBytePredicate isLeadByte, char c) {
    return isLeadByte(static_cast<unsigned char>(c));
}

template <class Char, class IsLead>
bool SplitAnyTrackPath(const Char* trackPath, IsLead isLead, BasicTrackPathParts<Char>* parts) {
    parts->drive[0] = parts->directory[0] = parts->baseName[0] = '\0';
    const size_t length = TextLength(trackPath);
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

template <class Char>
bool BuildAnyLyricsCandidate(const Char* lyricsPath, bool lyricsPathIsAbsolute,
                             const BasicTrackPathParts<Char>& parts, Char candidate[kPathBufferSize],
                             Char folder[kPathBufferSize]) {
    static const Char kTimedExtension[] = {'.', 'l', 'r', 'c', '\0'};
    // The candidate is the folder followed by the base name and ".lrc".
    size_t length = 0;
    bool fits = BuildFolder(lyricsPath, lyricsPathIsAbsolute, parts, folder, &length);
    if (fits) {
        memcpy(candidate, folder, (length + 1) * sizeof(Char));
        fits = AppendText(candidate, &length, parts.baseName) &&
               AppendText(candidate, &length, kTimedExtension);
    }
    if (!fits) {
        candidate[0] = '\0';
        folder[0] = '\0';
    }
    return fits;
}

template <class Char>
void MakeAnyPlainCandidate(Char candidate[kPathBufferSize]) {
    const size_t length = TextLength(candidate);
    if (length < 3) return;
    candidate[length - 3] = 't';
    candidate[length - 2] = 'x';
    candidate[length - 1] = 't';
}

}  // namespace

bool IsCp932LeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool SplitTrackPath(const char* trackPath, LeadBytePredicate isLeadByte, TrackPathParts* parts) {
    return SplitAnyTrackPath(trackPath, [isLeadByte](char c) { return IsLeadByteOf(isLeadByte, c); },
                             parts);
}

bool SplitTrackPath(const wchar_t* trackPath, WideTrackPathParts* parts) {
    return SplitAnyTrackPath(trackPath, IsNoLeadByte, parts);
}

bool BuildLyricsCandidate(const char* lyricsPath, bool lyricsPathIsAbsolute,
                          const TrackPathParts& parts, char candidate[kPathBufferSize],
                          char folder[kPathBufferSize]) {
    return BuildAnyLyricsCandidate(lyricsPath, lyricsPathIsAbsolute, parts, candidate, folder);
}

bool BuildLyricsCandidate(const wchar_t* lyricsPath, bool lyricsPathIsAbsolute,
                          const WideTrackPathParts& parts, wchar_t candidate[kPathBufferSize],
                          wchar_t folder[kPathBufferSize]) {
    return BuildAnyLyricsCandidate(lyricsPath, lyricsPathIsAbsolute, parts, candidate, folder);
}

void MakePlainCandidate(char candidate[kPathBufferSize]) { MakeAnyPlainCandidate(candidate); }
void MakePlainCandidate(wchar_t candidate[kPathBufferSize]) { MakeAnyPlainCandidate(candidate); }
