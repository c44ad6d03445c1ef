// A track's lyrics as one value, made from the bytes of its lyrics file.
// Pure rules: no Win32 here, so they build and are tested natively too.
//
// The road of the bytes: the file's encoding is chosen (ChooseTextEncoding); UTF-16
// is turned into UTF-8 without loss and a UTF-8 mark is dropped (DecodeLyricsBytes),
// so that the builder always cuts bytes in which ASCII stays ASCII (code page 932,
// GBK or UTF-8): tags, blanks and line ends are all found on bytes. The builder's
// last step, its hand-off, converts each shown line once to UTF-16 through the
// caller's converter; the value then holds UTF-16 only, as the list box takes it.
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

// The bytes the builder cuts: ANSI (code page 932, the system's) or UTF-8.
enum class ByteEncoding { Ansi, Utf8 };

struct SourceText {
    ByteEncoding encoding = ByteEncoding::Ansi;
    std::vector<char> bytes;
};

// The system's conversion of bytes to UTF-16, given by the caller: Win32 in the
// plugin, a stand-in in native tests.
struct WideConverter {
    // Writes the UTF-16 form of the bytes to `units`, which has room for `size` units
    // (no encoding here takes more units than bytes), and returns how many it wrote;
    // what cannot be converted becomes a replacement character.
    size_t (*toUtf16)(ByteEncoding encoding, const char* bytes, size_t size, char16_t* units);
};

struct LyricsText {
    LyricsKind kind = LyricsKind::None;
    // The shown lines in UTF-16, each ended by a zero.
    std::vector<char16_t> text;
    // Where each shown line begins in `text`, in the order of the list.
    std::vector<uint32_t> lineStarts;
    // Timed lyrics: each shown line's start time, then the end marker; else empty.
    std::vector<int32_t> times;
};

// Takes the source text over and cuts it into lines the way a text-mode stream reads
// them (see NextTextLine). Timed: only the lines with a time tag at their first byte
// are shown, with the text after the tag, and the times are closed by the end marker.
// Plain: every line is shown as it is. None: nothing is shown.
void BuildLyricsText(LyricsKind kind, SourceText source, const WideConverter& converter,
                     LyricsText* lyrics);

// How the bytes of a lyrics file are taken.
enum class TextEncoding { Ansi, Utf16, Utf16BigEndian, Utf8 };

// UTF-16 big-endian when the file begins with its mark FE FF; UTF-16 (little-endian)
// when the system's statistical test (IsTextUnicode) said so; else UTF-8 when the
// bytes are UTF-8 text (see IsUtf8Text); else ANSI.
TextEncoding ChooseTextEncoding(const unsigned char* data, size_t size, bool isTextUnicode);

// The bytes the builder cuts: UTF-16 (a leading mark FF FE or FE FF and an odd last
// byte dropped) as UTF-8, each unpaired surrogate as U+FFFD; UTF-8 without its mark;
// ANSI as it is.
SourceText DecodeLyricsBytes(std::vector<char> bytes, TextEncoding encoding);

// UTF-16 units as UTF-8, each unpaired surrogate as U+FFFD.
void AppendUtf8(const char16_t* units, size_t count, std::vector<char>* utf8);

// The system's conversions to the ANSI code page (code page 932 on the users' machines),
// given by the caller, for the scratch file. Each returns false when it cannot convert.
struct AnsiConverters {
    bool (*fromUtf16)(const char* littleEndianUnits, size_t unitCount, std::vector<char>* ansi);
    bool (*fromUtf8)(const char* bytes, size_t size, std::vector<char>* ansi);
};

// The ANSI form of a UTF-16 or UTF-8 file, for the scratch file: its text without a
// leading byte-order mark and an odd last byte, big-endian units in their order; ANSI
// bytes as they are. A conversion that fails gives an empty text.
std::vector<char> ConvertToAnsiText(const std::vector<char>& bytes, TextEncoding encoding,
                                    const AnsiConverters& converters);
