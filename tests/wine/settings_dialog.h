// The settings dialog as the tests reach it: opened through the popup menu's command,
// driven through its controls, ended by a button.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "host_folder.h"

// The Japanese template's caption; the English one's is ASCII.
constexpr char kSettingsCaption[] = "Pomery Lyrics設定";
constexpr char kEnglishSettingsCaption[] = "Pomery Lyrics Settings";
// The caption of the dialog in the language the system gives (no setting Language).
const char* SettingsCaption();
constexpr DWORD kDialogWait = 20000;

enum SettingsControl {
    kFontButton = 200,
    kBackgroundButton,
    kFolderButton,
    kFolderText,
    kHotkeyLabel,
    kCtrlBox,
    kShiftBox,
    kAltBox,
    kKeyList,
    kOkButton,
    kCancelButton,
    kSample,
    kScriptButton,
    kScriptText
};

// Sends the menu's settings command to the lyrics window and waits for the dialog.
::testing::AssertionResult OpenSettingsDialog(HWND window, HWND* dialog);
// Starts the plugin (with its settings file written first, when settings are given)
// and opens the settings dialog.
::testing::AssertionResult StartWithSettingsDialog(PluginSession* session, HWND* dialog);
::testing::AssertionResult StartWithSettingsDialog(const SettingsText& settings,
                                                   PluginSession* session, HWND* dialog);

// As a click on the control does, through the dialog's own loop.
void Press(HWND dialog, int control);
// Waits until the window is destroyed.
::testing::AssertionResult Closes(HWND window);
