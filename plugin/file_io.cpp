#include "file_io.h"

#include <cstdio>

bool IsAnsiLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

namespace {

// Why a file did not open: what the system said, told apart the way a user needs.
FileOutcome OpenFailure(const char* path, DWORD error) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME)
        return FileOutcome::Missing;
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FileOutcome::Folder;
    return FileOutcome::CannotOpen;
}

FileOutcome ReadOpenFile(HANDLE file, size_t maxSize, std::vector<char>* bytes) {
    DWORD sizeHigh = 0;
    DWORD size = GetFileSize(file, &sizeHigh);
    if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return FileOutcome::CannotOpen;
    if (sizeHigh != 0 || size > maxSize) return FileOutcome::TooLarge;
    bytes->reserve(static_cast<size_t>(size) + 1);
    bytes->resize(size);
    DWORD read = 0;
    if (size == 0 || (ReadFile(file, bytes->data(), size, &read, nullptr) && read == size))
        return FileOutcome::Read;
    return FileOutcome::CannotOpen;
}

}  // namespace

bool ReadWholeFile(const char* path, DWORD shareMode, size_t maxSize, std::vector<char>* bytes,
                   FileOutcome* outcome) {
    HANDLE file = CreateFileA(path, GENERIC_READ, shareMode, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    FileOutcome result;
    if (file == INVALID_HANDLE_VALUE) {
        result = OpenFailure(path, GetLastError());
    } else {
        result = ReadOpenFile(file, maxSize, bytes);
        CloseHandle(file);
    }
    if (outcome) *outcome = result;
    return result == FileOutcome::Read;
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
