// Takes arbitrary bytes as a lyrics file: judges and decodes them as UTF-8 as a plain
// reading of the standard's table of well-formed sequences does, chooses its encoding, decodes it to the bytes
// the builder cuts and cuts them into the lines the window shows, in the strict and in
// the wide reading, checking each step against what its rules promise. Each byte becomes one unit on the way to UTF-16
// (tests/support/widening_converter.h), so that the shown lines can be read back.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "lyrics/lyrics_text.h"
#include "lyrics/text_kind.h"
#include "lyrics/timed_line.h"
#include "tests/support/fuzz_require.h"
#include "tests/support/widening_converter.h"

namespace {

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

// A shown line as the hand-off gives it through the widening converter: an overlong one
// cut at the limit, with the mark's low byte.
std::string ShownAs(std::string line) {
    if (line.size() <= kMaxShownLineUnits) return line;
    line.resize(kMaxShownLineUnits);
    return line + static_cast<char>(kCutMark & 0xFF);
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
            expected.push_back(ShownAs(line));
            continue;
        }
        int32_t time;
        const char* text;
        size_t textLength;
        if (!ParseTimedLine(line.data(), line.size(), &time, &text, &textLength)) continue;
        expected.push_back(ShownAs(std::string(text, strnlen(text, textLength))));
        times.push_back(time);
    }
    if (kind == LyricsKind::Timed) times.push_back(kEndMarkerMs);
    Require(lyrics.times == times);
    Require(lyrics.text.empty() || lyrics.text.back() == '\0');
    for (uint32_t start : lyrics.lineStarts) Require(start < lyrics.text.size());
    Require(HandedOverLines(lyrics) == expected);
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

// The wide reading's lines, read plainly: each ends at CR LF, LF or a lone CR.
std::vector<std::string> WideLines(const std::vector<char>& source) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t at = 0; at < source.size(); ++at) {
        if (source[at] != '\r' && source[at] != '\n') {
            line += source[at];
            continue;
        }
        if (source[at] == '\r' && at + 1 < source.size() && source[at + 1] == '\n') ++at;
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The blanks a line may begin with: a space, a tab, U+3000 in the encoding, U+FEFF's
// UTF-8 bytes.
size_t ReferenceLineStartBlanks(const std::string& line, ByteEncoding encoding) {
    const std::string ideographicSpace = encoding == ByteEncoding::Ansi  ? "\x81\x40"
                                         : encoding == ByteEncoding::Gbk ? "\xA1\xA1"
                                                                         : "\xE3\x80\x80";
    size_t at = 0;
    for (bool found = true; found;) {
        found = false;
        for (const std::string& blank : {std::string(" "), std::string("\t"), ideographicSpace,
                                         std::string("\xEF\xBB\xBF")})
            if (line.compare(at, blank.size(), blank) == 0) {
                at += blank.size();
                found = true;
                break;
            }
    }
    return at;
}

// A line's tag at `at`, read plainly: "[" or "[[", 1 to 3 minute digits, ":", 1 or 2
// second digits, optionally "." or ":" and 1 to 6 fraction digits, blanks, "]" or "]]".
// Its length and time (the fraction padded or cut to three digits), or 0.
size_t ReferenceTag(const std::string& line, size_t at, int32_t* timeMs) {
    size_t i = at;
    if (i >= line.size() || line[i] != '[') return 0;
    const std::string closing = line.compare(i, 2, "[[") == 0 ? "]]" : "]";
    i += closing.size();
    auto digits = [&line, &i](size_t most, std::string* read) {
        while (i < line.size() && line[i] >= '0' && line[i] <= '9') *read += line[i++];
        return !read->empty() && read->size() <= most;
    };
    std::string minutes, seconds, fraction;
    if (!digits(3, &minutes) || i >= line.size() || line[i++] != ':' || !digits(2, &seconds)) return 0;
    if (i < line.size() && (line[i] == '.' || line[i] == ':')) {
        ++i;
        if (!digits(6, &fraction)) return 0;
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (line.compare(i, closing.size(), closing) != 0) return 0;
    fraction.resize(3, '0');
    *timeMs = std::stoi(minutes) * 60000 + std::stoi(seconds) * 1000 + std::stoi(fraction);
    return i + closing.size() - at;
}

bool HoldsOffsetLine(const std::vector<char>& source) {
    std::string lower(source.begin(), source.end());
    for (char& byte : lower)
        if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
    return lower.find("[offset") != std::string::npos;
}

// The tags of the wide reading, counted line by line with the rules read plainly: an
// entry for each, with its time where no offset moves them. A file without any shows
// its lines as plain text, up to each one's first zero, but those beginning with an
// information tag, "[", letters and ":"; or, when none of them holds text, nothing.
void CheckWideTags(const std::vector<char>& source, ByteEncoding encoding, const LyricsText& wide) {
    std::vector<int32_t> times;
    std::vector<std::string> plain;
    for (const std::string& line : WideLines(source)) {
        size_t at = ReferenceLineStartBlanks(line, encoding);
        int32_t time;
        for (size_t tag; (tag = ReferenceTag(line, at, &time)) > 0; at += tag) times.push_back(time);
        const size_t blanks = ReferenceLineStartBlanks(line, encoding);
        size_t letters = blanks + 1;
        while (letters < line.size() && isalpha(static_cast<unsigned char>(line[letters]))) ++letters;
        const bool informationTag = line.compare(blanks, 1, "[") == 0 && letters > blanks + 1 &&
                                    line.compare(letters, 1, ":") == 0;
        if (!informationTag) plain.push_back(ShownAs(line.substr(0, strnlen(line.c_str(), line.size()))));
    }
    const std::vector<std::string> shown = HandedOverLines(wide);
    if (!times.empty()) {
        Require(wide.kind == LyricsKind::Timed && shown.size() == times.size());
        if (HoldsOffsetLine(source)) return;
        std::sort(times.begin(), times.end());
        times.push_back(kEndMarkerMs);
        Require(wide.times == times);
        return;
    }
    const bool anyText = std::any_of(plain.begin(), plain.end(), [](const std::string& line) { return !line.empty(); });
    Require(wide.kind == (anyText ? LyricsKind::Plain : LyricsKind::Timed));
    Require(shown == (anyText ? plain : std::vector<std::string>()));
}

// The wide reading of a plain file: its lines, a lone CR ending one too. Of a timed
// file: one shown line per tag, never fewer than the strict
// reading shows, in the order of their times, none below 0, closed by the end marker.
// Equal times keep the file's order, which is that of the texts' starts (the tags of
// one line share its text).
void CheckWideLines(LyricsKind kind, const std::vector<char>& source, ByteEncoding encoding,
                    const LyricsText& strict, const LyricsText& wide) {
    if (kind == LyricsKind::None) {
        Require(wide.kind == kind && wide.lineStarts.empty() && wide.times.empty());
        return;
    }
    if (kind == LyricsKind::Plain) {
        // Every line, ended at any line end, shown up to its first zero.
        std::vector<std::string> lines = WideLines(source);
        for (std::string& line : lines) line = ShownAs(line.substr(0, line.find('\0')));
        Require(wide.kind == kind && wide.times.empty() && HandedOverLines(wide) == lines);
        return;
    }
    CheckWideTags(source, encoding, wide);
    if (wide.kind == LyricsKind::Plain) {
        Require(strict.lineStarts.empty() && wide.times.empty());
        return;
    }
    Require(wide.kind == LyricsKind::Timed);
    Require(wide.times.size() == wide.lineStarts.size() + 1 && wide.times.back() == kEndMarkerMs);
    Require(wide.lineStarts.size() >= strict.lineStarts.size());
    const std::vector<std::string> shown = HandedOverLines(wide);
    for (size_t i = 0; i + 1 < wide.times.size(); ++i) {
        Require(wide.times[i] >= 0);
        Require(i == 0 || wide.times[i - 1] < wide.times[i] ||
                (wide.times[i - 1] == wide.times[i] && wide.lineStarts[i - 1] <= wide.lineStarts[i]));
        Require(wide.lineStarts[i] < wide.text.size());
        Require(shown[i].find_first_of("\r\n") == std::string::npos);
    }
    Require(wide.text.empty() || wide.text.back() == '\0');
}

// The verdicts change nothing of what the list gets; their lines are the source's in
// file order, each place of the list is given to exactly one line, and a line is shown
// only with places. The strict reading shows what ParseTimedLine accepts.
void CheckVerdicts(LyricsKind kind, TagReading reading, const SourceText& source, const LyricsText& lyrics) {
    LyricsText again;
    LyricsVerdicts verdicts;
    BuildLyricsText(kind, reading, source, &again, &verdicts);
    Require(again.kind == lyrics.kind && again.text == lyrics.text && again.lineStarts == lyrics.lineStarts &&
            again.times == lyrics.times && again.cutLines == lyrics.cutLines);
    if (kind == LyricsKind::None) {
        Require(verdicts.lines.empty() && verdicts.places.empty());
        return;
    }
    size_t placeCount = 0;
    const LineVerdict* before = nullptr;
    for (const LineVerdict& line : verdicts.lines) {
        Require(line.start + line.length <= source.bytes.size());
        // Past the line end before: LF, CR or CR LF.
        const size_t end = before ? before->start + before->length : 0;
        Require(before ? line.start == end + 1 || line.start == end + 2 : line.start == 0);
        before = &line;
        Require((line.fate == LineFate::Shown) == (line.placeCount > 0));
        placeCount += line.placeCount;
        if (reading == TagReading::Strict && kind == LyricsKind::Timed) {
            int32_t time;
            const char* text;
            size_t textLength;
            const bool accepted = ParseTimedLine(source.bytes.data() + line.start, line.length, &time, &text,
                                                 &textLength);
            Require(accepted == (line.fate == LineFate::Shown));
        }
    }
    Require(placeCount == verdicts.places.size());
    std::vector<uint32_t> places = verdicts.places;
    std::sort(places.begin(), places.end());
    for (size_t i = 0; i < places.size(); ++i) Require(places[i] == i);
    Require(places.size() == lyrics.lineStarts.size() + lyrics.cutLines);
}

// The well-formed byte sequences of the Unicode standard (its table 3-7), byte by byte:
// the length of the sequence at data[0], 0 when it begins none.
size_t TableSequenceLength(const unsigned char* data, size_t size) {
    struct Form {
        unsigned char leadLow, leadHigh, secondLow, secondHigh;
        size_t length;
    };
    static const Form forms[] = {
        {0x00, 0x7F, 0, 0, 1},       {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
        {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
        {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    for (const Form& form : forms) {
        if (data[0] < form.leadLow || data[0] > form.leadHigh) continue;
        if (form.length == 1) return 1;
        if (size < form.length || data[1] < form.secondLow || data[1] > form.secondHigh) return 0;
        for (size_t i = 2; i < form.length; ++i)
            if (data[i] < 0x80 || data[i] > 0xBF) return 0;
        return form.length;
    }
    return 0;
}

// What DecodeUtf8 and IsUtf8Text must give, read with the table.
void CheckUtf8AgainstTable(const unsigned char* data, size_t size) {
    std::u16string expected;
    bool wellFormed = true, hasMultiByte = false;
    for (size_t at = 0; at < size;) {
        const size_t length = TableSequenceLength(data + at, size - at);
        if (length == 0) {
            expected += u'\uFFFD';
            wellFormed = false;
            ++at;
            continue;
        }
        hasMultiByte = hasMultiByte || length > 1;
        // The lead byte's bits, then six from each continuation byte.
        uint32_t codePoint = length == 1 ? data[at] : data[at] & (0x7F >> length);
        for (size_t i = 1; i < length; ++i) codePoint = codePoint << 6 | (data[at + i] & 0x3F);
        if (codePoint >= 0x10000) {
            expected += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
            expected += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        } else {
            expected += static_cast<char16_t>(codePoint);
        }
        at += length;
    }
    // An exact-size copy, so that the sanitizers see a read past the end.
    const std::vector<unsigned char> bytes(data, data + size);
    std::u16string units(size, u'#');
    units.resize(DecodeUtf8(bytes.data(), size, &units[0]));
    Require(units == expected);
    Require(IsUtf8Text(bytes.data(), size) == (HasUtf8Mark(data, size) || (wellFormed && hasMultiByte)));
}

// The fill, spending the text as it goes, gives the list the lines a whole text gives;
// the pieces cut the text in their lines' order, and all are spent by the last line.
void CheckSpentPieces(const LyricsText& lyrics) {
    constexpr size_t kFirstPieceEnd = 5, kPieceBytes = 16;
    const std::vector<SpentPiece> pieces = PlanSpentPieces(lyrics, kFirstPieceEnd, kPieceBytes);
    size_t covered = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        Require(i == 0 || pieces[i - 1].lastLine <= pieces[i].lastLine);
        Require(pieces[i].begin < pieces[i].end && pieces[i].end <= lyrics.text.size());
        covered += pieces[i].end - pieces[i].begin;
    }
    Require(covered == lyrics.text.size());
    size_t spent = 0;
    Require(HandedOverLinesSpending(lyrics, pieces, &spent) == HandedOverLines(lyrics));
    Require(lyrics.lineStarts.empty() || spent == pieces.size());
}

}  // namespace

// The first byte chooses what the system's test said (bit 0), the kind the file's name
// gave (bits 1 and 2) and the reading that chooses the encoding (bit 3); the rest is the
// file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool isTextUnicode = data[0] & 1;
    const LyricsKind kind = static_cast<LyricsKind>((data[0] >> 1) % 3);
    const TagReading reading = data[0] & 8 ? TagReading::Wide : TagReading::Strict;
    std::vector<char> bytes(data + 1, data + size);
    const unsigned char* file = reinterpret_cast<const unsigned char*>(bytes.data());
    CheckUtf8AgainstTable(file, bytes.size());

    const TextEncoding encoding =
        ChooseTextEncoding(file, bytes.size(), isTextUnicode, reading, kWideningConverter);
    const bool bigEndianMark = bytes.size() >= 2 && file[0] == 0xFE && file[1] == 0xFF;
    const char* chars = bytes.data();
    const bool onlyGbk = reading == TagReading::Wide &&
                         !LacksBytesFrom(ByteEncoding::Ansi, chars, bytes.size()) &&
                         LacksBytesFrom(ByteEncoding::Gbk, chars, bytes.size());
    const TextEncoding expected = bigEndianMark                        ? TextEncoding::Utf16BigEndian
                                  : isTextUnicode                      ? TextEncoding::Utf16
                                  : IsUtf8Text(file, bytes.size())     ? TextEncoding::Utf8
                                  : onlyGbk                            ? TextEncoding::Gbk
                                                                       : TextEncoding::Ansi;
    Require(encoding == expected);

    const std::vector<char> original = bytes;
    SourceText source = DecodeLyricsBytes(std::move(bytes), encoding);
    if (encoding == TextEncoding::Ansi || encoding == TextEncoding::Gbk)
        Require(source.bytes == original);
    if (encoding == TextEncoding::Utf16 || encoding == TextEncoding::Utf16BigEndian)
        CheckUtf16Decoding(original, encoding, source.bytes);

    // Well-formed UTF-8 (IsUtf8Text checks none after a mark) decodes to units that give
    // the same bytes again.
    const unsigned char* cutBytes = reinterpret_cast<const unsigned char*>(source.bytes.data());
    if (encoding == TextEncoding::Utf8 && !HasUtf8Mark(cutBytes, source.bytes.size()) &&
        IsUtf8Text(cutBytes, source.bytes.size())) {
        std::vector<char16_t> units(source.bytes.size());
        units.resize(DecodeUtf8(reinterpret_cast<const unsigned char*>(source.bytes.data()),
                                source.bytes.size(), units.data()));
        std::vector<char> again;
        AppendUtf8(units.data(), units.size(), &again);
        Require(again == source.bytes);
    }
    const SourceText cut = source;
    LyricsText lyrics;
    BuildLyricsText(kind, TagReading::Strict, std::move(source), &lyrics);
    CheckLines(kind, cut.bytes, lyrics);
    LyricsText wide;
    BuildLyricsText(kind, TagReading::Wide, cut, &wide);
    CheckWideLines(kind, cut.bytes, cut.encoding, lyrics, wide);
    CheckSpentPieces(lyrics);
    CheckSpentPieces(wide);
    CheckVerdicts(kind, TagReading::Strict, cut, lyrics);
    CheckVerdicts(kind, TagReading::Wide, cut, wide);
    return 0;
}
