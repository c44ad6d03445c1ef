#include "real_track_path.h"

#include <windows.h>

#include <vector>

#include "../plugin/file_io.h"
#include "path_components.h"

namespace {

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// An existing path whose names may be in their short form ("SARANG~1.MP3", which some
// ANSI programs pass) in its long form; as it was when it has no '~' or the call fails.
void MakeLongForm(std::wstring* path) {
    if (path->find(L'~') == std::wstring::npos) return;
    wchar_t longForm[MAX_PATH];
    const DWORD length = GetLongPathNameW(path->c_str(), longForm, MAX_PATH);
    if (length > 0 && length < MAX_PATH) path->assign(longForm, length);
}

// Whether the player, converting the entry's name as it converts the track's path
// (the system code page with its default character and best fit), gives the component.
bool PlayerGivesComponent(const wchar_t* entryName, const char* component, size_t componentLength) {
    char converted[2 * MAX_PATH];  // a name of at most 259 characters, each at most 2 bytes
    const int size = WideCharToMultiByte(CP_ACP, 0, entryName, -1, converted, sizeof converted,
                                         nullptr, nullptr);
    return size > 0 && SameAnsiName(converted, static_cast<size_t>(size - 1), component,
                                    componentLength, IsAnsiLeadByte);
}

bool IsDotEntry(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// Appends to `folder` (which ends with a separator) the one entry of that folder that
// the player gives as the component; false, changing nothing, for none or several.
bool AppendMatchingEntry(std::wstring* folder, const char* component, size_t componentLength) {
    WIN32_FIND_DATAW entry;
    HANDLE listing = FindFirstFileExW((*folder + L"*").c_str(), FindExInfoBasic, &entry,
                                      FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (listing == INVALID_HANDLE_VALUE) return false;
    std::wstring match;
    int matches = 0;
    do {
        if (!IsDotEntry(entry.cFileName) &&
            PlayerGivesComponent(entry.cFileName, component, componentLength) && ++matches == 1)
            match = entry.cFileName;
    } while (matches < 2 && FindNextFileW(listing, &entry));
    FindClose(listing);
    if (matches != 1) return false;
    *folder += match;
    return true;
}

}  // namespace

std::wstring FindRealTrackPath(const char* ansiPath) {
    std::wstring asGiven = WidenAnsi(ansiPath);
    if (Exists(asGiven)) {
        MakeLongForm(&asGiven);
        return asGiven;
    }
    size_t rootLength = 0;
    std::vector<PathComponent> components;
    if (!SplitPathComponents(ansiPath, IsAnsiLeadByte, &rootLength, &components)) return asGiven;

    std::wstring resolved = WidenAnsi(ansiPath, rootLength);
    if (!resolved.empty() && resolved.back() != L'\\' && resolved.back() != L'/') resolved += L'\\';
    for (size_t i = 0; i < components.size(); ++i) {
        const char* component = ansiPath + components[i].start;
        const size_t length = components[i].length;
        if (i > 0) resolved += L'\\';
        const std::wstring withComponent = resolved + WidenAnsi(component, length);
        if (Exists(withComponent)) {
            resolved = withComponent;
            MakeLongForm(&resolved);
        } else if (!AppendMatchingEntry(&resolved, component, length)) {
            return resolved + WidenAnsi(component);  // this component and the rest as given
        }
    }
    return resolved;
}
