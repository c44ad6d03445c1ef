// Takes arbitrary bytes as a timed lyrics file read widely (the first byte chooses the
// encoding) and checks what the word stamps become: in text order, never earlier than
// the stamp before on their line nor than the line itself, each line's marks in rising
// order, the hint giving what the search gives, and a wipe that
// never runs backwards or past the text.
#include <cstdint>
#include <vector>

#include "lyrics/lyrics_text.h"
#include "tests/support/fuzz_require.h"
#include "tests/support/widening_converter.h"
#include "window/lit_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const ByteEncoding encoding = data[0] % 3 == 0 ? ByteEncoding::Ansi : data[0] % 3 == 1 ? ByteEncoding::Gbk : ByteEncoding::Utf8;
    LyricsText lyrics;
    BuildLyricsText(LyricsKind::Timed, TagReading::Wide,
                    {encoding, std::vector<char>(data + 1, data + size)}, &lyrics);
    // A file without a timed line shows as plain text, without times or words.
    if (lyrics.kind != LyricsKind::Timed) {
        Require(lyrics.words.empty());
        return 0;
    }
    for (size_t i = 0; i < lyrics.words.size(); ++i) {
        Require(lyrics.words[i].textOffset < lyrics.text.size());
        Require(lyrics.words[i].afterLineMs >= 0);
        Require(i == 0 || lyrics.words[i - 1].textOffset < lyrics.words[i].textOffset);
    }
    std::vector<char16_t> units;
    std::vector<WordMark> hinted, searched;
    size_t hint = 0;
    for (size_t line = 0; line < lyrics.lineStarts.size(); ++line) {
        const size_t unitCount = ShownLineUnits(lyrics, kWideningConverter, line, &units);
        hinted.clear();
        searched.clear();
        ShownLineWords(lyrics, line, &hinted, &hint);
        ShownLineWords(lyrics, line, &searched);
        Require(hinted.size() == searched.size());
        std::vector<int32_t> unitEnds(unitCount);
        for (size_t unit = 0; unit < unitCount; ++unit) unitEnds[unit] = static_cast<int32_t>(10 * (unit + 1));
        for (size_t i = 0; i < searched.size(); ++i) {
            Require(hinted[i].unit == searched[i].unit && hinted[i].timeMs == searched[i].timeMs);
            // The marks count the units of whole characters from the bytes; the stand-in
            // converter widens each byte, and the wipe holds a mark past the text at its end.
            Require(searched[i].timeMs >= lyrics.times[line]);
            Require(i == 0 || (searched[i - 1].unit <= searched[i].unit && searched[i - 1].timeMs <= searched[i].timeMs));
        }
        const int32_t lineTime = lyrics.times[line], endTime = lyrics.times[line + 1];
        int32_t lastX = 0;
        for (int64_t position = static_cast<int64_t>(lineTime) - 100; position <= static_cast<int64_t>(lineTime) + 20000;
             position += 250) {
            const int32_t x = WipeSplitX(searched.data(), searched.size(), unitEnds.data(), unitCount, lineTime,
                                         endTime, position);
            Require(x >= lastX && x <= static_cast<int32_t>(10 * unitCount));
            lastX = x;
        }
    }
    return 0;
}
