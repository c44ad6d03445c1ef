// Builds the lyrics value of one timed file, the way the plugin reads a ".lrc" file,
// and prints its best time of nine, in the form of the memchr floor program of the
// peer benchmark (benchmarks/native/compare-peers.sh runs both on the same file).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "lyrics/lyrics_text.h"
#include "tests/support/widening_converter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: parse_file FILE.lrc\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.eof() && !file) return 2;

    double best = 1e9;
    size_t shown = 0;
    for (int run = 0; run < 9; ++run) {
        // A new value each time, as each load makes one; the last one is freed untimed.
        LyricsText lyrics;
        // The plugin reads a file into a buffer with room for one more byte.
        std::vector<char> text;
        text.reserve(bytes.size() + 1);
        text.assign(bytes.begin(), bytes.end());
        const auto start = std::chrono::steady_clock::now();
        BuildLyricsText(LyricsKind::Timed, {ByteEncoding::Ansi, std::move(text)}, kWideningConverter,
                        &lyrics);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (took.count() < best) best = took.count();
        shown = lyrics.lineStarts.size();
    }
    printf("%zu lines shown, %.2f ms, %.0f MB/s\n", shown, best * 1e3, bytes.size() / 1e6 / best);
    return shown == 0 ? 1 : 0;
}
