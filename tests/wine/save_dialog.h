// The clipboard capture's save dialog as the tests reach it: opened through the popup
// menu's command, read, and confirmed.
#pragma once

#include <windows.h>

#include <string>

#include "host_folder.h"

constexpr UINT kSaveCommand = 106;
constexpr int kFileNameBox = 0x47C;  // cmb13 of the Explorer-style dialog
constexpr DWORD kSaveDialogWait = 20000;

// The clipboard is opened with an owner window, as Wine wants it.
struct ClipboardOwner {
    HWND window = CreateWindowA("STATIC", "clipboard owner", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ~ClipboardOwner() { DestroyWindow(window); }
};

// Presses command 106 and returns the save dialog it opens.
HWND OpenSaveDialog(const PluginSession& session);
std::string ProposedName(HWND dialog);
std::wstring ProposedWideName(HWND dialog);
// The folder the dialog shows, in the ANSI code page.
std::string DialogFolder(HWND dialog);
// Confirms the dialog, with another name when one is given, and answers the overwrite
// question with Yes when it comes.
void ConfirmSave(HWND dialog, const char* name = nullptr);
// The window thread has handled everything the save posted or sent.
void SettleWindow(HWND window);
