#include "settings_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "../lyrics/text_bytes.h"
#include "../window/settings_rules.h"
#include "../window/window_placement.h"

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

// A line ends at CR LF, LF or CR alone: files edited by hand carry any of them.
size_t LineTextLength(const TextCursor& cursor) {
    const char* at = cursor.at;
    while (at < cursor.end && !IsLineEndByte(*at)) ++at;
    return static_cast<size_t>(at - cursor.at);
}

void SkipToNextLine(TextCursor* cursor) {
    cursor->at += LineTextLength(*cursor);
    if (cursor->at < cursor->end && *cursor->at++ == '\r' && cursor->at < cursor->end && *cursor->at == '\n')
        ++cursor->at;
}

bool ReadExpected(TextCursor* cursor, char expected) {
    // The end is tested before the character is read, since the text need not be null-terminated.
    if (cursor->at >= cursor->end || *cursor->at != expected) return false;
    ++cursor->at;
    return true;
}

bool IsKeyByte(char byte) { return IsAsciiDigit(byte) || byte == '_' || ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z'); }

// Whether the line at the cursor is one of the key's: the key, then no more of a key.
bool StartsWithKey(const TextCursor& cursor, const char* key) {
    const size_t keyLength = strlen(key);
    return static_cast<size_t>(cursor.end - cursor.at) >= keyLength && memcmp(cursor.at, key, keyLength) == 0 &&
           (cursor.at + keyLength == cursor.end || !IsKeyByte(cursor.at[keyLength]));
}

// The key at the start of the entry, then blanks, '=' and blanks.
bool ReadKey(TextCursor* cursor, const char* key) {
    SkipWhitespace(cursor);
    if (!StartsWithKey(*cursor, key)) return false;
    cursor->at += strlen(key);
    SkipBlanks(cursor);
    if (!ReadExpected(cursor, '=')) return false;
    SkipBlanks(cursor);
    return true;
}

// A signed decimal number; one beyond 32 bits is taken as the nearest that 32 bits hold.
bool ReadNumber(TextCursor* cursor, int32_t* value) {
    SkipBlanks(cursor);
    bool negative = false;
    if (cursor->at < cursor->end && (*cursor->at == '-' || *cursor->at == '+'))
        negative = *cursor->at++ == '-';
    const char* digitsStart = cursor->at;
    constexpr int64_t kBeyond = int64_t{1} << 32;
    int64_t magnitude = 0;
    while (cursor->at < cursor->end && IsAsciiDigit(*cursor->at))
        magnitude = std::min(kBeyond, magnitude * 10 + (*cursor->at++ - '0'));
    if (cursor->at == digitsStart) return false;
    *value = static_cast<int32_t>(std::clamp<int64_t>(negative ? -magnitude : magnitude, INT32_MIN, INT32_MAX));
    return true;
}

bool ReadColor(TextCursor* cursor, SettingsColor* color) {
    int32_t red, green, blue;
    if (!ReadNumber(cursor, &red) || !ReadExpected(cursor, ',') || !ReadNumber(cursor, &green) ||
        !ReadExpected(cursor, ',') || !ReadNumber(cursor, &blue))
        return false;
    // Reached only once all three numbers are read, so a failed colour leaves the old one whole.
    // The casts turn 256 into 0 and -1 into 255.
    color->red = static_cast<uint8_t>(red);
    color->green = static_cast<uint8_t>(green);
    color->blue = static_cast<uint8_t>(blue);
    return true;
}

// The rest of the line without its line end; false when it does not fit the buffer,
// which then holds as much as fits.
bool ReadText(TextCursor* cursor, char* buffer, size_t bufferSize) {
    const size_t lineLength = LineTextLength(*cursor);
    const size_t length = std::min(lineLength, bufferSize - 1);
    memcpy(buffer, cursor->at, length);
    buffer[length] = '\0';
    cursor->at += lineLength;
    return length == lineLength;
}

// Text is cut to its room; an address is taken whole or not at all, since a cut one
// names another place.
enum class EntryKind { Number, Color, Text, Address };

// Fixed: one of the sixteen lines, read in their order and always written. Later: after
// the sixteen when written, and only when not its default; read by its key wherever it
// stands, its default when the file has no line of it.
enum class EntryPlace { Fixed, Later };

struct SettingsEntry {
    const char* key;
    EntryKind kind;
    EntryPlace place;
    size_t offset;  // of the field in SettingsRecord
    size_t textSize;
    int32_t low, high;        // a number's range: one outside is taken as the nearest bound
    int32_t defaultNumber;    // a later entry's default
    const char* defaultText;  // a later entry's default
};

#define NUMBER_ENTRY(key, field, low, high) \
    {key, EntryKind::Number, EntryPlace::Fixed, offsetof(SettingsRecord, field), 0, low, high, 0, nullptr}
#define COLOR_ENTRY(key, field) \
    {key, EntryKind::Color, EntryPlace::Fixed, offsetof(SettingsRecord, field), 0, 0, 0, 0, nullptr}
#define TEXT_ENTRY(key, field) \
    {key, EntryKind::Text, EntryPlace::Fixed, offsetof(SettingsRecord, field), sizeof(SettingsRecord::field), 0, 0, 0, nullptr}
#define LATER_NUMBER_ENTRY(key, field, byDefault) \
    {key, EntryKind::Number, EntryPlace::Later, offsetof(SettingsRecord, field), 0, INT32_MIN, INT32_MAX, byDefault, nullptr}
#define LATER_TEXT_ENTRY(key, field, byDefault) \
    {key, EntryKind::Text, EntryPlace::Later, offsetof(SettingsRecord, field), sizeof(SettingsRecord::field), 0, 0, 0, byDefault}
#define LATER_ADDRESS_ENTRY(key, field, byDefault) \
    {key, EntryKind::Address, EntryPlace::Later, offsetof(SettingsRecord, field), sizeof(SettingsRecord::field), 0, 0, 0, byDefault}

constexpr int32_t kAnyLow = INT32_MIN, kAnyHigh = INT32_MAX;

// Every entry of the file, the sixteen in their order first, then the later ones in the
// order they are written.
constexpr SettingsEntry kEntries[] = {
    NUMBER_ENTRY("x1", x1, kAnyLow, kAnyHigh),
    NUMBER_ENTRY("y1", y1, kAnyLow, kAnyHigh),
    NUMBER_ENTRY("x2", x2, kAnyLow, kAnyHigh),
    NUMBER_ENTRY("y2", y2, kAnyLow, kAnyHigh),
    NUMBER_ENTRY("TopMost", TopMost, kAnyLow, kAnyHigh),
    NUMBER_ENTRY("TaskBar", TaskBar, kAnyLow, kAnyHigh),
    NUMBER_ENTRY("ModKey", ModKey, kAnyLow, kAnyHigh),
    NUMBER_ENTRY("VirKey", VirKey, 0, 255),
    NUMBER_ENTRY("FontSize", FontSize, -kMaxFontPoints, kMaxFontPoints),
    COLOR_ENTRY("FontColor", FontColor),
    TEXT_ENTRY("FontFace", FontFace),
    COLOR_ENTRY("BGColor", BGColor),
    NUMBER_ENTRY("ExStyle", ExStyle, kAnyLow, kAnyHigh),
    TEXT_ENTRY("LyricsPath", LyricsPath),
    TEXT_ENTRY("LyricsMasterPath", LyricsMasterPath),
    NUMBER_ENTRY("LyricsMasterAutoRun", LyricsMasterAutoRun, kAnyLow, kAnyHigh),
    LATER_NUMBER_ENTRY("WideTimeTags", WideTimeTags, 0),
    LATER_NUMBER_ENTRY("WebLyricsAuto", WebLyricsAuto, 0),
    LATER_ADDRESS_ENTRY("WebLyricsServer", WebLyricsServer, kDefaultWebLyricsServer),
    LATER_NUMBER_ENTRY("WordWipe", WordWipe, 1),
    LATER_TEXT_ENTRY("Language", Language, ""),
};
constexpr int kEntryCount = sizeof kEntries / sizeof kEntries[0];

constexpr bool SixteenFixedFirst() {
    for (int i = 0; i < kEntryCount; ++i)
        if ((kEntries[i].place == EntryPlace::Fixed) != (i < kFixedEntryCount)) return false;
    return true;
}
static_assert(SixteenFixedFirst(), "the sixteen lines come first, then only later ones");

// Counts the entries at the head of kEntries that form the rectangle, so those four must stay
// first.
constexpr int kRectangleEntries = 4;

char* FieldOf(SettingsRecord* settings, const SettingsEntry& entry) {
    return reinterpret_cast<char*>(settings) + entry.offset;
}

const char* FieldOf(const SettingsRecord& settings, const SettingsEntry& entry) {
    return reinterpret_cast<const char*>(&settings) + entry.offset;
}

void SetDefault(SettingsRecord* settings, const SettingsEntry& entry) {
    char* field = FieldOf(settings, entry);
    if (entry.defaultText)
        memcpy(field, entry.defaultText, strlen(entry.defaultText) + 1);
    else
        memcpy(field, &entry.defaultNumber, sizeof entry.defaultNumber);
}

bool IsDefault(const SettingsRecord& settings, const SettingsEntry& entry) {
    const char* field = FieldOf(settings, entry);
    if (entry.defaultText) return strncmp(field, entry.defaultText, entry.textSize) == 0;
    return memcmp(field, &entry.defaultNumber, sizeof entry.defaultNumber) == 0;
}

// Reads the entry's line; false, leaving the cursor anywhere on it, when its key is not
// there or its value cannot be read. An address that cannot be read is left empty: no
// server at all, rather than one the user did not name.
bool ReadEntry(TextCursor* cursor, const SettingsEntry& entry, SettingsRecord* settings) {
    if (!ReadKey(cursor, entry.key)) {
        if (entry.kind == EntryKind::Address) *FieldOf(settings, entry) = '\0';
        return false;
    }
    char* field = FieldOf(settings, entry);
    switch (entry.kind) {
    case EntryKind::Number: {
        int32_t value;
        if (!ReadNumber(cursor, &value)) return false;
        value = std::clamp(value, entry.low, entry.high);
        memcpy(field, &value, sizeof value);
        break;
    }
    case EntryKind::Color:
        if (!ReadColor(cursor, reinterpret_cast<SettingsColor*>(field))) return false;
        break;
    case EntryKind::Text:
        ReadText(cursor, field, entry.textSize);
        break;
    case EntryKind::Address:
        if (!ReadText(cursor, field, entry.textSize)) {
            *field = '\0';
            return false;
        }
        break;
    }
    return true;
}

// The later entry whose key begins the line at the cursor, or -1.
int LaterEntryOfLine(const TextCursor& cursor) {
    for (int i = 0; i < kEntryCount; ++i)
        if (kEntries[i].place == EntryPlace::Later && StartsWithKey(cursor, kEntries[i].key)) return i;
    return -1;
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
    case EntryKind::Address:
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
    settings->WordWipe = 1;
}

SettingsTextRead ParseSettingsText(const char* text, size_t size, SettingsRecord* settings) {
    SettingsTextRead read = {0, 0, true};
    for (const SettingsEntry& entry : kEntries)
        if (entry.place == EntryPlace::Later) SetDefault(settings, entry);
    bool laterSeen[kEntryCount] = {};
    bool fixedEnded = false;
    TextCursor cursor = {text, text + size};
    for (;;) {
        SkipWhitespace(&cursor);
        if (cursor.at >= cursor.end) break;
        const int later = LaterEntryOfLine(cursor);
        if (later >= 0) {
            if (ReadEntry(&cursor, kEntries[later], settings)) {
                if (!laterSeen[later]) ++read.laterEntries;
                laterSeen[later] = true;
            } else {
                read.whole = false;
            }
        } else if (!fixedEnded && read.fixedEntries < kFixedEntryCount) {
            if (ReadEntry(&cursor, kEntries[read.fixedEntries], settings))
                ++read.fixedEntries;
            else
                fixedEnded = true;
        }
        // The rest of the line; all of a line of no entry read here (after the sixteen,
        // some other program's).
        SkipToNextLine(&cursor);
    }
    if (read.fixedEntries < kFixedEntryCount) read.whole = false;
    if (read.fixedEntries < kRectangleEntries) SetDefaultRectangle(settings);
    // A hand-edited folder without its final backslash names that folder, as the
    // settings dialog stores it, not a prefix of the lyrics files' names.
    if (read.fixedEntries >= kEntriesThroughLyricsPath)
        AppendFolderBackslash(settings->LyricsPath, sizeof settings->LyricsPath);
    return read;
}

bool ReadAbsoluteLyricsPath(const SettingsRecord& settings, const SettingsTextRead& read) {
    return read.fixedEntries >= kEntriesThroughLyricsPath && IsAbsoluteLyricsPath(settings.LyricsPath);
}

std::string FormatSettingsText(const SettingsRecord& settings) {
    std::string text;
    for (const SettingsEntry& entry : kEntries)
        if (entry.place == EntryPlace::Fixed || !IsDefault(settings, entry)) AppendEntry(&text, settings, entry);
    return text;
}
