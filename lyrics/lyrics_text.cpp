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

// Keeps the line at [start, end) when the lyrics show it.
void TakeLine(LyricsKind kind, const char* text, size_t start, size_t end, LyricsText* lyrics) {
    if (kind == LyricsKind::Plain) {
        lyrics->lineStarts.push_back(static_cast<uint32_t>(start));
        return;
    }
    int32_t timeMs;
    const char* lineText;
    size_t textLength;
    if (!ParseTimedLine(text + start, end - start, &timeMs, &lineText, &textLength)) return;
    lyrics->lineStarts.push_back(static_cast<uint32_t>(lineText - text));
    lyrics->times.push_back(timeMs);
}

}  // namespace

void BuildLyricsText(LyricsKind kind, std::vector<char> ansiText, LyricsText* lyrics) {
    lyrics->kind = kind;
    lyrics->lineStarts.clear();
    lyrics->times.clear();
    lyrics->text = std::move(ansiText);
    if (kind == LyricsKind::None) {
        lyrics->text.clear();
        return;
    }
    std::vector<char>& text = lyrics->text;
    const size_t size = text.size();
    // Room for every line once: no array grows while the lines are read.
    const size_t lineEnds = CountLineFeeds(text.data(), size);
    lyrics->lineStarts.reserve(lineEnds + 1);
    if (kind == LyricsKind::Timed) lyrics->times.reserve(lineEnds + 2);
    // The zero that ends a last line without a line feed.
    text.push_back('\0');

    char* data = text.data();
    size_t start = 0;
    while (start < size) {
        char* lineFeed = static_cast<char*>(memchr(data + start, '\n', size - start));
        const size_t next = lineFeed ? static_cast<size_t>(lineFeed - data) : size;
        size_t end = next;
        // A CR before the LF goes with the line end; a lone CR in a last line is text.
        if (lineFeed && end > start && data[end - 1] == '\r') --end;
        data[end] = '\0';
        TakeLine(kind, data, start, end, lyrics);
        start = next + 1;
    }
    if (kind == LyricsKind::Timed) lyrics->times.push_back(kEndMarkerMs);
}

TextEncoding ChooseTextEncoding(const unsigned char* data, size_t size, bool isTextUnicode) {
    if (isTextUnicode) return TextEncoding::Utf16;
    if (IsUtf8Text(data, size)) return TextEncoding::Utf8;
    return TextEncoding::Ansi;
}

std::vector<char> ConvertToAnsiText(std::vector<char> bytes, TextEncoding encoding,
                                    const AnsiConverters& converters) {
    if (encoding == TextEncoding::Ansi) return bytes;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::vector<char> ansi;
    bool converted;
    if (encoding == TextEncoding::Utf16) {
        const size_t skipped = StartsWithUtf16Mark(data, bytes.size()) ? kUtf16MarkSize : 0;
        const size_t unitCount = (bytes.size() - skipped) / 2;
        converted = unitCount == 0 || converters.fromUtf16(bytes.data() + skipped, unitCount, &ansi);
    } else {
        const size_t skipped = HasUtf8Mark(data, bytes.size()) ? kUtf8MarkSize : 0;
        const size_t size = bytes.size() - skipped;
        converted = size == 0 || converters.fromUtf8(bytes.data() + skipped, size, &ansi);
    }
    if (!converted) ansi.clear();
    return ansi;
}
