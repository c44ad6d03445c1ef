// lyrics-check FILE...: which lines of a lyrics file the plugin shows, which it drops
// and why. Exit status 0 when every file shows a line, 1 when one shows none, 2 when
// one cannot be read.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "lyrics/lyrics_report.h"
#include "lyrics/lyrics_text.h"
#include "lyrics/text_kind.h"
#include "platform.h"

namespace {

const char kUsage[] =
    "lyrics-check [--lang ja|en] FILE...\n"
    "  歌詞ファイル（.lrc / .txt）のどの行が表示され、どの行がなぜ表示されないかを調べる。\n"
    "  Shows which lines of a lyrics file (.lrc / .txt) the plugin shows, and why the others are dropped.\n";

constexpr int kExitUsage = 2;

// Read as the plugin reads it: a file larger than the plugin takes counts as unreadable.
bool ReadFileBytes(const char* path, std::vector<char>* bytes) {
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return false;
    char buffer[65536];
    size_t count;
    bool fits = true;
    while (fits && (count = fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes->insert(bytes->end(), buffer, buffer + count);
        fits = bytes->size() <= kMaxLyricsFileBytes;
    }
    const bool ok = fits && !ferror(file);
    fclose(file);
    return ok;
}

// The file as the plugin takes it: the encoding its choice gives, and the text its
// builder cuts.
CheckedFile TakeFile(const char* argument, std::vector<char> bytes) {
    CheckedFile file;
    file.displayName = ArgumentToUtf8(argument);
    file.kind = LyricsKindOfName(argument, &file.kindFromName);
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const bool isTextUnicode = SaysUtf16(bytes, &file.utf16TestIsStandIn);
    file.encoding = ChooseTextEncoding(data, bytes.size(), isTextUnicode);
    file.hasByteOrderMark = file.encoding == TextEncoding::Utf8 && HasUtf8Mark(data, bytes.size());
    file.source = DecodeLyricsBytes(std::move(bytes), file.encoding);
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    ReportLanguage language = DefaultLanguage();
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--lang") == 0 && i + 1 < argc) {
            language = LanguageOfLocale(argv[++i]);
        } else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            WriteOutput(kUsage);
            return 0;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty()) {
        WriteOutput(kUsage);
        return kExitUsage;
    }
    int status = kExitLinesShown;
    for (const char* name : files) {
        std::string report;
        std::vector<char> bytes;
        if (!ReadFileBytes(name, &bytes)) {
            ReportUnreadableFile(ArgumentToUtf8(name), language, &report);
            status = kExitUnreadable;
        } else {
            const ReportCounts counts =
                ReportLyricsFile(TakeFile(name, std::move(bytes)), language, Converter(), &report);
            status = std::max(status, ExitStatusOf(counts));
        }
        WriteOutput(report);
    }
    return status;
}
