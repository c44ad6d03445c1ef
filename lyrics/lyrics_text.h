// A track's lyrics as one value, made from the bytes of its lyrics file.
// Pure rules: no Win32 here, so they build and are tested natively too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A lyrics file larger than this counts as no lyrics file and is not read: real
// lyrics are a few kilobytes, and reading and converting 64 MiB stays well within
// what a 32-bit process can allocate.
constexpr size_t kMaxLyricsFileBytes = 64u << 20;

// What the lookup found: a timed ".lrc" file, a plain ".txt" file, or nothing.
enum class LyricsKind { None, Timed, Plain };

struct LyricsText {
    LyricsKind kind = LyricsKind::None;
    // The ANSI text, each line's end replaced by a zero in place.
    std::vector<char> text;
    // Where the text of each shown line begins in `text`, in file order.
    std::vector<uint32_t> lineStarts;
    // Timed lyrics: each shown line's start time, then the end marker; else empty.
    std::vector<int32_t> times;
};

// Takes the ANSI text over and cuts it into lines the way a text-mode stream reads
// them (see NextTextLine). Timed: only the lines with a time tag at their first byte
// are shown, with the text after the tag, and the times are closed by the end marker.
// Plain: every line is shown as it is. None: nothing is shown.
void BuildLyricsText(LyricsKind kind, std::vector<char> ansiText, LyricsText* lyrics);

// How the bytes of a lyrics file are taken.
enum class TextEncoding { Ansi, Utf16, Utf8 };

// UTF-16 when the system's statistical test (IsTextUnicode) said so; else UTF-8 when
// the bytes are UTF-8 text (see IsUtf8Text); else ANSI bytes, used as they are.
TextEncoding ChooseTextEncoding(const unsigned char* data, size_t size, bool isTextUnicode);

// The system's conversions to the ANSI code page (code page 932 on the users' machines),
// given by the caller: Win32 in the plugin, a stand-in in native tests. Each returns
// false when it cannot convert.
struct AnsiConverters {
    bool (*fromUtf16)(const char* littleEndianUnits, size_t unitCount, std::vector<char>* ansi);
    bool (*fromUtf8)(const char* bytes, size_t size, std::vector<char>* ansi);
};

// The ANSI text of a lyrics file: ANSI bytes as they are; UTF-16 text without a leading
// byte-order mark (FF FE or FE FF) and an odd last byte; UTF-8 text without its mark.
// A conversion that fails gives an empty text.
std::vector<char> ConvertToAnsiText(std::vector<char> bytes, TextEncoding encoding,
                                    const AnsiConverters& converters);
