#include "file_io.h"

#include <cstdio>
#include <cstring>

bool IsAnsiLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

bool WidenAnsi(const char* text, size_t length, wchar_t* wide, size_t wideSize) {
    const int units = length == 0 ? 0
                                  : MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide,
                                                        static_cast<int>(wideSize - 1));
    wide[units] = L'\0';
    return units > 0 || length == 0;
}

bool ReadWholeFile(const char* path, DWORD shareMode, size_t maxSize, std::vector<char>* bytes) {
    wchar_t widePath[MAX_PATH];
    return WidenAnsi(path, strlen(path), widePath, MAX_PATH) &&
           ReadWholeFile(widePath, shareMode, maxSize, bytes);
}

bool ReadWholeFile(const wchar_t* path, DWORD shareMode, size_t maxSize, std::vector<char>* bytes) {
    HANDLE file = CreateFileW(path, GENERIC_READ, shareMode, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD sizeHigh = 0;
    DWORD size = GetFileSize(file, &sizeHigh);
    bool ok = !(size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) && sizeHigh == 0 &&
              size <= maxSize;
    DWORD read = 0;
    if (ok) {
        bytes->reserve(static_cast<size_t>(size) + 1);
        bytes->resize(size);
        ok = size == 0 || (ReadFile(file, bytes->data(), size, &read, nullptr) && read == size);
    }
    CloseHandle(file);
    return ok;
}

namespace {

bool WriteAndFlush(const char* path, const void* bytes, DWORD size) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes, size, &written, nullptr) && written == size &&
              FlushFileBuffers(file);
    CloseHandle(file);
    return ok;
}

}  // namespace

bool WriteWholeFile(const char* path, const void* bytes, DWORD size) {
    if (!*path) return false;
    char temporary[MAX_PATH];
    if (snprintf(temporary, sizeof temporary, "%s.tmp", path) >= static_cast<int>(sizeof temporary))
        return false;
    if (WriteAndFlush(temporary, bytes, size) &&
        MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileA(temporary);
    return false;
}
