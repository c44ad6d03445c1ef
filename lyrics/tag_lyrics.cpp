#include "tag_lyrics.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "legacy_encoding.h"
#include "timed_line.h"

namespace {

bool HoldsText(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") != std::string::npos;
}

bool IsJapaneseFrame(const TagLyricsSource& source) {
    return source.format == TagFormat::Id3v2 && source.language == "jpn";
}

// Timed when the reading finds a timed line in it, else plain; nothing without text.
bool ReadUnsyncedLyrics(const TagLyricsSource& source, TagReading reading, bool timed, LyricsText* lyrics) {
    if (source.synced || source.text.size() > kMaxLyricsFileBytes || !HoldsText(source.text)) return false;
    if (timed) {
        // The wide reading shows a text without a timed line as plain text: that is for
        // the second pass to decide.
        BuildLyricsText(LyricsKind::Timed, reading, ReadTagText(source, reading), lyrics);
        return lyrics->kind == LyricsKind::Timed && !lyrics->lineStarts.empty();
    }
    BuildLyricsText(LyricsKind::Plain, reading, ReadTagText(source, reading), lyrics);
    return true;
}

size_t SyncedTextSize(const TagLyricsSource& source) {
    size_t size = 0;
    for (const SyncedLyricsEntry& entry : source.entries) size += entry.text.size() + 1;
    return size;
}

const char* EncodingName(TagTextEncoding encoding) {
    switch (encoding) {
        case TagTextEncoding::Latin1: return "Latin-1";
        case TagTextEncoding::Utf16: return "UTF-16";
        case TagTextEncoding::Utf16BigEndian: return "UTF-16BE";
        case TagTextEncoding::Utf8: break;
    }
    return "UTF-8";
}

const char* FormatName(TagFormat format) {
    switch (format) {
        case TagFormat::Id3v2: return "ID3v2";
        case TagFormat::Ape: return "APEv2";
        case TagFormat::Vorbis: return "Vorbis comment";
        case TagFormat::Mp4: return "MP4";
        case TagFormat::Asf: break;
    }
    return "ASF";
}

}  // namespace

namespace {

// How text declared Latin-1 reads (ChooseLegacyEncoding); GBK is the wide reading's, as
// for a file, and the strict one takes such bytes as code page 932.
LegacyEncoding Latin1EncodingOf(const char* bytes, size_t size, TagReading reading) {
    const LegacyEncoding encoding = ChooseLegacyEncoding(reinterpret_cast<const unsigned char*>(bytes), size);
    return encoding == LegacyEncoding::Gbk && reading == TagReading::Strict ? LegacyEncoding::ShiftJis : encoding;
}

ByteEncoding ByteEncodingOf(LegacyEncoding encoding) {
    switch (encoding) {
        case LegacyEncoding::ShiftJis: return ByteEncoding::Ansi;
        case LegacyEncoding::Gbk: return ByteEncoding::Gbk;
        case LegacyEncoding::Utf8:
        case LegacyEncoding::Western: break;
    }
    // Western text is turned into UTF-8.
    return ByteEncoding::Utf8;
}

// A SYLT frame's encoding byte.
bool Id3v2EncodingOf(unsigned char byte, TagTextEncoding* encoding) {
    switch (byte) {
        case 0: *encoding = TagTextEncoding::Latin1; return true;
        case 1: *encoding = TagTextEncoding::Utf16; return true;
        case 2: *encoding = TagTextEncoding::Utf16BigEndian; return true;
        case 3: *encoding = TagTextEncoding::Utf8; return true;
        default: break;
    }
    return false;
}

// Where the terminated text at `start` ends (its terminator's first byte): one zero
// byte, or for UTF-16 two at an even distance from the start; `size` when there is none.
size_t TerminatorOf(const unsigned char* data, size_t size, size_t start, bool wide) {
    if (!wide) {
        const void* zero = memchr(data + start, 0, size - start);
        return zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - data) : size;
    }
    for (size_t at = start; size - at >= 2; at += 2)
        if (data[at] == 0 && data[at + 1] == 0) return at;
    return size;
}

// The length of a UTF-16 byte-order mark at the start, which then gives the order.
size_t Utf16MarkLength(const unsigned char* data, size_t size, bool* bigEndian) {
    if (size < 2 || !((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF))) return 0;
    *bigEndian = data[0] == 0xFE;
    return 2;
}

// UTF-16 units as UTF-8 into *utf8, in the order of their own mark, else `bigEndian`'s;
// *units is room that serves every text of a frame.
void Utf16AsUtf8(const unsigned char* data, size_t size, bool bigEndian, std::vector<char16_t>* units,
                 std::vector<char>* utf8) {
    const size_t mark = Utf16MarkLength(data, size, &bigEndian);
    data += mark;
    units->resize((size - mark) / 2);
    for (size_t i = 0; i < units->size(); ++i)
        (*units)[i] = static_cast<char16_t>(bigEndian ? data[2 * i] << 8 | data[2 * i + 1]
                                                      : data[2 * i + 1] << 8 | data[2 * i]);
    utf8->clear();
    AppendUtf8(units->data(), units->size(), utf8);
}

uint32_t BigEndianWord(const unsigned char* data) {
    return static_cast<uint32_t>(data[0]) << 24 | data[1] << 16 | data[2] << 8 | data[3];
}

}  // namespace

bool ReadSyltFields(const unsigned char* data, size_t size, TagLyricsSource* source) {
    constexpr unsigned char kMilliseconds = 2;
    constexpr size_t kFixedFields = 6;
    *source = TagLyricsSource();
    source->field = "SYLT";
    source->synced = true;
    if (size < kFixedFields || data[4] != kMilliseconds || !Id3v2EncodingOf(data[0], &source->encoding))
        return false;
    const std::string language(reinterpret_cast<const char*>(data + 1), 3);
    if (std::all_of(language.begin(), language.end(), IsAsciiLetter)) source->language = language;
    const bool wide = source->encoding == TagTextEncoding::Utf16 || source->encoding == TagTextEncoding::Utf16BigEndian;
    const size_t terminatorSize = wide ? 2 : 1;
    // The order of a UTF-16 text without a mark of its own: the descriptor's.
    bool descriptorBigEndian = source->encoding == TagTextEncoding::Utf16BigEndian;
    size_t end = TerminatorOf(data, size, kFixedFields, wide);
    if (end == size) return true;
    if (wide) Utf16MarkLength(data + kFixedFields, end - kFixedFields, &descriptorBigEndian);
    size_t at = end + terminatorSize;
    std::vector<char16_t> units;
    std::vector<char> utf8;
    while (at < size) {
        end = TerminatorOf(data, size, at, wide);
        if (size - end < terminatorSize + 4) break;
        SyncedLyricsEntry entry;
        entry.timeMs = BigEndianWord(data + end + terminatorSize);
        if (wide) {
            Utf16AsUtf8(data + at, end - at, descriptorBigEndian, &units, &utf8);
            entry.text.assign(utf8.begin(), utf8.end());
        } else
            entry.text.assign(reinterpret_cast<const char*>(data + at), end - at);
        source->entries.push_back(std::move(entry));
        at = end + terminatorSize + 4;
    }
    return true;
}

SourceText ReadLatin1Text(std::string bytes, TagReading reading) {
    const LegacyEncoding encoding = Latin1EncodingOf(bytes.data(), bytes.size(), reading);
    SourceText text;
    text.encoding = ByteEncodingOf(encoding);
    if (encoding == LegacyEncoding::Western) {
        text.bytes.reserve(bytes.size() + bytes.size() / 2);
        AppendWesternAsUtf8(bytes.data(), bytes.size(), &text.bytes);
    } else if (encoding == LegacyEncoding::Utf8) {
        // A UTF-8 mark that a tagger put first goes, as a file's does.
        text = DecodeLyricsBytes(std::vector<char>(bytes.begin(), bytes.end()), TextEncoding::Utf8);
    } else {
        text.bytes.assign(bytes.begin(), bytes.end());
    }
    return text;
}

SourceText ReadTagText(const TagLyricsSource& source, TagReading reading) {
    if (source.encoding == TagTextEncoding::Latin1) return ReadLatin1Text(source.text, reading);
    SourceText text;
    text.encoding = ByteEncoding::Utf8;
    text.bytes.assign(source.text.begin(), source.text.end());
    return text;
}

void ReadSyncedLyrics(const TagLyricsSource& source, TagReading reading, LyricsText* lyrics) {
    *lyrics = LyricsText();
    lyrics->kind = LyricsKind::Timed;
    const bool breaksStartLines = std::any_of(
        source.entries.begin(), source.entries.end(),
        [](const SyncedLyricsEntry& entry) { return !entry.text.empty() && IsLineEndByte(entry.text[0]); });
    // The lines joined, each ended by a zero, in the frame's encoding.
    std::vector<char> joined;
    std::vector<int32_t> times;
    std::vector<uint32_t> starts;
    const uint32_t maxTime = std::numeric_limits<int32_t>::max();
    joined.reserve(SyncedTextSize(source));
    times.reserve(source.entries.size() + 1);
    starts.reserve(source.entries.size());
    for (const SyncedLyricsEntry& entry : source.entries) {
        const bool newLine = times.empty() || !breaksStartLines || IsLineEndByte(entry.text[0]);
        const int32_t time = static_cast<int32_t>(std::min(entry.timeMs, maxTime));
        if (newLine) {
            if (!times.empty()) joined.push_back('\0');
            starts.push_back(static_cast<uint32_t>(joined.size()));
            times.push_back(time);
        } else {
            // A syllable that goes on its line is a word of it, sung from its own time.
            const bool sameLine = !lyrics->words.empty() && lyrics->words.back().textOffset >= starts.back();
            const int32_t earliest = sameLine ? lyrics->words.back().afterLineMs : 0;
            lyrics->words.push_back({static_cast<uint32_t>(joined.size()), std::max(earliest, time - times.back())});
        }
        // The text but its line breaks and zeros, run by run.
        size_t from = 0;
        while (from < entry.text.size()) {
            const size_t cut =
                std::min(entry.text.find_first_of(std::string_view("\r\n\0", 3), from), entry.text.size());
            joined.insert(joined.end(), entry.text.begin() + from, entry.text.begin() + cut);
            from = cut + 1;
        }
    }
    if (times.empty()) {
        lyrics->times.push_back(kEndMarkerMs);
        return;
    }
    joined.push_back('\0');
    // The encoding is judged over the whole frame, zeros aside, as a file's is.
    LegacyEncoding encoding = LegacyEncoding::Utf8;
    if (source.encoding == TagTextEncoding::Latin1) {
        std::vector<char> judged = joined;
        std::replace(judged.begin(), judged.end(), '\0', '\n');
        encoding = Latin1EncodingOf(judged.data(), judged.size(), reading);
    }
    lyrics->encoding = ByteEncodingOf(encoding);
    if (encoding == LegacyEncoding::Western) {
        // Line by line, so that each start moves with its line; the zeros stay.
        lyrics->text.reserve(joined.size() + joined.size() / 2);
        for (size_t line = 0; line < starts.size(); ++line) {
            const size_t end = line + 1 < starts.size() ? starts[line + 1] : joined.size();
            const size_t begin = starts[line];
            starts[line] = static_cast<uint32_t>(lyrics->text.size());
            AppendWesternAsUtf8(joined.data() + begin, end - begin, &lyrics->text);
        }
    } else {
        lyrics->text = std::move(joined);
    }
    lyrics->lineStarts = std::move(starts);
    lyrics->times = std::move(times);
    lyrics->times.push_back(kEndMarkerMs);
    lyrics->groupsEqualTimes = true;
}

int ChooseTagLyrics(const std::vector<TagLyricsSource>& sources, TagReading reading, LyricsText* lyrics) {
    for (size_t index = 0; index < sources.size(); ++index) {
        const TagLyricsSource& source = sources[index];
        if (!source.synced || SyncedTextSize(source) > kMaxLyricsFileBytes) continue;
        ReadSyncedLyrics(source, reading, lyrics);
        if (!lyrics->lineStarts.empty()) return static_cast<int>(index);
    }
    std::vector<size_t> order(sources.size());
    for (size_t index = 0; index < order.size(); ++index) order[index] = index;
    std::stable_partition(order.begin(), order.end(),
                          [&sources](size_t index) { return IsJapaneseFrame(sources[index]); });
    for (bool timed : {true, false})
        for (size_t index : order)
            if (ReadUnsyncedLyrics(sources[index], reading, timed, lyrics))
                return static_cast<int>(index);
    *lyrics = LyricsText();
    return -1;
}

std::string TagSourceName(const TagLyricsSource& source) {
    std::string name = std::string(FormatName(source.format)) + " " + source.field;
    if (!source.language.empty()) name += ", " + source.language;
    return name + ", " + EncodingName(source.encoding);
}
