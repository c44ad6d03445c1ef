/*
 * Picks the one tag source whose lyrics are shown and turns it into a LyricsText. ChooseTagLyrics
 * tries the synchronised frames first, through ReadSyncedLyrics, then takes the other texts
 * through ReadUnsyncedLyrics twice, once for timed lines and once for plain text. Bytes declared
 * Latin-1 go through ReadLatin1Text, which judges their real encoding; the rest are taken as
 * UTF-8. The tries share the caller's LyricsText, so its content counts only once a source is
 * accepted.
 */
#include "tag_lyrics.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "timed_line.h"

namespace {

bool IsAscii(const std::string& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return (byte & 0x80) == 0; });
}

bool HoldsText(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") != std::string::npos;
}

bool IsJapaneseFrame(const TagLyricsSource& source) {
    return source.format == TagFormat::Id3v2 && source.language == "jpn";
}

// Timed when the reading finds a timed line in it, else plain; nothing without text.
bool ReadUnsyncedLyrics(const TagLyricsSource& source, TagReading reading, const WideConverter& converter,
                        bool timed, LyricsText* lyrics) {
    if (source.synced || source.text.size() > kMaxLyricsFileBytes || !HoldsText(source.text)) return false;
    if (timed) {
        // The wide reading shows a text without a timed line as plain text: that is for
        // the second pass to decide.
        BuildLyricsText(LyricsKind::Timed, reading, ReadTagText(source, reading, converter), lyrics);
        // A rejected text can leave *lyrics filled, so false means its content is not to be used;
        // ChooseTagLyrics clears it when no source is accepted.
        return lyrics->kind == LyricsKind::Timed && !lyrics->lineStarts.empty();
    }
    BuildLyricsText(LyricsKind::Plain, TagReading::Strict, ReadTagText(source, reading, converter), lyrics);
    return true;
}

size_t SyncedTextSize(const TagLyricsSource& source) {
    size_t size = 0;
    // The 1 stands for the zero that may end a line, so the sum is never below the size of the
    // text ReadSyncedLyrics joins: "ab" and "c" count 5.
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

SourceText ReadLatin1Text(std::string bytes, TagReading reading, const WideConverter& converter) {
    SourceText text;
    text.bytes.assign(bytes.begin(), bytes.end());
    // Pure ASCII, and empty text too, keeps the default encoding and never reaches the converter.
    if (IsAscii(bytes)) return text;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const TextEncoding chosen = ChooseTextEncoding(data, bytes.size(), false, reading, converter);
    // A tag's text has no byte-order mark of a file: only the byte encodings apply.
    if (chosen == TextEncoding::Utf8) return DecodeLyricsBytes(std::move(text.bytes), chosen);
    // A choice not named here leaves the default encoding in place.
    if (chosen == TextEncoding::Gbk) text.encoding = ByteEncoding::Gbk;
    if (chosen == TextEncoding::ShiftJis) text.encoding = ByteEncoding::ShiftJis;
    if (chosen == TextEncoding::Western) text.encoding = ByteEncoding::Western;
    return text;
}

SourceText ReadTagText(const TagLyricsSource& source, TagReading reading, const WideConverter& converter) {
    if (source.encoding == TagTextEncoding::Latin1) return ReadLatin1Text(source.text, reading, converter);
    SourceText text;
    text.encoding = ByteEncoding::Utf8;
    text.bytes.assign(source.text.begin(), source.text.end());
    return text;
}

void ReadSyncedLyrics(const TagLyricsSource& source, TagReading reading, const WideConverter& converter,
                      LyricsText* lyrics) {
    *lyrics = LyricsText();
    lyrics->kind = LyricsKind::Timed;
    // Decided over the whole frame before the loop, since one entry that begins with a break
    // changes how the others are read.
    const bool breaksStartLines = std::any_of(
        source.entries.begin(), source.entries.end(),
        [](const SyncedLyricsEntry& entry) { return !entry.text.empty() && IsLineEndByte(entry.text[0]); });
    // The lines joined, each ended by a zero, in the frame's encoding.
    std::string joined;
    std::vector<int32_t> times;
    std::vector<uint32_t> starts;
    const uint32_t maxTime = std::numeric_limits<int32_t>::max();
    for (const SyncedLyricsEntry& entry : source.entries) {
        // The first entry opens a line even without a break, so starts.back() and times.back()
        // exist below. An empty text reads as '\0' here, which is no line end.
        const bool newLine = times.empty() || !breaksStartLines || IsLineEndByte(entry.text[0]);
        // Clamped while still unsigned: a time above the int32_t range would turn negative in the
        // cast.
        const int32_t time = static_cast<int32_t>(std::min(entry.timeMs, maxTime));
        if (newLine) {
            if (!times.empty()) joined += '\0';
            starts.push_back(static_cast<uint32_t>(joined.size()));
            times.push_back(time);
        } else {
            // A syllable that goes on its line is a word of it, sung from its own time.
            const bool sameLine = !lyrics->words.empty() && lyrics->words.back().textOffset >= starts.back();
            const int32_t earliest = sameLine ? lyrics->words.back().afterLineMs : 0;
            // Offsets count from the line's time and never run backwards within a line. "\nHel" at
            // 1000, "lo" at 1400 and "\nBye" at 3000 give starts 0 and 6, and one word at offset
            // 3, 400 ms after its line.
            lyrics->words.push_back({static_cast<uint32_t>(joined.size()), std::max(earliest, time - times.back())});
        }
        // Zeros are dropped with the breaks, as a zero inside a text would end its line early.
        for (char byte : entry.text)
            if (!IsLineEndByte(byte) && byte != '\0') joined += byte;
    }
    if (times.empty()) {
        // A frame without entries leaves lineStarts empty, by which ChooseTagLyrics knows to go on
        // to the next source.
        lyrics->times.push_back(kEndMarkerMs);
        return;
    }
    joined += '\0';
    SourceText text;
    if (source.encoding == TagTextEncoding::Latin1) {
        // The encoding is judged over the whole frame, zeros aside, as a file's is.
        std::string judged = joined;
        std::replace(judged.begin(), judged.end(), '\0', '\n');
        // Only the encoding is taken from this reading; the text itself stays the joined bytes, so
        // the offsets in starts and words still hold.
        text.encoding = ReadLatin1Text(std::move(judged), reading, converter).encoding;
    } else {
        text.encoding = ByteEncoding::Utf8;
    }
    lyrics->encoding = text.encoding;
    lyrics->text.assign(joined.begin(), joined.end());
    lyrics->lineStarts = std::move(starts);
    lyrics->times = std::move(times);
    lyrics->times.push_back(kEndMarkerMs);
    lyrics->groupsEqualTimes = true;
}

int ChooseTagLyrics(const std::vector<TagLyricsSource>& sources, TagReading reading,
                    const WideConverter& converter, LyricsText* lyrics) {
    for (size_t index = 0; index < sources.size(); ++index) {
        const TagLyricsSource& source = sources[index];
        if (!source.synced || SyncedTextSize(source) > kMaxLyricsFileBytes) continue;
        ReadSyncedLyrics(source, reading, converter, lyrics);
        if (!lyrics->lineStarts.empty()) return static_cast<int>(index);
    }
    std::vector<size_t> order(sources.size());
    for (size_t index = 0; index < order.size(); ++index) order[index] = index;
    // Stable, so each group keeps the reader's order: an English, a Japanese and an APE source are
    // tried as 1, 0, 2. Indices are moved, not sources, so the returned value still points into
    // `sources`.
    std::stable_partition(order.begin(), order.end(),
                          [&sources](size_t index) { return IsJapaneseFrame(sources[index]); });
    // The whole order is searched for timed lines before plain text is accepted, so a timed text
    // in a later source wins over a plain Japanese one.
    for (bool timed : {true, false})
        for (size_t index : order)
            if (ReadUnsyncedLyrics(sources[index], reading, converter, timed, lyrics))
                return static_cast<int>(index);
    *lyrics = LyricsText();
    return -1;
}

std::string TagSourceName(const TagLyricsSource& source) {
    std::string name = std::string(FormatName(source.format)) + " " + source.field;
    if (!source.language.empty()) name += ", " + source.language;
    return name + ", " + EncodingName(source.encoding);
}
