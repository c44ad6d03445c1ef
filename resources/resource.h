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
