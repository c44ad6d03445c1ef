// Takes arbitrary bytes as a path and, after a zero byte, a second name: cuts the path
// into its root and components with SplitPathComponents and compares the two names
// with SameAnsiName, checking both against plain models of the rules (code page 932
// lead bytes included).
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lyrics/path_components.h"
#include "tests/support/fuzz_require.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Which bytes start a character: a lead byte takes the next byte with it (or the end).
std::vector<bool> CharacterStarts(const std::string& text) {
    std::vector<bool> starts(text.size(), false);
    for (size_t at = 0; at < text.size(); ++at) {
        starts[at] = true;
        if (IsCp932LeadByte(static_cast<unsigned char>(text[at]))) ++at;
    }
    return starts;
}

// The names between separators that start a character, empty ones left out.
std::vector<std::string> NamesOf(const std::string& text, const std::vector<bool>& starts, size_t from) {
    std::vector<std::string> names;
    std::string name;
    for (size_t at = from; at < text.size(); ++at) {
        if (starts[at] && IsSeparator(text[at])) {
            if (!name.empty()) names.push_back(name);
            name.clear();
        } else {
            name.push_back(text[at]);
        }
    }
    if (!name.empty()) names.push_back(name);
    return names;
}

// The root by its definition: "X:" and a separator, or two separators, a server name
// and a share name, each non-empty, and the separator after the share when there is one.
size_t ModelRootLength(const std::string& path, const std::vector<bool>& starts) {
    if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2])) return 3;
    if (path.size() < 3 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return 0;
    size_t separators = 0, at = 2, nameStart = 2;
    for (; at < path.size() && separators < 2; ++at) {
        if (!(starts[at] && IsSeparator(path[at]))) continue;
        if (at == nameStart) return 0;  // an empty server or share name
        ++separators;
        nameStart = at + 1;
    }
    if (separators == 2) return at;
    if (separators == 1 && nameStart < path.size()) return path.size();  // the share ends the path
    return 0;
}

// Upper-cases (in the "C" locale: ASCII letters only) every byte that starts a
// character, keeps trail bytes, and compares the results.
bool ModelSameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    const std::vector<bool> starts = CharacterStarts(a);
    for (size_t at = 0; at < a.size(); ++at) {
        const unsigned char x = static_cast<unsigned char>(a[at]), y = static_cast<unsigned char>(b[at]);
        if (starts[at] ? toupper(x) != toupper(y) : x != y) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const std::string path(text, strnlen(text, size));
    const size_t otherStart = std::min(path.size() + 1, size);
    const std::string other(text + otherStart, strnlen(text + otherStart, size - otherStart));

    size_t rootLength = 0;
    std::vector<PathComponent> components;
    const bool split = SplitPathComponents(path.c_str(), IsCp932LeadByte, &rootLength, &components);
    const std::vector<bool> starts = CharacterStarts(path);
    const size_t modelRoot = ModelRootLength(path, starts);
    Require(split == (modelRoot != 0) && rootLength == modelRoot);
    if (split) {
        const std::vector<std::string> names = NamesOf(path, starts, rootLength);
        Require(names.size() == components.size());
        for (size_t i = 0; i < names.size(); ++i) {
            Require(components[i].length > 0 && components[i].start + components[i].length <= path.size());
            Require(names[i] == path.substr(components[i].start, components[i].length));
        }
    } else {
        Require(components.empty());
    }

    const bool same = SameAnsiName(path.data(), path.size(), other.data(), other.size(), IsCp932LeadByte);
    Require(same == ModelSameName(path, other));
    Require(same == SameAnsiName(other.data(), other.size(), path.data(), path.size(), IsCp932LeadByte));
    Require(SameAnsiName(path.data(), path.size(), path.data(), path.size(), IsCp932LeadByte));
    return 0;
}
