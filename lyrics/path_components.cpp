#include "path_components.h"

#include <cstring>

#include "text_bytes.h"

namespace {

// The length of the character at `at`: 2 for a lead byte with a trail byte before the
// end, else 1.
size_t CharacterLength(const char* text, size_t at, size_t length, LeadBytePredicate isLeadByte) {
    return (isLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < length) ? 2 : 1;
}

// The end of the name that starts at `at`: the next separator, or the end.
size_t NameEnd(const char* path, size_t at, size_t length, LeadBytePredicate isLeadByte) {
    while (at < length && !IsPathSeparator(path[at])) at += CharacterLength(path, at, length, isLeadByte);
    return at;
}

// "X:\" or "\\server\share\" (the final separator may be missing at the path's end);
// 0 when the path has neither.
size_t RootLength(const char* path, size_t length, LeadBytePredicate isLeadByte) {
    if (length >= 3 && path[1] == ':' && IsPathSeparator(path[2])) return 3;
    if (length < 3 || !IsPathSeparator(path[0]) || !IsPathSeparator(path[1])) return 0;
    const size_t serverEnd = NameEnd(path, 2, length, isLeadByte);
    if (serverEnd == 2 || serverEnd == length) return 0;
    const size_t shareEnd = NameEnd(path, serverEnd + 1, length, isLeadByte);
    if (shareEnd == serverEnd + 1) return 0;
    return shareEnd < length ? shareEnd + 1 : shareEnd;
}

}  // namespace

bool SplitPathComponents(const char* path, LeadBytePredicate isLeadByte, size_t* rootLength,
                         std::vector<PathComponent>* components) {
    components->clear();
    const size_t length = strlen(path);
    *rootLength = RootLength(path, length, isLeadByte);
    if (*rootLength == 0) return false;
    size_t at = *rootLength;
    while (at < length) {
        const size_t end = NameEnd(path, at, length, isLeadByte);
        if (end > at) components->push_back({at, end - at});
        at = end + 1;
    }
    return true;
}

bool SameAnsiName(const char* name, size_t nameLength, const char* other, size_t otherLength,
                  LeadBytePredicate isLeadByte) {
    if (nameLength != otherLength) return false;
    size_t at = 0;
    while (at < nameLength) {
        const size_t characterLength = CharacterLength(name, at, nameLength, isLeadByte);
        if (characterLength == 2) {
            if (name[at] != other[at] || name[at + 1] != other[at + 1]) return false;
        } else if (AsciiLowerCase(name[at]) != AsciiLowerCase(other[at])) {
            return false;
        }
        at += characterLength;
    }
    return true;
}
