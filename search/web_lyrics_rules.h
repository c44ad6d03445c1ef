// Asking an LRCLIB server for a track's lyrics: the request paths, the choice among
// its answers and the file the lyrics become. Pure rules: no Win32 here, so they
// build and are tested natively too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int32_t kUnknownDuration = -1;
// A reply larger than this is no answer of the service's.
constexpr size_t kMaxWebLyricsReplyBytes = 2u << 20;
// A record of the search answers a track when its duration is this close to the track's.
constexpr double kDurationToleranceSeconds = 2.0;

// What is asked about a track: UTF-8 texts, empty when unknown.
struct WebLyricsQuery {
    std::string title;
    std::string artist;
    std::string album;
    int32_t durationSeconds;  // whole seconds, or kUnknownDuration
};

// Every byte but the unreserved characters of RFC 3986 (letters, digits, "-._~") as
// %XX with upper-case hexadecimal digits.
std::string PercentEncode(const std::string& utf8);

// "/api/get?track_name=T&artist_name=A&album_name=B&duration=D" with only what is
// known, in that order.
std::string WebLyricsGetPath(const WebLyricsQuery& query);
// "/api/search?track_name=T&artist_name=A", the artist only when known.
std::string WebLyricsSearchPath(const WebLyricsQuery& query);

// "pomery lyrics v0.920", and " (PAGE)" when the build names a download page.
std::string WebLyricsUserAgent(const char* page);

// A track without tags or a player's answer: "Artist - Title" split at the first
// " - " when both sides hold something, else the whole name as the title.
WebLyricsQuery WebLyricsQueryFromName(const std::string& utf8BaseName);

enum class WebLyricsOutcome {
    Found,         // lyrics, in `lyrics`
    Instrumental,  // the service knows the track as one without words
    Search,        // /api/get knows no such track or wants more: ask /api/search next
    NotFound,      // nothing that answers the track
    NotTheService, // a status or body that is not the service's
};

struct WebLyricsChoice {
    WebLyricsOutcome outcome;
    bool timed;          // the lyrics are syncedLyrics (LRC), else plainLyrics
    std::string lyrics;  // UTF-8, as the service gave it
};

// The answer to /api/get: 200 with one record, or 404 (then Search). A 400, the
// service's answer to a get without all of its values, is a Search too.
WebLyricsChoice ChooseFromGetReply(int status, const char* body, size_t size);

// The answer to /api/search: 200 with an array of records. Among the records whose
// duration is within kDurationToleranceSeconds of the track's (every record when the
// track's is unknown), the first with syncedLyrics, else the first with plainLyrics;
// Instrumental when none has lyrics but one of them is instrumental.
WebLyricsChoice ChooseFromSearchReply(int status, const char* body, size_t size,
                                      int32_t durationSeconds);

// The lyrics file's name: the folder, the track's base name and ".lrc" for timed
// lyrics, else ".txt", zero-terminated in `name`; false, leaving it empty, when the
// whole does not fit in nameSize units.
bool WebLyricsFileName(const char16_t* folder, const char16_t* baseName, bool timed,
                       char16_t* name, size_t nameSize);

// The file's bytes: the UTF-8 byte-order mark, then the lyrics with each line ending
// in CR LF (a lone LF gets its CR; nothing else changes).
std::string WebLyricsFileBytes(const std::string& lyrics);
