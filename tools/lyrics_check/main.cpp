// lyrics-check [options] FILE|TRACK...: for a lyrics file, which of its lines the
// plugin shows, which it drops and why; for a track, which lyrics file the plugin
// looks for and uses, and why the others are not used, then that file's report. The
// report is Unicode: on a console as it is, to a pipe or file in code page 932 (or
// UTF-8 with --utf8); --wide reads as the plugin does with WideTimeTags at 1.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "lyrics/lyrics_path.h"
#include "lyrics/lyrics_report.h"
#include "lyrics/lyrics_text.h"
#include "lyrics/tag_lyrics.h"
#include "lyrics/text_kind.h"
#include "platform.h"
#include "plugin/settings_text.h"
#include "pomery_version.h"

namespace {

const char kUsage[] =
    "lyrics-check [--lang ja|en] [--settings FILE] FILE... | [--track] TRACK...\n"
    "  歌詞ファイル（.lrc / .txt）: どの行が表示され、どの行がなぜ表示されないかを調べる。\n"
    "  曲のファイル（.lrc / .txt 以外、または --track PATH）: プラグインがどの歌詞ファイルを\n"
    "  探して使うか、ほかのファイルをなぜ使わないかを調べ、使うファイルを調べる。\n"
    "  Lyrics file (.lrc / .txt): which lines the plugin shows, and why the others are dropped.\n"
    "  Track (any other file, or --track PATH): which lyrics file the plugin looks for and\n"
    "  uses and why the others are not used, then the report of the file it uses.\n"
    "\n"
    "  --lang ja|en      言語 / language\n"
    "  --settings FILE   歌詞フォルダと WideTimeTags を読む設定ファイル（なければ lyrics-check と\n"
    "                    同じフォルダの pomery_lyrics.cfg、それもなければ新しいインストールの値）/\n"
    "                    the settings file that gives the lyrics folder and WideTimeTags\n"
    "                    (else pomery_lyrics.cfg beside lyrics-check, else a new install's)\n"
    "  --track PATH      PATH を曲のファイルとして調べる / check PATH as a track\n"
    "  --wide            時刻タグを広く読む設定のとおりに読む / read as with the wide reading of\n"
    "                    time tags\n"
    "  --utf8            パイプやファイルへ UTF-8 で出力（既定はコードページ 932）/ write UTF-8\n"
    "                    to a pipe or file (code page 932 by default)\n"
    "  --version         バージョン / version\n"
    "  -h, /?, --help    この説明 / this help\n"
    "\n"
    "  終了コード / exit status:\n"
    "    0 表示される行がある / a line shows       1 表示される行がない / no line shows\n"
    "    2 コマンドラインの誤り / wrong command line\n"
    "    3 ファイルがない（曲: 歌詞ファイルがない）/ no such file (track: no lyrics file)\n"
    "    4 フォルダ / a folder       5 64MiBを超える / over the 64 MiB limit\n"
    "    6 開けない（他のソフトが開いている、権限がない）/ cannot be opened (held open, no access)\n"
    "    7 パスが259文字を超える / the path is over 259 characters\n"
    "  複数のときは、最初にうまくいかなかったものの終了コード。\n"
    "  With several, the status of the first that did not show a line.\n";

const char kVersion[] = "lyrics-check (pomery lyrics) " POMERY_VERSION "\n";

struct Argument {
    std::string path;  // UTF-8
    bool isTrack;
};

struct Options {
    OutputForm output = OutputForm::CodePage932;
    TagReading reading = TagReading::Strict;
    ReportLanguage language = DefaultLanguage();
    std::string settingsFile;  // UTF-8; empty: beside the tool, if there is one
    std::vector<Argument> arguments;
    // --help or --version: written at once, and never kept open for a key.
    bool onlyAsked = false;
};

// The lyrics folder and the reading of time tags that the plugin would take from the
// settings file.
struct LookupSettings {
    std::string file;  // UTF-8, empty for the defaults
    std::string lyricsPath;
    bool lyricsPathIsAbsolute;
    TagReading reading;
};

// Settings files are a few hundred bytes; anything larger is not the plugin's.
constexpr size_t kMaxSettingsBytes = 65536;

bool IsOption(const std::string& argument, const char* name) { return argument == name; }

bool IsLyricsFileName(const std::string& name) {
    bool fromName;
    LyricsKindOfName(name, &fromName);
    return fromName;
}

// A folder is reported as such, never taken for a track.
void AddFiles(const std::string& argument, bool isTrack, Options* options) {
    for (const std::string& path : ExpandWildcards(argument))
        options->arguments.push_back({path, !IsFolder(path) && (isTrack || !IsLyricsFileName(path))});
}

void WriteError(const Options& options, const std::string& japanese, const std::string& english) {
    WriteOutput("lyrics-check: " + (options.language == ReportLanguage::Japanese ? japanese : english) +
                    "\n  lyrics-check --help\n",
                options.output);
}

// --utf8 decides the form of everything written, the help and the errors included.
bool AsksForUtf8(const std::vector<std::string>& argv) {
    return std::find(argv.begin() + (argv.empty() ? 0 : 1), argv.end(), "--utf8") != argv.end();
}

// Returns -1 to go on, else the exit status.
int ParseArguments(const std::vector<std::string>& argv, Options* options) {
    for (size_t i = 1; i < argv.size(); ++i) {
        const std::string& argument = argv[i];
        const bool hasValue = i + 1 < argv.size();
        if (IsOption(argument, "--help") || IsOption(argument, "-h") || IsOption(argument, "/?")) {
            WriteOutput(kUsage, options->output);
            options->onlyAsked = true;
            return kExitLinesShown;
        }
        if (IsOption(argument, "--version")) {
            WriteOutput(kVersion, options->output);
            options->onlyAsked = true;
            return kExitLinesShown;
        }
        if (IsOption(argument, "--wide")) {
            options->reading = TagReading::Wide;
            continue;
        }
        if (IsOption(argument, "--utf8")) continue;
        if (IsOption(argument, "--lang") || IsOption(argument, "--settings") ||
            IsOption(argument, "--track")) {
            if (!hasValue) {
                WriteError(*options, argument + " の後に値がない", argument + " needs a value");
                return kExitUsage;
            }
            const std::string& value = argv[++i];
            if (IsOption(argument, "--settings")) {
                options->settingsFile = value;
            } else if (IsOption(argument, "--track")) {
                AddFiles(value, true, options);
            } else if (!ParseLanguage(value, &options->language)) {
                WriteError(*options, "--lang の値 " + value + " は使えない（ja か en）",
                           "--lang takes ja or en, not " + value);
                return kExitUsage;
            }
        } else if (argument.compare(0, 2, "--") == 0) {
            WriteError(*options, "知らないオプション " + argument, "unknown option " + argument);
            return kExitUsage;
        } else {
            AddFiles(argument, false, options);
        }
    }
    if (options->arguments.empty()) {
        WriteOutput(kUsage, options->output);
        return kExitUsage;
    }
    return -1;
}

bool ReadSmallFile(const std::string& path, std::string* text) {
    std::vector<char> bytes;
    if (ReadLyricsCandidate(path, &bytes) != FileOutcome::Read ||
        bytes.size() > kMaxSettingsBytes)
        return false;
    text->assign(bytes.begin(), bytes.end());
    return true;
}

// The settings file named, else pomery_lyrics.cfg beside the tool, else the defaults;
// false when a file named cannot be read.
bool LoadLookupSettings(const Options& options, LookupSettings* settings) {
    SettingsRecord record = {};
    strcpy(record.LyricsPath, kDefaultLyricsPath);
    std::string path = options.settingsFile;
    if (path.empty()) path = ToolFolder() + "pomery_lyrics.cfg";
    std::string text;
    const bool read = ReadSmallFile(path, &text);
    if (!read && !options.settingsFile.empty()) {
        WriteError(options, "設定ファイル " + path + " を読めない", "cannot read the settings file " + path);
        return false;
    }
    SettingsTextRead entriesRead = {0, 0, false};
    // Without a file, a new install's: it reads time tags widely.
    record.WideTimeTags = 1;
    if (read) {
        entriesRead = ParseSettingsText(text.data(), text.size(), &record);
        settings->file = path;
    }
    settings->lyricsPath = record.LyricsPath;
    // As the plugin takes it: a folder of its own only when the file gave one.
    settings->lyricsPathIsAbsolute = ReadAbsoluteLyricsPath(record, entriesRead);
    settings->reading = record.WideTimeTags == 1 || options.reading == TagReading::Wide
                            ? TagReading::Wide
                            : TagReading::Strict;
    return true;
}

// The file as the plugin takes it: the encoding its choice gives, and the text its
// builder cuts; for the strict reading of a timed file, what the wide one would show.
// The file's name, in UTF-8, also gives its kind.
CheckedFile TakeFile(const std::string& displayName, std::vector<char> bytes, TagReading reading) {
    CheckedFile file;
    file.displayName = displayName;
    file.kind = LyricsKindOfName(displayName, &file.kindFromName);
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const bool isTextUnicode = SaysUtf16(bytes, &file.utf16TestIsStandIn);
    const bool timed = file.kind == LyricsKind::Timed;
    file.reading = reading;
    file.encoding = ChooseTextEncoding(data, bytes.size(), isTextUnicode, file.reading, Converter());
    file.hasByteOrderMark = file.encoding == TextEncoding::Utf8 && HasUtf8Mark(data, bytes.size());
    file.wideEncoding = file.encoding;
    if (timed && file.reading == TagReading::Strict)
        file.wideShown = CountWideTimedLines(bytes, isTextUnicode, Converter(), &file.wideEncoding);
    file.source = DecodeLyricsBytes(std::move(bytes), file.encoding);
    return file;
}

// Reports the lines of a file read whole; the note on the stand-in UTF-16 test is
// given once a run.
class Checker {
  public:
    explicit Checker(const Options& options)
        : language_(options.language), reading_(options.reading), lostInOutput_(LostIn(options.output)) {}

    int ReportLines(const std::string& displayName, std::vector<char> bytes, const std::string& timedTwin,
                    TagReading reading, std::string* report) {
        CheckedFile file = TakeFile(displayName, std::move(bytes), reading);
        file.timedTwinName = timedTwin;
        if (standInNoted_) file.utf16TestIsStandIn = false;
        standInNoted_ = standInNoted_ || file.utf16TestIsStandIn;
        return ExitStatusOf(ReportLyricsFile(file, language_, Converter(), lostInOutput_, report));
    }

    // A lyrics file named on the command line; a ".txt" with the ".lrc" of the same
    // name beside it is what the plugin never shows.
    int CheckFile(const std::string& path, std::string* report) {
        std::vector<char> bytes;
        const FileOutcome outcome = ReadLyricsCandidate(path, &bytes);
        if (outcome != FileOutcome::Read) {
            ReportFileFailure(path, outcome, language_, report);
            return ExitStatusOf(outcome);
        }
        std::string twin;
        bool fromName;
        if (LyricsKindOfName(path, &fromName) == LyricsKind::Plain) {
            const std::string timed = path.substr(0, path.size() - 3) + "lrc";
            std::vector<char> ignored;
            if (ReadLyricsCandidate(timed, &ignored) == FileOutcome::Read) twin = timed;
        }
        return ReportLines(path, std::move(bytes), twin, reading_, report);
    }

    // A track, looked up and read as the plugin does with the settings given.
    int CheckTrack(const std::string& trackPath, const LookupSettings& settings, std::string* report) {
        TrackLookup lookup;
        std::vector<char> bytes;
        LookUpTrack(trackPath, settings.lyricsPath, settings.lyricsPathIsAbsolute, &bytes, &lookup);
        ReportLookup(trackPath, settings.file, settings.lyricsPath, lookup, language_, Converter(),
                     report);
        if (lookup.used < 0) return CheckTrackTags(trackPath, settings.reading, lookup, report);
        return ReportLines(CandidateName(lookup.candidates[lookup.used]), std::move(bytes), "",
                           settings.reading, report);
    }

    // A track without a lyrics file: the lyrics the plugin takes from its own tags,
    // reported as a file's are; nothing more when the track's file cannot be opened.
    int CheckTrackTags(const std::string& trackPath, TagReading reading, const TrackLookup& lookup,
                       std::string* report) {
        std::vector<TagLyricsSource> sources;
        if (!ReadTrackTags(trackPath, &sources)) return ExitStatusOf(lookup);
        LyricsText lyrics;
        const int chosen = ChooseTagLyrics(sources, reading, &lyrics);
        const bool japanese = language_ == ReportLanguage::Japanese;
        if (chosen < 0) {
            *report += japanese ? "曲のタグ: 歌詞はない\n" : "the track's tags: no lyrics\n";
            return ExitStatusOf(lookup);
        }
        const TagLyricsSource& source = sources[chosen];
        const std::string name = (japanese ? "曲のタグ: " : "the track's tags: ") + TagSourceName(source);
        if (source.synced)
            return ExitStatusOf(ReportSyncedTagLyrics(name, lyrics, language_, Converter(), lostInOutput_, report));
        CheckedFile file;
        file.displayName = name;
        file.kind = lyrics.kind;
        file.reading = reading;
        file.source = ReadTagText(source, file.reading);
        file.encoding = file.source.encoding == ByteEncoding::Utf8       ? TextEncoding::Utf8
                        : file.source.encoding == ByteEncoding::Gbk      ? TextEncoding::Gbk
                        : file.source.encoding == ByteEncoding::ShiftJis ? TextEncoding::ShiftJis
                        : file.source.encoding == ByteEncoding::Western  ? TextEncoding::Western
                                                                         : TextEncoding::Ansi;
        return ExitStatusOf(ReportLyricsFile(file, language_, Converter(), lostInOutput_, report));
    }

  private:
    ReportLanguage language_;
    TagReading reading_;
    LostInOutput lostInOutput_;
    bool standInNoted_ = false;
};


// Checks what the command line names; returns the exit status.
int CheckArguments(const std::vector<std::string>& arguments, Options* options) {
    const int parsed = ParseArguments(arguments, options);
    if (parsed >= 0) return parsed;
    // A lyrics file is read as the settings say too: without a settings file, as a new
    // install reads it.
    LookupSettings settings;
    if (!LoadLookupSettings(*options, &settings)) return kExitUsage;
    options->reading = settings.reading;

    Checker checker(*options);
    int status = -1;
    for (const Argument& argument : options->arguments) {
        std::string report;
        const int result = argument.isTrack
                               ? checker.CheckTrack(FullTrackPath(argument.path), settings, &report)
                               : checker.CheckFile(argument.path, &report);
        if (status <= kExitLinesShown) status = result;
        WriteOutput(report, options->output);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    Options options;
    options.output = ChooseOutputForm(AsksForUtf8(arguments));
    const int status = CheckArguments(arguments, &options);
    if (!options.onlyAsked)
        WaitForKeyInOwnConsole(options.language == ReportLanguage::Japanese ? "\n何かキーを押すと閉じます。"
                                                                            : "\nPress a key to close.");
    return status;
}
