// Builds the lyrics value of one timed file, the way the plugin reads a ".lrc" file, in
// the strict or the wide reading, and prints its best time of RUNS (9 by default) after
// one untimed run, in the form of the memchr floor program of the peer benchmark
// (benchmarks/native/compare-peers.sh runs both on the same file). With --hand-off the
// time includes handing every shown line over in UTF-16, through the stand-in that
// widens each byte (tests/support), to a list that only counts them.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "lyrics/lyrics_text.h"
#include "tests/support/widening_converter.h"

namespace {

void CountLine(void* count, size_t, const char16_t* line) { *static_cast<size_t*>(count) += line[0] != 0; }

}  // namespace

int main(int argc, char** argv) {
    int argument = 1;
    TagReading reading = TagReading::Strict;
    bool handOff = false;
    for (; argc > argument && argv[argument][0] == '-' && argv[argument][1] == '-'; ++argument) {
        if (strcmp(argv[argument], "--wide") == 0) reading = TagReading::Wide;
        else if (strcmp(argv[argument], "--hand-off") == 0) handOff = true;
        else break;
    }
    if (argc < argument + 1 || argc > argument + 2) {
        fprintf(stderr, "usage: parse_file [--wide] [--hand-off] FILE.lrc [RUNS]\n");
        return 2;
    }
    const int runs = argc == argument + 2 ? atoi(argv[argument + 1]) : 9;
    std::ifstream file(argv[argument], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.eof() && !file) return 2;

    double best = 1e9;
    size_t shown = 0;
    for (int run = 0; run <= runs; ++run) {
        // A new value each time, as each load makes one; the last one is freed untimed.
        LyricsText lyrics;
        // The plugin reads a file into a buffer with room for one more byte.
        std::vector<char> text;
        text.reserve(bytes.size() + 1);
        text.assign(bytes.begin(), bytes.end());
        const auto start = std::chrono::steady_clock::now();
        BuildLyricsText(LyricsKind::Timed, reading, {ByteEncoding::Ansi, std::move(text)}, &lyrics);
        size_t nonEmpty = 0;
        if (handOff) HandOverLines(lyrics, kWideningConverter, CountLine, &nonEmpty);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (run > 0 && took.count() < best) best = took.count();
        shown = lyrics.lineStarts.size();
    }
    printf("%zu lines shown, %.2f ms, %.0f MB/s\n", shown, best * 1e3, bytes.size() / 1e6 / best);
    return shown == 0 ? 1 : 0;
}
