// Reads arbitrary bytes as a server's answer to the get and the search, and holds the
// choices to what any answer must give: lyrics only when found, the same record chosen
// alone or as a one-record search, and a file whose every line ends in CR LF.
#include <cstdint>
#include <cstdlib>
#include <string>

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
    return 0;
}
