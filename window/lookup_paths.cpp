/*
 * Reads and writes both pass the whole record through one file-local SharedCopy.
 */
#include "lookup_paths.h"

#include "shared_copy.h"

namespace {
SharedCopy<LookupPaths> lookupPaths;
}  // namespace

LookupPaths ReadLookupPaths() { return ReadCopy(lookupPaths); }

void WriteLookupPaths(const LookupPaths& paths) { WriteCopy(lookupPaths, paths); }
