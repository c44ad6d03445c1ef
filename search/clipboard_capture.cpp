#include <windows.h>

#include <commdlg.h>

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

// Proposes the track's name in the folder of the last lookup; false when cancelled.
bool ChooseLyricsFile(HWND owner, const LookupPaths& paths, char (&fileName)[MAX_PATH]) {
    lstrcpynA(fileName, paths.trackBaseName, MAX_PATH);
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = "Text files [*.txt]\0*.txt\0lrc files [*.lrc]\0*.lrc\0";
    dialog.lpstrFile = fileName;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrInitialDir = paths.lyricsFolder;
    dialog.Flags = OFN_OVERWRITEPROMPT;
    dialog.lpstrDefExt = "txt";
    return GetSaveFileNameA(&dialog) != FALSE;
}

}  // namespace

// Window thread. A file that cannot be written is not reported; the lyrics are loaded
// again all the same.
void SaveClipboardLyrics() {
    HWND window = lyricsWindow.load(std::memory_order_acquire);
    std::string text;
    if (!CopyClipboardText(window, &text)) {
        ShowErrorBox(window, kClipboardEmptyText);
        return;
    }
    char fileName[MAX_PATH];
    if (!ChooseLyricsFile(window, ReadLookupPaths(), fileName)) return;
    WriteWholeFile(fileName, text.data(), static_cast<DWORD>(text.size()));
    ReloadLyrics(ReadLookupPaths().lastLoadedTrackPath);
}
