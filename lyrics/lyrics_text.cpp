#include "lyrics_text.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "legacy_encoding.h"
#include "text_kind.h"
#include "timed_line.h"
#include "wide_tags.h"

namespace {

constexpr size_t kUtf16MarkSize = 2;

// Reads the first two bytes as a little-endian unit: FF FE gives 0xFEFF and FE FF gives 0xFFFE, so
// a mark of either order is found. Which order applies is left to the caller.
bool StartsWithUtf16Mark(const unsigned char* data, size_t size) {
    if (size < kUtf16MarkSize) return false;
    const unsigned firstUnit = data[0] | data[1] << 8;
    return firstUnit == 0xFEFF || firstUnit == 0xFFFE;
}

// The list's bounds, taken line by line in the list's order: once a line does not fit,
// no later one is shown.
struct ListBounds {
    size_t lines = 0, units = 0;
    bool full = false;

    // A line of `bytes` bytes gives at most as many units, and at most the limit and the
    // cut mark.
    static size_t CostOf(size_t bytes) { return std::min(bytes, kMaxShownLineUnits + 1) + 1; }

    // Whether `lines` lines of at most `bytes` bytes each all fit.
    static bool AllFit(size_t lines, size_t bytes) {
        return lines <= kMaxListLines && lines <= kMaxListUnits / CostOf(bytes);
    }

    bool Take(size_t bytes) {
        const size_t cost = CostOf(bytes);
        full = full || lines == kMaxListLines || units + cost > kMaxListUnits;
        if (full) return false;
        ++lines;
        units += cost;
        return true;
    }
};

// Blanks of the encoding alone, or nothing: a line that is empty on screen.
bool IsBlankText(const char* text, size_t length, ByteEncoding encoding) {
    size_t at = 0;
    while (size_t blank = BlankLength(text + at, length - at, encoding)) at += blank;
    return at == length;
}

// Why the strict reading drops a line that the tag rule rejects, by the blanks of the
// line's encoding.
LineFate StrictDropFate(const char* line, size_t length, ByteEncoding encoding, TimedLineVerdict* why) {
    if (IsBlankText(line, length, encoding)) return LineFate::Empty;
    if (StartsWithInformationTag(line, length)) return LineFate::InformationTag;
    int32_t timeMs;
    size_t tagLength;
    *why = JudgeTimedLine(line, length, &timeMs, &tagLength);
    if (BlankLength(line, length, encoding) > 0)
        *why = TimedLineVerdict::BlankBeforeTag;
    else if (*why == TimedLineVerdict::BlankBeforeTag)
        *why = TimedLineVerdict::NoTagAtFirstByte;
    return LineFate::Rejected;
}

// The verdict of a shown line, its place the next of the list's order.
void NoteShown(uint32_t start, size_t length, uint32_t place, LyricsVerdicts* verdicts) {
    verdicts->lines.push_back({start, static_cast<uint32_t>(length), LineFate::Shown,
                               TimedLineVerdict::Accepted, 1});
    verdicts->places.push_back(place);
}

// Cuts the text at its line feeds, a CR before a LF going with the line end; each line
// end becomes a zero in place. With kVerdicts, each line's verdict too.
template <bool kVerdicts>
void CutStreamLines(LyricsKind kind, LyricsText* lyrics, LyricsVerdicts* verdicts) {
    std::vector<char>& text = lyrics->text;
    const size_t size = text.size();
    // Room for the lines the text is expected to hold, within the list's bound: a text of
    // even lines grows no array while its lines are read; one whose later lines are
    // shorter than its first ones does.
    const size_t lineEnds = EstimateLineFeeds(text.data(), size);
    lyrics->lineStarts.reserve(std::min(lineEnds + 1, kMaxListLines));
    if (kind == LyricsKind::Timed) lyrics->times.reserve(std::min(lineEnds + 2, kMaxListLines + 1));
    if constexpr (kVerdicts) verdicts->lines.reserve(lineEnds + 1);
    // The zero that ends a last line without a line feed.
    text.push_back('\0');
    char* data = text.data();
    ListBounds bounds;
    // The lines shown, those that the bounds left out included.
    uint32_t shown = 0;
    size_t start = 0;
    while (start < size) {
        const size_t next = LineFeedOrEnd(data, size, start);
        const size_t end = StreamLineEnd(data, size, start, next);
        data[end] = '\0';
        if (kind == LyricsKind::Plain) {
            if (bounds.Take(end - start))
                lyrics->lineStarts.push_back(static_cast<uint32_t>(start));
            else
                ++lyrics->cutLines;
            if constexpr (kVerdicts) NoteShown(static_cast<uint32_t>(start), end - start, shown++, verdicts);
        } else {
            int32_t timeMs;
            const char* lineText;
            size_t textLength;
            if (ParseTimedLine(data + start, end - start, &timeMs, &lineText, &textLength)) {
                if (bounds.Take(static_cast<size_t>(data + end - lineText))) {
                    lyrics->lineStarts.push_back(static_cast<uint32_t>(lineText - data));
                    lyrics->times.push_back(timeMs);
                } else {
                    ++lyrics->cutLines;
                }
                if constexpr (kVerdicts) NoteShown(static_cast<uint32_t>(start), end - start, shown++, verdicts);
            } else if constexpr (kVerdicts) {
                LineVerdict verdict = {static_cast<uint32_t>(start), static_cast<uint32_t>(end - start),
                                       LineFate::Rejected, TimedLineVerdict::Accepted, 0};
                verdict.fate = StrictDropFate(data + start, end - start, lyrics->encoding, &verdict.why);
                verdicts->lines.push_back(verdict);
            }
        }
        start = next + 1;
    }
}

// Plain text read widely: lines end at CR LF, LF or a lone CR (NextWideLine), each line
// end becoming a zero in place; every line is shown, within the list's bounds.
void CutWidePlainLines(LyricsText* lyrics, LyricsVerdicts* verdicts) {
    std::vector<char>& text = lyrics->text;
    const size_t size = text.size();
    // The zero that ends a last line without a line end.
    text.push_back('\0');
    char* data = text.data();
    ListBounds bounds;
    WideLineCursor cursor;
    size_t start, length;
    uint32_t shown = 0;
    while (NextWideLine(data, size, &cursor, &start, &length)) {
        // The cursor has passed the line end, which may now become the zero.
        data[start + length] = '\0';
        if (bounds.Take(length))
            lyrics->lineStarts.push_back(static_cast<uint32_t>(start));
        else
            ++lyrics->cutLines;
        if (verdicts) NoteShown(static_cast<uint32_t>(start), length, shown++, verdicts);
    }
}

// The bytes of the shown line at `start` up to its zero, or `limit` when there are more.
size_t ShownBytes(const std::vector<char>& text, size_t start, size_t limit) {
    const char* line = text.data() + start;
    const char* end = FindByte(line, std::min(text.size() - start, limit), '\0');
    return end ? static_cast<size_t>(end - line) : limit;
}

// How many of `lines` shown lines, taken in the list's order, fit the list's bounds.
template <typename StartOf>
size_t CountWithinBounds(const std::vector<char>& text, size_t lines, StartOf startOf) {
    ListBounds bounds;
    size_t count = 0;
    while (count < lines && bounds.Take(ShownBytes(text, startOf(count), kMaxShownLineUnits + 1))) ++count;
    return count;
}

// An .lrc in which no line is timed, read widely: its lines but for the information
// tags, as plain text within the list's bounds, when any of them holds text. The
// verdicts of the lines then say which are shown.
void CutUntimedWideLines(LyricsText* lyrics, LyricsVerdicts* verdicts) {
    std::vector<uint32_t>& starts = lyrics->lineStarts;
    ReadUntimedWideLines(lyrics->encoding, &lyrics->text, &starts);
    const char* text = lyrics->text.data();
    if (std::none_of(starts.begin(), starts.end(), [text](uint32_t start) { return text[start] != '\0'; })) {
        starts.clear();
        return;
    }
    lyrics->kind = LyricsKind::Plain;
    if (verdicts) {
        uint32_t shown = 0;
        for (LineVerdict& line : verdicts->lines) {
            const bool isShown = shown < starts.size() && starts[shown] == line.start;
            line.fate = isShown ? LineFate::Shown : LineFate::InformationTag;
            line.placeCount = isShown;
            if (isShown) verdicts->places.push_back(shown++);
        }
    }
    const size_t count =
        CountWithinBounds(lyrics->text, starts.size(), [&starts](size_t index) { return starts[index]; });
    lyrics->cutLines = starts.size() - count;
    starts.resize(count);
}

// Each entry's place in the list, line after line in file order: the entries of a line
// share its text, and the lines' texts lie in file order.
void NoteWidePlaces(const WideTimedLines& timed, LyricsVerdicts* verdicts) {
    std::vector<std::pair<uint32_t, uint32_t>> placesByText;
    placesByText.reserve(timed.entries.size());
    for (size_t place = 0; place < timed.entries.size(); ++place)
        placesByText.push_back({timed.entries[place].textStart, static_cast<uint32_t>(place)});
    std::sort(placesByText.begin(), placesByText.end());
    verdicts->places.reserve(placesByText.size());
    for (const auto& byText : placesByText) verdicts->places.push_back(byText.second);
}

// The wide reading: a shown line per tag in the order of the times, each the text of
// its line ended by a zero in place; the first ones in time within the list's bounds.
// A file without a timed line shows as plain text when a line left to show holds any
// text; else, as the strict reading leaves it, the list stays empty.
void CutWideLines(LyricsText* lyrics, LyricsVerdicts* verdicts) {
    WideTimedLines timed;
    ReadWideTimedLines(lyrics->encoding, &lyrics->text, &timed, verdicts);
    if (timed.entries.empty()) {
        CutUntimedWideLines(lyrics, verdicts);
        return;
    }
    lyrics->words = std::move(timed.words);
    lyrics->groupsEqualTimes = true;
    if (verdicts) NoteWidePlaces(timed, verdicts);
    // Where the longest text shows that every entry fits, no line needs a look of its own
    // (each a search for its zero, in the order of the times, all over the text).
    const size_t count =
        ListBounds::AllFit(timed.entries.size(), timed.longestText)
            ? timed.entries.size()
            : CountWithinBounds(lyrics->text, timed.entries.size(),
                                [&timed](size_t index) { return timed.entries[index].textStart; });
    lyrics->cutLines = timed.entries.size() - count;
    lyrics->lineStarts.resize(count);
    // Room for the end marker.
    lyrics->times.reserve(count + 1);
    lyrics->times.resize(count);
    for (size_t index = 0; index < count; ++index) {
        lyrics->lineStarts[index] = timed.entries[index].textStart;
        lyrics->times[index] = timed.entries[index].time;
    }
}

constexpr char16_t kReplacementCharacter = 0xFFFD;

// U+3042 becomes E3 81 82: the top 4 bits, then two groups of 6. Surrogates are not checked here;
// AppendUtf8 replaces unpaired ones beforehand.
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
    // The division drops an odd last byte: 5 bytes with a mark give (5 - 2) / 2 = 1 unit.
    std::vector<char16_t> units((bytes.size() - skipped) / 2);
    for (size_t i = 0; i < units.size(); ++i) {
        const unsigned char first = data[skipped + 2 * i], second = data[skipped + 2 * i + 1];
        // Bytes 30 42 give 0x3042 in big-endian order and 0x4230 in little-endian order.
        units[i] = static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
    }
    return units;
}

}  // namespace

void BuildLyricsText(LyricsKind kind, TagReading reading, SourceText source, LyricsText* lyrics,
                     LyricsVerdicts* verdicts) {
    if (verdicts) *verdicts = LyricsVerdicts();
    lyrics->kind = kind;
    lyrics->encoding = source.encoding;
    lyrics->lineStarts.clear();
    lyrics->times.clear();
    lyrics->cutLines = 0;
    lyrics->words.clear();
    lyrics->groupsEqualTimes = false;
    lyrics->text = std::move(source.bytes);
    if (kind == LyricsKind::None) {
        lyrics->text.clear();
        return;
    }
    if (kind == LyricsKind::Timed && reading == TagReading::Wide)
        CutWideLines(lyrics, verdicts);
    else if (reading == TagReading::Wide)
        CutWidePlainLines(lyrics, verdicts);
    else if (verdicts)
        CutStreamLines<true>(kind, lyrics, verdicts);
    else
        CutStreamLines<false>(kind, lyrics, nullptr);
    if (lyrics->kind == LyricsKind::Timed) lyrics->times.push_back(kEndMarkerMs);
}

// Enough bytes for the units a cut line keeps in any encoding: whole characters give at
// least one unit for every three bytes, and the character cut at the end is left out.
constexpr size_t kMaxConvertedBytes = 4 * kMaxShownLineUnits;

namespace {

// ShownLineUnits, inlined into the hand-off's loop, which runs once per line of a load.
[[gnu::always_inline]] inline size_t LineUnits(const LyricsText& lyrics, const WideConverter& converter,
                                               size_t index, std::vector<char16_t>* units) {
    const size_t start = lyrics.lineStarts[index];
    const char* line = lyrics.text.data() + start;
    // Every shown line ends by a zero within the text.
    const size_t length = ShownBytes(lyrics.text, start, kMaxConvertedBytes + 1);
    const bool overlong = length > kMaxConvertedBytes;
    const size_t converted = std::min(length, kMaxConvertedBytes);
    // Room for the cut mark.
    if (units->size() < converted + 2) units->resize(converted + 2);
    size_t kept = converted > 0 ? converter.toUtf16(lyrics.encoding, line, converted, units->data()) : 0;
    if (overlong || kept > kMaxShownLineUnits) {
        kept = std::min(kept, kMaxShownLineUnits);
        if (kept > 0 && IsHighSurrogate((*units)[kept - 1])) --kept;
        (*units)[kept++] = kCutMark;
    }
    return kept;
}

}  // namespace

size_t ShownLineUnits(const LyricsText& lyrics, const WideConverter& converter, size_t index,
                      std::vector<char16_t>* units) {
    return LineUnits(lyrics, converter, index, units);
}

size_t ShownLineWords(const LyricsText& lyrics, size_t index, std::vector<WordMark>* marks, size_t* wordHint) {
    if (lyrics.words.empty() || index >= lyrics.lineStarts.size()) return 0;
    const size_t start = lyrics.lineStarts[index];
    const size_t end = start + ShownBytes(lyrics.text, start, kMaxConvertedBytes + 1);
    const std::vector<WordStamp>& words = lyrics.words;
    const size_t hint = wordHint ? *wordHint : 0;
    const bool hintFits = hint < words.size() && words[hint].textOffset >= start &&
                          (hint == 0 || words[hint - 1].textOffset < start);
    const auto first = hintFits ? words.begin() + hint
                                : std::lower_bound(words.begin(), words.end(), start,
                                                   [](const WordStamp& word, size_t offset) {
                                                       return word.textOffset < offset;
                                                   });
    const size_t before = marks->size();
    size_t unit = 0, counted = start;
    auto word = first;
    for (; word != words.end() && word->textOffset <= end; ++word) {
        // A stamp lies between whole characters: each stretch counts on its own.
        unit += Utf16UnitCount(lyrics.text.data() + counted, word->textOffset - counted, lyrics.encoding);
        counted = word->textOffset;
        if (unit > kMaxShownLineUnits) break;
        const int64_t time = static_cast<int64_t>(lyrics.times[index]) + word->afterLineMs;
        marks->push_back({static_cast<uint32_t>(unit), static_cast<int32_t>(std::min<int64_t>(time, INT32_MAX))});
    }
    if (wordHint) *wordHint = static_cast<size_t>(word - words.begin());
    return marks->size() - before;
}

void HandOverLines(const LyricsText& lyrics, const WideConverter& converter, TakeLine take,
                   void* context) {
    // One buffer for every line, grown to the longest, with room for the zero.
    std::vector<char16_t> units;
    for (size_t index = 0; index < lyrics.lineStarts.size(); ++index) {
        const size_t count = LineUnits(lyrics, converter, index, &units);
        units[count] = u'\0';
        take(context, index, units.data());
    }
}

std::vector<SpentPiece> PlanSpentPieces(const LyricsText& lyrics, size_t firstPieceEnd, size_t pieceBytes) {
    const size_t size = lyrics.text.size();
    const auto pieceOf = [&](size_t offset) {
        return offset < firstPieceEnd ? 0 : 1 + (offset - firstPieceEnd) / pieceBytes;
    };
    std::vector<SpentPiece> pieces(size == 0 ? 0 : pieceOf(size - 1) + 1);
    for (size_t piece = 0; piece < pieces.size(); ++piece) {
        pieces[piece].begin = piece == 0 ? 0 : firstPieceEnd + (piece - 1) * pieceBytes;
        pieces[piece].end = std::min(size, firstPieceEnd + piece * pieceBytes);
    }
    // A line's hand-off reads at most kMaxConvertedBytes + 1 bytes from its start; the
    // lines come in order, so each piece ends with the last one.
    for (size_t line = 0; line < lyrics.lineStarts.size(); ++line) {
        const size_t start = lyrics.lineStarts[line];
        const size_t last = pieceOf(std::min(size, start + kMaxConvertedBytes + 1) - 1);
        for (size_t piece = pieceOf(start); piece <= last; ++piece) pieces[piece].lastLine = line;
    }
    std::sort(pieces.begin(), pieces.end(),
              [](const SpentPiece& a, const SpentPiece& b) { return a.lastLine < b.lastLine; });
    return pieces;
}

void AppendUtf8(const char16_t* units, size_t count, std::vector<char>* utf8) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t codePoint = units[i];
        if (IsHighSurrogate(units[i]) && i + 1 < count && IsLowSurrogate(units[i + 1])) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i passes
            // over the low half.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(units[i]) || IsLowSurrogate(units[i])) {
            // One unit is replaced; whatever follows an unpaired high surrogate is read on its own
            // in the next round.
            codePoint = kReplacementCharacter;
        }
        AppendCodePoint(codePoint, utf8);
    }
}

SourceText DecodeLyricsBytes(std::vector<char> bytes, TextEncoding encoding) {
    SourceText source;
    switch (encoding) {
    case TextEncoding::Ansi:
    case TextEncoding::Gbk:
    case TextEncoding::ShiftJis:
    case TextEncoding::Western:
        source.encoding = encoding == TextEncoding::Gbk        ? ByteEncoding::Gbk
                          : encoding == TextEncoding::ShiftJis ? ByteEncoding::ShiftJis
                          : encoding == TextEncoding::Western  ? ByteEncoding::Western
                                                               : ByteEncoding::Ansi;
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

namespace {

constexpr uint32_t kJapaneseCodePage = 932;
constexpr uint32_t kGbkCodePage = 936;

TextEncoding WideByteEncoding(const unsigned char* data, size_t size, const WideConverter& converter) {
    const char* bytes = reinterpret_cast<const char*>(data);
    if (converter.ansiCodePage == kJapaneseCodePage)
        return !converter.isValid(ByteEncoding::Ansi, bytes, size) && converter.isValid(ByteEncoding::Gbk, bytes, size)
                   ? TextEncoding::Gbk
                   : TextEncoding::Ansi;
    switch (ChooseLegacyEncoding(data, size)) {
    case LegacyEncoding::ShiftJis: return TextEncoding::ShiftJis;
    case LegacyEncoding::Gbk: return converter.ansiCodePage == kGbkCodePage ? TextEncoding::Ansi : TextEncoding::Gbk;
    case LegacyEncoding::Western: return TextEncoding::Western;
    case LegacyEncoding::Utf8: break;  // ASCII alone
    }
    return TextEncoding::Ansi;
}

}  // namespace

TextEncoding ChooseTextEncoding(const unsigned char* data, size_t size, bool isTextUnicode,
                                TagReading reading, const WideConverter& converter) {
    if (size >= kUtf16MarkSize && data[0] == 0xFE && data[1] == 0xFF) return TextEncoding::Utf16BigEndian;
    if (isTextUnicode) return TextEncoding::Utf16;
    if (IsUtf8Text(data, size)) return TextEncoding::Utf8;
    if (reading == TagReading::Wide) return WideByteEncoding(data, size, converter);
    return TextEncoding::Ansi;
}

std::vector<char> ConvertToAnsiText(const std::vector<char>& bytes, TextEncoding encoding,
                                    const AnsiConverters& converters) {
    if (encoding == TextEncoding::Ansi || encoding == TextEncoding::Gbk || encoding == TextEncoding::ShiftJis ||
        encoding == TextEncoding::Western)
        return bytes;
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

void ReadLyricsText(LyricsKind kind, TagReading reading, TextEncoding encoding, std::vector<char> bytes,
                    LyricsText* lyrics, LyricsVerdicts* verdicts) {
    BuildLyricsText(kind, reading, DecodeLyricsBytes(std::move(bytes), encoding), lyrics, verdicts);
}

size_t CountWideTimedLines(std::vector<char> bytes, bool isTextUnicode, const WideConverter& converter,
                           TextEncoding* encoding) {
    *encoding = ChooseTextEncoding(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                   isTextUnicode, TagReading::Wide, converter);
    LyricsText lyrics;
    ReadLyricsText(LyricsKind::Timed, TagReading::Wide, *encoding, std::move(bytes), &lyrics);
    return lyrics.lineStarts.size();
}
