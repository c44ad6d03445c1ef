// Whole-file reading and writing by ANSI names.
#pragma once

#include <windows.h>

#include <vector>

// Opens an existing file for reading with the given share mode and reads it whole,
// with room for one more byte. Returns false when it cannot be opened or read, or is
// larger than maxSize (then nothing is read).
bool ReadWholeFile(const char* path, DWORD shareMode, size_t maxSize, std::vector<char>* bytes);

// Creates the file anew (replacing an older one) with exclusive access and writes
// the bytes. Returns false when it cannot be created or not all bytes were written.
bool WriteWholeFile(const char* path, const void* bytes, DWORD size);
