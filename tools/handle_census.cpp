/*
 * Takes stock of this process's open handles and threads. TakeHandleCensus probes handle values
 * one after another, labels those that are open through NarrowObjectText and tallies the labels in
 * a map, which CountHandles adds up. The thread count is independent of that and comes from a
 * system snapshot.
 */
#include "handle_census.h"

#include <tlhelp32.h>

namespace {

// Gives "?" when the query is missing or fails, as when the answer outgrows the buffer, and "" for
// an object without a name.
std::string NarrowObjectText(HANDLE handle, ULONG informationClass) {
    using QueryObject = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
    static const auto query =
        reinterpret_cast<QueryObject>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject")));
    // Both answers begin with a UNICODE_STRING: two lengths, then the text.
    alignas(8) BYTE answer[1024] = {};
    ULONG length = 0;
    if (!query || query(handle, informationClass, answer, sizeof answer, &length) < 0) return "?";
    const USHORT bytes = *reinterpret_cast<USHORT*>(answer);
    const wchar_t* text = *reinterpret_cast<wchar_t**>(answer + sizeof(USHORT) * 2);
    if (!text || !bytes) return "";
    char narrow[512] = "";
    // The length counts bytes, so 8 bytes are 4 characters; the last byte of narrow stays zero to
    // end the text.
    WideCharToMultiByte(CP_ACP, 0, text, bytes / 2, narrow, sizeof narrow - 1, nullptr, nullptr);
    return narrow;
}

}  // namespace

HandleKinds TakeHandleCensus() {
    constexpr ULONG kObjectName = 1, kObjectType = 2;
    HandleKinds kinds;
    // Handle values are multiples of 4, so this tries 4 to 0xFFFC.
    for (uintptr_t value = 4; value < 0x10000; value += 4) {
        HANDLE handle = reinterpret_cast<HANDLE>(value);
        DWORD flags;
        if (!GetHandleInformation(handle, &flags)) continue;
        std::string kind = NarrowObjectText(handle, kObjectType);
        if (kind == "Key") kind += " " + NarrowObjectText(handle, kObjectName);
        ++kinds[kind];
    }
    return kinds;
}

DWORD CountHandles(const HandleKinds& kinds) {
    DWORD total = 0;
    for (const auto& kind : kinds) total += kind.second;
    return total;
}

int CountThreadsOfThisProcess() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    THREADENTRY32 entry = {};
    // Thread32First fails unless dwSize is set.
    entry.dwSize = sizeof entry;
    int threads = 0;
    // The snapshot lists the threads of all processes, so the owner is compared.
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        threads += entry.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
    return threads;
}
