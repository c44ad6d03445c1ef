// The settings dialog IDD_CONFIG, run modally on the window thread.
#pragma once

#include <windows.h>

#include <cstdint>

// Ends the dialog with 209 (IDC_OK) when the settings were applied, with 210
// (IDC_CANCEL) when they were discarded.
INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Sets or clears one modifier bit as the check box shows it.
void UpdateModifierBit(HWND checkBox, int32_t bit, int32_t* modifiers);
