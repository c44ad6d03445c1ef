// lyrics-check.exe on Windows: the plugin's own UTF-16 test and conversion, and the
// console's code page for the output.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "lyrics/ansi_conversion.h"
#include "platform.h"

namespace {

std::wstring Widen(UINT codePage, const char* text, size_t size) {
    const int count = static_cast<int>(size);
    const int units = MultiByteToWideChar(codePage, 0, text, count, nullptr, 0);
    std::wstring wide(units > 0 ? units : 0, L'\0');
    if (units > 0) MultiByteToWideChar(codePage, 0, text, count, &wide[0], units);
    return wide;
}

std::string Narrow(UINT codePage, const std::wstring& wide) {
    const int count = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(codePage, 0, wide.data(), count, nullptr, 0, nullptr, nullptr);
    std::string text(size > 0 ? size : 0, '\0');
    if (size > 0) WideCharToMultiByte(codePage, 0, wide.data(), count, &text[0], size, nullptr, nullptr);
    return text;
}

}  // namespace

bool SaysUtf16(const std::vector<char>& bytes, bool* isStandIn) {
    *isStandIn = false;
    return SystemSaysUtf16(bytes);
}

const WideConverter& Converter() { return kSystemWideConverter; }

std::string ArgumentToUtf8(const char* argument) {
    return Narrow(CP_UTF8, Widen(CP_ACP, argument, strlen(argument)));
}

ReportLanguage DefaultLanguage() { return ReportLanguage::Japanese; }

void WriteOutput(const std::string& utf8) {
    UINT codePage = GetConsoleOutputCP();
    if (codePage == 0) codePage = GetACP();  // no console: a pipe or a file
    const std::string text = Narrow(codePage, Widen(CP_UTF8, utf8.data(), utf8.size()));
    fwrite(text.data(), 1, text.size(), stdout);
    fflush(stdout);
}
