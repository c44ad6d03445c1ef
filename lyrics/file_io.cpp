#include "file_io.h"

#include <cstring>
#include <cwchar>

bool IsAnsiLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

bool WidenAnsi(const char* text, size_t length, wchar_t* wide, size_t wideSize) {
    const int units = length == 0 ? 0
                                  : MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide,
                                                        static_cast<int>(wideSize - 1));
    wide[units] = L'\0';
    return units > 0 || length == 0;
}

bool WidenAnsiPath(const char* path, wchar_t (&wide)[MAX_PATH]) {
    return WidenAnsi(path, strlen(path), wide, MAX_PATH);
}

// With UTF-8 as the ANSI code page (a Windows option) the call takes neither the
// best-fit flag nor the default-character report, and only an unpaired surrogate is lost.
int AnsiWithoutLoss(const wchar_t* units, int count, char* ansi, int ansiSize) {
    if (count == 0) return 0;
    const bool utf8 = GetACP() == CP_UTF8;
    BOOL lost = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, units, count,
                                         ansi, ansiSize, nullptr, utf8 ? nullptr : &lost);
    return size > 0 && !lost ? size : -1;
}

bool NarrowWithoutLoss(const wchar_t* text, char* ansi, size_t ansiSize) {
    const int units = static_cast<int>(wcslen(text));
    std::vector<char> narrow(static_cast<size_t>(units) * 4 + 1);
    const int size = AnsiWithoutLoss(text, units, narrow.data(), static_cast<int>(narrow.size()));
    if (size < 0 || static_cast<size_t>(size) >= ansiSize) return false;
    memcpy(ansi, narrow.data(), size);
    ansi[size] = '\0';
    return true;
}

namespace {

// Why a file did not open: what the system said, told apart the way a user needs.
FileOutcome OpenFailure(const wchar_t* path, DWORD error) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME)
        return FileOutcome::Missing;
    const DWORD attributes = GetFileAttributesW(path);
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

bool ReadWholeFile(const wchar_t* path, DWORD shareMode, size_t maxSize, std::vector<char>* bytes,
                   FileOutcome* outcome) {
    HANDLE file = CreateFileW(path, GENERIC_READ, shareMode, nullptr, OPEN_EXISTING,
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

bool ReadWholeFile(const char* path, DWORD shareMode, size_t maxSize, std::vector<char>* bytes,
                   FileOutcome* outcome) {
    wchar_t widePath[MAX_PATH];
    if (WidenAnsiPath(path, widePath)) return ReadWholeFile(widePath, shareMode, maxSize, bytes, outcome);
    if (outcome) *outcome = FileOutcome::PathTooLong;
    return false;
}

namespace {

bool WriteAndClose(HANDLE file, const void* bytes, DWORD size, bool flush) {
    DWORD written = 0;
    bool ok = WriteFile(file, bytes, size, &written, nullptr) && written == size &&
              (!flush || FlushFileBuffers(file));
    CloseHandle(file);
    return ok;
}

bool WriteBytes(const wchar_t* path, DWORD shareMode, DWORD creation, const void* bytes, DWORD size,
                bool flush) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, shareMode, nullptr, creation, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    return file != INVALID_HANDLE_VALUE && WriteAndClose(file, bytes, size, flush);
}

bool IsExistsError(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// "pom", the number in hex and ".tmp": the names GetTempFileNameW gives, at most 11
// characters.
constexpr size_t kTemporaryNameLength = 11;
// A folder whose names tried so far are all taken (left by crashes, or put there) gets
// the file written in place.
constexpr unsigned kTemporaryNameTries = 64;

void FormatTemporaryName(unsigned number, wchar_t* name) {
    static const wchar_t kDigits[] = L"0123456789abcdef";
    wchar_t digits[4];
    int count = 0;
    do {
        digits[count++] = kDigits[number % 16];
        number /= 16;
    } while (number != 0);
    *name++ = L'p';
    *name++ = L'o';
    *name++ = L'm';
    while (count > 0) *name++ = digits[--count];
    wcscpy(name, L".tmp");
}

// A new file of the plugin's own beside the target, open for writing, so that nothing
// of the user's is overwritten or deleted on the way. It is made here with CREATE_NEW,
// never by GetTempFileNameW: Wine's answers success without making the file in a folder
// that takes no new files, and names an existing file when all its names are taken. The
// handle is the proof that the file was made and is the plugin's. The numbers tried
// step by an odd stride from a start that differs per call, so they are all distinct
// and do not follow a run of names another writer left. INVALID_HANDLE_VALUE when none
// was made.
HANDLE CreateTemporaryBeside(const wchar_t* path, wchar_t (&temporary)[MAX_PATH]) {
    wchar_t* name = nullptr;
    DWORD length = GetFullPathNameW(path, MAX_PATH, temporary, &name);
    if (length == 0 || length >= MAX_PATH || !name) return INVALID_HANDLE_VALUE;
    const size_t folderLength = name - temporary;
    if (folderLength + kTemporaryNameLength >= MAX_PATH) return INVALID_HANDLE_VALUE;
    const unsigned start = GetTickCount() ^ GetCurrentThreadId() * 0x9E3779B1u;
    for (unsigned attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        FormatTemporaryName((start + attempt * 40503u) & 0xFFFF, name);
        HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        const DWORD error = GetLastError();
        // Anything but a taken name (a folder that takes no new files) holds for every name.
        if (!IsExistsError(error)) break;
    }
    return INVALID_HANDLE_VALUE;
}

enum class Replacement { Done, NotPossible, BytesNotWritten, TargetExists };

// With `replace` false the move takes no replacement: a file that has the name by then
// stays, whoever made it after the caller looked (TargetExists).
bool ReplaceThroughTemporary(const wchar_t* path, const void* bytes, DWORD size, bool replace,
                             Replacement* result) {
    wchar_t temporary[MAX_PATH];
    HANDLE file = CreateTemporaryBeside(path, temporary);
    if (file == INVALID_HANDLE_VALUE) {
        *result = Replacement::NotPossible;
        return false;
    }
    if (!WriteAndClose(file, bytes, size, true))
        *result = Replacement::BytesNotWritten;
    else if (!MoveFileExW(temporary, path, (replace ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH))
        *result = !replace && IsExistsError(GetLastError()) ? Replacement::TargetExists : Replacement::NotPossible;
    else
        *result = Replacement::Done;
    if (*result != Replacement::Done) DeleteFileW(temporary);
    return *result == Replacement::Done;
}

}  // namespace

bool WriteWholeFile(const wchar_t* path, const void* bytes, DWORD size) {
    if (!*path) return false;
    Replacement replacement;
    if (ReplaceThroughTemporary(path, bytes, size, true, &replacement)) return true;
    // Bytes that did not fit a new file beside the target (a full disk) would not fit in
    // place either, and writing there would cut the old file: it is kept as it is.
    if (replacement == Replacement::BytesNotWritten) return false;
    // In place, the other program's handle can stay open: it shares reading and writing.
    return WriteBytes(path, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS, bytes, size, true);
}

bool WriteWholeFile(const char* path, const void* bytes, DWORD size) {
    wchar_t widePath[MAX_PATH];
    return WidenAnsiPath(path, widePath) && WriteWholeFile(widePath, bytes, size);
}

NewFileOutcome WriteNewFile(const wchar_t* path, const void* bytes, DWORD size) {
    if (!*path) return NewFileOutcome::NotWritten;
    Replacement replacement;
    if (ReplaceThroughTemporary(path, bytes, size, false, &replacement)) return NewFileOutcome::Written;
    if (replacement == Replacement::TargetExists) return NewFileOutcome::Exists;
    if (replacement == Replacement::BytesNotWritten) return NewFileOutcome::NotWritten;
    if (WriteBytes(path, 0, CREATE_NEW, bytes, size, true)) return NewFileOutcome::Written;
    return IsExistsError(GetLastError()) ? NewFileOutcome::Exists : NewFileOutcome::NotWritten;
}

bool WriteScratchFile(const char* path, const void* bytes, DWORD size) {
    wchar_t widePath[MAX_PATH];
    return *path && WidenAnsiPath(path, widePath) && WriteBytes(widePath, 0, CREATE_ALWAYS, bytes, size, false);
}
