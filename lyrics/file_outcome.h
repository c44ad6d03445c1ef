// What came of opening and reading a file: the lookup's rules and the file helpers
// both speak it. Pure: no Win32 here.
#pragma once

// What came of a lyrics file candidate: read, or why not.
enum class FileOutcome {
    Read,
    Missing,      // no such file or folder
    Folder,       // the name is a folder's
    TooLarge,     // over kMaxLyricsFileBytes: not read
    CannotOpen,   // held open by another program (the plugin asks for exclusive access), or no access
    PathTooLong,  // the path does not fit 259 characters: never opened
    NotTried,     // the ".txt" while the ".lrc" was read
};
