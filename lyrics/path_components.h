// The pure half of finding a track's real file from the ANSI path the player gives:
// the path cut into its root and its components, and a component compared with a
// folder entry's name as the player converts it. No Win32 here.
#pragma once

#include <cstddef>
#include <vector>

#include "lyrics_path.h"

struct PathComponent {
    size_t start;   // offset into the path
    size_t length;  // in bytes, at least 1
};

// Cuts a full path into its root ("C:\", or "\\server\share\" of a network path) and
// the names between separators ('\' or '/') after it, in order; empty names (two
// separators in a row, a separator at the end) are left out. Double-byte characters
// are taken whole, so a trail byte 0x5C is no separator. Returns false, leaving both
// outputs empty, for a path without such a root: it is taken as given.
bool SplitPathComponents(const char* path, LeadBytePredicate isLeadByte, size_t* rootLength,
                         std::vector<PathComponent>* components);

// Whether two ANSI names are the same name as the file system compares them: ASCII
// letters without regard to case, double-byte characters whole and exactly (their
// trail bytes are never letters), every other byte exactly.
bool SameAnsiName(const char* name, size_t nameLength, const char* other, size_t otherLength,
                  LeadBytePredicate isLeadByte);
