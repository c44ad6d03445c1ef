/*
 * Redirects a loaded module's calls to chosen user32 and kernel32 functions by overwriting the
 * addresses in its import table. The user32 wrappers compare the calling thread with the window's
 * owner and record a mismatch; one group then fails as Windows would, the other still makes the
 * call. The kernel32 wrapper refuses listing options unknown to Vista and counts the refusals. A
 * module must be loaded before it can be patched, and calls made through another module's imports
 * are not affected. The record and the counter are shared by the whole process, whichever module
 * made the call.
 */
#include "windows_rules.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Guards wrongThreadCalls, since the wrappers run on whatever thread the patched module calls
// from.
std::mutex recordLock;
// One line of text per call, in the order recorded, kept until TakeWrongThreadCalls empties it.
std::vector<std::string> wrongThreadCalls;

// GetModuleHandleA neither loads the DLL nor adds a reference, so user32 must already be in the
// process.
HMODULE User32() { return GetModuleHandleA("user32.dll"); }

// Looks the function up among the DLL's exports, which patching an import table does not change,
// so a wrapper reaches the system's function and not itself. The caller supplies the full pointer
// type, WINAPI included; nothing checks it against the export.
template <class Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(User32(), name)));
}

// True when the calling thread owns the window (or there is none); else the call is
// recorded. A window that is gone has no owner to compare with.
bool OwnedByCaller(const char* function, HWND window) {
    // Null is a legal argument for several of these functions: SetTimer then makes a timer without
    // a window, and SetFocus takes the focus away.
    if (!window) return true;
    const DWORD owner = GetWindowThreadProcessId(window, nullptr);
    // An owner of 0 means the handle is not a window's; the real function then gets the call and
    // reports its own error.
    if (owner == 0 || owner == GetCurrentThreadId()) return true;
    char text[160];
    snprintf(text, sizeof text, "%s from thread %lu on a window of thread %lu", function,
             static_cast<unsigned long>(GetCurrentThreadId()), static_cast<unsigned long>(owner));
    // Taken after the text is formatted, so the lock is held just for the append.
    std::lock_guard<std::mutex> hold(recordLock);
    wrongThreadCalls.push_back(text);
    return false;
}

// "If the thread does not own the window", the call fails and GetLastError gives
// ERROR_SUCCESS; on its own thread the fade plays before the call returns.
BOOL WINAPI RuledAnimateWindow(HWND window, DWORD time, DWORD flags) {
    // A static local is set on the first call, and C++ makes other threads wait for that, so the
    // lookup runs once even when two threads arrive together.
    static const auto real = Real<BOOL(WINAPI*)(HWND, DWORD, DWORD)>("AnimateWindow");
    if (!OwnedByCaller("AnimateWindow", window)) {
        // The return value is then the one sign of failure: a caller that looks at GetLastError
        // alone sees no error.
        SetLastError(ERROR_SUCCESS);
        return FALSE;
    }
    // Holds the calling thread for the whole duration before the real call, whose own time comes
    // on top: with a time of 200 the caller waits at least 200 ms.
    Sleep(time);
    return real(window, time, flags);
}

// "A thread cannot use DestroyWindow to destroy a window created by a different thread."
BOOL WINAPI RuledDestroyWindow(HWND window) {
    static const auto real = Real<BOOL(WINAPI*)(HWND)>("DestroyWindow");
    if (!OwnedByCaller("DestroyWindow", window)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return real(window);
}

// The timer's window "must be owned by the calling thread".
UINT_PTR WINAPI RuledSetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    static const auto real = Real<UINT_PTR(WINAPI*)(HWND, UINT_PTR, UINT, TIMERPROC)>("SetTimer");
    if (!OwnedByCaller("SetTimer", window)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return real(window, id, elapse, proc);
}

// Same ownership rule as SetTimer; a null window, meaning a timer without one, passes through.
BOOL WINAPI RuledKillTimer(HWND window, UINT_PTR id) {
    static const auto real = Real<BOOL(WINAPI*)(HWND, UINT_PTR)>("KillTimer");
    if (!OwnedByCaller("KillTimer", window)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return real(window, id);
}

// A hotkey cannot be tied to, nor taken from, a window of another thread.
BOOL WINAPI RuledRegisterHotKey(HWND window, int id, UINT modifiers, UINT key) {
    static const auto real = Real<BOOL(WINAPI*)(HWND, int, UINT, UINT)>("RegisterHotKey");
    if (!OwnedByCaller("RegisterHotKey", window)) {
        SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
        return FALSE;
    }
    return real(window, id, modifiers, key);
}

BOOL WINAPI RuledUnregisterHotKey(HWND window, int id) {
    static const auto real = Real<BOOL(WINAPI*)(HWND, int)>("UnregisterHotKey");
    if (!OwnedByCaller("UnregisterHotKey", window)) {
        SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
        return FALSE;
    }
    return real(window, id);
}

// The window "must be attached to the calling thread's message queue".
HWND WINAPI RuledSetFocus(HWND window) {
    static const auto real = Real<HWND(WINAPI*)(HWND)>("SetFocus");
    // Null is also what SetFocus returns when no window had the focus before, so a caller cannot
    // tell the refusal from that by the result alone.
    if (!OwnedByCaller("SetFocus", window)) return nullptr;
    return real(window);
}

HWND WINAPI RuledSetActiveWindow(HWND window) {
    static const auto real = Real<HWND(WINAPI*)(HWND)>("SetActiveWindow");
    if (!OwnedByCaller("SetActiveWindow", window)) return nullptr;
    return real(window);
}

// The menu's owner window takes its messages in the menu's modal loop, on its thread.
BOOL WINAPI RuledTrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND window, const RECT* rect) {
    static const auto real = Real<BOOL(WINAPI*)(HMENU, UINT, int, int, int, HWND, const RECT*)>("TrackPopupMenu");
    if (!OwnedByCaller("TrackPopupMenu", window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        // With TPM_RETURNCMD the result is an item's identifier, so this 0 looks the same as a
        // menu closed without a choice.
        return FALSE;
    }
    return real(menu, flags, x, y, reserved, window, rect);
}

BOOL WINAPI RuledTrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND window, TPMPARAMS* params) {
    static const auto real = Real<BOOL(WINAPI*)(HMENU, UINT, int, int, HWND, TPMPARAMS*)>("TrackPopupMenuEx");
    if (!OwnedByCaller("TrackPopupMenuEx", window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return real(menu, flags, x, y, window, params);
}

// Calls that Windows takes from any thread, but that change the lyrics window's shown
// state, style or title: the plugin makes them on the window's own thread only, so
// each is recorded and then made.
BOOL WINAPI RecordedShowWindow(HWND window, int command) {
    static const auto real = Real<BOOL(WINAPI*)(HWND, int)>("ShowWindow");
    // The result is dropped on purpose: a mismatch leaves a line in the record, but the call goes
    // ahead and the caller gets the real result.
    OwnedByCaller("ShowWindow", window);
    return real(window, command);
}

BOOL WINAPI RecordedOpenIcon(HWND window) {
    static const auto real = Real<BOOL(WINAPI*)(HWND)>("OpenIcon");
    OwnedByCaller("OpenIcon", window);
    return real(window);
}

BOOL WINAPI RecordedCloseWindow(HWND window) {
    static const auto real = Real<BOOL(WINAPI*)(HWND)>("CloseWindow");
    OwnedByCaller("CloseWindow", window);
    return real(window);
}

BOOL WINAPI RecordedSetWindowPos(HWND window, HWND after, int x, int y, int cx, int cy, UINT flags) {
    static const auto real = Real<BOOL(WINAPI*)(HWND, HWND, int, int, int, int, UINT)>("SetWindowPos");
    OwnedByCaller("SetWindowPos", window);
    return real(window, after, x, y, cx, cy, flags);
}

LONG WINAPI RecordedSetWindowLongA(HWND window, int index, LONG value) {
    static const auto real = Real<LONG(WINAPI*)(HWND, int, LONG)>("SetWindowLongA");
    OwnedByCaller("SetWindowLongA", window);
    return real(window, index, value);
}

// The A and W forms are separate imports with separate slots, so each needs its own wrapper and
// table entry.
LONG WINAPI RecordedSetWindowLongW(HWND window, int index, LONG value) {
    static const auto real = Real<LONG(WINAPI*)(HWND, int, LONG)>("SetWindowLongW");
    OwnedByCaller("SetWindowLongW", window);
    return real(window, index, value);
}

BOOL WINAPI RecordedSetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags) {
    static const auto real = Real<BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD)>("SetLayeredWindowAttributes");
    OwnedByCaller("SetLayeredWindowAttributes", window);
    return real(window, key, alpha, flags);
}

BOOL WINAPI RecordedSetWindowTextW(HWND window, const wchar_t* text) {
    static const auto real = Real<BOOL(WINAPI*)(HWND, const wchar_t*)>("SetWindowTextW");
    OwnedByCaller("SetWindowTextW", window);
    return real(window, text);
}

// The pointer is untyped so that one table can hold functions of different signatures.
struct Replacement {
    const char* name;
    void* function;
};

// Names must match the import exactly, case included. A new entry needs a wrapper with the same
// parameters, result and WINAPI convention as the real function, because the casts hide a mismatch
// from the compiler and the call would then corrupt its arguments or stack.
const Replacement kReplacements[] = {
    {"AnimateWindow", reinterpret_cast<void*>(RuledAnimateWindow)},
    {"DestroyWindow", reinterpret_cast<void*>(RuledDestroyWindow)},
    {"SetTimer", reinterpret_cast<void*>(RuledSetTimer)},
    {"KillTimer", reinterpret_cast<void*>(RuledKillTimer)},
    {"RegisterHotKey", reinterpret_cast<void*>(RuledRegisterHotKey)},
    {"UnregisterHotKey", reinterpret_cast<void*>(RuledUnregisterHotKey)},
    {"SetFocus", reinterpret_cast<void*>(RuledSetFocus)},
    {"SetActiveWindow", reinterpret_cast<void*>(RuledSetActiveWindow)},
    {"TrackPopupMenu", reinterpret_cast<void*>(RuledTrackPopupMenu)},
    {"TrackPopupMenuEx", reinterpret_cast<void*>(RuledTrackPopupMenuEx)},
    {"ShowWindow", reinterpret_cast<void*>(RecordedShowWindow)},
    {"OpenIcon", reinterpret_cast<void*>(RecordedOpenIcon)},
    {"CloseWindow", reinterpret_cast<void*>(RecordedCloseWindow)},
    {"SetWindowPos", reinterpret_cast<void*>(RecordedSetWindowPos)},
    {"SetWindowLongA", reinterpret_cast<void*>(RecordedSetWindowLongA)},
    {"SetWindowLongW", reinterpret_cast<void*>(RecordedSetWindowLongW)},
    {"SetLayeredWindowAttributes", reinterpret_cast<void*>(RecordedSetLayeredWindowAttributes)},
    {"SetWindowTextW", reinterpret_cast<void*>(RecordedSetWindowTextW)},
};

// Windows Vista's listing: FindExInfoBasic and FIND_FIRST_EX_LARGE_FETCH came with
// Windows 7, and Vista refuses them with ERROR_INVALID_PARAMETER.
std::atomic<int> vistaRefusals{0};

HANDLE WINAPI VistaFindFirstFileExW(const wchar_t* name, FINDEX_INFO_LEVELS level, void* data,
                                    FINDEX_SEARCH_OPS search, void* filter, DWORD flags) {
    static const auto real =
        reinterpret_cast<HANDLE(WINAPI*)(const wchar_t*, FINDEX_INFO_LEVELS, void*, FINDEX_SEARCH_OPS, void*, DWORD)>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "FindFirstFileExW")));
    // Either option is enough for a refusal: FindExInfoBasic with flags 0 is refused, while
    // FindExInfoStandard with flags 0 goes through to the real function.
    if (level == FindExInfoBasic || (flags & FIND_FIRST_EX_LARGE_FETCH)) {
        ++vistaRefusals;
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return real(name, level, data, search, filter, flags);
}

const Replacement kVistaReplacements[] = {
    {"FindFirstFileExW", reinterpret_cast<void*>(VistaFindFirstFileExW)},
};

// Taking the array by reference lets the compiler deduce its length, so a table can grow without a
// separate count. Null means that the import keeps its address.
template <size_t count>
void* ReplacementFor(const Replacement (&replacements)[count], const char* name) {
    for (const Replacement& replacement : replacements)
        if (strcmp(replacement.name, name) == 0) return replacement.function;
    return nullptr;
}

// The loader may leave import slots read-only, and writing to one as it stands could fault. The
// page is made writable for the one store, then gets its former protection back.
void WriteSlot(IMAGE_THUNK_DATA* slot, void* function) {
    DWORD protection;
    if (!VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &protection)) return;
    slot->u1.Function = reinterpret_cast<DWORD_PTR>(function);
    // VirtualProtect fails without a place for the old protection, so the same variable serves as
    // input and output.
    VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
}

// Writes the replacements into the module's import slots of one system DLL; true when
// it wrote any.
template <size_t count>
bool PatchImports(HMODULE module, const char* dllName, const Replacement (&replacements)[count]) {
    // A module handle is the address where the image is mapped, and the offsets in its headers
    // count from there.
    BYTE* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return false;
    bool patched = false;
    // The descriptor list has no count; an entry with a zero Name ends it. The loop goes on after
    // a match, so a DLL listed twice is handled twice.
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
         ++entry) {
        // Import tables spell DLL names in varying case, such as USER32.dll, so this comparison
        // ignores it.
        if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), dllName) != 0) continue;
        // The names stay in the lookup table; the slots hold the addresses the loader wrote.
        if (entry->OriginalFirstThunk == 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        // The two tables run in parallel: the third name belongs to the third slot. Both pointers
        // must advance together, also past skipped entries, or a replacement would land in another
        // function's slot.
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal carries a number instead of an address, so following it as a
            // name would read unrelated memory.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (void* replacement = ReplacementFor(replacements, reinterpret_cast<const char*>(byName->Name))) {
                WriteSlot(slots, replacement);
                patched = true;
            }
        }
    }
    return patched;
}

}  // namespace

// Applying it twice does no harm, as names come from the lookup table and the wrappers find the
// real functions by export. A module unloaded and loaded again has fresh slots and needs it anew.
bool ApplyWindowsThreadRules(HMODULE module) { return PatchImports(module, "user32.dll", kReplacements); }

// Imports listed under a DLL name other than kernel32.dll are left alone; a module with no
// matching import gives false.
bool ApplyVistaFileListing(HMODULE module) { return PatchImports(module, "kernel32.dll", kVistaReplacements); }

// The count runs for the life of the process and is not reset here, so a caller interested in one
// stretch compares the values before and after it.
int VistaListingRefusals() { return vistaRefusals.load(); }

std::vector<std::string> TakeWrongThreadCalls() {
    std::lock_guard<std::mutex> hold(recordLock);
    std::vector<std::string> taken;
    // Swapping with an empty vector hands over the record and clears it under one lock, so a call
    // recorded meanwhile on another thread lands in this batch or the next, not in both.
    taken.swap(wrongThreadCalls);
    return taken;
}
