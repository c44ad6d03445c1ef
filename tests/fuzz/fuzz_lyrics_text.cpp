// Takes arbitrary bytes as a lyrics file: chooses its encoding, converts it to code page
// 932 (iconv stands in for the system's conversions) and cuts it into the lines the
// window shows, checking each step against what its rules promise.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "lyrics/lyrics_text.h"
#include "lyrics/text_kind.h"
#include "lyrics/timed_line.h"

namespace {

void Require(bool condition) {
    if (!condition) abort();
}

// The file's bytes, so that a converter can check it is given a part of them.
const char* fileStart;
size_t fileSize;

void RequireInsideFile(const char* start, size_t size) {
    Require(start >= fileStart && size <= fileSize && start + size <= fileStart + fileSize);
}

// Like the system's conversion: what code page 932 lacks, and broken input, becomes '?'.
bool ConvertWithIconv(const char* encoding, size_t unitSize, const char* from, size_t size,
                      std::vector<char>* ansi) {
    static iconv_t utf16 = iconv_open("CP932", "UTF-16LE");
    static iconv_t utf8 = iconv_open("CP932", "UTF-8");
    iconv_t converter = strcmp(encoding, "UTF-16LE") == 0 ? utf16 : utf8;
    Require(converter != reinterpret_cast<iconv_t>(-1));
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(from);
    size_t inLeft = size;
    while (inLeft > 0) {
        char buffer[256];
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        ansi->insert(ansi->end(), buffer, out);
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            ansi->push_back('?');
            const size_t skipped = std::min(unitSize, inLeft);
            in += skipped;
            inLeft -= skipped;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return true;
}

bool FromUtf16(const char* units, size_t unitCount, std::vector<char>* ansi) {
    RequireInsideFile(units, unitCount * 2);
    return ConvertWithIconv("UTF-16LE", 2, units, unitCount * 2, ansi);
}

bool FromUtf8(const char* bytes, size_t size, std::vector<char>* ansi) {
    RequireInsideFile(bytes, size);
    return ConvertWithIconv("UTF-8", 1, bytes, size, ansi);
}

constexpr AnsiConverters kIconvConverters = {FromUtf16, FromUtf8};

// The lines as a text-mode stream reads them, each up to its first zero, as the list
// box takes a zero-terminated text.
std::vector<std::string> StreamLines(const std::vector<char>& text) {
    std::vector<std::string> lines;
    size_t offset = 0;
    const char* line;
    size_t length;
    while (NextTextLine(text.data(), text.size(), &offset, &line, &length))
        lines.emplace_back(line, strnlen(line, length));
    return lines;
}

void CheckLines(LyricsKind kind, const std::vector<char>& ansi, const LyricsText& lyrics) {
    Require(lyrics.kind == kind);
    if (kind == LyricsKind::None) {
        Require(lyrics.text.empty() && lyrics.lineStarts.empty() && lyrics.times.empty());
        return;
    }
    std::vector<std::string> expected;
    std::vector<int32_t> times;
    for (const std::string& line : StreamLines(ansi)) {
        if (kind == LyricsKind::Plain) {
            expected.push_back(line);
            continue;
        }
        int32_t time;
        const char* text;
        size_t textLength;
        if (!ParseTimedLine(line.data(), line.size(), &time, &text, &textLength)) continue;
        expected.emplace_back(text, textLength);
        times.push_back(time);
    }
    if (kind == LyricsKind::Timed) times.push_back(kEndMarkerMs);
    Require(lyrics.times == times);
    Require(lyrics.lineStarts.size() == expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const uint32_t start = lyrics.lineStarts[i];
        Require(start < lyrics.text.size());
        const char* shown = lyrics.text.data() + start;
        const size_t room = lyrics.text.size() - start;
        Require(memchr(shown, '\0', room) != nullptr);  // the list box reads to the zero
        Require(expected[i] == shown);
    }
}

}  // namespace

// The first byte chooses what the system's test said (bit 0) and the kind the file's
// name gave (bits 1 and 2); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool isTextUnicode = data[0] & 1;
    const LyricsKind kind = static_cast<LyricsKind>((data[0] >> 1) % 3);
    std::vector<char> bytes(data + 1, data + size);
    const unsigned char* file = reinterpret_cast<const unsigned char*>(bytes.data());

    const TextEncoding encoding = ChooseTextEncoding(file, bytes.size(), isTextUnicode);
    const TextEncoding expected = isTextUnicode               ? TextEncoding::Utf16
                                  : IsUtf8Text(file, bytes.size()) ? TextEncoding::Utf8
                                                                   : TextEncoding::Ansi;
    Require(encoding == expected);

    fileStart = bytes.data();
    fileSize = bytes.size();
    const std::vector<char> original = bytes;
    // Moved, so that the converters are handed the very bytes checked above.
    std::vector<char> ansi = ConvertToAnsiText(std::move(bytes), encoding, kIconvConverters);
    if (encoding == TextEncoding::Ansi) Require(ansi == original);

    LyricsText lyrics;
    BuildLyricsText(kind, ansi, &lyrics);
    CheckLines(kind, ansi, lyrics);
    return 0;
}
