#include "lyrics_text.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "text_kind.h"
#include "timed_line.h"

namespace {

constexpr size_t kUtf16MarkSize = 2;

bool StartsWithUtf16Mark(const unsigned char* data, size_t size) {
    if (size < kUtf16MarkSize) return false;
    const unsigned firstUnit = data[0] | data[1] << 8;
    return firstUnit == 0xFEFF || firstUnit == 0xFFFE;
}

// The line feeds of the text. Sixteen byte-wide counters, emptied before they can
// overflow, let the compiler compare sixteen bytes at a time.
size_t CountLineFeeds(const char* data, size_t size) {
    constexpr size_t kLanes = 16, kRoundsBeforeOverflow = 255;
    size_t total = 0, at = 0;
    while (size - at >= kLanes) {
        const size_t rounds = std::min((size - at) / kLanes, kRoundsBeforeOverflow);
        unsigned char lanes[kLanes] = {};
        for (size_t round = 0; round < rounds; ++round, at += kLanes)
            for (size_t lane = 0; lane < kLanes; ++lane) lanes[lane] += data[at + lane] == '\n';
        for (unsigned char lane : lanes) total += lane;
    }
    for (; at < size; ++at) total += data[at] == '\n';
    return total;
}

// The shown lines as byte ranges of the source text, before the hand-off.
struct ByteLines {
    std::vector<uint32_t> starts, lengths;
};

// Keeps the line at [start, end) when the lyrics show it.
void TakeLine(LyricsKind kind, const char* text, size_t start, size_t end, ByteLines* lines,
              std::vector<int32_t>* times) {
    if (kind == LyricsKind::Plain) {
        lines->starts.push_back(static_cast<uint32_t>(start));
        lines->lengths.push_back(static_cast<uint32_t>(strnlen(text + start, end - start)));
        return;
    }
    int32_t timeMs;
    const char* lineText;
    size_t textLength;
    if (!ParseTimedLine(text + start, end - start, &timeMs, &lineText, &textLength)) return;
    lines->starts.push_back(static_cast<uint32_t>(lineText - text));
    // The list box reads a line up to its first zero.
    lines->lengths.push_back(static_cast<uint32_t>(strnlen(lineText, textLength)));
    times->push_back(timeMs);
}

// Cuts the text at its line feeds, a CR before a LF going with the line end.
void CutStreamLines(LyricsKind kind, const std::vector<char>& text, ByteLines* lines,
                    std::vector<int32_t>* times) {
    const char* data = text.data();
    const size_t size = text.size();
    // Room for every line once: no array grows while the lines are read.
    const size_t lineEnds = CountLineFeeds(data, size);
    lines->starts.reserve(lineEnds + 1);
    lines->lengths.reserve(lineEnds + 1);
    if (kind == LyricsKind::Timed) times->reserve(lineEnds + 2);
    size_t start = 0;
    while (start < size) {
        const char* lineFeed = static_cast<const char*>(memchr(data + start, '\n', size - start));
        const size_t next = lineFeed ? static_cast<size_t>(lineFeed - data) : size;
        size_t end = next;
        // A lone CR in a last line is text.
        if (lineFeed && end > start && data[end - 1] == '\r') --end;
        TakeLine(kind, data, start, end, lines, times);
        start = next + 1;
    }
}

// The hand-off: each shown line once in UTF-16, ended by a zero. No encoding takes
// more units than bytes, so the room is known before the first line.
void ConvertShownLines(const SourceText& source, const ByteLines& lines,
                       const WideConverter& converter, LyricsText* lyrics) {
    size_t room = lines.starts.size();
    for (uint32_t length : lines.lengths) room += length;
    lyrics->text.resize(room);
    lyrics->lineStarts.resize(lines.starts.size());
    char16_t* units = lyrics->text.data();
    size_t used = 0;
    for (size_t i = 0; i < lines.starts.size(); ++i) {
        lyrics->lineStarts[i] = static_cast<uint32_t>(used);
        const size_t length = lines.lengths[i];
        if (length > 0)
            used += converter.toUtf16(source.encoding, source.bytes.data() + lines.starts[i], length,
                                      units + used);
        units[used++] = u'\0';
    }
    lyrics->text.resize(used);
}

constexpr char16_t kReplacementCharacter = 0xFFFD;

void AppendCodePoint(uint32_t codePoint, std::vector<char>* utf8) {
    if (codePoint < 0x80) {
        utf8->push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        utf8->push_back(static_cast<char>(0xC0 | codePoint >> 6));
        utf8->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        utf8->push_back(static_cast<char>(0xE0 | codePoint >> 12));
        utf8->push_back(static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)));
        utf8->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        utf8->push_back(static_cast<char>(0xF0 | codePoint >> 18));
        utf8->push_back(static_cast<char>(0x80 | (codePoint >> 12 & 0x3F)));
        utf8->push_back(static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)));
        utf8->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The file's units in their byte order, without the mark and an odd last byte.
std::vector<char16_t> Utf16Units(const std::vector<char>& bytes, bool bigEndian) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t skipped = StartsWithUtf16Mark(data, bytes.size()) ? kUtf16MarkSize : 0;
    std::vector<char16_t> units((bytes.size() - skipped) / 2);
    for (size_t i = 0; i < units.size(); ++i) {
        const unsigned char first = data[skipped + 2 * i], second = data[skipped + 2 * i + 1];
        units[i] = static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
    }
    return units;
}

}  // namespace

void BuildLyricsText(LyricsKind kind, SourceText source, const WideConverter& converter,
                     LyricsText* lyrics) {
    lyrics->kind = kind;
    lyrics->text.clear();
    lyrics->lineStarts.clear();
    lyrics->times.clear();
    if (kind == LyricsKind::None) return;
    ByteLines lines;
    CutStreamLines(kind, source.bytes, &lines, &lyrics->times);
    if (kind == LyricsKind::Timed) lyrics->times.push_back(kEndMarkerMs);
    ConvertShownLines(source, lines, converter, lyrics);
}

void AppendUtf8(const char16_t* units, size_t count, std::vector<char>* utf8) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t codePoint = units[i];
        if (IsHighSurrogate(units[i]) && i + 1 < count && IsLowSurrogate(units[i + 1])) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(units[i]) || IsLowSurrogate(units[i])) {
            codePoint = kReplacementCharacter;
        }
        AppendCodePoint(codePoint, utf8);
    }
}

SourceText DecodeLyricsBytes(std::vector<char> bytes, TextEncoding encoding) {
    SourceText source;
    switch (encoding) {
    case TextEncoding::Ansi:
        source.bytes = std::move(bytes);
        break;
    case TextEncoding::Utf16:
    case TextEncoding::Utf16BigEndian: {
        const std::vector<char16_t> units = Utf16Units(bytes, encoding == TextEncoding::Utf16BigEndian);
        bytes = std::vector<char>();
        source.encoding = ByteEncoding::Utf8;
        source.bytes.reserve(units.size() * 3);
        AppendUtf8(units.data(), units.size(), &source.bytes);
        break;
    }
    case TextEncoding::Utf8:
        source.encoding = ByteEncoding::Utf8;
        if (HasUtf8Mark(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()))
            bytes.erase(bytes.begin(), bytes.begin() + kUtf8MarkSize);
        source.bytes = std::move(bytes);
        break;
    }
    return source;
}

TextEncoding ChooseTextEncoding(const unsigned char* data, size_t size, bool isTextUnicode) {
    if (size >= kUtf16MarkSize && data[0] == 0xFE && data[1] == 0xFF) return TextEncoding::Utf16BigEndian;
    if (isTextUnicode) return TextEncoding::Utf16;
    if (IsUtf8Text(data, size)) return TextEncoding::Utf8;
    return TextEncoding::Ansi;
}

std::vector<char> ConvertToAnsiText(const std::vector<char>& bytes, TextEncoding encoding,
                                    const AnsiConverters& converters) {
    if (encoding == TextEncoding::Ansi) return bytes;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::vector<char> ansi;
    bool converted;
    if (encoding == TextEncoding::Utf8) {
        const size_t skipped = HasUtf8Mark(data, bytes.size()) ? kUtf8MarkSize : 0;
        const size_t size = bytes.size() - skipped;
        converted = size == 0 || converters.fromUtf8(bytes.data() + skipped, size, &ansi);
    } else {
        // Little-endian units, as the system's conversion takes them.
        const std::vector<char16_t> units = Utf16Units(bytes, encoding == TextEncoding::Utf16BigEndian);
        std::vector<char> littleEndian(units.size() * 2);
        for (size_t i = 0; i < units.size(); ++i) {
            littleEndian[2 * i] = static_cast<char>(units[i] & 0xFF);
            littleEndian[2 * i + 1] = static_cast<char>(units[i] >> 8);
        }
        converted = units.empty() || converters.fromUtf16(littleEndian.data(), units.size(), &ansi);
    }
    if (!converted) ansi.clear();
    return ansi;
}
