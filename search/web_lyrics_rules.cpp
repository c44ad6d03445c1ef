#include "web_lyrics_rules.h"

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

bool IsUnreserved(unsigned char c) {
    return IsAsciiLetter(static_cast<char>(c)) || IsAsciiDigit(static_cast<char>(c)) || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// "&name=value" (or "?name=value" for the first), the value encoded; nothing when empty.
void AppendParameter(std::string* path, const char* name, const std::string& value) {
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
    bool hasDuration = false;
    double duration = 0;
    std::string synced, plain;  // empty when absent, null, empty or of another type
};

enum class ReplyShape { Broken, Object, Array, Other };

// The reply read through the parser's event interface: no tree of the whole reply is
// built, only the records' four fields are kept.
struct ReplyReader : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ReplyReader> {
    ReplyShape shape = ReplyShape::Other;
    std::vector<ReplyRecord> records;  // the object, or the array's objects in order
    int depth = 0;
    bool inRecord = false;
    std::string field;  // the key of the value that comes next

    int RecordDepth() const { return shape == ReplyShape::Array ? 2 : 1; }
    // A value that is a field of the record being read.
    ReplyRecord* Field() { return inRecord && depth == RecordDepth() ? &records.back() : nullptr; }

    // Every value of another kind (null, a string of another field) changes nothing.
    bool Default() { return true; }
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
        if (++depth == 1) shape = ReplyShape::Object;
        if (depth == RecordDepth()) {
            records.emplace_back();
            inRecord = true;
        }
        return true;
    }
    bool Key(const char* name, rapidjson::SizeType length, bool) {
        if (!inRecord || depth != RecordDepth()) return true;
        field.assign(name, length);
        ReplyRecord& record = records.back();
        if (field == "instrumental") record.instrumental = false;
        if (field == "duration") record.hasDuration = false;
        if (field == "syncedLyrics") record.synced.clear();
        if (field == "plainLyrics") record.plain.clear();
        return true;
    }
    bool EndObject(rapidjson::SizeType) {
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
    if (memchr(body, '\0', size) || parser.Parse<kFlags>(stream, *reader).IsError())
        reader->shape = ReplyShape::Broken;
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
    ReplyReader reply;
    ReadBody(body, size, &reply);
    if (reply.shape != ReplyShape::Object) return Outcome(WebLyricsOutcome::NotTheService);
    return ChooseFromRecord(reply.records.front());
}

WebLyricsChoice ChooseFromSearchReply(int status, const char* body, size_t size,
                                      int32_t durationSeconds) {
    if (status != kStatusOk) return Outcome(WebLyricsOutcome::NotTheService);
    ReplyReader reply;
    ReadBody(body, size, &reply);
    if (reply.shape != ReplyShape::Array) return Outcome(WebLyricsOutcome::NotTheService);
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
