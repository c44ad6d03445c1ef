/*
 * Turns a track query into request paths for a lyrics service, turns the replies into one choice,
 * and supplies the rules for saving, retrying and remembering. A query is first asked through the
 * get path; ChooseFromGetReply may answer Search, which is the cue for the search path and
 * ChooseFromSearchReply. Both choosers parse with ReadBody into a ReplyReader and look at its
 * shape before they touch its records. Nothing here opens a connection or a file: callers pass in
 * status, bytes and the current time, and get values back. Remembered tracks live in a vector
 * owned by the caller, keyed by WebLyricsTrackKey.
 */
#include "web_lyrics_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "../lyrics/text_bytes.h"
#include "pomery_version.h"

namespace {

constexpr int kStatusOk = 200;
constexpr int kStatusBadRequest = 400;
constexpr int kStatusNotFound = 404;

// Takes an unsigned char so that bytes of 0x80 and above keep their value; they fail every test
// here and get encoded.
bool IsUnreserved(unsigned char c) {
    return IsAsciiLetter(static_cast<char>(c)) || IsAsciiDigit(static_cast<char>(c)) || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// "&name=value" (or "?name=value" for the first), the value encoded; nothing when empty.
void AppendParameter(std::string* path, const char* name, const std::string& value) {
    // An empty value is skipped before the separator is chosen, so the first value that is present
    // gets the '?'. The search for '?' stays reliable because PercentEncode turns a '?' inside a
    // value into %3F.
    if (value.empty()) return;
    path->push_back(path->find('?') == std::string::npos ? '?' : '&');
    path->append(name);
    path->push_back('=');
    path->append(PercentEncode(value));
}

// What the rules read of a record: each field only when it has its type (a later key
// of the same name replaces an earlier one, as in a parsed object).
struct ReplyRecord {
    bool instrumental = false;
    // The number in duration counts only while this is true: Key() clears the flag and leaves the
    // old number in place.
    bool hasDuration = false;
    double duration = 0;
    std::string synced, plain;  // empty when absent, null, empty or of another type
};

// Other is the starting value and stays for a root that is a bare string, number, true, false or
// null. Broken is set by ReadBody alone, after the parser has finished or was never run.
enum class ReplyShape { Broken, Object, Array, Other };

// The reply read through the parser's event interface: no tree of the whole reply is
// built, only the records' four fields are kept.
struct ReplyReader : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ReplyReader> {
    ReplyShape shape = ReplyShape::Other;
    std::vector<ReplyRecord> records;  // the object, or the array's objects in order
    // Counts open objects and arrays together, so a value nested inside a record's field lies
    // deeper than RecordDepth() and is ignored.
    int depth = 0;
    // Depth alone is not enough: in [["x"]] the string lies at depth 2 as well, but no record is
    // open there.
    bool inRecord = false;
    std::string field;  // the key of the value that comes next

    // A record is the root object itself (depth 1) or an object directly inside the root array
    // (depth 2).
    int RecordDepth() const { return shape == ReplyShape::Array ? 2 : 1; }
    // A value that is a field of the record being read.
    ReplyRecord* Field() { return inRecord && depth == RecordDepth() ? &records.back() : nullptr; }

    // Every value of another kind (null, a string of another field) changes nothing.
    bool Default() { return true; }
    // Each handler returns true, since false would make the parser stop with an error and the
    // whole reply would count as broken.
    bool Bool(bool value) {
        if (ReplyRecord* record = Field())
            if (field == "instrumental") record->instrumental = value;
        return true;
    }
    bool Double(double value) {
        if (ReplyRecord* record = Field()) {
            if (field == "duration") {
                record->hasDuration = true;
                record->duration = value;
            }
        }
        return true;
    }
    // The parser reports a whole number through one of these four events and not through Double,
    // so without them a duration of 233 would be lost while 233.0 was kept.
    bool Int(int value) { return Double(value); }
    bool Uint(unsigned value) { return Double(value); }
    bool Int64(int64_t value) { return Double(static_cast<double>(value)); }
    bool Uint64(uint64_t value) { return Double(static_cast<double>(value)); }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        if (ReplyRecord* record = Field()) {
            if (field == "syncedLyrics") record->synced.assign(text, length);
            if (field == "plainLyrics") record->plain.assign(text, length);
        }
        return true;
    }
    bool StartObject() {
        // The root's kind is settled at depth 1, before RecordDepth() is asked, and does not
        // change for the rest of the parse.
        if (++depth == 1) shape = ReplyShape::Object;
        if (depth == RecordDepth()) {
            records.emplace_back();
            inRecord = true;
        }
        return true;
    }
    bool Key(const char* name, rapidjson::SizeType length, bool) {
        // Keys of nested objects are passed over, so they neither overwrite field nor reset
        // anything in the record.
        if (!inRecord || depth != RecordDepth()) return true;
        field.assign(name, length);
        ReplyRecord& record = records.back();
        // The reset happens at the key because a value of another type changes nothing later: with
        // "plainLyrics":"a" followed by "plainLyrics":null, the record ends with no plain lyrics.
        if (field == "instrumental") record.instrumental = false;
        if (field == "duration") record.hasDuration = false;
        if (field == "syncedLyrics") record.synced.clear();
        if (field == "plainLyrics") record.plain.clear();
        return true;
    }
    bool EndObject(rapidjson::SizeType) {
        // Compares the depth before the decrement, so the end of a nested object leaves the record
        // open and only its own brace closes it.
        if (depth-- == RecordDepth()) inRecord = false;
        return true;
    }
    bool StartArray() {
        if (++depth == 1) shape = ReplyShape::Array;
        return true;
    }
    bool EndArray(rapidjson::SizeType) {
        --depth;
        return true;
    }
};

// With an unknown duration every record passes. Otherwise a record without a duration fails, and
// the tolerance is inclusive on both sides.
bool WithinDuration(const ReplyRecord& record, int32_t durationSeconds) {
    if (durationSeconds == kUnknownDuration) return true;
    return record.hasDuration && std::fabs(record.duration - durationSeconds) <= kDurationToleranceSeconds;
}

WebLyricsChoice Outcome(WebLyricsOutcome outcome) { return {outcome, false, std::string()}; }

WebLyricsChoice Lyrics(bool timed, const std::string& text) {
    return {WebLyricsOutcome::Found, timed, text};
}

// One record as the answer: its synced lyrics, else its plain ones.
WebLyricsChoice ChooseFromRecord(const ReplyRecord& record) {
    if (record.instrumental) return Outcome(WebLyricsOutcome::Instrumental);
    if (!record.synced.empty()) return Lyrics(true, record.synced);
    if (!record.plain.empty()) return Lyrics(false, record.plain);
    return Outcome(WebLyricsOutcome::NotFound);
}

// Read iteratively, so that no nesting can exhaust the stack, and only as valid UTF-8.
// The stream takes a zero byte for the end of the text, and JSON holds none: such a
// body is broken too, or what follows the zero would go unread.
void ReadBody(const char* body, size_t size, ReplyReader* reader) {
    rapidjson::MemoryStream stream(body, size);
    rapidjson::Reader parser;
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;
    // The zero byte is looked for first, and the parse is skipped if there is one. Text after the
    // root value is a parse error too. Records read before an error stay in the reader, which is
    // why callers must check the shape first.
    if (memchr(body, '\0', size) || parser.Parse<kFlags>(stream, *reader).IsError())
        reader->shape = ReplyShape::Broken;
}

}  // namespace

// Works byte by byte, so a character of several bytes becomes several escapes: "é" is C3 A9 and
// gives %C3%A9, and a space gives %20.
std::string PercentEncode(const std::string& utf8) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // The worst case, in which every byte becomes three.
    encoded.reserve(utf8.size() * 3);
    for (unsigned char c : utf8) {
        if (IsUnreserved(c)) {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[c >> 4]);
            encoded.push_back(kHex[c & 15]);
        }
    }
    return encoded;
}

// WebLyricsTrackKey hashes this path, so a change to the names, their order or the encoding also
// changes the key of each remembered track.
std::string WebLyricsGetPath(const WebLyricsQuery& query) {
    std::string path = "/api/get";
    AppendParameter(&path, "track_name", query.title);
    AppendParameter(&path, "artist_name", query.artist);
    AppendParameter(&path, "album_name", query.album);
    if (query.durationSeconds != kUnknownDuration)
        AppendParameter(&path, "duration", std::to_string(query.durationSeconds));
    return path;
}

std::string WebLyricsSearchPath(const WebLyricsQuery& query) {
    std::string path = "/api/search";
    AppendParameter(&path, "track_name", query.title);
    AppendParameter(&path, "artist_name", query.artist);
    return path;
}

std::string WebLyricsUserAgent(const char* page) {
    std::string agent = "pomery lyrics v" POMERY_VERSION;
    // A null or empty page leaves out the parentheses.
    if (page && *page) {
        agent.append(" (");
        agent.append(page);
        agent.push_back(')');
    }
    return agent;
}

// Splits at the first " - ": "A - B - C" gives the artist "A" and the title "B - C". Album and
// duration stay unknown.
WebLyricsQuery WebLyricsQueryFromName(const std::string& utf8BaseName) {
    WebLyricsQuery query = {utf8BaseName, std::string(), std::string(), kUnknownDuration};
    const size_t separator = utf8BaseName.find(" - ");
    // With no separator, or with nothing before or after it, the whole name stays the title and
    // the artist stays empty.
    if (separator == std::string::npos || separator == 0 || separator + 3 == utf8BaseName.size())
        return query;
    query.artist = utf8BaseName.substr(0, separator);
    query.title = utf8BaseName.substr(separator + 3);
    return query;
}

WebLyricsChoice ChooseFromGetReply(int status, const char* body, size_t size) {
    // The get wants every value; without an album or a duration the search may still know it.
    if (status == kStatusNotFound || status == kStatusBadRequest) return Outcome(WebLyricsOutcome::Search);
    if (status != kStatusOk) return Outcome(WebLyricsOutcome::NotTheService);
    ReplyReader reply;
    ReadBody(body, size, &reply);
    if (reply.shape != ReplyShape::Object) return Outcome(WebLyricsOutcome::NotTheService);
    // front() is valid here: the shape is Object only after StartObject has added the root's
    // record.
    return ChooseFromRecord(reply.records.front());
}

// Takes the first synced lyrics among the records of fitting duration, else the first plain ones,
// else reports an instrumental if one was seen. A plain record ahead of a synced one therefore
// does not win.
WebLyricsChoice ChooseFromSearchReply(int status, const char* body, size_t size,
                                      int32_t durationSeconds) {
    if (status != kStatusOk) return Outcome(WebLyricsOutcome::NotTheService);
    ReplyReader reply;
    ReadBody(body, size, &reply);
    if (reply.shape != ReplyShape::Array) return Outcome(WebLyricsOutcome::NotTheService);
    // Points into reply.records, which no longer changes after ReadBody; the text is copied into
    // the result before reply goes away.
    const std::string* plain = nullptr;
    bool instrumental = false;
    for (const ReplyRecord& record : reply.records) {
        if (!WithinDuration(record, durationSeconds)) continue;
        if (record.instrumental) {
            instrumental = true;
            continue;
        }
        if (!record.synced.empty()) return Lyrics(true, record.synced);
        if (!plain && !record.plain.empty()) plain = &record.plain;
    }
    if (plain) return Lyrics(false, *plain);
    return Outcome(instrumental ? WebLyricsOutcome::Instrumental : WebLyricsOutcome::NotFound);
}

// Joins the three parts as they are and adds no separator, so folder must end with its own. The
// result is false when the name does not fit, and name is then the empty string, not a cut-off
// path.
bool WebLyricsFileName(const char16_t* folder, const char16_t* baseName, bool timed,
                       char16_t* name, size_t nameSize) {
    static const char16_t kTimed[] = u".lrc";
    static const char16_t kPlain[] = u".txt";
    if (nameSize == 0) return false;
    const char16_t* parts[] = {folder, baseName, timed ? kTimed : kPlain};
    size_t length = 0;
    for (const char16_t* part : parts) {
        for (const char16_t* unit = part; *unit; ++unit) {
            // Keeps one unit for the terminator: with a nameSize of 8, seven units fit and the
            // eighth is refused.
            if (length + 1 >= nameSize) {
                *name = u'\0';
                return false;
            }
            name[length++] = *unit;
        }
    }
    name[length] = u'\0';
    return true;
}

namespace {

// C0 controls but tab, CR and LF, DEL, and C1 controls (C2 80 to C2 9F in UTF-8).
size_t ControlLength(const std::string& text, size_t at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) return 1;
    // In valid UTF-8 the byte C2 occurs only as the first of two, so this test cannot match in the
    // middle of another character.
    if (c == 0xC2 && at + 1 < text.size()) {
        const unsigned char next = static_cast<unsigned char>(text[at + 1]);
        if (next >= 0x80 && next <= 0x9F) return 2;
    }
    return 0;
}

}  // namespace

// Starts with the UTF-8 byte order mark, drops control characters and turns each lone LF into CR
// LF. A lone CR is kept as it is.
std::string WebLyricsFileBytes(const std::string& lyrics) {
    std::string bytes = "\xEF\xBB\xBF";
    bytes.reserve(3 + lyrics.size() + lyrics.size() / 16);
    for (size_t i = 0; i < lyrics.size(); ++i) {
        if (const size_t control = ControlLength(lyrics, i)) {
            // The loop adds the last step itself, so a two-byte control advances by one here.
            i += control - 1;
            continue;
        }
        // Looks at the output, not the input: if a control between CR and LF was dropped, the pair
        // still counts as CR LF and gets no second CR.
        if (lyrics[i] == '\n' && bytes.back() != '\r') bytes.push_back('\r');
        bytes.push_back(lyrics[i]);
    }
    return bytes;
}

// Only the part before the first dot counts, without its trailing spaces and regardless of case:
// "Aux .live" is cut to three units and matches "aux".
bool IsReservedDeviceName(const char16_t* baseName) {
    size_t length = 0;
    while (baseName[length] && baseName[length] != u'.') ++length;
    while (length > 0 && baseName[length - 1] == u' ') --length;
    if (length != 3 && length != 4) return false;
    char name[5] = {};
    for (size_t i = 0; i < length; ++i) {
        // Must come before the cast, which would keep only the low byte: U+0163 would turn into
        // 'c' (0x63).
        if (baseName[i] > 0x7F) return false;
        name[i] = AsciiLowerCase(static_cast<char>(baseName[i]));
    }
    static const char* const kDevices[] = {"con", "prn", "aux", "nul"};
    if (length == 3) {
        for (const char* device : kDevices)
            if (memcmp(name, device, 3) == 0) return true;
        return false;
    }
    return (memcmp(name, "com", 3) == 0 || memcmp(name, "lpt", 3) == 0) && name[3] >= '1' && name[3] <= '9';
}

namespace {

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
    // January and February count as the last months of the year before, which puts the leap day at
    // the end of the counted year.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // Days from 1 March to the start of the month, plus the day. For January, month + 9 is 10 and
    // (153 * 10 + 2) / 5 = 306, the days from March through December. The -3 wraps as unsigned,
    // and the sum comes out right.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// "Sun, 06 Nov 1994 08:49:37 GMT" as Unix seconds; false when it is not that form.
bool ReadHttpDate(const std::string& value, int64_t* seconds) {
    static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    if (value.size() != 29 || value[3] != ',' || value.compare(25, 4, " GMT") != 0) return false;
    unsigned day, year, hour, minute, second;
    // Zero-filled because %3c writes no terminator and strstr needs one.
    char month[4] = {};
    if (sscanf(value.c_str() + 5, "%2u %3c %4u %2u:%2u:%2u", &day, month, &year, &hour, &minute, &second) != 6)
        return false;
    const char* found = strstr(kMonths, month);
    // The remainder test refuses a match that straddles two names, such as "anF" at offset 1.
    // Second 60 is let through for a leap second.
    if (!found || (found - kMonths) % 3 != 0 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return false;
    const unsigned monthNumber = static_cast<unsigned>(found - kMonths) / 3 + 1;
    *seconds = DaysFromCivil(year, monthNumber, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

}  // namespace

// Accepts both forms of the header: a count of seconds, or a date turned into the seconds left
// from now. A date already past gives 0, and a value in neither form gives -1.
int64_t RetryAfterSeconds(const std::string& value, int64_t nowUnixSeconds) {
    // Ten digits at most keep stoll from overflowing and throwing; a longer number falls through
    // to the date form and gives -1.
    if (!value.empty() && value.size() <= 10 &&
        value.find_first_not_of("0123456789") == std::string::npos)
        return std::stoll(value);
    int64_t at = 0;
    if (!ReadHttpDate(value, &at)) return -1;
    return at > nowUnixSeconds ? at - nowUnixSeconds : 0;
}

// 60 seconds for no refusal or one, then 120, 240, 480, 960 and 1920, and 3600 from the seventh
// on.
int64_t GrowingPauseSeconds(unsigned refusals) {
    constexpr int64_t kFirst = 60, kLongest = 3600;
    const unsigned doublings = refusals > 1 ? refusals - 1 : 0;
    // The test comes before the shift, so a large count cannot shift beyond the width of the type.
    return doublings >= 6 ? kLongest : std::min(kLongest, kFirst << doublings);
}

// Hashing the encoded path keeps the fields apart: title "ab" with artist "c" and title "a" with
// artist "bc" give different input. Keys are written out by RememberedTracksText, so another
// mixing order would orphan text saved earlier.
uint64_t WebLyricsTrackKey(const WebLyricsQuery& query) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : WebLyricsGetPath(query)) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

namespace {

// An instrumental track does not expire. An unknown one does, and it is also refused when its time
// lies in the future, as after the clock was set back.
bool StillRemembered(const RememberedTrack& track, int64_t now) {
    return track.instrumental || (track.askedAt <= now && track.askedAt > now - kUnknownTrackMemorySeconds);
}

// Drops the oldest unknown track (else the oldest of all) until the bound holds.
void KeepWithinBound(std::vector<RememberedTrack>* tracks) {
    while (tracks->size() > kMaxRememberedTracks) {
        auto oldest = tracks->end();
        for (auto track = tracks->begin(); track != tracks->end(); ++track)
            if (!track->instrumental && (oldest == tracks->end() || track->askedAt < oldest->askedAt))
                oldest = track;
        // When every track is instrumental the front one goes, the one remembered longest ago,
        // since RememberTrack appends. A track just added can be the one dropped if it is the only
        // unknown one.
        tracks->erase(oldest != tracks->end() ? oldest : tracks->begin());
    }
}

}  // namespace

// Lines that do not parse or have expired are skipped without failing the rest. Going through
// RememberTrack lets the later of two lines with one key win and keeps the bound.
std::vector<RememberedTrack> ReadRememberedTracks(const char* text, size_t size, int64_t nowUnixSeconds) {
    std::vector<RememberedTrack> tracks;
    size_t start = 0;
    while (start < size) {
        const char* end = static_cast<const char*>(memchr(text + start, '\n', size - start));
        // The last line may lack its newline; start then ends up one past size, which ends the
        // loop.
        const size_t length = (end ? static_cast<size_t>(end - text) : size) - start;
        const std::string line(text + start, length);
        start += length + 1;
        char kind = 0;
        unsigned long long key = 0;
        long long askedAt = 0;
        char rest = 0;
        // sscanf alone is too lenient: its space matches no space at all, %llx takes a 0x prefix,
        // and it stops at a zero byte. The test of line[1] and the character set over the whole
        // line close these gaps. A final CR is what RememberedTracksText writes.
        if (sscanf(line.c_str(), "%c %16llx %lld%c", &kind, &key, &askedAt, &rest) < 3 ||
            (rest != 0 && rest != '\r') || (kind != 'U' && kind != 'I') || line[1] != ' ' ||
            line.find_first_not_of("UI 0123456789abcdef-\r") != std::string::npos)
            continue;
        const RememberedTrack track = {key, kind == 'I', askedAt};
        if (StillRemembered(track, nowUnixSeconds)) RememberTrack(&tracks, track);
    }
    return tracks;
}

std::string RememberedTracksText(const std::vector<RememberedTrack>& tracks) {
    std::string text;
    // The longest line takes 41 characters and the terminator: kind, 16 hex digits, up to 20 for
    // the time, two spaces, CR and LF.
    char line[64];
    for (const RememberedTrack& track : tracks) {
        snprintf(line, sizeof line, "%c %016llx %lld\r\n", track.instrumental ? 'I' : 'U',
                 static_cast<unsigned long long>(track.key), static_cast<long long>(track.askedAt));
        text.append(line);
    }
    return text;
}

// The pointer leads into the vector, so remembering or forgetting a track can leave it dangling.
// Null means the key is not there.
const RememberedTrack* FindRememberedTrack(const std::vector<RememberedTrack>& tracks, uint64_t key) {
    for (const RememberedTrack& track : tracks)
        if (track.key == key) return &track;
    return nullptr;
}

void ForgetTrack(std::vector<RememberedTrack>* tracks, uint64_t key) {
    for (auto track = tracks->begin(); track != tracks->end(); ++track)
        if (track->key == key) {
            // Erasing invalidates the iterator, so the loop must end here. One match is enough,
            // since RememberTrack keeps each key unique.
            tracks->erase(track);
            return;
        }
}

// Replaces an entry of the same key and moves it to the end. The track must not be an element of
// the same vector, because ForgetTrack would erase it before push_back copies it.
void RememberTrack(std::vector<RememberedTrack>* tracks, const RememberedTrack& track) {
    ForgetTrack(tracks, track.key);
    tracks->push_back(track);
    KeepWithinBound(tracks);
}
