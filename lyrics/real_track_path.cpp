#include "real_track_path.h"

#include <cstring>
#include <cwchar>
#include <vector>

#include "file_io.h"
#include "lyrics_text.h"
#include "path_components.h"

namespace {

// A UTF-16 path being built in a path buffer, at most 259 characters.
struct WidePath {
    wchar_t text[MAX_PATH];
    size_t length;
};

bool AppendAnsi(WidePath* path, const char* ansi, size_t length) {
    const bool fits = WidenAnsi(ansi, length, path->text + path->length, MAX_PATH - path->length);
    if (fits) path->length += wcslen(path->text + path->length);
    return fits;
}

bool AppendWide(WidePath* path, const wchar_t* wide) {
    const size_t length = wcslen(wide);
    if (length >= MAX_PATH - path->length) return false;
    wmemcpy(path->text + path->length, wide, length + 1);
    path->length += length;
    return true;
}

void CutTo(WidePath* path, size_t length) {
    path->length = length;
    path->text[length] = L'\0';
}

bool Exists(const WidePath& path) { return GetFileAttributesW(path.text) != INVALID_FILE_ATTRIBUTES; }

// An existing path whose names may be in their short form ("SARANG~1.MP3", which some
// ANSI programs pass) in its long form; as it was when it has no '~' or the call fails.
void MakeLongForm(WidePath* path) {
    if (!wcschr(path->text, L'~')) return;
    wchar_t longForm[MAX_PATH];
    const DWORD length = GetLongPathNameW(path->text, longForm, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    wmemcpy(path->text, longForm, length + 1);
    path->length = length;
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

// The listing without short names, in large fetches, came with Windows 7; Windows
// Vista refuses both (ERROR_INVALID_PARAMETER) and lists the standard way instead.
HANDLE OpenListing(const wchar_t* searchPath, WIN32_FIND_DATAW* entry) {
    HANDLE listing = FindFirstFileExW(searchPath, FindExInfoBasic, entry, FindExSearchNameMatch, nullptr,
                                      FIND_FIRST_EX_LARGE_FETCH);
    if (listing == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER)
        listing = FindFirstFileExW(searchPath, FindExInfoStandard, entry, FindExSearchNameMatch, nullptr, 0);
    return listing;
}

// Counts, up to two, the entries that the search path (a folder and a pattern) finds
// and the player gives as the component; the first of them goes to `match`.
int CountEntriesGivingComponent(const wchar_t* searchPath, const char* component, size_t componentLength,
                                wchar_t (&match)[MAX_PATH]) {
    WIN32_FIND_DATAW entry;
    HANDLE listing = OpenListing(searchPath, &entry);
    if (listing == INVALID_HANDLE_VALUE) return 0;
    int matches = 0;
    do {
        if (!IsDotEntry(entry.cFileName) &&
            PlayerGivesComponent(entry.cFileName, component, componentLength) && ++matches == 1)
            wcscpy(match, entry.cFileName);
    } while (matches < 2 && FindNextFileW(listing, &entry));
    FindClose(listing);
    return matches;
}

// Appends to the folder (which ends with a separator) the one entry of it that the
// player gives as the component; false, changing nothing, for none or several. The
// player's "?" marks are asked for first as wildcards, which the system matches
// without handing over the rest of the folder; only when no entry it finds is the
// component is the whole folder listed: a name the player wrote with a best-fit letter,
// or a character outside the BMP where the player gives one "?" for its two UTF-16
// units, which a wildcard "?" matches one at a time.
bool AppendMatchingEntry(WidePath* folder, const char* component, size_t componentLength) {
    const size_t folderLength = folder->length;
    wchar_t match[MAX_PATH];
    int matches = 0;
    if (memchr(component, '?', componentLength) && AppendAnsi(folder, component, componentLength))
        matches = CountEntriesGivingComponent(folder->text, component, componentLength, match);
    CutTo(folder, folderLength);
    if (matches == 0 && AppendWide(folder, L"*"))
        matches = CountEntriesGivingComponent(folder->text, component, componentLength, match);
    CutTo(folder, folderLength);
    return matches == 1 && AppendWide(folder, match);
}

}  // namespace

bool FindRealTrackPath(const char* ansiPath, wchar_t (&realPath)[MAX_PATH]) {
    WidePath path = {};
    const size_t ansiLength = strlen(ansiPath);
    if (!AppendAnsi(&path, ansiPath, ansiLength)) return false;
    size_t rootLength = 0;
    std::vector<PathComponent> components;
    if (Exists(path)) {
        MakeLongForm(&path);
    } else if (SplitPathComponents(ansiPath, IsAnsiLeadByte, &rootLength, &components)) {
        CutTo(&path, 0);
        bool fits = AppendAnsi(&path, ansiPath, rootLength);
        const wchar_t last = path.length ? path.text[path.length - 1] : L'\0';
        if (!IsPathSeparator(last)) fits = fits && AppendWide(&path, L"\\");
        for (size_t i = 0; fits && i < components.size(); ++i) {
            const char* component = ansiPath + components[i].start;
            const size_t length = components[i].length;
            if (i > 0) fits = AppendWide(&path, L"\\");
            const size_t folderLength = path.length;
            fits = fits && AppendAnsi(&path, component, length);
            if (fits && Exists(path)) {
                MakeLongForm(&path);
                continue;
            }
            CutTo(&path, folderLength);
            if (fits && AppendMatchingEntry(&path, component, length)) continue;
            // This component and the rest as given.
            fits = AppendAnsi(&path, component, ansiLength - components[i].start);
            break;
        }
        if (!fits) return false;
    }
    wmemcpy(realPath, path.text, path.length + 1);
    return true;
}

namespace {

FileOutcome ReadLyricsCandidate(const char16_t* candidate, void* bytes) {
    FileOutcome outcome;
    ReadWholeFile(AsWide(candidate), 0, kMaxLyricsFileBytes, static_cast<std::vector<char>*>(bytes),
                  &outcome);
    return outcome;
}

}  // namespace

void LookUpTrackLyrics(const char* trackPath, const char* lyricsPath, bool lyricsPathIsAbsolute,
                       std::vector<char>* bytes, WideLyricsLookup* lookup, wchar_t (&realPath)[MAX_PATH]) {
    *lookup = WideLyricsLookup();
    lookup->outcomes[0] = lookup->outcomes[1] = FileOutcome::PathTooLong;
    realPath[0] = L'\0';
    wchar_t givenPath[MAX_PATH], folder[MAX_PATH];
    if (strnlen(trackPath, MAX_PATH) == MAX_PATH || !WidenAnsiPath(trackPath, givenPath) ||
        !WidenAnsiPath(lyricsPath, folder))
        return;
    const bool givenFirst = wcschr(givenPath, L'~') == nullptr;
    if (givenFirst) {
        LookUpLyricsFile(AsUtf16(givenPath), AsUtf16(folder), lyricsPathIsAbsolute, ReadLyricsCandidate, bytes, lookup);
        if (lookup->used == 0) return;
    }
    if (!FindRealTrackPath(trackPath, realPath)) realPath[0] = L'\0';
    const wchar_t* realOrGiven = realPath[0] ? realPath : givenPath;
    if (!givenFirst || wcscmp(realOrGiven, givenPath) != 0)
        LookUpLyricsFile(AsUtf16(realOrGiven), AsUtf16(folder), lyricsPathIsAbsolute, ReadLyricsCandidate, bytes, lookup);
}
