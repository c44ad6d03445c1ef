#include "ansi_conversion.h"

#include <windows.h>

#include <vector>

#include "code_page_table.h"
#include "text_kind.h"

namespace {

// One conversion into room for the most it can give: no unit takes more than two bytes
// of the ANSI code page.
bool WideToAnsi(const wchar_t* units, int count, std::vector<char>* ansi) {
    ansi->resize(static_cast<size_t>(count) * 2);
    int size = WideCharToMultiByte(CP_ACP, 0, units, count, ansi->data(), count * 2, nullptr, nullptr);
    if (size <= 0) return false;
    ansi->resize(size);
    return true;
}

// The units follow the file's first byte or its 2-byte mark in a heap buffer, so they
// are aligned as wchar_t.
bool Utf16ToAnsi(const char* units, size_t unitCount, std::vector<char>* ansi) {
    return WideToAnsi(reinterpret_cast<const wchar_t*>(units), static_cast<int>(unitCount), ansi);
}

bool Utf8ToAnsi(const char* bytes, size_t size, std::vector<char>* ansi) {
    std::vector<wchar_t> units(size);
    const int unitCount = static_cast<int>(
        DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes), size,
                   reinterpret_cast<char16_t*>(units.data())));
    return unitCount > 0 && WideToAnsi(units.data(), unitCount, ansi);
}

constexpr UINT kGbkCodePage = 936;
constexpr UINT kShiftJisCodePage = 932;

UINT CodePageOf(ByteEncoding encoding) {
    switch (encoding) {
    case ByteEncoding::Utf8: return CP_UTF8;
    case ByteEncoding::Gbk: return kGbkCodePage;
    case ByteEncoding::ShiftJis: return kShiftJisCodePage;
    case ByteEncoding::Western:
    case ByteEncoding::Ansi: break;
    }
    return CP_ACP;
}

// UTF-8 by the plugin's own rule (a call into the system per line costs more than the
// decoding), the code pages by the system's tables.
size_t ToUtf16(ByteEncoding encoding, const char* bytes, size_t size, char16_t* units) {
    if (encoding == ByteEncoding::Utf8)
        return DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes), size, units);
    const int count = static_cast<int>(size);
    const int written = MultiByteToWideChar(CodePageOf(encoding), 0, bytes, count,
                                            reinterpret_cast<wchar_t*>(units), count);
    return written > 0 ? static_cast<size_t>(written) : 0;
}

// The system's verdict on each byte, and on each pair a lead byte begins: one call each,
// once per process.
CodePageTable AskTheSystem(UINT codePage) {
    CodePageTable table;
    for (unsigned byte = 0; byte < 256; ++byte) {
        char pair[2] = {static_cast<char>(byte), 0};
        if (!IsDBCSLeadByteEx(codePage, static_cast<BYTE>(byte))) {
            const bool valid = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, pair, 1, nullptr, 0) == 1;
            table.kinds[byte] = valid ? CodePageTable::Single : CodePageTable::Invalid;
            continue;
        }
        table.kinds[byte] = CodePageTable::Lead;
        for (unsigned trail = 0; trail < 256; ++trail) {
            pair[1] = static_cast<char>(trail);
            if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, pair, 2, nullptr, 0) == 1)
                table.SetValidPair(byte, trail);
        }
    }
    return table;
}

// Each table is asked for on its first use; a use on another thread meanwhile waits for it.
const CodePageTable& TableOf(ByteEncoding encoding) {
    if (encoding == ByteEncoding::Gbk) {
        static const CodePageTable gbk = AskTheSystem(kGbkCodePage);
        return gbk;
    }
    if (encoding == ByteEncoding::ShiftJis) {
        static const CodePageTable shiftJis = AskTheSystem(kShiftJisCodePage);
        return shiftJis;
    }
    static const CodePageTable ansi = AskTheSystem(CP_ACP);
    return ansi;
}

// The system's table, read here, judges a file faster than its call with
// MB_ERR_INVALID_CHARS does under Wine; what the table cannot tell valid, the call
// judges.
bool IsValid(ByteEncoding encoding, const char* bytes, size_t size) {
    if (size == 0) return true;
    if (encoding != ByteEncoding::Utf8 &&
        TableSaysValid(TableOf(encoding), reinterpret_cast<const unsigned char*>(bytes), size))
        return true;
    return MultiByteToWideChar(CodePageOf(encoding), MB_ERR_INVALID_CHARS, bytes, static_cast<int>(size),
                               nullptr, 0) > 0;
}

}  // namespace

const AnsiConverters kSystemAnsiConverters = {Utf16ToAnsi, Utf8ToAnsi};
const WideConverter kSystemWideConverter = {ToUtf16, IsValid, GetACP()};

bool SystemSaysUtf16(const std::vector<char>& bytes) {
    return IsTextUnicode(bytes.data(), static_cast<int>(bytes.size()), nullptr) != FALSE;
}
