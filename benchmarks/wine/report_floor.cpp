// The least that lyrics-check must do for a file: read it, and write its report.
// report_floor LYRICS REPORT reads the lyrics file whole, then writes the bytes of
// REPORT (lyrics-check's own output for it, saved beforehand) to its standard output.
#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

bool ReadWhole(const char* path, std::vector<char>* bytes) {
    HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes->resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    const bool whole = ReadFile(file, bytes->data(), static_cast<DWORD>(bytes->size()), &read, nullptr) &&
                       read == bytes->size();
    CloseHandle(file);
    return whole;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char> lyrics, report;
    if (argc != 3 || !ReadWhole(argv[1], &lyrics) || !ReadWhole(argv[2], &report)) return 2;
    return fwrite(report.data(), 1, report.size(), stdout) == report.size() ? 0 : 1;
}
