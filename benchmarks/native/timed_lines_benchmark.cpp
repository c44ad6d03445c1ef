// Timed-line parsing against the floor of only finding the line ends of the same text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "lyrics/timed_line.h"

namespace {

constexpr size_t kLineCount = 1000000;

// Lyrics of CR LF lines: mostly "[mm:ss.xx]" tags, some "[mm:ss]", some lines without a
// tag and some empty ones, with texts of varying length that hold cp932 bytes.
std::string MakeLyricsText() {
    // Two of the characters end in byte 5C, the ASCII backslash.
    static const char kWords[] =
        "\x82\xA0\x82\xA2\x82\xA4 \x95\x5C\x83\x5C the quick brown fox jumps over the lazy dog";
    std::string text;
    text.reserve(kLineCount * 40);
    char tag[16];
    for (size_t i = 0; i < kLineCount; ++i) {
        const unsigned centiseconds = static_cast<unsigned>(i * 137 % 600000);
        const unsigned minutes = centiseconds / 6000 % 100, seconds = centiseconds / 100 % 60;
        // Of every 20 lines, 17 get the full tag, one the short tag, one plain text and one stays
        // empty.
        if (i % 20 == 7) {
            text += "plain line without a tag";
        } else if (i % 20 == 13) {
            snprintf(tag, sizeof tag, "[%02u:%02u]", minutes, seconds);
            text += tag;
        } else if (i % 20 != 19) {
            snprintf(tag, sizeof tag, "[%02u:%02u.%02u]", minutes, seconds, centiseconds % 100);
            text += tag;
        }
        // Takes 8 to 54 of the 55 bytes, so it never reads past the text; a cut may fall inside a
        // two-byte character, as at length 8.
        if (i % 20 != 19) text.append(kWords, 8 + i % (sizeof kWords - 9));
        text += "\r\n";
    }
    return text;
}

// Built on the first call and then shared, so both benchmarks read the same bytes. They call it
// before their timed loops, which keeps the building out of the measurement.
const std::string& LyricsText() {
    static const std::string text = MakeLyricsText();
    return text;
}

// Both benchmarks report through here, so their byte rates compare directly. The bytes are those
// of all iterations together, while "lines" is the count in one pass.
void SetThroughput(benchmark::State& state, const std::string& text) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["lines"] = static_cast<double>(kLineCount);
}

void BM_ParseTimedLines(benchmark::State& state) {
    const std::string& text = LyricsText();
    for (auto _ : state) {
        size_t offset = 0, accepted = 0;
        int64_t timeSum = 0;
        const char* line;
        size_t length;
        while (NextTextLine(text.data(), text.size(), &offset, &line, &length)) {
            int32_t time;
            const char* lineText;
            size_t textLength;
            if (ParseTimedLine(line, length, &time, &lineText, &textLength)) {
                ++accepted;
                // The sum uses both the time and the text length, so neither result can be
                // optimised away; it is 64-bit because about 900,000 tagged lines add to it.
                timeSum += time + static_cast<int64_t>(textLength);
            }
        }
        benchmark::DoNotOptimize(accepted);
        benchmark::DoNotOptimize(timeSum);
    }
    SetThroughput(state, text);
}
BENCHMARK(BM_ParseTimedLines)->Unit(benchmark::kMillisecond);

// The floor: nothing but the search for each line feed.
void BM_SplitLinesFloor(benchmark::State& state) {
    const std::string& text = LyricsText();
    for (auto _ : state) {
        const char* at = text.data();
        const char* const end = at + text.size();
        size_t lines = 0;
        while (at < end) {
            const void* lineFeed = memchr(at, '\n', static_cast<size_t>(end - at));
            ++lines;
            // Without a further line feed the rest counts as one last line and the loop ends. This
            // text ends in a line feed, so the count is kLineCount.
            at = lineFeed ? static_cast<const char*>(lineFeed) + 1 : end;
        }
        benchmark::DoNotOptimize(lines);
    }
    SetThroughput(state, text);
}
BENCHMARK(BM_SplitLinesFloor)->Unit(benchmark::kMillisecond);

}  // namespace
