// lyrics-check on Linux: iconv in place of the Windows conversion, a simple stand-in
// for the Windows UTF-16 test, UTF-8 output.
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform.h"

namespace {

// Converts to UTF-16LE with iconv, putting U+FFFD for each byte it cannot convert, as
// Windows puts a replacement character.
size_t ToUtf16(ByteEncoding encoding, const char* bytes, size_t size, char16_t* units) {
    iconv_t converter = iconv_open("UTF-16LE", encoding == ByteEncoding::Utf8 ? "UTF-8" : "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) return 0;
    char* in = const_cast<char*>(bytes);
    size_t inLeft = size;
    char* out = reinterpret_cast<char*>(units);
    size_t outLeft = size * sizeof(char16_t);
    while (inLeft > 0 && outLeft >= sizeof(char16_t)) {
        if (iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) break;
        const char16_t replacement = 0xFFFD;
        memcpy(out, &replacement, sizeof replacement);
        out += sizeof replacement;
        outLeft -= sizeof replacement;
        ++in;
        --inLeft;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(converter);
    return static_cast<size_t>(out - reinterpret_cast<char*>(units)) / sizeof(char16_t);
}

constexpr WideConverter kIconvConverter = {ToUtf16};

const char* LocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(name);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return "";
}

}  // namespace

// Windows takes text with the UTF-16 mark FF FE for UTF-16, and UTF-16 text of ASCII
// characters without it; its statistics on other text are not at hand here.
bool SaysUtf16(const std::vector<char>& bytes, bool* isStandIn) {
    const size_t size = bytes.size();
    if (size >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        *isStandIn = false;
        return true;
    }
    *isStandIn = true;
    if (size < 2 || size % 2 != 0) return false;
    for (size_t i = 0; i < size; i += 2)
        if (bytes[i] == '\0' || bytes[i + 1] != '\0' || static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    return true;
}

const WideConverter& Converter() { return kIconvConverter; }

std::string ArgumentToUtf8(const char* argument) { return argument; }

ReportLanguage DefaultLanguage() { return LanguageOfLocale(LocaleName()); }

void WriteOutput(const std::string& utf8) {
    fwrite(utf8.data(), 1, utf8.size(), stdout);
    fflush(stdout);
}
