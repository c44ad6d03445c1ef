// Whole-file reading and writing, and paths from the ANSI code page to UTF-16.
#pragma once

#include <windows.h>

#include <vector>

#include "file_outcome.h"

// Tells whether a byte starts a double-byte character of the ANSI code page.
bool IsAnsiLeadByte(unsigned char byte);

// The system's wchar_t paths are the pure rules' UTF-16 (char16_t) ones.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t holds UTF-16");
inline const char16_t* AsUtf16(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }
inline const wchar_t* AsWide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// The first `length` bytes of an ANSI text in UTF-16, as the system's ANSI calls take
// it, zero-terminated in `wide`; false, leaving it empty, when it does not fit.
bool WidenAnsi(const char* text, size_t length, wchar_t* wide, size_t wideSize);
// A zero-terminated ANSI path of at most 259 characters in UTF-16.
bool WidenAnsiPath(const char* path, wchar_t (&wide)[MAX_PATH]);

// The ANSI form of `count` UTF-16 units when the ANSI code page holds every one of them
// (no default character "?" and no look-alike stands in for one): its size in bytes,
// written to `ansi` unless ansiSize is 0. -1 when the code page lacks a character or
// the form does not fit in ansiSize bytes.
int AnsiWithoutLoss(const wchar_t* units, int count, char* ansi, int ansiSize);
// A zero-terminated text into a buffer of `ansiSize` bytes, zero-terminated; false,
// leaving the buffer alone, when the code page lacks a character or it does not fit.
bool NarrowWithoutLoss(const wchar_t* text, char* ansi, size_t ansiSize);

// Opens an existing file for reading with the given share mode and reads it whole,
// with room for one more byte. Returns false when it cannot be opened or read, or is
// larger than maxSize (then nothing is read); *outcome, when given, says which.
bool ReadWholeFile(const wchar_t* path, DWORD shareMode, size_t maxSize, std::vector<char>* bytes,
                   FileOutcome* outcome = nullptr);
bool ReadWholeFile(const char* path, DWORD shareMode, size_t maxSize, std::vector<char>* bytes,
                   FileOutcome* outcome = nullptr);

// Writes the bytes to a temporary file of its own beside the target (a "pomXXXX.tmp"
// name that no file had: it is created new, never opened), flushes it and moves it over
// the target in one step, so that the target is always either the old file or the new
// one, whole. When that cannot be done (no room for the temporary name, the target held
// open by another program, a folder that takes no new files, every name tried already
// taken) it writes the target in place instead,
// sharing it with programs that hold it open. When the temporary file took the bytes
// only in part (a full disk), the target is left as it was. Returns false when the
// target was not written; only the temporary file it made is ever deleted. An empty
// path names no file: nothing is written.
bool WriteWholeFile(const wchar_t* path, const void* bytes, DWORD size);
bool WriteWholeFile(const char* path, const void* bytes, DWORD size);

// As WriteWholeFile, but never over a file: the move takes no replacement, and a
// target written in place is created new. Exists when a file has the name by then,
// made by whoever after the caller looked: it is left as it was.
enum class NewFileOutcome { Written, Exists, NotWritten };
NewFileOutcome WriteNewFile(const wchar_t* path, const void* bytes, DWORD size);

// Writes the bytes over the file at once, without flushing them: for a scratch file
// that no one needs on disk before the call returns. False when it cannot be written;
// an empty path names no file.
bool WriteScratchFile(const char* path, const void* bytes, DWORD size);
