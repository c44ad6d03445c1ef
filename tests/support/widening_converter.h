// A stand-in for the system's conversion to UTF-16 in native tests, fuzzing and
// benchmarks: each byte becomes the unit of the same value, so that a test can read the
// shown lines back byte for byte whatever the encoding.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "lyrics/lyrics_text.h"

inline size_t WidenEachByte(ByteEncoding, const char* bytes, size_t size, char16_t* units) {
    for (size_t i = 0; i < size; ++i) units[i] = static_cast<unsigned char>(bytes[i]);
    return size;
}

// A stand-in for the system's tables: code page 932 has no bytes FD to FF, GBK no FF.
inline bool LacksBytesFrom(ByteEncoding encoding, const char* bytes, size_t size) {
    const unsigned char first = encoding == ByteEncoding::Ansi ? 0xFD : 0xFF;
    for (size_t i = 0; i < size; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= first && encoding != ByteEncoding::Utf8) return false;
    return true;
}

constexpr WideConverter kWideningConverter = {WidenEachByte, LacksBytesFrom, 932};

// The units of a line made by kWideningConverter, as the bytes they came from.
inline std::string NarrowEachUnit(const char16_t* units) {
    std::string bytes;
    for (; *units; ++units) bytes += static_cast<char>(*units);
    return bytes;
}

inline void CollectNarrowed(void* lines, size_t index, const char16_t* line) {
    std::vector<std::string>* collected = static_cast<std::vector<std::string>*>(lines);
    if (collected->size() != index) abort();  // the hand-off goes in the order of the list
    collected->push_back(NarrowEachUnit(line));
}

// The shown lines as the hand-off gives them to the list, through kWideningConverter.
inline std::vector<std::string> HandedOverLines(const LyricsText& lyrics) {
    std::vector<std::string> lines;
    HandOverLines(lyrics, kWideningConverter, CollectNarrowed, &lines);
    return lines;
}

// The shown lines as the fill takes them while it spends the text: each of the pieces
// wiped once its last line is given, as the system drops a page handed back. `spent`
// counts the pieces wiped.
struct SpendingHandOff {
    LyricsText* lyrics;
    const std::vector<SpentPiece>* pieces;
    size_t spent;
    std::vector<std::string> lines;
};

inline void TakeAndSpend(void* context, size_t index, const char16_t* line) {
    SpendingHandOff* handOff = static_cast<SpendingHandOff*>(context);
    CollectNarrowed(&handOff->lines, index, line);
    const std::vector<SpentPiece>& pieces = *handOff->pieces;
    for (; handOff->spent < pieces.size() && pieces[handOff->spent].lastLine <= index; ++handOff->spent) {
        const SpentPiece& piece = pieces[handOff->spent];
        for (size_t byte = piece.begin; byte < piece.end; ++byte) handOff->lyrics->text[byte] = '\0';
    }
}

inline std::vector<std::string> HandedOverLinesSpending(LyricsText lyrics, const std::vector<SpentPiece>& pieces,
                                                         size_t* spent) {
    SpendingHandOff handOff = {&lyrics, &pieces, 0, {}};
    HandOverLines(lyrics, kWideningConverter, TakeAndSpend, &handOff);
    *spent = handOff.spent;
    return handOff.lines;
}
