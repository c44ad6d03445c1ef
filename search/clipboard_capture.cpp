#include <windows.h>

#include <commdlg.h>

#include <cstring>
#include <string>
#include <vector>

#include "../lyrics/load_lyrics.h"
#include "../lyrics/lyrics_text.h"
#include "../plugin/file_io.h"
#include "../plugin/plugin_state.h"
#include "../window/error_box.h"
#include "search.h"

namespace {

static_assert(sizeof(OPENFILENAMEA) == 88, "the dialog's record with the Windows 2000 fields");

// The clipboard's text in one format, copied out up to its zero.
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
    BOOL lost = FALSE;
    const int units = static_cast<int>(text.size());
    return units == 0 || (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), units,
                                              nullptr, 0, nullptr, &lost) > 0 && !lost);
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
