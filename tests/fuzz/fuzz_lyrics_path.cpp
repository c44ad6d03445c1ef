// Takes arbitrary bytes as a track path and a lyrics folder setting: splits the path
// (code page 932 lead bytes included) and builds the lookup paths, comparing both with
// a plain model of the rules, and runs the lookup against chosen outcomes of each open.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lyrics/lyrics_path.h"
#include "tests/support/fuzz_require.h"

namespace {

struct ModelParts {
    std::string drive, directory, baseName;
};

// Walks the path character by character: a lead byte takes the next byte with it (or
// the end), so that its trail byte is never a separator.
ModelParts SplitLikeTheRules(const std::string& path) {
    const size_t driveLength = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    size_t nameStart = driveLength;
    for (size_t at = driveLength; at < path.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(path[at]);
        if (IsCp932LeadByte(c)) {
            ++at;
        } else if (c == '\\' || c == '/') {
            nameStart = at + 1;
        }
    }
    size_t nameEnd = path.size();
    for (size_t at = nameStart; at < path.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(path[at]);
        if (IsCp932LeadByte(c))
            ++at;
        else if (c == '.')
            nameEnd = at;
    }
    return {path.substr(0, driveLength), path.substr(driveLength, nameStart - driveLength),
            path.substr(nameStart, nameEnd - nameStart)};
}

void CheckCandidate(const std::string& lyricsPath, bool isAbsolute, const TrackPathParts& parts) {
    char candidate[kPathBufferSize];
    char folder[kPathBufferSize];
    memset(candidate, 'x', sizeof candidate);
    memset(folder, 'x', sizeof folder);
    const std::string expectedFolder =
        isAbsolute ? lyricsPath : std::string(parts.drive) + parts.directory + lyricsPath;
    const std::string expectedCandidate = expectedFolder + parts.baseName + ".lrc";
    const bool fits = expectedCandidate.size() < kPathBufferSize;
    Require(BuildLyricsCandidate(lyricsPath.c_str(), isAbsolute, parts, candidate, folder) == fits);
    if (!fits) {
        Require(candidate[0] == '\0' && folder[0] == '\0');
        return;
    }
    Require(expectedFolder == folder && expectedCandidate == candidate);
    MakePlainCandidate(candidate);
    Require(expectedCandidate.substr(0, expectedCandidate.size() - 3) + "txt" == candidate);
}

// What each open gives, and the paths opened, for the lookup.
struct Reads {
    FileOutcome outcomes[2];
    std::vector<std::string> opened;
};

FileOutcome Read(const char* path, void* context) {
    Reads* reads = static_cast<Reads*>(context);
    reads->opened.push_back(path);
    return reads->outcomes[std::min<size_t>(reads->opened.size() - 1, 1)];
}

// The lookup opens the ".lrc", then the ".txt" only when the ".lrc" was not read, and
// nothing at all when a path does not fit.
void CheckLookup(const std::string& track, const std::string& lyricsPath, bool isAbsolute,
                 uint8_t choice) {
    const FileOutcome kinds[] = {FileOutcome::Read, FileOutcome::Missing, FileOutcome::CannotOpen,
                                 FileOutcome::TooLarge};
    Reads reads = {{kinds[choice & 3], kinds[(choice >> 2) & 3]}, {}};
    LyricsLookup lookup;
    LookUpLyricsFile(track.c_str(), lyricsPath.c_str(), isAbsolute, IsCp932LeadByte, Read, &reads,
                     &lookup);
    char candidate[kPathBufferSize], folder[kPathBufferSize];
    const bool fits = lookup.trackPathFits &&
                      BuildLyricsCandidate(lyricsPath.c_str(), isAbsolute, lookup.parts, candidate, folder);
    if (!fits) {
        Require(reads.opened.empty() && lookup.used == -1 && strcmp(lookup.folder, "") == 0);
        Require(lookup.outcomes[0] == FileOutcome::PathTooLong && lookup.outcomes[1] == FileOutcome::PathTooLong);
        return;
    }
    Require(lookup.candidates[0] == candidate && strcmp(lookup.folder, folder) == 0);
    MakePlainCandidate(candidate);
    Require(lookup.candidates[1] == candidate);
    const bool timedRead = reads.outcomes[0] == FileOutcome::Read;
    Require(reads.opened.size() == (timedRead ? 1u : 2u) && reads.opened[0] == lookup.candidates[0]);
    Require(timedRead || reads.opened[1] == lookup.candidates[1]);
    Require(lookup.outcomes[0] == reads.outcomes[0]);
    Require(lookup.outcomes[1] == (timedRead ? FileOutcome::NotTried : reads.outcomes[1]));
    Require(lookup.used == (timedRead ? 0 : reads.outcomes[1] == FileOutcome::Read ? 1 : -1));
}

std::u16string Widened(const std::string& bytes) {
    std::u16string units;
    for (char c : bytes) units.push_back(static_cast<unsigned char>(c));
    return units;
}

// Records the path opened with each unit made a byte again.
FileOutcome ReadWide(const char16_t* path, void* context) {
    Reads* reads = static_cast<Reads*>(context);
    std::string bytes;
    for (; *path; ++path) bytes.push_back(static_cast<char>(*path));
    reads->opened.push_back(bytes);
    return reads->outcomes[std::min<size_t>(reads->opened.size() - 1, 1)];
}

bool NoLeadBytes(unsigned char) { return false; }

// The UTF-16 lookup (each byte made one unit) does what the ANSI lookup does for a code
// page without lead bytes: the same parts, candidates, folder, opens and outcomes.
void CheckWideLookup(const std::string& track, const std::string& lyricsPath, bool isAbsolute,
                     uint8_t choice) {
    const FileOutcome kinds[] = {FileOutcome::Read, FileOutcome::Missing, FileOutcome::CannotOpen,
                                 FileOutcome::TooLarge};
    Reads reads = {{kinds[choice & 3], kinds[(choice >> 2) & 3]}, {}};
    Reads wideReads = reads;
    LyricsLookup lookup;
    LookUpLyricsFile(track.c_str(), lyricsPath.c_str(), isAbsolute, NoLeadBytes, Read, &reads, &lookup);
    WideLyricsLookup wide;
    LookUpLyricsFile(Widened(track).c_str(), Widened(lyricsPath).c_str(), isAbsolute, ReadWide, &wideReads, &wide);
    Require(wide.trackPathFits == lookup.trackPathFits && wide.used == lookup.used);
    Require(wide.outcomes[0] == lookup.outcomes[0] && wide.outcomes[1] == lookup.outcomes[1]);
    Require(wideReads.opened == reads.opened);
    Require(Widened(lookup.folder) == wide.folder && Widened(lookup.parts.baseName) == wide.parts.baseName);
    Require(Widened(lookup.parts.drive) == wide.parts.drive &&
            Widened(lookup.parts.directory) == wide.parts.directory);
    Require(Widened(lookup.candidates[0]) == wide.candidates[0] &&
            Widened(lookup.candidates[1]) == wide.candidates[1]);
}

}  // namespace

// Byte 0: bit 0 says whether the folder setting is absolute, bits 1 to 4 what opening
// the two candidates gives; byte 1: where the input is cut into the folder setting
// (first) and the track path (the rest).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const bool isAbsolute = data[0] & 1;
    const size_t cut = std::min<size_t>(data[1], size - 2);
    const char* text = reinterpret_cast<const char*>(data + 2);
    // Each is a zero-terminated text, the setting of at most 259 characters.
    std::string lyricsPath(text, strnlen(text, cut));
    lyricsPath.resize(std::min<size_t>(lyricsPath.size(), kPathBufferSize - 1));
    const std::string track(text + cut, strnlen(text + cut, size - 2 - cut));

    CheckLookup(track, lyricsPath, isAbsolute, static_cast<uint8_t>(data[0] >> 1));
    CheckWideLookup(track, lyricsPath, isAbsolute, static_cast<uint8_t>(data[0] >> 1));
    TrackPathParts parts;
    const bool split = SplitTrackPath(track.c_str(), IsCp932LeadByte, &parts);
    Require(split == (track.size() < kPathBufferSize));
    if (!split) return 0;
    const ModelParts model = SplitLikeTheRules(track);
    Require(model.drive == parts.drive && model.directory == parts.directory &&
            model.baseName == parts.baseName);
    CheckCandidate(lyricsPath, isAbsolute, parts);
    return 0;
}
