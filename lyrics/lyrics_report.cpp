/*
 * Writes the reports on lyrics in Japanese or English, whether they come from a file, a track's
 * lookup or a synchronised tag, and turns results into exit statuses. A Reporter appends lines to
 * the caller's string and keeps the counts on the way. For a file, the header lines come first;
 * then BuildLyricsText judges the text, and one of three walkers (strict, wide, or wide without a
 * timed line) goes through the verdicts in file order, stepping a pointer through their places in
 * the list. Warnings raise a count that the summary prints, so the summary has to follow the last
 * of them. Tables indexed by an enum's value must keep the enum's order.
 */
#include "lyrics_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "timed_line.h"
#include "wide_tags.h"

namespace {

// Both texts must hold the same conversions in the same order, since AppendMessage fills them by
// position. A % is taken for a conversion wherever it stands, so a text cannot hold a literal
// percent sign.
struct Message {
    const char* japanese;
    const char* english;
};

const char* In(ReportLanguage language, const Message& message) {
    return language == ReportLanguage::Japanese ? message.japanese : message.english;
}

// Why the tag rule drops a line, in the order of TimedLineVerdict (Accepted has none).
const Message kDropReasons[] = {
    {"", ""},
    {"空の行", "empty line"},
    {"タグの前に空白がある", "a blank before the tag"},
    {"先頭の文字が時刻タグの「[」ではない", "no time tag at the first byte"},
    {"時刻タグの「]」の前で行が終わる", "the line ends before the tag's closing ]"},
    {"数字の位置に数字以外の文字がある", "a letter or other character where a digit belongs"},
    {"分が1桁（2桁にする: [01:23.45]）", "one minute digit (write two: [01:23.45])"},
    {"分が3桁以上（分は2桁まで）", "three or more minute digits (minutes take two)"},
    {"秒が1桁（2桁にする: [01:05.00]）", "one second digit (write two: [01:05.00])"},
    {"秒が3桁以上（秒は2桁まで）", "three or more second digits (seconds take two)"},
    {"秒の後ろが1桁（2桁にする: [01:23.40]）", "one fraction digit (write two: [01:23.40])"},
    {"秒の後ろが3桁以上（2桁まで: [01:23.45]）",
     "three or more fraction digits (two at most: [01:23.45])"},
    {"区切りの文字が違う（「:」「.」「]」の位置）",
     "another character where \":\", \".\" or \"]\" belongs"},
};
// Checks the number of rows only. A verdict moved within the enum needs its row moved by hand, or
// lines are reported with another verdict's reason.
static_assert(sizeof kDropReasons / sizeof kDropReasons[0] ==
                  static_cast<size_t>(TimedLineVerdict::WrongSeparator) + 1,
              "one reason for each verdict");

const Message kEncodingAnsi = {"文字コード: シフトJIS（コードページ 932）またはASCII、そのまま読む",
                               "encoding: code page 932 (Shift_JIS) or ASCII, read as it is"};
// Where the system's code page is another than 932.
const Message kEncodingSystem = {"文字コード: システムのコードページ %zu またはASCII、そのまま読む",
                                 "encoding: the system's code page %zu or ASCII, read as it is"};
const Message kEncodingWestern = {"文字コード: システムのコードページ %zu（2バイトの文字なし）",
                                  "encoding: the system's code page %zu, without characters of two bytes"};
const Message kEncodingShiftJis = {"文字コード: シフトJIS（コードページ 932、日本語）",
                                   "encoding: Shift_JIS (code page 932, Japanese)"};
const Message kEncodingGbk = {"文字コード: GBK（コードページ 936、中国語）。コードページ 932 では読めない",
                              "encoding: GBK (code page 936, Chinese): not valid code page 932"};
const Message kEncodingUtf16 = {"文字コード: UTF-16 LE、Unicodeのまま表示",
                                "encoding: UTF-16 LE, shown in Unicode"};
const Message kEncodingUtf16BigEndian = {"文字コード: UTF-16 BE、Unicodeのまま表示",
                                         "encoding: UTF-16 BE, shown in Unicode"};
const Message kEncodingUtf8 = {"文字コード: UTF-8、Unicodeのまま表示",
                               "encoding: UTF-8, shown in Unicode"};
// Added to the UTF-8 line alone, see EncodingLine.
const Message kMarkDropped = {"（先頭のBOMは除く）", " (its byte-order mark dropped)"};
const Message kStandInNote = {
    "注意: LinuxではWindowsのUTF-16判定（IsTextUnicode）の代わりに簡単な判定を使った。"
    "UTF-16のBOMがないファイルは、Windowsでは別の判定になることがある",
    "note: on Linux a simple check stands in for the UTF-16 test of Windows (IsTextUnicode); "
    "for a file without a UTF-16 byte-order mark Windows may decide otherwise"};
const Message kKindTimed = {"読み方: 時刻つき歌詞（.lrc）。各行の先頭に時刻タグが要る",
                            "read as: timed lyrics (.lrc): each line needs a time tag at its first byte"};
const Message kKindPlain = {"読み方: 時刻なし歌詞（.txt）。全部の行をそのまま表示、ハイライトなし",
                            "read as: plain lyrics (.txt): every line shows as it is, none is highlighted"};
const Message kKindNotFromName = {
    "注意: プラグインが探すのは「曲名.lrc」と「曲名.txt」だけ。ここでは .lrc として調べた",
    "note: the plugin looks only for NAME.lrc and NAME.txt; checked here as .lrc"};
const Message kLine = {"%zu行目: ", "line %zu: "};
const Message kShownTimed = {"表示 %zu番 %s: ", "shown #%zu at %s: "};
const Message kShownPlain = {"表示 %zu番: ", "shown #%zu: "};
// Names a line of the file, counted from 1. kWithShown names a place in the list instead, for a
// synchronised tag, which is reported without file lines.
const Message kWithLine = {"（%zu行目と一緒に表示）", " (with line %zu)"};
const Message kWithShown = {"（%zu番と一緒に表示）", " (with #%zu)"};
const Message kDropped = {"表示しない（%s）: ", "dropped (%s): "};
const Message kWarning = {"警告: ", "warning: "};
const Message kBackwards = {
    "時刻が前の表示行（%s）より戻る。この行は前の行のすぐ後にハイライトされる",
    "the time goes back from the shown line before (%s): this line lights up right after it"};
// The 100 minutes are written into both texts, while the warning is given from kEndMarkerMs on; a
// change of that constant needs the texts changed too.
const Message kPastEndMarker = {
    "100分（100:00.00）以上の時刻。曲がこの時刻まで進んで初めてハイライトされ、後の行もすべてそれまで待つ",
    "a time of 100 minutes (100:00.00) or more: it lights up only when the track gets there, and "
    "every line after it waits until then"};
const Message kSecondTag = {
    "2つ目の時刻タグは文字として残る。この行は1つ目の時刻に1回だけ表示",
    "a second time tag stays in the text: the line shows once, at the first tag's time"};
const Message kNulByte = {"NULバイトで行が切れる。その前までしか表示されない",
                          "a NUL byte cuts this line: only the text before it shows"};
const Message kLoneCarriageReturn = {
    "改行がCRだけの箇所がある。そこで区切られた行は1行として読まれる",
    "carriage returns without line feeds: the lines they separate are read as this one line"};
// Carries its own line number, so PutDropped starts it with Begin; after BeginLine the number
// would stand there twice.
const Message kInformationTag = {"%zu行目: 情報タグ（曲名など）: 表示しない: ",
                                 "line %zu: information tag (title and such): not shown: "};
const Message kTimedTwin = {"注意: 同じ名前の %s があるので、プラグインはこの .txt ではなくそちらを使う",
                            "note: %s lies beside it: the plugin uses that file, not this .txt"};
const Message kSummary = {"結果: 表示 %zu行、表示しない %zu行、警告 %zu件",
                          "summary: %zu shown, %zu dropped, %zu warnings"};
// Only the English text differs from kSummary, for the singular with exactly one warning. The
// other pairs with One in their names work the same way.
const Message kSummaryOneWarning = {"結果: 表示 %zu行、表示しない %zu行、警告 %zu件",
                                    "summary: %zu shown, %zu dropped, %zu warning"};
const Message kKindWide = {
    "読み方: 時刻つき歌詞（.lrc）、時刻タグを広く読む（--wide）",
    "read as: timed lyrics (.lrc) with the wide reading of time tags (--wide)"};
// As the guides put it: a positive offset shows the lines earlier.
const Message kOffsetEarlier = {"オフセット: すべての時刻を %lld ミリ秒早める",
                                "offset: every time %lld ms earlier"};
const Message kOffsetLater = {"オフセット: すべての時刻を %lld ミリ秒遅らせる",
                              "offset: every time %lld ms later"};
// This and kNoWideTag fill the brackets of kDropped as a row of kDropReasons does. They belong to
// line fates that have no TimedLineVerdict to index the table with.
const Message kOffsetIgnored = {"最初のオフセットの行だけが効く", "only the first offset line counts"};
const Message kNoWideTag = {"行頭に時刻タグがない", "no time tag at the start"};
const Message kUntimedAsPlain = {
    "時刻タグのある行がないので、.txt と同じく全部の行をそのまま表示（情報タグの行は除く）、ハイライトなし",
    "no line has a time tag: every line shows as it is, as in a .txt, but for the information tags; "
    "none is highlighted"};
const Message kListCut = {
    "一覧に入るのは最初の %zu 行まで。残りの %zu 行は表示しない（最後の行「…」で示す）",
    "the list takes the first %zu lines only: the other %zu are not shown (a last line \"…\" says so)"};
// Where the user turns the wide reading on: the popup menu's item.
const Message kWideMore = {"右クリックのメニュー「時刻タグを広く読む」で、あと %zu 行表示されます",
                           "with 時刻タグを広く読む (read time tags widely) checked in the right-click "
                           "menu, %zu more lines would show"};
const Message kWideMoreOne = {"右クリックのメニュー「時刻タグを広く読む」で、あと %zu 行表示されます",
                              "with 時刻タグを広く読む (read time tags widely) checked in the right-click "
                              "menu, %zu more line would show"};
const Message kGbkInWide = {
    "ヒント: コードページ 932 では読めないが GBK（中国語）としては読めるバイトがある。右クリックのメニュー"
    "「時刻タグを広く読む」なら GBK として読む",
    "hint: the file holds bytes that are not valid code page 932 but are valid GBK (Chinese): with "
    "時刻タグを広く読む (read time tags widely) checked in the right-click menu they are read as GBK"};
const Message kLostInOutput = {
    "この出力（コードページ 932）に表せない文字が %zu 文字ある。「?」で示す（--utf8 なら UTF-8 で出力）",
    "%zu characters cannot show in this code page 932 output and print as ? (--utf8 prints UTF-8)"};
const Message kLostInOutputOne = {
    "この出力（コードページ 932）に表せない文字が %zu 文字ある。「?」で示す（--utf8 なら UTF-8 で出力）",
    "%zu character cannot show in this code page 932 output and prints as ? (--utf8 prints UTF-8)"};

// Why a file is not read, in the order of FileOutcome (Read and NotTried say what
// happened to a track's candidate instead).
const Message kOutcomes[] = {
    {"これを使う", "used"},
    {"ファイルがない", "no such file"},
    {"フォルダで、ファイルではない", "a folder, not a file"},
    {"64MiB（67108864バイト）を超えるので、プラグインは読まない（歌詞なしと同じ）",
     "over the plugin's size limit of 64 MiB (67108864 bytes): not read, as if there were no lyrics"},
    {"開けない（他のソフトが開いているか、読む権限がない）",
     "cannot be opened (another program holds it open, or it may not be read)"},
    {"パスが長すぎる（%zu文字。259文字まで）", "the path is too long (%zu characters; at most 259)"},
    {"試さない（.lrc を使う）", "not tried: the .lrc is used"},
};
// Guards the count, not the order: the outcome's value is the index, so a new outcome needs its
// row at the same position.
static_assert(sizeof kOutcomes / sizeof kOutcomes[0] == static_cast<size_t>(FileOutcome::NotTried) + 1,
              "one text for each outcome");
// 64 * 1024 * 1024 = 67108864. Both figures are typed into the TooLarge row above, so another
// limit stops the build here until the texts are changed.
static_assert(kMaxLyricsFileBytes == 67108864, "the texts name the size limit");

const Message kTrack = {"曲のファイル: %s", "track: %s"};
const Message kSettingsFile = {"設定: %s（歌詞フォルダ %s）", "settings: %s (lyrics folder %s)"};
const Message kDefaultSettings = {
    "設定: 最初の値（歌詞フォルダ %s）。プレーヤーの設定で調べるには --settings "
    "\"C:\\Program Files\\Player\\pomery_lyrics.cfg\" のように設定ファイルを渡す",
    "settings: the defaults (lyrics folder %s); to check with the player's settings, give its file: "
    "--settings \"C:\\Program Files\\Player\\pomery_lyrics.cfg\""};
const Message kTrackTooLong = {"曲のパスが長すぎる（%zu文字。259文字まで）: プラグインは歌詞を探さない",
                               "the track's path is too long (%zu characters; at most 259): the "
                               "plugin looks for no lyrics"};
const Message kUses = {"プラグインが使うファイル: %s", "the plugin uses: %s"};
const Message kUsesNone = {"この曲でプラグインが使う歌詞ファイルはない",
                           "the plugin finds no lyrics file for this track"};

// A value of a message, for its %zu, %lld or %s.
struct MessageValue {
    // The constructors are implicit so that a braced list can mix counts and texts. Another
    // integer type may convert equally well to size_t and long long and then does not compile,
    // hence casts such as size_t{ansiCodePage}.
    MessageValue(size_t count) : number(static_cast<long long>(count)) {}
    MessageValue(long long value) : number(value) {}
    // Keeps the pointer without copying the text, which must live until the message is appended. A
    // temporary such as TimeText(...).c_str() does, as it lasts to the end of the full expression
    // with the call.
    MessageValue(const char* value) : text(value) {}
    long long number = 0;
    const char* text = nullptr;
};

// Collects the digits from the lowest up and then writes them backwards: -120 gives '0', '2', '1'
// in the buffer, then "-" and "120" in the output. The 24 places are enough, as an unsigned 64-bit
// number has at most 20 digits.
void AppendNumber(long long value, std::string* out) {
    char digits[24];
    size_t count = 0;
    // The sign is turned in unsigned arithmetic, because negating the smallest long long would
    // overflow; here it gives 9223372036854775808.
    unsigned long long magnitude =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // In 32 bits once it fits: the i686 target divides 64 bits in a call.
    while (magnitude > UINT32_MAX) {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    // The test stands after the digit is stored, so zero still gives one digit, "0".
    for (uint32_t rest = static_cast<uint32_t>(magnitude);; rest /= 10) {
        digits[count++] = static_cast<char>('0' + rest % 10);
        if (rest < 10) break;
    }
    if (value < 0) out->push_back('-');
    while (count > 0) out->push_back(digits[--count]);
}

// The message with its values in the places of its conversions (%zu, %lld, %s, in
// order), appended to *out.
void AppendMessage(const char* format, std::initializer_list<MessageValue> values, std::string* out) {
    const MessageValue* value = values.begin();
    // Each round copies the text before a conversion, skips the length letters and lands on the
    // last letter: in "%lld" two letters are skipped and 'd' is found, in "%s" none. Only 's' is
    // told apart, and whatever else stands there takes the number. A %s must therefore meet a text
    // value, as a number's text pointer is null.
    while (const char* percent = strchr(format, '%')) {
        out->append(format, static_cast<size_t>(percent - format));
        const char* letter = percent + 1 + strspn(percent + 1, "zl");
        // A conversion without a value left puts nothing, and values left over at the end are
        // ignored. The texts in kOutcomes rely on the latter: they are all given a length, though
        // only the one for a too long path prints it.
        if (value != values.end()) {
            if (*letter == 's')
                out->append(value->text);
            else
                AppendNumber(value->number, out);
            ++value;
        }
        format = letter + 1;
    }
    out->append(format);
}

std::string Format(ReportLanguage language, const Message& message, std::initializer_list<MessageValue> values = {}) {
    std::string text;
    AppendMessage(In(language, message), values, &text);
    return text;
}

// Two digits at least, as %02d gives them.
void AppendTwoDigits(int32_t value, std::string* out) {
    // For zero and up: 5 gives "05", 123 stays "123". With a negative value the zero would land
    // before the sign ("0-5").
    if (value < 10) out->push_back('0');
    AppendNumber(value, out);
}

// A time as "mm:ss.xx", or with the wide reading's milliseconds "mm:ss.xxx".
void AppendTime(int32_t timeMs, bool milliseconds, std::string* out) {
    // Negative times go through snprintf, since AppendTwoDigits does not format them as %02d does.
    if (timeMs < 0) {
        char buffer[40];
        snprintf(buffer, sizeof buffer, milliseconds ? "%02d:%02d.%03d" : "%02d:%02d.%02d", timeMs / 60000,
                 timeMs / 1000 % 60, milliseconds ? timeMs % 1000 : timeMs / 10 % 100);
        out->append(buffer);
        return;
    }
    // Minutes are not wrapped into hours, so 6000000 ms gives "100:00.00". The rest is cut, not
    // rounded: 83459 ms is 1 minute, 83 % 60 = 23 seconds and 8345 % 100 = 45 hundredths,
    // "01:23.45".
    AppendTwoDigits(timeMs / 60000, out);
    out->push_back(':');
    AppendTwoDigits(timeMs / 1000 % 60, out);
    out->push_back('.');
    const int32_t fraction = milliseconds ? timeMs % 1000 : timeMs / 10 % 100;
    // Fills up to three digits together with AppendTwoDigits: a fraction of 5 becomes "0" and
    // "05", one of 45 becomes "0" and "45", and 405 needs nothing.
    if (milliseconds && fraction < 100) out->push_back('0');
    AppendTwoDigits(fraction, out);
}

// In hundredths, the form the strict reading's lines use, so that the time in a warning matches
// the one shown at the earlier line.
std::string TimeText(int32_t timeMs) {
    std::string text;
    AppendTime(timeMs, false, &text);
    return text;
}

// Line text for a terminal from `from` on: control bytes would move the cursor or end
// the output.
void MakeVisible(std::string* text, size_t from) {
    // Looks for the first CR or NUL and returns when there is none, so an ordinary line is neither
    // copied nor resized. From the first one on the tail is rebuilt: "a\rb" becomes "a<CR>b". Text
    // before `from` stays untouched, which lets callers pass a string that already holds a report.
    size_t at = from;
    while (at < text->size() && (*text)[at] != '\r' && (*text)[at] != '\0') ++at;
    if (at == text->size()) return;
    const std::string rest = text->substr(at);
    text->resize(at);
    for (char byte : rest) {
        if (byte == '\r') text->append("<CR>");
        else if (byte == '\0') text->append("<NUL>");
        else text->push_back(byte);
    }
}

// The length of the ASCII text at `text` up to its zero, when that is all it holds;
// else not found.
constexpr size_t kNotAscii = SIZE_MAX;
// Looks at `limit` bytes at most, and the zero must be among them, so the longest text accepted
// has limit - 1 characters. Bytes from 0x80 up end the loop by being negative; this test and the
// sign tests in Reporter count on char being signed.
size_t AsciiLength(const char* text, size_t limit) {
    size_t length = 0;
    while (length < limit && text[length] > 0) ++length;
    return length < limit && text[length] == '\0' ? length : kNotAscii;
}

bool EndsWithCaseless(const std::string& name, const char* suffix) {
    const size_t length = strlen(suffix);
    // Must come before the subtraction below, which would wrap for a name shorter than the suffix
    // and point outside it.
    if (name.size() < length) return false;
    return SameAsciiCaseless(name.data() + name.size() - length, suffix, length);
}

std::string EncodingLine(const CheckedFile& file, ReportLanguage language, uint32_t ansiCodePage) {
    constexpr uint32_t kJapaneseCodePage = 932;
    switch (file.encoding) {
        case TextEncoding::Ansi:
            // With code page 932 the fixed text names Shift_JIS; with another one the number goes
            // into the text.
            return ansiCodePage == kJapaneseCodePage ? In(language, kEncodingAnsi)
                                                     : Format(language, kEncodingSystem, {size_t{ansiCodePage}});
        case TextEncoding::ShiftJis: return In(language, kEncodingShiftJis);
        case TextEncoding::Western: return Format(language, kEncodingWestern, {size_t{ansiCodePage}});
        case TextEncoding::Gbk: return In(language, kEncodingGbk);
        case TextEncoding::Utf16: return In(language, kEncodingUtf16);
        case TextEncoding::Utf16BigEndian: return In(language, kEncodingUtf16BigEndian);
        case TextEncoding::Utf8: break;
    }
    // Only UTF-8 leaves the switch, because its line may still get the note on the byte-order
    // mark. An encoding added to the enum without a case would end up here too and be reported as
    // UTF-8.
    std::string line = In(language, kEncodingUtf8);
    if (file.hasByteOrderMark) line += In(language, kMarkDropped);
    return line;
}

// Puts the report's lines and counts the warnings. A line is appended in place, from
// its start (Begin) to its end (End), its texts converted in buffers kept from line to
// line, so that a large file's report does not allocate anew for each of its lines.
struct Reporter {
    // The first six members are initialised by position wherever a Reporter is made, so their
    // order matters. The converter is held by reference and *out belongs to the caller; both must
    // outlive the reporter.
    ReportLanguage language;
    const WideConverter& converter;
    // How AppendText reads source bytes. Text that is already UTF-16 goes through AppendUnits and
    // does not use it.
    ByteEncoding encoding;
    // Gives the number of characters in a UTF-8 text that the output cannot show. Null means that
    // nothing is counted, as in the lookup reports.
    LostInOutput lostInOutput;
    std::string* out;
    ReportCounts counts;
    // Summed over the whole report and told in a single warning near its end, not line by line.
    size_t lostCharacters = 0;
    // This buffer and the three after it are scratch space, and their contents last only until the
    // next call that fills them. AppendText overwrites `units` and AppendUnits overwrites `utf8`,
    // so neither may be given its own buffer as input.
    std::vector<char16_t> units = {};
    std::vector<WordMark> marks = {};
    std::vector<char> utf8 = {};
    std::string timeText = {};

    void Put(const std::string& line) {
        Begin();
        out->append(line);
        End();
    }
    void Begin() { out->append("  ", 2); }
    void BeginLine(size_t lineNumber) {
        Begin();
        Append(kLine, {lineNumber});
    }
    void End() { out->push_back('\n'); }
    // Writes in place without an indent or a line end, so it belongs between Begin and End.
    void Append(const Message& message, std::initializer_list<MessageValue> values = {}) {
        AppendMessage(In(language, message), values, out);
    }
    // Units as UTF-8 at the end of *to; what the output cannot show is counted (it shows
    // all of ASCII).
    void AppendUnits(const char16_t* text, size_t count, std::string* to) {
        utf8.clear();
        AppendUtf8(text, count, &utf8);
        const size_t from = to->size();
        to->append(utf8.data(), utf8.size());
        // The copy for lostInOutput is made only when some byte lies outside ASCII. It is taken
        // before MakeVisible, so the count is of the text itself.
        if (lostInOutput && std::any_of(utf8.begin(), utf8.end(), [](char byte) { return byte < 0; }))
            lostCharacters += lostInOutput(to->substr(from));
        MakeVisible(to, from);
    }
    // Bytes of the source text, as the list would show them, at the end of *to: ASCII
    // gives the same units in every encoding.
    void AppendText(const char* text, size_t size, std::string* to) {
        // ASCII skips the converter. An empty text takes this way too, as all_of holds for an
        // empty range, so the conversion below has at least one byte to work on.
        if (std::all_of(text, text + size, [](char byte) { return byte >= 0; })) {
            const size_t from = to->size();
            to->append(text, size);
            MakeVisible(to, from);
            return;
        }
        // One unit per byte is room enough: a single byte gives one unit, a double-byte character
        // one for two bytes, and a UTF-8 character of four bytes two. The converter is given no
        // capacity, so this size is the only bound. The second resize cuts the buffer to what was
        // written.
        units.resize(size);
        units.resize(converter.toUtf16(encoding, text, size, units.data()));
        AppendUnits(units.data(), units.size(), to);
    }
    // The list's line at `index`, as the hand-off gives it: an ASCII line within the
    // limit is its own UTF-8.
    void AppendShownLine(const LyricsText& lyrics, size_t index) {
        // AppendWordTimedLine reads the marks from this member and not from an argument, so they
        // must be this line's alone when it is called.
        marks.clear();
        if (ShownLineWords(lyrics, index, &marks) > 0) {
            AppendWordTimedLine(lyrics, index);
            return;
        }
        const char* line = lyrics.text.data() + lyrics.lineStarts[index];
        // The + 1 leaves room for the terminating zero, so an ASCII line of exactly
        // kMaxShownLineUnits characters still takes the short way. A longer one, or one with other
        // characters, goes through ShownLineUnits.
        const size_t ascii = AsciiLength(line, kMaxShownLineUnits + 1);
        if (ascii != kNotAscii) {
            const size_t from = out->size();
            out->append(line, ascii);
            MakeVisible(out, from);
            return;
        }
        const size_t count = ShownLineUnits(lyrics, converter, index, &units);
        AppendUnits(units.data(), count, out);
    }
    // The line with each word's time before it, "<mm:ss.xx>" (thousandths where the time
    // has them), so that a reader sees when each word lights.
    void AppendWordTimedLine(const LyricsText& lyrics, size_t index) {
        // Puts the text up to a mark, then the mark's time, and the remainder after the last one.
        // For "abcd" with marks at unit 0 (1000 ms) and unit 2 (1500 ms) the line reads
        // "<00:01.00>ab<00:01.50>cd". The marks must come in rising order of unit, as to - from is
        // unsigned and would wrap.
        const size_t count = ShownLineUnits(lyrics, converter, index, &units);
        size_t from = 0;
        for (const WordMark& mark : marks) {
            // A mark may lie behind the units that are shown; it is then held at the end, so its
            // time still appears while no unit past `count` is read.
            const size_t to = std::min<size_t>(mark.unit, count);
            AppendUnits(units.data() + from, to - from, out);
            from = to;
            out->push_back('<');
            // Thousandths only where hundredths would lose something: 1230 ms gives "00:01.23",
            // 1234 ms gives "00:01.234".
            AppendTime(mark.timeMs, mark.timeMs % 10 != 0, out);
            out->push_back('>');
        }
        AppendUnits(units.data() + from, count - from, out);
    }
    // For a text needed as a value inside a message. The lines of a file use AppendText directly
    // and save this string.
    std::string Text(const char* text, size_t size) {
        std::string shown;
        AppendText(text, size, &shown);
        return shown;
    }
    std::string Shown(const char16_t* text, size_t count) {
        std::string shown;
        AppendUnits(text, count, &shown);
        return shown;
    }
    // Writes a complete line at once, so it must come after the End of the line it speaks of;
    // called earlier, it would land in the middle of that line.
    void Warn(size_t lineNumber, const std::string& what) {
        BeginLine(lineNumber);
        Append(kWarning);
        out->append(what);
        End();
        ++counts.warnings;
    }
    // For what concerns the file as a whole, without a line number. It raises the same count as
    // Warn.
    void WarnAboutFile(const std::string& what) {
        Put(In(language, kWarning) + what);
        ++counts.warnings;
    }
};

bool HoldsByte(const char* text, size_t size, char byte) {
    return memchr(text, byte, size) != nullptr;
}

// A CR that is not the last byte of the line joins what follows it to this line.
bool HoldsLoneCarriageReturn(const char* line, size_t length) {
    // The last byte is left out because the CR of a CR LF ending stands there: "ab\r" is an
    // ordinary line, "a\rb" is not. The test for length > 1 also keeps length - 1 from wrapping on
    // an empty line.
    return length > 1 && HoldsByte(line, length - 1, '\r');
}

// Uses the strict rule and drops the time and the tag's length, as only the verdict matters here.
bool StartsWithTimeTag(const char* text, size_t size) {
    int32_t timeMs;
    size_t tagLength;
    return JudgeTimedLine(text, size, &timeMs, &tagLength) == TimedLineVerdict::Accepted;
}

}  // namespace

// Upper and lower case count alike, so "SONG.LRC" is timed. A name with neither ending is taken as
// timed with *fromName false, which makes the report say that the kind was assumed.
LyricsKind LyricsKindOfName(const std::string& name, bool* fromName) {
    *fromName = true;
    if (EndsWithCaseless(name, ".lrc")) return LyricsKind::Timed;
    if (EndsWithCaseless(name, ".txt")) return LyricsKind::Plain;
    *fromName = false;
    return LyricsKind::Timed;
}

namespace {

// A line that no list line comes from, with the reading's reason and its text.
void PutDropped(size_t lineNumber, const LineVerdict& verdict, const char* line, Reporter& report) {
    std::string* out = report.out;
    // An information tag has a message of its own without a reason in brackets, yet it adds to the
    // dropped count below like the others.
    if (verdict.fate == LineFate::InformationTag) {
        report.Begin();
        report.Append(kInformationTag, {lineNumber});
    } else {
        // The fates are tested in turn, and one not named here falls through to kNoWideTag. `why`
        // is read only for a rejected line, where it picks the row of kDropReasons.
        const Message& reason = verdict.fate == LineFate::Empty ? kDropReasons[static_cast<size_t>(TimedLineVerdict::EmptyLine)]
                                : verdict.fate == LineFate::Rejected ? kDropReasons[static_cast<size_t>(verdict.why)]
                                : verdict.fate == LineFate::LaterOffset ? kOffsetIgnored
                                                                        : kNoWideTag;
        report.BeginLine(lineNumber);
        report.Append(kDropped, {In(report.language, reason)});
    }
    report.AppendText(line, verdict.length, out);
    report.End();
    ++report.counts.dropped;
}

// "shown #k at TIME: " or, without a time, "shown #k: ".
void PutShownLabel(size_t place, const LyricsText& lyrics, bool milliseconds, Reporter& report) {
    // Asks for the kind the reading arrived at, which can be plain for an .lrc without a time tag;
    // such a text gets a label without a time. Places count from 0 inside and from 1 in the
    // report.
    if (lyrics.kind != LyricsKind::Timed) {
        report.Append(kShownPlain, {place + 1});
        return;
    }
    // The time is kept in the reporter's buffer, so the pointer handed to Append stays valid while
    // the message is written.
    report.timeText.clear();
    AppendTime(lyrics.times[place], milliseconds, &report.timeText);
    report.Append(kShownTimed, {place + 1, report.timeText.c_str()});
}

// For each list line, the first line of its group: itself unless it is a companion.
// One pass, however large a group.
std::vector<size_t> GroupFirstLines(const LyricsText& lyrics) {
    // Each line takes over the result of the line before it when their times are equal: times
    // 1000, 1000, 1000, 2000 give 0, 0, 0, 3. This needs equal times to stand side by side.
    // Without groupsEqualTimes each place is its own first, and no time is read.
    std::vector<size_t> firsts(lyrics.lineStarts.size());
    for (size_t place = 0; place < firsts.size(); ++place)
        firsts[place] = lyrics.groupsEqualTimes && place > 0 && lyrics.times[place - 1] == lyrics.times[place]
                            ? firsts[place - 1]
                            : place;
    return firsts;
}

// Where a companion says which line it is lit with: the file line of each list line.
struct CompanionNotes {
    // Both vectors are indexed by the place in the list. `lineOfPlace` holds line numbers of the
    // file, counted from 1.
    std::vector<size_t> groupFirsts;
    std::vector<size_t> lineOfPlace;
};

// "  line N: shown #k at TIME: text" for the list line at `place`; a companion says the
// file line it is lit with.
void PutShownLine(size_t lineNumber, size_t place, const LyricsText& lyrics, bool milliseconds, Reporter& report,
                  const CompanionNotes* notes = nullptr) {
    report.BeginLine(lineNumber);
    PutShownLabel(place, lyrics, milliseconds, report);
    report.AppendShownLine(lyrics, place);
    // The group's first line may stand later in the file than its companion, so lineOfPlace has to
    // be complete before the first line is put.
    if (notes && notes->groupFirsts[place] != place)
        report.Append(kWithLine, {notes->lineOfPlace[notes->groupFirsts[place]]});
    report.End();
}

// The strict reading, line by line in file order, as the reading judged each.
void ReportStrictLines(const CheckedFile& file, const LyricsText& lyrics, const LyricsVerdicts& verdicts,
                       Reporter& report) {
    const ReportLanguage language = report.language;
    const bool timed = lyrics.kind == LyricsKind::Timed;
    const char* data = file.source.bytes.data();
    // The verdicts hold one place for each shown line, in file order. The pointer moves on only at
    // shown lines and must do so at each of them.
    const uint32_t* places = verdicts.places.data();
    size_t lineNumber = 0;
    bool hasPreviousTime = false;
    int32_t previousTime = 0;
    for (const LineVerdict& verdict : verdicts.lines) {
        ++lineNumber;
        const char* line = data + verdict.start;
        const size_t length = verdict.length;
        if (verdict.fate != LineFate::Shown) {
            // The lone CR is checked for a dropped line as well, since the text joined to it is
            // lost along with it.
            PutDropped(lineNumber, verdict, line, report);
            if (HoldsLoneCarriageReturn(line, length))
                report.Warn(lineNumber, In(language, kLoneCarriageReturn));
            continue;
        }
        // Taken and stepped before the bounds test: a line cut from the list has its entry too,
        // and skipping the step would give later lines the wrong places.
        const size_t shown = *places++;
        // Past the list's bounds: counted for the whole file.
        if (shown >= lyrics.lineStarts.size()) continue;
        PutShownLine(lineNumber, shown, lyrics, false, report);
        if (timed) {
            const int32_t time = lyrics.times[shown];
            // Compares with the shown line just before, not with the latest time so far: of 10 s,
            // 5 s and 7 s only the second is warned about. Equal times pass, and dropped lines do
            // not count as the line before.
            if (hasPreviousTime && time < previousTime)
                report.Warn(lineNumber, Format(language, kBackwards, {TimeText(previousTime).c_str()}));
            if (time >= kEndMarkerMs) report.Warn(lineNumber, In(language, kPastEndMarker));
            // Relies on the strict reading keeping the source's offsets in lyrics.text, where a
            // shown line starts right behind its tag. With the line at 100 and its text at 110,
            // the tag [01:23.45] takes 10 bytes.
            const size_t tagLength = lyrics.lineStarts[shown] - verdict.start;
            // The text behind the first tag is judged as if it were a line of its own, so
            // "[00:10.00][00:20.00]la" is accepted a second time and gets the warning.
            if (StartsWithTimeTag(line + tagLength, length - tagLength))
                report.Warn(lineNumber, In(language, kSecondTag));
            hasPreviousTime = true;
            previousTime = time;
        }
        if (HoldsByte(line, length, '\0')) report.Warn(lineNumber, In(language, kNulByte));
        if (HoldsLoneCarriageReturn(line, length))
            report.Warn(lineNumber, In(language, kLoneCarriageReturn));
    }
    // Taken from the list and not counted in the loop, so lines past the list's bounds are left
    // out. ReportLyricsFile adds those to the dropped ones.
    report.counts.shown = lyrics.lineStarts.size();
}

// The wide reading, line by line in file order; each shown line carries its places in
// the list, which is in the order of the times.
void ReportWideLines(const CheckedFile& file, const LyricsText& lyrics, const LyricsVerdicts& verdicts,
                     Reporter& report) {
    const ReportLanguage language = report.language;
    const char* data = file.source.bytes.data();
    CompanionNotes notes = {GroupFirstLines(lyrics), std::vector<size_t>(lyrics.lineStarts.size())};
    const uint32_t* places = verdicts.places.data();
    size_t lineNumber = 0;
    // First pass: notes the file line of each place. It has to step through the places exactly as
    // the second pass does, placeCount entries for a shown line and none for the others.
    for (const LineVerdict& verdict : verdicts.lines) {
        ++lineNumber;
        for (uint32_t entry = 0; verdict.fate == LineFate::Shown && entry < verdict.placeCount; ++entry, ++places)
            if (*places < notes.lineOfPlace.size()) notes.lineOfPlace[*places] = lineNumber;
    }
    // Starts over for the second pass, which writes the report with the notes complete.
    places = verdicts.places.data();
    lineNumber = 0;
    for (const LineVerdict& verdict : verdicts.lines) {
        ++lineNumber;
        const char* line = data + verdict.start;
        // The offset that counts is neither shown nor dropped: it gets a line of its own and
        // changes no count. An offset line after it has the fate LaterOffset and goes to
        // PutDropped.
        if (verdict.fate == LineFate::Offset) {
            const long long offset = verdicts.offsetMs;
            report.BeginLine(lineNumber);
            // The sign moves into the wording, so the number printed is not negative: 500 reads as
            // 500 ms earlier, -300 as 300 ms later.
            if (offset >= 0)
                report.Append(kOffsetEarlier, {offset});
            else
                report.Append(kOffsetLater, {-offset});
            report.End();
            continue;
        }
        if (verdict.fate != LineFate::Shown) {
            PutDropped(lineNumber, verdict, line, report);
            continue;
        }
        for (uint32_t entry = 0; entry < verdict.placeCount; ++entry) {
            // A file line is reported once for each of its places, so one with two times appears
            // twice under the same line number. Entries past the list's bounds are stepped over
            // but still consumed.
            const size_t place = *places++;
            if (place >= lyrics.lineStarts.size()) continue;
            PutShownLine(lineNumber, place, lyrics, true, report, &notes);
            // There is no warning for a time that goes back, as the list is sorted by time
            // whatever the order in the file.
            if (lyrics.times[place] >= kEndMarkerMs) report.Warn(lineNumber, In(language, kPastEndMarker));
        }
        // Outside the loop over the places, so a line shown at several times is warned about once.
        if (HoldsByte(line, verdict.length, '\0')) report.Warn(lineNumber, In(language, kNulByte));
    }
    report.counts.shown = lyrics.lineStarts.size();
}

// The wide reading of a file without a timed line, which shows as plain text.
void ReportUntimedWideLines(const CheckedFile& file, const LyricsText& lyrics, const LyricsVerdicts& verdicts,
                            Reporter& report) {
    const ReportLanguage language = report.language;
    report.Put(In(language, kUntimedAsPlain));
    const char* data = file.source.bytes.data();
    const uint32_t* places = verdicts.places.data();
    size_t lineNumber = 0;
    for (const LineVerdict& verdict : verdicts.lines) {
        ++lineNumber;
        const char* line = data + verdict.start;
        if (verdict.fate != LineFate::Shown) {
            PutDropped(lineNumber, verdict, line, report);
            continue;
        }
        // Without times a line has a single place, so the pointer moves by one, as in the strict
        // reading.
        const size_t shown = *places++;
        if (shown >= lyrics.lineStarts.size()) continue;
        PutShownLine(lineNumber, shown, lyrics, false, report);
        if (HoldsByte(line, verdict.length, '\0')) report.Warn(lineNumber, In(language, kNulByte));
    }
    report.counts.shown = lyrics.lineStarts.size();
}

}  // namespace

ReportCounts ReportLyricsFile(const CheckedFile& file, ReportLanguage language,
                              const WideConverter& converter, LostInOutput lostInOutput,
                              std::string* out) {
    Reporter report{language, converter, file.source.encoding, lostInOutput, out, {}};
    *out += file.displayName + "\n";
    report.Put(EncodingLine(file, language, converter.ansiCodePage));
    // The hint is for a file that the reading in use does not take as GBK but the wide one would;
    // where it is read as GBK already, the encoding line says so.
    if (file.encoding != TextEncoding::Gbk && file.wideEncoding == TextEncoding::Gbk)
        report.Put(In(language, kGbkInWide));
    if (file.utf16TestIsStandIn) report.Put(In(language, kStandInNote));
    const bool timed = file.kind == LyricsKind::Timed;
    // The reading of tags matters for timed files only; for a .txt the setting is passed over.
    const bool wide = timed && file.reading == TagReading::Wide;
    report.Put(In(language, wide ? kKindWide : timed ? kKindTimed : kKindPlain));
    if (!file.kindFromName) report.Put(In(language, kKindNotFromName));
    if (!file.timedTwinName.empty())
        report.Put(Format(language, kTimedTwin, {file.timedTwinName.c_str()}));

    LyricsText lyrics;
    LyricsVerdicts verdicts;
    // The verdicts come from the same call that builds the list, so the report tells what the
    // reading decided and does not judge the lines again. It also settles lyrics.kind, which the
    // choice below needs.
    BuildLyricsText(file.kind, file.reading, file.source, &lyrics, &verdicts);
    if (wide && lyrics.kind == LyricsKind::Plain)
        ReportUntimedWideLines(file, lyrics, verdicts, report);
    else if (wide)
        ReportWideLines(file, lyrics, verdicts, report);
    else
        ReportStrictLines(file, lyrics, verdicts, report);
    // The walkers pass over lines beyond the list's bounds without a word; here they enter the
    // dropped count and are told in one warning.
    if (lyrics.cutLines > 0) {
        report.counts.dropped += lyrics.cutLines;
        report.WarnAboutFile(Format(language, kListCut, {lyrics.lineStarts.size(), lyrics.cutLines}));
    }
    // Must follow the last shown line, when the count of lost characters is complete, and precede
    // the summary, which prints the number of warnings.
    if (report.lostCharacters > 0)
        report.WarnAboutFile(Format(language, report.lostCharacters == 1 ? kLostInOutputOne : kLostInOutput, {report.lostCharacters}));
    report.Put(Format(language, report.counts.warnings == 1 ? kSummaryOneWarning : kSummary, {report.counts.shown, report.counts.dropped, report.counts.warnings}));
    // A hint and no warning, so it may stand after the summary. With 9 lines shown and wideShown
    // at 12 it offers 3 more; when the wide reading would show no more than this one, nothing is
    // put.
    if (timed && !wide && file.wideShown > report.counts.shown) {
        const size_t more = file.wideShown - report.counts.shown;
        report.Put(Format(language, more == 1 ? kWideMoreOne : kWideMore, {more}));
    }
    return report.counts;
}

// The length of the name is passed for every outcome, but only the text for a too long path has a
// place for it.
void ReportFileFailure(const std::string& displayName, FileOutcome outcome, ReportLanguage language,
                       std::string* out) {
    *out += displayName + "\n  " +
            Format(language, kOutcomes[static_cast<size_t>(outcome)], {displayName.size()}) + "\n";
}

namespace {

// The candidates are shown through `shown`: ANSI ones as the list would show them,
// UTF-16 ones as they are.
// The track is given as shown (UTF-8) and with its length in the lookup's units.
template <class Char, class Shown>
void ReportAnyLookup(const std::string& trackShown, size_t trackLength, const std::string& settingsFile,
                     const std::string& lyricsPath, const BasicLyricsLookup<Char>& lookup,
                     ReportLanguage language, Reporter* report, Shown shown, std::string* out) {
    // The lyrics folder is read as ANSI bytes for both kinds of lookup, since both callers make
    // their Reporter with ByteEncoding::Ansi.
    const std::string folder = report->Text(lyricsPath.data(), lyricsPath.size());
    *out += Format(language, kTrack, {trackShown.c_str()}) + "\n";
    if (settingsFile.empty())
        report->Put(Format(language, kDefaultSettings, {folder.c_str()}));
    else
        report->Put(Format(language, kSettingsFile, {settingsFile.c_str(), folder.c_str()}));
    // Without a fitting track path there are no candidates to tell of, so the report ends here.
    if (!lookup.trackPathFits) {
        report->Put(Format(language, kTrackTooLong, {trackLength}));
        return;
    }
    // Index 0 is the .lrc and 1 the .txt, the order in which they are tried; `used` below is the
    // same index.
    for (int index = 0; index < 2; ++index) {
        const std::basic_string<Char>& candidate = lookup.candidates[index];
        const Message& outcome = kOutcomes[static_cast<size_t>(lookup.outcomes[index])];
        // The candidate is kept in full even when it is too long, so its size is the true length
        // that the text for PathTooLong prints.
        report->Put(shown(candidate) + ": " + Format(language, outcome, {candidate.size()}));
    }
    if (lookup.used < 0)
        report->Put(In(language, kUsesNone));
    else
        report->Put(Format(language, kUses, {shown(lookup.candidates[lookup.used]).c_str()}));
}

}  // namespace

void ReportLookup(const std::string& trackPath, const std::string& settingsFile,
                  const std::string& lyricsPath, const LyricsLookup& lookup,
                  ReportLanguage language, const WideConverter& converter, std::string* out) {
    Reporter report{language, converter, ByteEncoding::Ansi, nullptr, out, {}};
    // For an ANSI path the length in bytes is also the length in the lookup's units, so
    // trackPath.size() serves as it is.
    auto shown = [&report](const std::string& ansi) { return report.Text(ansi.data(), ansi.size()); };
    ReportAnyLookup(shown(trackPath), trackPath.size(), settingsFile, lyricsPath, lookup, language, &report,
                    shown, out);
}

void ReportLookup(const std::string& trackPath, const std::string& settingsFile,
                  const std::string& lyricsPath, const WideLyricsLookup& lookup,
                  ReportLanguage language, const WideConverter& converter, std::string* out) {
    Reporter report{language, converter, ByteEncoding::Ansi, nullptr, out, {}};
    auto shown = [&report](const std::u16string& units) { return report.Shown(units.data(), units.size()); };
    // The track path is UTF-8 here, while the limit counts UTF-16 units, so it is converted only
    // to learn its length: a character of three bytes followed by ".mp3" is 7 bytes but 5 units.
    // One unit per byte is room enough.
    std::vector<char16_t> units(trackPath.size());
    // An empty path skips the call, as an empty vector's data() may be null.
    const size_t trackLength =
        trackPath.empty() ? 0 : converter.toUtf16(ByteEncoding::Utf8, trackPath.data(), trackPath.size(), units.data());
    ReportAnyLookup(trackPath, trackLength, settingsFile, lyricsPath, lookup, language, &report, shown, out);
}

// A bare conversion, without the <CR> and <NUL> that Reporter puts into shown text.
std::string ShownUtf16(const std::u16string& units) {
    std::vector<char> utf8;
    AppendUtf8(units.data(), units.size(), &utf8);
    return std::string(utf8.begin(), utf8.end());
}

// Warnings and dropped lines do not matter: one shown line is enough for success.
int ExitStatusOf(const ReportCounts& counts) {
    return counts.shown > 0 ? kExitLinesShown : kExitNoLineShown;
}

int ExitStatusOf(FileOutcome outcome) {
    // Without a default, so that a compiler can point out an outcome that has no case. A value
    // outside the enum reaches the return at the end.
    switch (outcome) {
        case FileOutcome::Read:
        case FileOutcome::NotTried: return kExitLinesShown;
        case FileOutcome::Missing: return 3;
        case FileOutcome::Folder: return 4;
        case FileOutcome::TooLarge: return 5;
        case FileOutcome::CannotOpen: return 6;
        case FileOutcome::PathTooLong: return 7;
    }
    return kExitUsage;
}

namespace {

// Tells why no file was used. The first outcome other than Missing, NotTried or Read decides, in
// the order .lrc, .txt: {Missing, TooLarge} gives 5, {Missing, Missing} gives 3. A file that was
// read is passed over, so {Read, NotTried} gives 3 as well and the result says nothing of a lookup
// that found one.
int ExitStatusOfOutcomes(const FileOutcome (&outcomes)[2]) {
    for (FileOutcome outcome : outcomes)
        if (outcome != FileOutcome::Missing && outcome != FileOutcome::NotTried &&
            outcome != FileOutcome::Read)
            return ExitStatusOf(outcome);
    return ExitStatusOf(FileOutcome::Missing);
}

}  // namespace

int ExitStatusOf(const LyricsLookup& lookup) { return ExitStatusOfOutcomes(lookup.outcomes); }
int ExitStatusOf(const WideLyricsLookup& lookup) { return ExitStatusOfOutcomes(lookup.outcomes); }

// Takes exactly "ja" or "en" in lower case. On false *language keeps the value the caller gave it.
bool ParseLanguage(const std::string& value, ReportLanguage* language) {
    if (value == "ja") *language = ReportLanguage::Japanese;
    else if (value == "en") *language = ReportLanguage::English;
    else return false;
    return true;
}

ReportLanguage LanguageOfLocale(const std::string& locale) {
    // Japanese is also the answer where the locale names no language: empty, "C", "POSIX" or
    // "C.UTF-8". "ja_JP.UTF-8" matches by its first two letters, while "en_US.UTF-8" falls through
    // to English.
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.compare(0, 2, "ja") == 0 ||
        locale.compare(0, 2, "C.") == 0)
        return ReportLanguage::Japanese;
    return ReportLanguage::English;
}

namespace {

const Message kKindSynced = {"読み方: 時刻つきフレーム（SYLT）。各行がその時刻に表示される",
                             "read as: a synchronised frame (SYLT): each line shows at its own time"};

}  // namespace

// Goes through the list itself, as there are no file lines and no verdicts here. Nothing is
// counted as dropped, and lost characters are the one thing that can warn.
ReportCounts ReportSyncedTagLyrics(const std::string& displayName, const LyricsText& lyrics,
                                   ReportLanguage language, const WideConverter& converter,
                                   LostInOutput lostInOutput, std::string* out) {
    Reporter report{language, converter, lyrics.encoding, lostInOutput, out, {}};
    *out += displayName + "\n";
    report.Put(In(language, kKindSynced));
    const std::vector<size_t> groupFirsts = GroupFirstLines(lyrics);
    for (size_t shown = 0; shown < lyrics.lineStarts.size(); ++shown) {
        report.Begin();
        PutShownLabel(shown, lyrics, true, report);
        report.AppendShownLine(lyrics, shown);
        // A companion refers to its group's first line by its number in the list: of two lines at
        // 5000 ms at the start, the second ends with "(with #1)".
        if (groupFirsts[shown] != shown) report.Append(kWithShown, {groupFirsts[shown] + 1});
        report.End();
    }
    report.counts.shown = lyrics.lineStarts.size();
    if (report.lostCharacters > 0)
        report.WarnAboutFile(Format(language, kLostInOutput, {report.lostCharacters}));
    report.Put(Format(language, report.counts.warnings == 1 ? kSummaryOneWarning : kSummary, {report.counts.shown, report.counts.dropped, report.counts.warnings}));
    return report.counts;
}
