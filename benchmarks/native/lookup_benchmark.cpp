// The lookup of a track's lyrics file beside its floor, the two opens it asks for: a
// track whose ".lrc" is missing and whose ".txt" is there, in a real folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "lyrics/lyrics_path.h"

namespace {

// A folder with song.txt and no song.lrc; the candidates use "/" so that they open here.
struct Folder {
    std::string path;
    Folder() {
        char pattern[] = "/tmp/lookup-bench-XXXXXX";
        path = mkdtemp(pattern);
        FILE* file = fopen((path + "/song.txt").c_str(), "w");
        fputs("la\n", file);
        fclose(file);
    }
    ~Folder() {
        unlink((path + "/song.txt").c_str());
        rmdir(path.c_str());
    }
};

FileOutcome OpenAndClose(const char* path, void*) {
    const int file = open(path, O_RDONLY);
    if (file < 0) return FileOutcome::Missing;
    close(file);
    return FileOutcome::Read;
}

void BM_LookUpLyricsFile(benchmark::State& state) {
    Folder folder;
    const std::string track = folder.path + "/song.mp3";
    LyricsLookup lookup;
    for (auto _ : state) {
        LookUpLyricsFile(track.c_str(), "./", false, IsCp932LeadByte, OpenAndClose, nullptr, &lookup);
        benchmark::DoNotOptimize(lookup.used);
    }
    if (lookup.used != 1) state.SkipWithError("the lookup did not find song.txt");
}
BENCHMARK(BM_LookUpLyricsFile);

// The floor: the same two opens on paths made once.
void BM_LookupFloorTwoOpens(benchmark::State& state) {
    Folder folder;
    const std::string timed = folder.path + "/./song.lrc", plain = folder.path + "/./song.txt";
    for (auto _ : state) {
        FileOutcome first = OpenAndClose(timed.c_str(), nullptr);
        FileOutcome second = OpenAndClose(plain.c_str(), nullptr);
        benchmark::DoNotOptimize(first);
        benchmark::DoNotOptimize(second);
    }
}
BENCHMARK(BM_LookupFloorTwoOpens);

}  // namespace
