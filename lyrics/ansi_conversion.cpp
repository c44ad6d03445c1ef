#include "ansi_conversion.h"

#include <windows.h>

#include <vector>

namespace {

bool WideToAnsi(const wchar_t* units, int count, std::vector<char>* ansi) {
    int size = WideCharToMultiByte(CP_ACP, 0, units, count, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    ansi->reserve(static_cast<size_t>(size) + 1);  // room for the zero of a last line
    ansi->resize(size);
    WideCharToMultiByte(CP_ACP, 0, units, count, ansi->data(), size, nullptr, nullptr);
    return true;
}

// The units follow the file's first byte or its 2-byte mark in a heap buffer, so they
// are aligned as wchar_t.
bool Utf16ToAnsi(const char* units, size_t unitCount, std::vector<char>* ansi) {
    return WideToAnsi(reinterpret_cast<const wchar_t*>(units), static_cast<int>(unitCount), ansi);
}

bool Utf8ToAnsi(const char* bytes, size_t size, std::vector<char>* ansi) {
    const int byteCount = static_cast<int>(size);
    int unitCount = MultiByteToWideChar(CP_UTF8, 0, bytes, byteCount, nullptr, 0);
    if (unitCount <= 0) return false;
    std::vector<wchar_t> units(unitCount);
    MultiByteToWideChar(CP_UTF8, 0, bytes, byteCount, units.data(), unitCount);
    return WideToAnsi(units.data(), unitCount, ansi);
}

UINT CodePageOf(ByteEncoding encoding) {
    return encoding == ByteEncoding::Utf8 ? CP_UTF8 : CP_ACP;
}

size_t ToUtf16(ByteEncoding encoding, const char* bytes, size_t size, char16_t* units) {
    const int count = static_cast<int>(size);
    const int written = MultiByteToWideChar(CodePageOf(encoding), 0, bytes, count,
                                            reinterpret_cast<wchar_t*>(units), count);
    return written > 0 ? static_cast<size_t>(written) : 0;
}

}  // namespace

const AnsiConverters kSystemAnsiConverters = {Utf16ToAnsi, Utf8ToAnsi};
const WideConverter kSystemWideConverter = {ToUtf16};

bool SystemSaysUtf16(const std::vector<char>& bytes) {
    return IsTextUnicode(bytes.data(), static_cast<int>(bytes.size()), nullptr) != FALSE;
}
