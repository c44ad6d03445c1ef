#include "settings_text.h"

#include <cstdio>
#include <cstring>

#include "../lyrics/text_bytes.h"
#include "../window/settings_rules.h"

namespace {

// A cursor over the file's text; reading stops at the end of the text.
struct TextCursor {
    const char* at;
    const char* end;
};

void SkipBlanks(TextCursor* cursor) {
    while (cursor->at < cursor->end && IsAsciiBlank(*cursor->at)) ++cursor->at;
}

// Blank lines between entries are allowed, so whitespace of any kind is skipped here.
void SkipWhitespace(TextCursor* cursor) {
    while (cursor->at < cursor->end &&
           (IsAsciiBlank(*cursor->at) || IsLineEndByte(*cursor->at)))
        ++cursor->at;
}

void SkipToNextLine(TextCursor* cursor) {
    cursor->at += LineFeedOrEnd(cursor->at, static_cast<size_t>(cursor->end - cursor->at), 0);
    if (cursor->at < cursor->end) ++cursor->at;
}

bool ReadExpected(TextCursor* cursor, char expected) {
    if (cursor->at >= cursor->end || *cursor->at != expected) return false;
    ++cursor->at;
    return true;
}

// The key at the start of the entry, then blanks, '=' and blanks.
bool ReadKey(TextCursor* cursor, const char* key) {
    SkipWhitespace(cursor);
    size_t keyLength = strlen(key);
    if (static_cast<size_t>(cursor->end - cursor->at) < keyLength ||
        memcmp(cursor->at, key, keyLength) != 0)
        return false;
    cursor->at += keyLength;
    SkipBlanks(cursor);
    if (!ReadExpected(cursor, '=')) return false;
    SkipBlanks(cursor);
    return true;
}

// A signed decimal number; like the C runtime's conversion, it wraps modulo 2^32.
bool ReadNumber(TextCursor* cursor, int32_t* value) {
    SkipBlanks(cursor);
    bool negative = false;
    if (cursor->at < cursor->end && (*cursor->at == '-' || *cursor->at == '+'))
        negative = *cursor->at++ == '-';
    const char* digitsStart = cursor->at;
    uint32_t magnitude = 0;
    while (cursor->at < cursor->end && IsAsciiDigit(*cursor->at))
        magnitude = magnitude * 10u + static_cast<uint32_t>(*cursor->at++ - '0');
    if (cursor->at == digitsStart) return false;
    *value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
    return true;
}

bool ReadColor(TextCursor* cursor, SettingsColor* color) {
    int32_t red, green, blue;
    if (!ReadNumber(cursor, &red) || !ReadExpected(cursor, ',') || !ReadNumber(cursor, &green) ||
        !ReadExpected(cursor, ',') || !ReadNumber(cursor, &blue))
        return false;
    color->red = static_cast<uint8_t>(red);
    color->green = static_cast<uint8_t>(green);
    color->blue = static_cast<uint8_t>(blue);
    return true;
}

// The rest of the line without its line end, cut to fit the buffer.
void ReadText(TextCursor* cursor, char* buffer, size_t bufferSize) {
    // A CR just before the line end goes with it, at the text's end too.
    const size_t lineEnd = LineFeedOrEnd(cursor->at, static_cast<size_t>(cursor->end - cursor->at), 0);
    size_t length = TextEndBefore(cursor->at, 0, lineEnd);
    if (length > bufferSize - 1) length = bufferSize - 1;
    memcpy(buffer, cursor->at, length);
    buffer[length] = '\0';
    cursor->at += lineEnd;
}

enum class EntryKind { Number, Color, Text };

struct SettingsEntry {
    const char* key;
    EntryKind kind;
    size_t offset;  // of the field in SettingsRecord
    size_t textSize;
};

#define NUMBER_ENTRY(key, field) {key, EntryKind::Number, offsetof(SettingsRecord, field), 0}
#define COLOR_ENTRY(key, field) {key, EntryKind::Color, offsetof(SettingsRecord, field), 0}
#define TEXT_ENTRY(key, field) \
    {key, EntryKind::Text, offsetof(SettingsRecord, field), sizeof(SettingsRecord::field)}

// The sixteen entries in the order of the file.
const SettingsEntry kEntries[] = {
    NUMBER_ENTRY("x1", x1),
    NUMBER_ENTRY("y1", y1),
    NUMBER_ENTRY("x2", x2),
    NUMBER_ENTRY("y2", y2),
    NUMBER_ENTRY("TopMost", TopMost),
    NUMBER_ENTRY("TaskBar", TaskBar),
    NUMBER_ENTRY("ModKey", ModKey),
    NUMBER_ENTRY("VirKey", VirKey),
    NUMBER_ENTRY("FontSize", FontSize),
    COLOR_ENTRY("FontColor", FontColor),
    TEXT_ENTRY("FontFace", FontFace),
    COLOR_ENTRY("BGColor", BGColor),
    NUMBER_ENTRY("ExStyle", ExStyle),
    TEXT_ENTRY("LyricsPath", LyricsPath),
    TEXT_ENTRY("LyricsMasterPath", LyricsMasterPath),
    NUMBER_ENTRY("LyricsMasterAutoRun", LyricsMasterAutoRun),
};

// After the sixteen, only when it is there (reading) or is 1 (writing).
const SettingsEntry kWideTimeTagsEntry = NUMBER_ENTRY("WideTimeTags", WideTimeTags);

// After WideTimeTags, each only when it is there (reading) or not its default (writing).
const SettingsEntry kWebLyricsEntries[] = {
    NUMBER_ENTRY("WebLyricsAuto", WebLyricsAuto),
    TEXT_ENTRY("WebLyricsServer", WebLyricsServer),
};

// After those, only when it is there (reading) or not empty (writing).
const SettingsEntry kLanguageEntry = TEXT_ENTRY("Language", Language);

// Every key the lines after the sixteen are read by.
const SettingsEntry* const kLaterEntries[] = {&kWideTimeTagsEntry, &kWebLyricsEntries[0],
                                              &kWebLyricsEntries[1], &kLanguageEntry};
constexpr int kLaterEntryCount = sizeof kLaterEntries / sizeof kLaterEntries[0];

constexpr int kRectangleEntries = 4;

char* FieldOf(SettingsRecord* settings, const SettingsEntry& entry) {
    return reinterpret_cast<char*>(settings) + entry.offset;
}

const char* FieldOf(const SettingsRecord& settings, const SettingsEntry& entry) {
    return reinterpret_cast<const char*>(&settings) + entry.offset;
}

bool ReadEntry(TextCursor* cursor, const SettingsEntry& entry, SettingsRecord* settings) {
    if (!ReadKey(cursor, entry.key)) return false;
    char* field = FieldOf(settings, entry);
    switch (entry.kind) {
    case EntryKind::Number: {
        int32_t value;
        if (!ReadNumber(cursor, &value)) return false;
        memcpy(field, &value, sizeof value);
        break;
    }
    case EntryKind::Color:
        if (!ReadColor(cursor, reinterpret_cast<SettingsColor*>(field))) return false;
        break;
    case EntryKind::Text:
        ReadText(cursor, field, entry.textSize);
        break;
    }
    SkipToNextLine(cursor);
    return true;
}

// The lines after the sixteen, by their keys; a line of no known key, or whose value
// cannot be read, is skipped. Returns how many of the keys were read.
int ReadLaterEntries(TextCursor* cursor, SettingsRecord* settings) {
    bool seen[kLaterEntryCount] = {};
    int keysRead = 0;
    for (;;) {
        SkipWhitespace(cursor);
        if (cursor->at >= cursor->end) break;
        const TextCursor lineStart = *cursor;
        bool read = false;
        for (int i = 0; i < kLaterEntryCount && !read; ++i) {
            *cursor = lineStart;
            read = ReadEntry(cursor, *kLaterEntries[i], settings);
            if (read && !seen[i]) {
                seen[i] = true;
                ++keysRead;
            }
        }
        if (!read) {
            *cursor = lineStart;
            SkipToNextLine(cursor);
        }
    }
    return keysRead;
}

bool IsDefaultWebLyricsEntry(const SettingsRecord& settings, const SettingsEntry& entry) {
    SettingsRecord defaults;
    SetWebLyricsDefaults(&defaults);
    const char* field = FieldOf(settings, entry);
    const char* defaultField = FieldOf(defaults, entry);
    if (entry.kind == EntryKind::Text) return strncmp(field, defaultField, entry.textSize) == 0;
    return memcmp(field, defaultField, sizeof(int32_t)) == 0;
}

void AppendEntry(std::string* text, const SettingsRecord& settings, const SettingsEntry& entry) {
    const char* field = FieldOf(settings, entry);
    char value[48];
    text->append(entry.key);
    text->append(" = ");
    switch (entry.kind) {
    case EntryKind::Number: {
        int32_t number;
        memcpy(&number, field, sizeof number);
        snprintf(value, sizeof value, "%d", static_cast<int>(number));
        text->append(value);
        break;
    }
    case EntryKind::Color: {
        const SettingsColor* color = reinterpret_cast<const SettingsColor*>(field);
        snprintf(value, sizeof value, "%u,%u,%u", color->red, color->green, color->blue);
        text->append(value);
        break;
    }
    case EntryKind::Text:
        text->append(field, strnlen(field, entry.textSize - 1));
        break;
    }
    text->append("\r\n");
}

}  // namespace

void SetDefaultRectangle(SettingsRecord* settings) {
    settings->x1 = kDefaultPosition;
    settings->y1 = kDefaultPosition;
    settings->x2 = 0;
    settings->y2 = 0;
}

void SetWebLyricsDefaults(SettingsRecord* settings) {
    settings->WebLyricsAuto = 0;
    memcpy(settings->WebLyricsServer, kDefaultWebLyricsServer, sizeof kDefaultWebLyricsServer);
}

int ParseSettingsText(const char* text, size_t size, SettingsRecord* settings) {
    TextCursor cursor = {text, text + size};
    int entriesRead = 0;
    for (const SettingsEntry& entry : kEntries) {
        if (!ReadEntry(&cursor, entry, settings)) break;
        ++entriesRead;
    }
    if (entriesRead < kRectangleEntries) SetDefaultRectangle(settings);
    // A hand-edited folder without its final backslash names that folder, as the
    // settings dialog stores it, not a prefix of the lyrics files' names.
    if (entriesRead >= kEntriesThroughLyricsPath)
        AppendFolderBackslash(settings->LyricsPath, sizeof settings->LyricsPath);
    settings->WideTimeTags = 0;
    SetWebLyricsDefaults(settings);
    settings->Language[0] = '\0';
    constexpr int kFixedEntries = sizeof kEntries / sizeof kEntries[0];
    if (entriesRead == kFixedEntries) entriesRead += ReadLaterEntries(&cursor, settings);
    return entriesRead;
}

bool ReadAbsoluteLyricsPath(const SettingsRecord& settings, int entriesRead) {
    return entriesRead >= kEntriesThroughLyricsPath && IsAbsoluteLyricsPath(settings.LyricsPath);
}

std::string FormatSettingsText(const SettingsRecord& settings) {
    std::string text;
    for (const SettingsEntry& entry : kEntries) AppendEntry(&text, settings, entry);
    if (settings.WideTimeTags == 1) AppendEntry(&text, settings, kWideTimeTagsEntry);
    for (const SettingsEntry& entry : kWebLyricsEntries)
        if (!IsDefaultWebLyricsEntry(settings, entry)) AppendEntry(&text, settings, entry);
    if (settings.Language[0]) AppendEntry(&text, settings, kLanguageEntry);
    return text;
}
