// Windows' rules for the calls that Wine 8 forgives, laid over the DLL under test: its
// imports of user32 are patched so that the thread-bound calls are refused from a
// thread that does not own their window, as Windows documents, and AnimateWindow spends
// its fade's time in the call. Every call on a window from another thread than its
// owner's is recorded, refused or not.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Patches the module's import slots; false when it has no user32 imports to patch.
bool ApplyWindowsThreadRules(HMODULE module);

// The calls made from a thread that does not own their window since the last take,
// one text each ("AnimateWindow from thread 12 on a window of thread 10").
std::vector<std::string> TakeWrongThreadCalls();

// Windows Vista's file listing over the module's kernel32 imports: FindFirstFileExW
// refuses the arguments that came with Windows 7 (ERROR_INVALID_PARAMETER). Returns
// false when the module does not import it; the refusals since the process began.
bool ApplyVistaFileListing(HMODULE module);
int VistaListingRefusals();
