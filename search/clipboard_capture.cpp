#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "../lyrics/load_lyrics.h"
#include "../plugin/file_io.h"
#include "../plugin/plugin_state.h"
#include "../window/error_box.h"
#include "search.h"

namespace {

static_assert(sizeof(OPENFILENAMEA) == 88, "the dialog's record with the Windows 2000 fields");

// Copies the clipboard's text out and closes the clipboard at once, so that other
// programs can copy and paste while the save dialog is up.
bool CopyClipboardText(HWND owner, std::string* text) {
    if (!OpenClipboard(owner)) return false;
    bool copied = false;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* locked = static_cast<const char*>(GlobalLock(data))) {
            text->assign(locked, strnlen(locked, GlobalSize(data)));
            GlobalUnlock(data);
            copied = true;
        }
    }
    CloseClipboard();
    return copied;
}

// The lyrics folder as a full path, made with every missing level; false when it is
// not a folder and cannot be made one (full is then empty when the path has no full form).
bool MakeLyricsFolder(const char* folder, char (&full)[MAX_PATH]) {
    DWORD length = GetFullPathNameA(folder, MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) {
        *full = '\0';
        return false;
    }
    SHCreateDirectoryExA(nullptr, full, nullptr);
    DWORD attributes = GetFileAttributesA(full);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Proposes the track's name in the track's lyrics folder; false when cancelled. The
// folder stands in the proposed name as well: the dialog would otherwise open where the
// user saved last, the folder of another track, whenever it takes the initial folder
// for one it has seen before.
bool ChooseLyricsFile(HWND owner, const char* folder, const char* baseName, char (&fileName)[MAX_PATH]) {
    if (!*folder || snprintf(fileName, MAX_PATH, "%s%s", folder, baseName) >= MAX_PATH)
        lstrcpynA(fileName, baseName, MAX_PATH);
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = "Text files [*.txt]\0*.txt\0lrc files [*.lrc]\0*.lrc\0";
    dialog.lpstrFile = fileName;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrInitialDir = folder;
    dialog.Flags = OFN_OVERWRITEPROMPT;
    dialog.lpstrDefExt = "txt";
    return GetSaveFileNameA(&dialog) != FALSE;
}

// An error box whose text names the file or folder concerned.
void ShowPathError(HWND owner, const char* text, const char* path) {
    ShowErrorBox(owner, (std::string(text) + path).c_str());
}

}  // namespace

// Window thread. The lyrics are loaded again after a confirmed save, whether or not the
// file could be written.
void SaveClipboardLyrics() {
    HWND window = lyricsWindow.load(std::memory_order_acquire);
    std::string text;
    if (!CopyClipboardText(window, &text)) {
        ShowErrorBox(window, kClipboardEmptyText);
        return;
    }
    LookupPaths paths = ReadLookupPaths();
    char folder[MAX_PATH] = "";
    if (*paths.lyricsFolder && !MakeLyricsFolder(paths.lyricsFolder, folder)) {
        ShowPathError(window, kLyricsFolderNotMadeText, *folder ? folder : paths.lyricsFolder);
        return;
    }
    char fileName[MAX_PATH];
    if (!ChooseLyricsFile(window, folder, paths.trackBaseName, fileName)) return;
    if (!WriteWholeFile(fileName, text.data(), static_cast<DWORD>(text.size())))
        ShowPathError(window, kLyricsNotSavedText, fileName);
    ReloadLyrics(ReadLookupPaths().lastLoadedTrackPath);
}
