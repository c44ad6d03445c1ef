// Takes arbitrary bytes as a track path and a lyrics folder setting: splits the path
// (code page 932 lead bytes included) and builds the lookup paths, comparing both with
// a plain model of the rules.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lyrics/lyrics_path.h"

namespace {

void Require(bool condition) {
    if (!condition) abort();
}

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

}  // namespace

// Byte 0: bit 0 says whether the folder setting is absolute; byte 1: where the input
// is cut into the folder setting (first) and the track path (the rest).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const bool isAbsolute = data[0] & 1;
    const size_t cut = std::min<size_t>(data[1], size - 2);
    const char* text = reinterpret_cast<const char*>(data + 2);
    // Each is a zero-terminated text, the setting of at most 259 characters.
    std::string lyricsPath(text, strnlen(text, cut));
    lyricsPath.resize(std::min<size_t>(lyricsPath.size(), kPathBufferSize - 1));
    const std::string track(text + cut, strnlen(text + cut, size - 2 - cut));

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
