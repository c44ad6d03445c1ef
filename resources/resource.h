// Command and control numbers of the plugin's resources.
#pragma once

// Popup menu MYPOPUP.
#define IDM_SETTINGS 100
#define IDM_TOPMOST 101
#define IDM_TASKBAR 102
#define IDM_MINIMIZE 103
#define IDM_AUTOSEARCH 104
#define IDM_SEARCH 105
#define IDM_SAVECLIPBOARD 106
#define IDM_WIDETIMETAGS 107
#define IDM_WEBLYRICSAUTO 108
#define IDM_WEBLYRICS 109
#define IDM_WORDWIPE 110

// Controls of the dialog IDD_CONFIG (a named resource, so the name has no number).
#define IDC_FONT 200
#define IDC_BACKGROUND 201
#define IDC_FOLDER_BUTTON 202
#define IDC_FOLDER_TEXT 203
#define IDC_HOTKEY_LABEL 204
#define IDC_CTRL 205
#define IDC_SHIFT 206
#define IDC_ALT 207
#define IDC_KEY 208
#define IDC_OK 209
#define IDC_CANCEL 210
#define IDC_SAMPLE 211
#define IDC_SCRIPT_BUTTON 212
#define IDC_SCRIPT_TEXT 213
