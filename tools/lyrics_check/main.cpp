// lyrics-check [--wide] [--utf8] FILE...: which lines of a lyrics file the plugin shows,
// which it drops and why. Exit status 0 when every file shows a line, 1 when one shows none, 2 when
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
    "lyrics-check [--lang ja|en] [--wide] [--utf8] FILE...\n"
    "  歌詞ファイル（.lrc / .txt）のどの行が表示され、どの行がなぜ表示されないかを調べる。\n"
    "  Shows which lines of a lyrics file (.lrc / .txt) the plugin shows, and why the others are dropped.\n"
    "  --wide  時刻タグを広く読む設定のとおりに読む / read as with the wide reading of time tags\n"
    "  --utf8  パイプやファイルへ UTF-8 で出力（既定はコードページ 932）/\n"
    "          write UTF-8 to a pipe or file (code page 932 by default)\n";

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

// How many lines the plugin shows of the file in the given reading.
size_t ShownLineCount(const std::vector<char>& bytes, bool isTextUnicode, TagReading reading) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const TextEncoding encoding = ChooseTextEncoding(data, bytes.size(), isTextUnicode, reading, Converter());
    LyricsText lyrics;
    BuildLyricsText(LyricsKind::Timed, reading, DecodeLyricsBytes(bytes, encoding), &lyrics);
    return lyrics.lineStarts.size();
}

// The file as the plugin takes it: the encoding its choice gives, and the text its
// builder cuts; for the strict reading of a timed file, what the wide one would show.
CheckedFile TakeFile(const char* argument, std::vector<char> bytes, TagReading reading) {
    CheckedFile file;
    file.displayName = ArgumentToUtf8(argument);
    file.kind = LyricsKindOfName(argument, &file.kindFromName);
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const bool isTextUnicode = SaysUtf16(bytes, &file.utf16TestIsStandIn);
    const bool timed = file.kind == LyricsKind::Timed;
    file.reading = timed ? reading : TagReading::Strict;
    file.encoding = ChooseTextEncoding(data, bytes.size(), isTextUnicode, file.reading, Converter());
    file.hasByteOrderMark = file.encoding == TextEncoding::Utf8 && HasUtf8Mark(data, bytes.size());
    if (timed && file.reading == TagReading::Strict)
        file.wideShown = ShownLineCount(bytes, isTextUnicode, TagReading::Wide);
    file.source = DecodeLyricsBytes(std::move(bytes), file.encoding);
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    ReportLanguage language = DefaultLanguage();
    TagReading reading = TagReading::Strict;
    bool utf8Asked = false;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--lang") == 0 && i + 1 < argc) {
            language = LanguageOfLocale(argv[++i]);
        } else if (strcmp(argv[i], "--wide") == 0) {
            reading = TagReading::Wide;
        } else if (strcmp(argv[i], "--utf8") == 0) {
            utf8Asked = true;
        } else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            WriteOutput(kUsage, ChooseOutputForm(utf8Asked));
            return 0;
        } else {
            files.push_back(argv[i]);
        }
    }
    const OutputForm output = ChooseOutputForm(utf8Asked);
    if (files.empty()) {
        WriteOutput(kUsage, output);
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
            const ReportCounts counts = ReportLyricsFile(TakeFile(name, std::move(bytes), reading),
                                                         language, Converter(), LostIn(output), &report);
            status = std::max(status, ExitStatusOf(counts));
        }
        WriteOutput(report, output);
    }
    return status;
}
