// Asking an LRCLIB server for a track's lyrics: the request paths, the choice among
// its answers and the file the lyrics become. Pure rules: no Win32 here, so they
// build and are tested natively too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
// in CR LF (a lone LF gets its CR). The control characters of C0 and C1 but tab, CR
// and LF, and DEL, are dropped: a zero would end the text for every reader.
std::string WebLyricsFileBytes(const std::string& lyrics);

// True when the base name is one of the devices that Windows reserves in every folder
// (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9), whatever its letter case, extension or
// trailing blanks and dots: a file of that name opens the device.
bool IsReservedDeviceName(const char16_t* baseName);

// How long a Retry-After value asks to wait, in seconds from `nowUnixSeconds`: a
// number of seconds, or an HTTP date (IMF-fixdate, "Sun, 06 Nov 1994 08:49:37 GMT");
// -1 when it is neither. A date already past asks for 0.
int64_t RetryAfterSeconds(const std::string& value, int64_t nowUnixSeconds);

// The pause before automatic fetching goes on after `refusals` (1 or more) busy or
// failing answers in a row that named no wait: a minute, doubled each time, at most an hour.
int64_t GrowingPauseSeconds(unsigned refusals);
// The longest wait a server's Retry-After is followed for.
constexpr int64_t kMaxRetryAfterSeconds = 24 * 60 * 60;

// The tracks the service answered without lyrics, remembered between runs so that the
// automatic fetch does not ask again: one that it does not know, for
// kUnknownTrackMemorySeconds; an instrumental one, for good. A track is remembered by a
// 64-bit FNV-1a hash of what is asked of it (WebLyricsGetPath).
constexpr int64_t kUnknownTrackMemorySeconds = 7 * 24 * 60 * 60;
// The most tracks remembered; past it the oldest unknown one goes first.
constexpr size_t kMaxRememberedTracks = 1000;

struct RememberedTrack {
    uint64_t key;
    bool instrumental;
    int64_t askedAt;  // Unix seconds
};

uint64_t WebLyricsTrackKey(const WebLyricsQuery& query);

// The memory's file: one line a track, "U" (unknown) or "I" (instrumental), the key in
// 16 hexadecimal digits and the time asked, separated by spaces, each line ended by CR
// LF. Reading keeps the well-formed lines of tracks still remembered at `now`, the
// last of each key, within kMaxRememberedTracks as RememberTrack keeps it.
std::vector<RememberedTrack> ReadRememberedTracks(const char* text, size_t size, int64_t nowUnixSeconds);
std::string RememberedTracksText(const std::vector<RememberedTrack>& tracks);

// The remembered entry of the key, or null.
const RememberedTrack* FindRememberedTrack(const std::vector<RememberedTrack>& tracks, uint64_t key);
// Remembers the track (replacing what was known of it), within kMaxRememberedTracks;
// Forget drops it.
void RememberTrack(std::vector<RememberedTrack>* tracks, const RememberedTrack& track);
void ForgetTrack(std::vector<RememberedTrack>* tracks, uint64_t key);
