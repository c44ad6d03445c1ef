// Takes arbitrary bytes as a lyrics file: chooses its encoding, decodes it to the bytes
// the builder cuts and cuts them into the lines the window shows, checking each step
// against what its rules promise. Each byte becomes one unit on the way to UTF-16
// (tests/support/widening_converter.h), so that the shown lines can be read back.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "lyrics/lyrics_text.h"
#include "lyrics/text_kind.h"
#include "lyrics/timed_line.h"
#include "tests/support/widening_converter.h"

namespace {

void Require(bool condition) {
    if (!condition) abort();
}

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

void CheckLines(LyricsKind kind, const std::vector<char>& source, const LyricsText& lyrics) {
    Require(lyrics.kind == kind);
    if (kind == LyricsKind::None) {
        Require(lyrics.text.empty() && lyrics.lineStarts.empty() && lyrics.times.empty());
        return;
    }
    std::vector<std::string> expected;
    std::vector<int32_t> times;
    for (const std::string& line : StreamLines(source)) {
        if (kind == LyricsKind::Plain) {
            expected.push_back(line);
            continue;
        }
        int32_t time;
        const char* text;
        size_t textLength;
        if (!ParseTimedLine(line.data(), line.size(), &time, &text, &textLength)) continue;
        expected.emplace_back(text, strnlen(text, textLength));
        times.push_back(time);
    }
    if (kind == LyricsKind::Timed) times.push_back(kEndMarkerMs);
    Require(lyrics.times == times);
    Require(lyrics.lineStarts.size() == expected.size());
    Require(lyrics.text.empty() || lyrics.text.back() == u'\0');
    for (size_t i = 0; i < expected.size(); ++i) {
        const uint32_t start = lyrics.lineStarts[i];
        Require(start < lyrics.text.size());
        Require(expected[i] == NarrowEachUnit(lyrics.text.data() + start));
    }
}

// UTF-8 decoded back to code points must give the file's units again, but for unpaired
// surrogates, which become U+FFFD.
void CheckUtf16Decoding(const std::vector<char>& file, TextEncoding encoding,
                        const std::vector<char>& utf8) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(utf8.data());
    Require(utf8.empty() || IsUtf8Text(data, utf8.size()) ||
            std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; }));
    const bool bigEndian = encoding == TextEncoding::Utf16BigEndian;
    size_t skipped = 0;
    if (file.size() >= 2) {
        const unsigned first = static_cast<unsigned char>(file[0]) | static_cast<unsigned char>(file[1]) << 8;
        if (first == 0xFEFF || first == 0xFFFE) skipped = 2;
    }
    std::vector<char16_t> units;
    for (size_t at = skipped; at + 1 < file.size(); at += 2) {
        const unsigned char a = file[at], b = file[at + 1];
        units.push_back(static_cast<char16_t>(bigEndian ? a << 8 | b : b << 8 | a));
    }
    std::vector<char> again;
    AppendUtf8(units.data(), units.size(), &again);
    Require(again == utf8);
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
    const bool bigEndianMark = bytes.size() >= 2 && file[0] == 0xFE && file[1] == 0xFF;
    const TextEncoding expected = bigEndianMark                        ? TextEncoding::Utf16BigEndian
                                  : isTextUnicode                      ? TextEncoding::Utf16
                                  : IsUtf8Text(file, bytes.size())     ? TextEncoding::Utf8
                                                                       : TextEncoding::Ansi;
    Require(encoding == expected);

    const std::vector<char> original = bytes;
    SourceText source = DecodeLyricsBytes(std::move(bytes), encoding);
    if (encoding == TextEncoding::Ansi) Require(source.bytes == original);
    if (encoding == TextEncoding::Utf16 || encoding == TextEncoding::Utf16BigEndian)
        CheckUtf16Decoding(original, encoding, source.bytes);

    const std::vector<char> cut = source.bytes;
    LyricsText lyrics;
    BuildLyricsText(kind, std::move(source), kWideningConverter, &lyrics);
    CheckLines(kind, cut, lyrics);
    return 0;
}
