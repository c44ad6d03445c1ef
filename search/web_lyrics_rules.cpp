#include "web_lyrics_rules.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "pomery_version.h"

namespace {

using Json = nlohmann::json;

constexpr int kStatusOk = 200;
constexpr int kStatusBadRequest = 400;
constexpr int kStatusNotFound = 404;

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// "&name=value" (or "?name=value" for the first), the value encoded; nothing when empty.
void AppendParameter(std::string* path, const char* name, const std::string& value) {
    if (value.empty()) return;
    path->push_back(path->find('?') == std::string::npos ? '?' : '&');
    path->append(name);
    path->push_back('=');
    path->append(PercentEncode(value));
}

// A string field with at least one character; anything else counts as absent.
const std::string* TextField(const Json& record, const char* name) {
    auto field = record.find(name);
    if (field == record.end() || !field->is_string()) return nullptr;
    const std::string& text = field->get_ref<const std::string&>();
    return text.empty() ? nullptr : &text;
}

bool IsInstrumental(const Json& record) {
    auto field = record.find("instrumental");
    return field != record.end() && field->is_boolean() && field->get<bool>();
}

bool WithinDuration(const Json& record, int32_t durationSeconds) {
    if (durationSeconds == kUnknownDuration) return true;
    auto field = record.find("duration");
    if (field == record.end() || !field->is_number()) return false;
    return std::fabs(field->get<double>() - durationSeconds) <= kDurationToleranceSeconds;
}

WebLyricsChoice Outcome(WebLyricsOutcome outcome) { return {outcome, false, std::string()}; }

WebLyricsChoice Lyrics(bool timed, const std::string& text) {
    return {WebLyricsOutcome::Found, timed, text};
}

// One record as the answer: its synced lyrics, else its plain ones.
WebLyricsChoice ChooseFromRecord(const Json& record) {
    if (IsInstrumental(record)) return Outcome(WebLyricsOutcome::Instrumental);
    if (const std::string* synced = TextField(record, "syncedLyrics")) return Lyrics(true, *synced);
    if (const std::string* plain = TextField(record, "plainLyrics")) return Lyrics(false, *plain);
    return Outcome(WebLyricsOutcome::NotFound);
}

// Parsed without exceptions: a body that is not JSON is discarded. The parser takes a
// zero byte for the end of the text, and JSON holds none: such a body is discarded too,
// or what follows the zero would go unread.
Json ParseBody(const char* body, size_t size) {
    if (memchr(body, '\0', size)) return Json(Json::value_t::discarded);
    return Json::parse(body, body + size, nullptr, false);
}

}  // namespace

std::string PercentEncode(const std::string& utf8) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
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
    if (page && *page) {
        agent.append(" (");
        agent.append(page);
        agent.push_back(')');
    }
    return agent;
}

WebLyricsQuery WebLyricsQueryFromName(const std::string& utf8BaseName) {
    WebLyricsQuery query = {utf8BaseName, std::string(), std::string(), kUnknownDuration};
    const size_t separator = utf8BaseName.find(" - ");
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
    const Json reply = ParseBody(body, size);
    if (!reply.is_object()) return Outcome(WebLyricsOutcome::NotTheService);
    return ChooseFromRecord(reply);
}

WebLyricsChoice ChooseFromSearchReply(int status, const char* body, size_t size,
                                      int32_t durationSeconds) {
    if (status != kStatusOk) return Outcome(WebLyricsOutcome::NotTheService);
    const Json reply = ParseBody(body, size);
    if (!reply.is_array()) return Outcome(WebLyricsOutcome::NotTheService);
    const std::string* plain = nullptr;
    bool instrumental = false;
    for (const Json& record : reply) {
        if (!record.is_object() || !WithinDuration(record, durationSeconds)) continue;
        if (IsInstrumental(record)) {
            instrumental = true;
            continue;
        }
        if (const std::string* synced = TextField(record, "syncedLyrics")) return Lyrics(true, *synced);
        if (!plain) plain = TextField(record, "plainLyrics");
    }
    if (plain) return Lyrics(false, *plain);
    return Outcome(instrumental ? WebLyricsOutcome::Instrumental : WebLyricsOutcome::NotFound);
}

bool WebLyricsFileName(const char16_t* folder, const char16_t* baseName, bool timed,
                       char16_t* name, size_t nameSize) {
    static const char16_t kTimed[] = u".lrc";
    static const char16_t kPlain[] = u".txt";
    if (nameSize == 0) return false;
    const char16_t* parts[] = {folder, baseName, timed ? kTimed : kPlain};
    size_t length = 0;
    for (const char16_t* part : parts) {
        for (const char16_t* unit = part; *unit; ++unit) {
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

std::string WebLyricsFileBytes(const std::string& lyrics) {
    std::string bytes = "\xEF\xBB\xBF";
    bytes.reserve(3 + lyrics.size() + lyrics.size() / 16);
    for (size_t i = 0; i < lyrics.size(); ++i) {
        if (lyrics[i] == '\n' && (i == 0 || lyrics[i - 1] != '\r')) bytes.push_back('\r');
        bytes.push_back(lyrics[i]);
    }
    return bytes;
}
