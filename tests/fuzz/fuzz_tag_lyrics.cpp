// Takes arbitrary bytes as the lyrics fields of a track's tags: cut at each 0xFF into
// sources, the first byte of each giving its format, encoding, language and whether it
// is a synchronised frame, whose entries are cut at each 0xFE, two bytes of time
// before each. Chooses among them in both readings and checks what the choice
// promises: the synchronised frames first, then the timed texts, then the first plain
// one, Japanese ID3v2 frames ahead of the rest; a synchronised frame's lines and times
// follow its entries' line breaks. Each byte becomes one unit on the way to UTF-16
// (tests/support/widening_converter.h), so that the shown lines can be read back;
// declared Latin-1 text that reads as Western is compared as its UTF-8 form. The bytes
// are also read as a SYLT frame's fields (ReadSyltFields).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lyrics/legacy_encoding.h"
#include "lyrics/tag_lyrics.h"
#include "lyrics/timed_line.h"
#include "tests/support/fuzz_require.h"
#include "tests/support/widening_converter.h"

namespace {

bool IsBreak(char byte) { return byte == '\r' || byte == '\n'; }

TagLyricsSource SourceOf(const std::string& chunk) {
    TagLyricsSource source;
    if (chunk.empty()) return source;
    const unsigned char flags = static_cast<unsigned char>(chunk[0]);
    source.format = static_cast<TagFormat>(flags % 5);
    source.encoding = static_cast<TagTextEncoding>(flags / 5 % 4);
    source.language = flags & 0x40 ? "jpn" : "eng";
    source.synced = (flags & 0x80) != 0;
    const std::string body = chunk.substr(1);
    if (!source.synced) {
        source.text = body;
        return source;
    }
    size_t start = 0;
    while (start + 2 <= body.size()) {
        const size_t end = std::min(body.find('\xFE', start + 2), body.size());
        const uint32_t time = static_cast<unsigned char>(body[start]) << 8 | static_cast<unsigned char>(body[start + 1]);
        source.entries.push_back({time * 97u, body.substr(start + 2, end - start - 2)});
        start = end + 1;
    }
    return source;
}

// The lines of a synchronised frame by its rule, in a plain model.
void CheckSynced(const TagLyricsSource& source, const LyricsText& lyrics) {
    bool anyBreak = false;
    for (const SyncedLyricsEntry& entry : source.entries) anyBreak = anyBreak || (!entry.text.empty() && IsBreak(entry.text[0]));
    std::vector<std::string> lines;
    std::vector<int32_t> times;
    for (const SyncedLyricsEntry& entry : source.entries) {
        if (lines.empty() || !anyBreak || IsBreak(entry.text[0])) {
            lines.emplace_back();
            times.push_back(static_cast<int32_t>(entry.timeMs));
        }
        for (char byte : entry.text)
            if (!IsBreak(byte) && byte != '\0') lines.back() += byte;
    }
    times.push_back(kEndMarkerMs);
    // Declared Latin-1, lines that read as Western are shown from code page 1252.
    if (source.encoding == TagTextEncoding::Latin1) {
        std::string judged;
        for (const std::string& line : lines) judged += line + '\n';
        judged.pop_back();
        if (ChooseLegacyEncoding(reinterpret_cast<const unsigned char*>(judged.data()), judged.size()) ==
            LegacyEncoding::Western) {
            for (std::string& line : lines) {
                std::vector<char> utf8;
                AppendWesternAsUtf8(line.data(), line.size(), &utf8);
                line.assign(utf8.begin(), utf8.end());
            }
        }
    }
    Require(lyrics.kind == LyricsKind::Timed);
    Require(HandedOverLines(lyrics) == lines);
    Require(lyrics.times == times);
}

bool HoldsText(const std::string& text) { return text.find_first_not_of(" \t\r\n") != std::string::npos; }

void Check(const std::vector<TagLyricsSource>& sources, TagReading reading) {
    LyricsText lyrics;
    const int chosen = ChooseTagLyrics(sources, reading, &lyrics);
    Require(chosen >= -1 && chosen < static_cast<int>(sources.size()));
    for (uint32_t start : lyrics.lineStarts) Require(start < lyrics.text.size());
    Require(lyrics.text.empty() || lyrics.text.back() == '\0');
    if (chosen < 0) {
        Require(lyrics.kind == LyricsKind::None && lyrics.lineStarts.empty() && lyrics.times.empty());
        for (const TagLyricsSource& source : sources)
            Require(source.synced ? source.entries.empty() : !HoldsText(source.text));
        return;
    }
    const TagLyricsSource& source = sources[chosen];
    // Every synchronised frame before the chosen one gave no line.
    for (int index = 0; index < chosen; ++index)
        if (sources[index].synced) Require(sources[index].entries.empty());
    if (source.synced) {
        Require(!source.entries.empty());
        CheckSynced(source, lyrics);
        return;
    }
    for (const TagLyricsSource& other : sources) Require(!other.synced || other.entries.empty());
    Require(HoldsText(source.text));
    if (lyrics.kind == LyricsKind::Timed) {
        Require(!lyrics.lineStarts.empty() && lyrics.times.size() == lyrics.lineStarts.size() + 1);
        Require(lyrics.times.back() == kEndMarkerMs);
    } else {
        Require(lyrics.kind == LyricsKind::Plain && lyrics.times.empty());
        // Plain only when no text reads as timed.
        for (const TagLyricsSource& other : sources) {
            if (other.synced || !HoldsText(other.text)) continue;
            LyricsText timed;
            std::vector<TagLyricsSource> alone = {other};
            ChooseTagLyrics(alone, reading, &timed);
            Require(timed.kind == LyricsKind::Plain);
        }
    }
    // A Japanese ID3v2 frame of the same class comes first.
    const bool chosenJapanese = source.format == TagFormat::Id3v2 && source.language == "jpn";
    for (size_t index = 0; index < sources.size(); ++index) {
        const TagLyricsSource& other = sources[index];
        if (other.synced || !HoldsText(other.text) || static_cast<int>(index) == chosen) continue;
        const bool japanese = other.format == TagFormat::Id3v2 && other.language == "jpn";
        std::vector<TagLyricsSource> alone = {other};
        LyricsText read;
        ChooseTagLyrics(alone, reading, &read);
        if (read.kind != lyrics.kind) continue;
        Require(!(japanese && !chosenJapanese));
        if (japanese == chosenJapanese) Require(static_cast<int>(index) > chosen);
    }
}

}  // namespace

// The same bytes as a SYLT frame's fields: read within them, each entry taking at least
// its terminator and time.
void CheckSyltFields(const uint8_t* data, size_t size) {
    TagLyricsSource sylt;
    const bool read = ReadSyltFields(data, size, &sylt);
    Require(sylt.synced && sylt.field == "SYLT");
    if (!read) {
        Require(sylt.entries.empty());
        return;
    }
    Require(size >= 6 && data[4] == 2);
    Require(sylt.entries.size() * 5 <= size);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckSyltFields(data, size);
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<TagLyricsSource> sources;
    size_t start = 0;
    while (start < input.size() && sources.size() < 8) {
        const size_t end = std::min(input.find('\xFF', start), input.size());
        sources.push_back(SourceOf(input.substr(start, end - start)));
        start = end + 1;
    }
    Check(sources, TagReading::Strict);
    Check(sources, TagReading::Wide);
    return 0;
}
