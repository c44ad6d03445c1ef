// Reads arbitrary bytes as a server's answer to the get and the search, and holds the
// choices to what any answer must give: lyrics only when found, the same record chosen
// alone or as a one-record search, and a file whose every line ends in CR LF and that
// holds no control character but tab. The same bytes read as the memory of tracks give
// at most its bound of distinct tracks, which its text gives back alike.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "search/web_lyrics_rules.h"
#include "tests/support/fuzz_require.h"

namespace {

void RequireConsistent(const WebLyricsChoice& choice) {
    Require((choice.outcome == WebLyricsOutcome::Found) == !choice.lyrics.empty());
    if (choice.outcome != WebLyricsOutcome::Found) Require(!choice.timed);
}

void RequireCrLfFile(const std::string& lyrics) {
    const std::string bytes = WebLyricsFileBytes(lyrics);
    Require(bytes.compare(0, 3, "\xEF\xBB\xBF") == 0);
    for (size_t i = 3; i < bytes.size(); ++i)
        if (bytes[i] == '\n') Require(bytes[i - 1] == '\r');
    for (unsigned char c : bytes.substr(3)) Require(c >= 0x20 ? c != 0x7F : c == '\t' || c == '\r' || c == '\n');
}

void RequireMemoryRoundTrip(const char* text, size_t size) {
    constexpr int64_t kNow = 1800000000;
    const std::vector<RememberedTrack> tracks = ReadRememberedTracks(text, size, kNow);
    Require(tracks.size() <= kMaxRememberedTracks);
    for (size_t i = 0; i < tracks.size(); ++i)
        for (size_t j = i + 1; j < tracks.size(); ++j) Require(tracks[i].key != tracks[j].key);
    const std::string again = RememberedTracksText(tracks);
    const std::vector<RememberedTrack> reread = ReadRememberedTracks(again.data(), again.size(), kNow);
    Require(reread.size() == tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i)
        Require(reread[i].key == tracks[i].key && reread[i].instrumental == tracks[i].instrumental &&
                reread[i].askedAt == tracks[i].askedAt);
    Require(RetryAfterSeconds(std::string(text, size), kNow) >= -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the track's duration: unknown, or 0 to 254 seconds.
    const int32_t duration = data[0] == 255 ? kUnknownDuration : data[0];
    const char* body = reinterpret_cast<const char*>(data + 1);
    const size_t bodySize = size - 1;

    const WebLyricsChoice got = ChooseFromGetReply(200, body, bodySize);
    Require(got.outcome != WebLyricsOutcome::Search);
    RequireConsistent(got);
    const WebLyricsChoice searched = ChooseFromSearchReply(200, body, bodySize, duration);
    Require(searched.outcome != WebLyricsOutcome::Search);
    RequireConsistent(searched);
    Require(got.outcome == WebLyricsOutcome::NotTheService ||
            searched.outcome == WebLyricsOutcome::NotTheService);

    if (got.outcome == WebLyricsOutcome::Found || got.outcome == WebLyricsOutcome::Instrumental) {
        const std::string asArray = "[" + std::string(body, bodySize) + "]";
        const WebLyricsChoice alone = ChooseFromSearchReply(200, asArray.data(), asArray.size(), kUnknownDuration);
        Require(alone.outcome == got.outcome && alone.timed == got.timed && alone.lyrics == got.lyrics);
    }
    if (got.outcome == WebLyricsOutcome::Found) RequireCrLfFile(got.lyrics);
    if (searched.outcome == WebLyricsOutcome::Found) RequireCrLfFile(searched.lyrics);

    Require(ChooseFromGetReply(500, body, bodySize).outcome == WebLyricsOutcome::NotTheService);
    Require(ChooseFromGetReply(400, body, bodySize).outcome == WebLyricsOutcome::Search);
    Require(ChooseFromSearchReply(404, body, bodySize, duration).outcome == WebLyricsOutcome::NotTheService);
    RequireMemoryRoundTrip(body, bodySize);
    return 0;
}
