/*
 * Drives the save dialog from the test's thread: commands are posted, so the test goes on while
 * the dialog is open, then polls for windows and reads the controls.
 */
#include "save_dialog.h"

#include <commdlg.h>

HWND OpenSaveDialog(const PluginSession& session) {
    PostMessageA(session.window, WM_COMMAND, kSaveCommand, 0);
    return WaitForOwnedDialog(session.window, kSaveDialogWait);
}

std::string ProposedName(HWND dialog) {
    char name[MAX_PATH] = "";
    GetDlgItemTextA(dialog, kFileNameBox, name, sizeof name);
    return name;
}

std::wstring ProposedWideName(HWND dialog) {
    wchar_t name[MAX_PATH] = L"";
    GetDlgItemTextW(dialog, kFileNameBox, name, MAX_PATH);
    return name;
}

// The dialog is a Unicode one: its CDM_ answers are UTF-16 whichever way they are asked.
std::string DialogFolder(HWND dialog) {
    wchar_t folder[MAX_PATH] = L"";
    SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
    // A UTF-16 unit takes at most two bytes in a double-byte code page such as 932.
    char ansi[2 * MAX_PATH] = "";
    WideCharToMultiByte(CP_ACP, 0, folder, -1, ansi, sizeof ansi, nullptr, nullptr);
    return ansi;
}

void ConfirmSave(HWND dialog, const char* name) {
    if (name) SetDlgItemTextA(dialog, kFileNameBox, name);
    // Sending IDOK would block until it was handled, so the loop below could not answer an
    // overwrite question raised meanwhile.
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    WaitFor([&] {
        if (HWND question = WaitForOwnedDialog(dialog, 0)) PostMessageA(question, WM_COMMAND, IDYES, 0);
        return !IsWindow(dialog);
    }, kSaveDialogWait);
    EXPECT_FALSE(IsWindow(dialog)) << "the save dialog stayed open";
}

void SettleWindow(HWND window) {
    DWORD_PTR ignored;
    // WM_NULL asks for nothing; its answer shows that the window thread takes messages again.
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, kSaveDialogWait, &ignored);
}
