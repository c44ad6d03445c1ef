// Whole-file reading and writing by ANSI names.
#pragma once

#include <windows.h>

#include <vector>

#include "../lyrics/lyrics_path.h"

// Tells whether a byte starts a double-byte character of the ANSI code page.
bool IsAnsiLeadByte(unsigned char byte);

// Opens an existing file for reading with the given share mode and reads it whole,
// with room for one more byte. Returns false when it cannot be opened or read, or is
// larger than maxSize (then nothing is read); *outcome, when given, says which.
bool ReadWholeFile(const char* path, DWORD shareMode, size_t maxSize, std::vector<char>* bytes,
                   FileOutcome* outcome = nullptr);

// Writes the bytes to a temporary file of its own beside the target (a unique name
// that GetTempFileNameA makes), flushes it and moves it over the target in one step,
// so that the target is always either the old file or the new one, whole. When that
// cannot be done (no room for the temporary name, the target held open by another
// program, a folder that takes no new files) it writes the target in place instead,
// sharing it with programs that hold it open. When the temporary file took the bytes
// only in part (a full disk), the target is left as it was. Returns false when the
// target was not written; only the temporary file it made is ever deleted. An empty
// path names no file: nothing is written.
bool WriteWholeFile(const char* path, const void* bytes, DWORD size);

// Writes the bytes over the file at once, without flushing them: for a scratch file
// that no one needs on disk before the call returns. False when it cannot be written;
// an empty path names no file.
bool WriteScratchFile(const char* path, const void* bytes, DWORD size);
