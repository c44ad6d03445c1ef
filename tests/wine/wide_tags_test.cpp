// The forms of real lyrics files through the real DLL, read strictly and with
// WideTimeTags at 1: what the Unicode list shows and when each line lights up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_folder.h"
#include "../support/named_cases.h"

namespace {

using test_support::operator<<;

using WideLines = std::vector<std::wstring>;
using Times = std::vector<int32_t>;

constexpr uint32_t kStream = 9;
constexpr UINT kGbkCodePage = 936;

// The first call measures and the second fills. The length is passed explicitly, so no terminating
// NUL is counted or written.
std::string Encode(UINT codePage, const std::wstring& text) {
    const int units = static_cast<int>(text.size());
    int size = WideCharToMultiByte(codePage, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    std::string bytes(size, '\0');
    WideCharToMultiByte(codePage, 0, text.data(), units, &bytes[0], size, nullptr, nullptr);
    return bytes;
}

// With flags of 0, bytes that are invalid in the code page do not make the call fail. This is how
// the tests work out what GBK text looks like when it is read as code page 932.
std::wstring Decode(UINT codePage, const std::string& bytes) {
    const int size = static_cast<int>(bytes.size());
    int units = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    std::wstring text(units, L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), size, &text[0], units);
    return text;
}

// MB_ERR_INVALID_CHARS makes the call return 0 at the first invalid sequence. Empty input gives 0
// as well and so counts as not valid.
bool IsValidIn(UINT codePage, const std::string& bytes) {
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                               static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

// Starts with the byte-order mark and then writes each 16-bit unit in the chosen order: U+4E00
// becomes 00 4E in little endian and 4E 00 in big endian.
std::string Utf16(const std::wstring& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        // The braces build a string of exactly two characters, so the zero byte of an ASCII letter
        // is kept; a C string would end at it.
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

enum class Form { Cp932, Utf8, Utf16LittleEndian, Utf16BigEndian, Gbk };

// Only the UTF-16 forms get a byte-order mark here. A UTF-8 row that needs one has U+FEFF in its
// own text.
std::string FileBytes(Form form, const std::wstring& text) {
    switch (form) {
    case Form::Cp932: return Encode(932, text);
    case Form::Utf8: return WideToUtf8(text);
    case Form::Utf16LittleEndian: return Utf16(text, false);
    case Form::Utf16BigEndian: return Utf16(text, true);
    case Form::Gbk: return Encode(kGbkCodePage, text);
    }
    return "";
}

// What one reading should give. The times belong to the lines by index, and an empty list of times
// stands for lyrics without time tags.
struct Reading {
    WideLines lines;
    Times times;  // rising, at least 2 ms apart
};

// Both readings are expected from the same file. The name is Song.lrc unless a row says otherwise;
// the track is Song.mp3 in each case, so a row with Song.txt changes only the kind of lyrics file.
struct FormCase {
    const char* name;
    Form form;
    std::wstring file;
    Reading strict, wide;
    const char* fileName = "Song.lrc";
};

// Just before each line's time the line before stays lit; at it, the line lights up.
// Without times no line ever lights up.
void ExpectHighlightAtEachTime(const PluginSession& session, const Times& times) {
    std::vector<Report> reports;
    // A single report one minute in is enough: with tags, the lines of these files would have been
    // reached by then.
    if (times.empty()) reports.push_back({60000, -1});
    for (size_t i = 0; i < times.size(); ++i) {
        reports.push_back({times[i] - 1, static_cast<int>(i) - 1});
        reports.push_back({times[i], static_cast<int>(i)});
    }
    ExpectReports(session, kStream, reports);
}

class TagForms : public ::testing::TestWithParam<FormCase> {};

// Writes the file once and reads it with two sessions, strict and then wide. The setting is given
// at the start, so each reading needs a plugin started anew.
TEST_P(TagForms, ShowEveryCharacterAndLightUpAtTheirTimes) {
    RUN_IN_FRESH_HOST_FOLDER();
    const FormCase& c = GetParam();
    const std::string bytes = FileBytes(c.form, c.file);
    // Bytes that were also valid in code page 932 could rightly be read as Japanese, and the row
    // would no longer show that the wide reading recognises GBK.
    if (c.form == Form::Gbk) {
        ASSERT_FALSE(IsValidIn(932, bytes)) << "the GBK fixture must not be valid code page 932";
        ASSERT_TRUE(IsValidIn(kGbkCodePage, bytes));
    }
    WriteMusicFile(c.fileName, bytes);
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide reading" : "strict reading");
        const Reading& expected = wide ? c.wide : c.strict;
        // For the strict reading the setting keeps its default; only the wide one sets it.
        SettingsText settings;
        if (wide) settings.wideTimeTags = "1";
        PluginSession session;
        ASSERT_TRUE(StartPluginWithSettings(settings, &session));
        const std::string track = TrackPath("Song.mp3");
        ASSERT_EQ(0, HostTrackOpen(session.plugin, kStream, track.c_str()));
        // Compared as wide strings, because Hangul and some of the simplified Chinese characters
        // do not exist in code page 932.
        EXPECT_EQ(expected.lines, ListLinesW(session.window));
        ExpectHighlightAtEachTime(session, expected.times);
        StopPlugin(&session);
    }
}

// 桜の歌 三桁の行 一桁ソ 表示; 한국어 노래 (Hangul) 副歌 简体中文 (simplified Chinese); 一行目
// 二行目 三行目 with the ideographic space U+3000; ベータ ガンマ한; 你好中国 风雨 朋友 in GBK.
const std::wstring kGbkFirst = L"\u4F60\u597D\u4E2D\u56FD", kGbkThird = L"\u670B\u53CB";

// The strict reading wants a tag like [00:01.00] at the very start of a line and drops other
// lines; after the first tag, further ones are text. The wide reading takes [00:02.500] as 2500,
// [0:03.5] as 3500 and [00:04.123456] as 4123. It repeats a line for each of its tags in order of
// time, so [00:02.00][00:04.00] lands on both sides of 3000. An offset of +500 makes lines come
// earlier, 1000 becoming 500, and only the wide reading applies it.
INSTANTIATE_TEST_SUITE_P(
    Files, TagForms,
    ::testing::Values(
        FormCase{"JapaneseCp932ThreeAndOneFractionDigits", Form::Cp932,
                 L"[00:01.00]\u685C\u306E\u6B4C\r\n[00:02.500]\u4E09\u6841\u306E\u884C\r\n"
                 L"[0:03.5]\u4E00\u6841\u30BD\r\n[00:04.00]\u8868\u793A\r\n",
                 {{L"\u685C\u306E\u6B4C", L"\u8868\u793A"}, {1000, 4000}},
                 {{L"\u685C\u306E\u6B4C", L"\u4E09\u6841\u306E\u884C", L"\u4E00\u6841\u30BD",
                   L"\u8868\u793A"},
                  {1000, 2500, 3500, 4000}}},
        FormCase{"Utf8HangulChineseRepeatedTagsAndWordTiming", Form::Utf8,
                 L"[00:01.00]\uD55C\uAD6D\uC5B4 \uB178\uB798\n"
                 L"[00:02.00][00:04.00]\u526F\u6B4C \u7B80\u4F53\u4E2D\u6587\n"
                 L"[00:03.000]<00:03.10>\uB178<00:03.50>\uB798\n",
                 {{L"\uD55C\uAD6D\uC5B4 \uB178\uB798", L"[00:04.00]\u526F\u6B4C \u7B80\u4F53\u4E2D\u6587"},
                  {1000, 2000}},
                 {{L"\uD55C\uAD6D\uC5B4 \uB178\uB798", L"\u526F\u6B4C \u7B80\u4F53\u4E2D\u6587",
                   L"\uB178\uB798", L"\u526F\u6B4C \u7B80\u4F53\u4E2D\u6587"},
                  {1000, 2000, 3000, 4000}}},
        FormCase{"Utf16LittleEndianLoneCrAndIdeographicSpace", Form::Utf16LittleEndian,
                 L"[00:01.00]\u4E00\u884C\u76EE\r[00:02.00]\u4E8C\u884C\u76EE\r\n"
                 L"\u3000[00:03.00]\u4E09\u884C\u76EE\r\n",
                 {{L"\u4E00\u884C\u76EE\r[00:02.00]\u4E8C\u884C\u76EE"}, {1000}},
                 {{L"\u4E00\u884C\u76EE", L"\u4E8C\u884C\u76EE", L"\u4E09\u884C\u76EE"},
                  {1000, 2000, 3000}}},
        FormCase{"Utf16BigEndianWithAnOffset", Form::Utf16BigEndian,
                 L"[offset:+500]\r\n[00:01.00]\u30D9\u30FC\u30BF\r\n[00:02.00]\u30AC\u30F3\u30DE\uD55C\r\n",
                 {{L"\u30D9\u30FC\u30BF", L"\u30AC\u30F3\u30DE\uD55C"}, {1000, 2000}},
                 {{L"\u30D9\u30FC\u30BF", L"\u30AC\u30F3\u30DE\uD55C"}, {500, 1500}}},
        FormCase{"GbkReadAsCodePage932StrictlyAndAsGbkWide", Form::Gbk,
                 L"[00:01.00]" + kGbkFirst + L"\r\n\u3000[00:02.00]\u98CE\u96E8\r\n[00:03.00]" +
                     kGbkThird + L"\r\n",
                 {{Decode(932, Encode(kGbkCodePage, kGbkFirst)), Decode(932, Encode(kGbkCodePage, kGbkThird))},
                  {1000, 3000}},
                 {{kGbkFirst, L"\u98CE\u96E8", kGbkThird}, {1000, 2000, 3000}}},
        // The wide reading's second round. 一行目 二行目 三行目 after byte-order marks; 桜 歌 一 表示 終
        // in doubled brackets, with a blank before the closing one, one second digit, six
        // fraction digits; スーパー with time marks, and ー (81 5B: its trail byte is "[")
        // before what would be one; 桜 歌手 一行目 二行目 without time tags; 你好中国 风雨 in a GBK
        // .txt.
        FormCase{"Utf8ByteOrderMarksStartingLines", Form::Utf8,
                 L"[ti:x]\n\uFEFF[00:01.00]\u4E00\u884C\u76EE\n \uFEFF[00:02.00]\u4E8C\u884C\u76EE\n"
                 L"[00:03.00]\u4E09\u884C\u76EE\n",
                 {{L"\u4E09\u884C\u76EE"}, {3000}},
                 {{L"\u4E00\u884C\u76EE", L"\u4E8C\u884C\u76EE", L"\u4E09\u884C\u76EE"}, {1000, 2000, 3000}}},
        FormCase{"Utf16ByteOrderMarkStartingALine", Form::Utf16LittleEndian,
                 L"[00:01.00]\u4E00\u884C\u76EE\r\n\uFEFF[00:02.00]\u4E8C\u884C\u76EE\r\n",
                 {{L"\u4E00\u884C\u76EE"}, {1000}},
                 {{L"\u4E00\u884C\u76EE", L"\u4E8C\u884C\u76EE"}, {1000, 2000}}},
        FormCase{"Cp932DoubledBracketsBlanksAndShortSeconds", Form::Cp932,
                 L"[[00:01.00]]\u685C\r\n[00:02.00 ]\u6B4C\r\n[00:3.5]\u4E00\r\n[00:04.123456]\u8868\u793A\r\n"
                 L"[00:05.00]\u7D42\r\n",
                 {{L"\u7D42"}, {5000}},
                 {{L"\u685C", L"\u6B4C", L"\u4E00", L"\u8868\u793A", L"\u7D42"}, {1000, 2000, 3500, 4123, 5000}}},
        FormCase{"Cp932TimeMarksInTheText", Form::Cp932,
                 L"[00:01.00]\u30B9\u30FC[00:01.50]\u30D1{00:01.80}\u30FC\r\n[00:02.00]\u30FC00:02.50]\u6B4C\r\n",
                 {{L"\u30B9\u30FC[00:01.50]\u30D1{00:01.80}\u30FC", L"\u30FC00:02.50]\u6B4C"}, {1000, 2000}},
                 {{L"\u30B9\u30FC\u30D1\u30FC", L"\u30FC00:02.50]\u6B4C"}, {1000, 2000}}},
        FormCase{"Cp932LrcWithoutTimeTagsShowsAsPlainText", Form::Cp932,
                 L"[ti:\u685C]\r\n[ar:\u6B4C\u624B]\r\n\u4E00\u884C\u76EE\r\n\r\n\u4E8C\u884C\u76EE\r\n",
                 {{}, {}},
                 {{L"\u4E00\u884C\u76EE", L"", L"\u4E8C\u884C\u76EE"}, {}}},
        FormCase{"Cp932TxtWithLoneCarriageReturns", Form::Cp932, L"Foo\rbar\r\n\u6B4C\r",
                 {{L"Foo\rbar", L"\u6B4C\r"}, {}}, {{L"Foo", L"bar", L"\u6B4C"}, {}}, "Song.txt"},
        FormCase{"GbkTxtReadAsGbkWide", Form::Gbk, kGbkFirst + L"\r\n\u98CE\u96E8\r\n",
                 {{Decode(932, Encode(kGbkCodePage, kGbkFirst)), Decode(932, Encode(kGbkCodePage, L"\u98CE\u96E8"))},
                  {}},
                 {{kGbkFirst, L"\u98CE\u96E8"}, {}},
                 "Song.txt"}),
    CaseName());

}  // namespace
