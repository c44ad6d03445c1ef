#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "../lyrics/lyrics_text.h"
#include "../lyrics/file_io.h"
#include "../window/error_box.h"
#include "../window/lookup_paths.h"
#include "../window/window_thread.h"
#include "search.h"

namespace {

static_assert(sizeof(OPENFILENAMEW) == 88, "the dialog's record with the Windows 2000 fields");

// The clipboard's text in one format, copied out up to its zero. Kept in vectors: a
// wide string would pull the runtime's instantiations into the DLL.
template <typename Unit>
bool CopyClipboardFormat(UINT format, std::vector<Unit>* text) {
    HANDLE data = GetClipboardData(format);
    if (!data) return false;
    const Unit* locked = static_cast<const Unit*>(GlobalLock(data));
    if (!locked) return false;
    const size_t room = GlobalSize(data) / sizeof(Unit);
    size_t length = 0;
    while (length < room && locked[length]) ++length;
    text->assign(locked, locked + length);
    GlobalUnlock(data);
    return true;
}

bool ConvertsToAnsiWithoutLoss(const std::vector<wchar_t>& text) {
    return AnsiWithoutLoss(text.data(), static_cast<int>(text.size()), nullptr, 0) >= 0;
}

// The bytes the lyrics file gets: the clipboard's ANSI text when its Unicode text
// has a code page 932 form; else UTF-8 with its mark, so that no character is lost
// and the reload shows them all.
std::string LyricsFileBytes(const std::vector<char>& ansi, const std::vector<wchar_t>& unicode) {
    if (ConvertsToAnsiWithoutLoss(unicode)) return std::string(ansi.begin(), ansi.end());
    std::vector<char> utf8 = {'\xEF', '\xBB', '\xBF'};
    AppendUtf8(reinterpret_cast<const char16_t*>(unicode.data()), unicode.size(), &utf8);
    return std::string(utf8.begin(), utf8.end());
}

// Copies the clipboard's text out and closes the clipboard at once, so that other
// programs can copy and paste while the save dialog is up.
bool CopyClipboardText(HWND owner, std::string* text) {
    if (!OpenClipboard(owner)) return false;
    std::vector<char> ansi;
    std::vector<wchar_t> unicode;
    const bool copied = CopyClipboardFormat(CF_TEXT, &ansi);
    const bool copiedUnicode = copied && CopyClipboardFormat(CF_UNICODETEXT, &unicode);
    CloseClipboard();
    if (copied)
        *text = copiedUnicode ? LyricsFileBytes(ansi, unicode) : std::string(ansi.begin(), ansi.end());
    return copied;
}

}  // namespace

bool MakeLyricsFolder(const wchar_t* folder, wchar_t (&full)[MAX_PATH]) {
    DWORD length = GetFullPathNameW(folder, MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) {
        *full = L'\0';
        return false;
    }
    SHCreateDirectoryExW(nullptr, full, nullptr);
    DWORD attributes = GetFileAttributesW(full);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// Proposes the track's name in the track's lyrics folder; false when cancelled. The
// folder stands in the proposed name as well: the dialog would otherwise open where the
// user saved last, the folder of another track, whenever it takes the initial folder
// for one it has seen before. Names and folders are the track's real ones, in UTF-16.
bool ChooseLyricsFile(HWND owner, const wchar_t* folder, const wchar_t* baseName,
                      wchar_t (&fileName)[MAX_PATH]) {
    const size_t folderLength = wcslen(folder);
    if (folderLength == 0 || folderLength + wcslen(baseName) >= MAX_PATH) {
        lstrcpynW(fileName, baseName, MAX_PATH);
    } else {
        wcscpy(fileName, folder);
        wcscat(fileName, baseName);
    }
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = L"Text files [*.txt]\0*.txt\0lrc files [*.lrc]\0*.lrc\0";
    dialog.lpstrFile = fileName;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrInitialDir = folder;
    dialog.Flags = OFN_OVERWRITEPROMPT;
    dialog.lpstrDefExt = L"txt";
    return GetSaveFileNameW(&dialog) != FALSE;
}

}  // namespace

// Window thread. The lyrics are loaded again after a confirmed save, whether or not the
// file could be written.
void SaveClipboardLyrics() {
    HWND window = lyricsWindow.load(std::memory_order_acquire);
    std::string text;
    if (!CopyClipboardText(window, &text)) {
        ShowErrorBox(window, UiText::ClipboardEmpty);
        return;
    }
    LookupPaths paths = ReadLookupPaths();
    wchar_t folder[MAX_PATH] = L"";
    if (*paths.lyricsFolder && !MakeLyricsFolder(paths.lyricsFolder, folder)) {
        ShowErrorBox(window, UiText::LyricsFolderNotMade, *folder ? folder : paths.lyricsFolder);
        return;
    }
    wchar_t fileName[MAX_PATH];
    if (!ChooseLyricsFile(window, folder, paths.trackBaseName, fileName)) return;
    if (!WriteWholeFile(fileName, text.data(), static_cast<DWORD>(text.size())))
        ShowErrorBox(window, UiText::LyricsNotSaved, fileName);
    windowStart.reloadLyrics();
}
