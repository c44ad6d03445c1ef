/*
 * Loads a plugin DLL into this process, plays the player's part by calling its slots, and reads
 * back what its lyrics window shows. LoadPlugin must come first, since it fills the slot table
 * that the Host calls use; these lay their arguments out as 32-bit words and go through
 * CallCounted to CallSlot, which also measures the stack. The window functions then find the list
 * box by polling and query it with messages, so the thread that owns it has to be handling
 * messages. A DDE server on its own thread answers with artist and title, out of one global
 * record.
 */
#include "plugin_host.h"

#include <ddeml.h>

#include <cstdio>
#include <cstring>
#include <utility>

// Raised by CallCounted for each call that left the stack pointer off; nothing here sets it back
// to zero, so it is a total for the run.
int unbalancedCalls = 0;

// A non-zero return from the entry point counts as failure, like a missing one. On each failure
// module ends null, so UnloadPlugin may follow without harm.
bool LoadPlugin(const char* dllPath, LoadedPlugin* plugin) {
    plugin->module = LoadLibraryA(dllPath);
    if (!plugin->module) return false;
    auto getInfo = reinterpret_cast<int32_t(__stdcall*)(void*)>(
        reinterpret_cast<void*>(GetProcAddress(plugin->module, "VISGetPluginInfo")));
    if (!getInfo || getInfo(&plugin->info) != 0) {
        FreeLibrary(plugin->module);
        plugin->module = nullptr;
        return false;
    }
    return true;
}

// The slot addresses in info stay as they were but no longer point at loaded code once the module
// goes, so no Host call may follow. The null makes a second unload do nothing.
void UnloadPlugin(LoadedPlugin* plugin) {
    if (plugin->module) FreeLibrary(plugin->module);
    plugin->module = nullptr;
}

// The words must match the slot's parameters, as nothing checks them. A callee that pops its own
// arguments gives offset 0; one that leaves two words behind gives -8, and one that pops too much
// gives a positive number. The stack pointer is put back from esi either way, so the host can go
// on and report it. The count is read before the first push, because its memory operand may be
// addressed from esp.
int32_t CallSlot(const LoadedPlugin& plugin, PluginSlot slot, const uint32_t* words, int count,
                 int32_t* stackOffset) {
    const void* function = plugin.info.slots[slot];
    int32_t result;
    int32_t offset;
    // Push the words last to first, call, and compare the stack pointer with the one
    // before the pushes; esi (callee-saved) keeps it across the call.
    __asm__ volatile(
        "movl %%esp, %%esi\n\t"
        "movl %[count], %%ecx\n\t"
        "1:\n\t"
        "testl %%ecx, %%ecx\n\t"
        "jz 2f\n\t"
        "pushl -4(%[words], %%ecx, 4)\n\t"
        "decl %%ecx\n\t"
        "jmp 1b\n\t"
        "2:\n\t"
        "call *%[function]\n\t"
        "movl %%esp, %%edx\n\t"
        "subl %%esi, %%edx\n\t"
        "movl %%esi, %%esp\n\t"
        : "=a"(result), "=d"(offset)
        : [function] "b"(function), [words] "D"(words), [count] "m"(count)
        : "ecx", "esi", "memory", "cc");
    *stackOffset = offset;
    return result;
}

namespace {
// The slot's own result is passed on even when the stack was off, so a caller learns of that only
// from stderr and the counter.
int32_t CallCounted(const LoadedPlugin& plugin, PluginSlot slot, const uint32_t* words, int count) {
    int32_t offset;
    int32_t result = CallSlot(plugin, slot, words, count, &offset);
    if (offset != 0) {
        ++unbalancedCalls;
        fprintf(stderr, "host: slot %d moved the stack by %d bytes\n", slot, static_cast<int>(offset));
    }
    return result;
}
}  // namespace

int32_t HostInit(const LoadedPlugin& plugin) {
    const uint32_t words[] = {0, 0};
    return CallCounted(plugin, kOnInit, words, 2);
}

// With a count of 0 the push loop ends before it reads a word, so the null array is never touched.
int32_t HostQuit(const LoadedPlugin& plugin) { return CallCounted(plugin, kOnQuit, nullptr, 0); }

int32_t HostTrackOpen(const LoadedPlugin& plugin, uint32_t streamId, const char* trackPath) {
    // The player passes 24 more bytes that the plugin does not use.
    const uint32_t words[] = {streamId, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(trackPath)),
                              0, 0, 0, 0, 0, 0};
    return CallCounted(plugin, kOnOpen, words, 8);
}

// The id itself serves as an array of one word.
int32_t HostTrackClose(const LoadedPlugin& plugin, uint32_t streamId) {
    return CallCounted(plugin, kOnClose, &streamId, 1);
}

int32_t HostTrackProgress(const LoadedPlugin& plugin, uint32_t streamId, int64_t positionMs) {
    // A 64-bit argument takes two stack words, the low one first. Position 4294967301 (2^32 + 5)
    // goes as 5, then 1; going through unsigned keeps the bits of a negative position.
    uint64_t position = static_cast<uint64_t>(positionMs);
    const uint32_t words[] = {streamId, static_cast<uint32_t>(position),
                              static_cast<uint32_t>(position >> 32)};
    return CallCounted(plugin, kOnProgress, words, 3);
}

int32_t HostAbout(const LoadedPlugin& plugin, HWND owner) {
    const uint32_t words[] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(owner))};
    return CallCounted(plugin, kOnAbout, words, 1);
}

namespace {
// GetWindowTextA sends a message to a window of this same process, so a thread here that handles
// none would hold up the search. Names longer than the buffers are cut, which cannot make a wrong
// one match.
BOOL CALLBACK MatchLyricsWindow(HWND window, LPARAM found) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    char className[16] = "", title[32] = "";
    GetClassNameA(window, className, sizeof className);
    GetWindowTextA(window, title, sizeof title);
    // The character after the 13 of the prefix must end the title or be a space: "pomery lyrics x"
    // matches, "pomery lyrics2" does not.
    if (processId == GetCurrentProcessId() && lstrcmpiA(className, "ListBox") == 0 &&
        strncmp(title, "pomery lyrics", 13) == 0 && (title[13] == '\0' || title[13] == ' ')) {
        *reinterpret_cast<HWND*>(found) = window;
        // FALSE ends the enumeration, so the first match is the one kept.
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND FindLyricsWindow() {
    HWND found = nullptr;
    // EnumWindows also returns FALSE when the callback stops it, so success is judged by the
    // handle alone.
    EnumWindows(MatchLyricsWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Looks at least once, even with a timeout of 0. A window that exists but is still hidden does not
// count.
HWND WaitForLyricsWindow(DWORD timeoutMs) {
    DWORD start = GetTickCount();
    do {
        HWND window = FindLyricsWindow();
        if (window && IsWindowVisible(window)) return window;
        Sleep(5);
    } while (GetTickCount() - start < timeoutMs);
    // The unsigned difference above stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
    // is 32 ms.
    return nullptr;
}

std::vector<std::string> ListLines(HWND window) {
    std::vector<std::string> lines;
    // An error here is -1, so the loop does not run and the result is empty.
    LRESULT count = SendMessageA(window, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = SendMessageA(window, LB_GETTEXTLEN, i, 0);
        std::vector<char> buffer(length > 0 ? length + 1 : 1, '\0');
        LRESULT copied = SendMessageA(window, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buffer.data()));
        // A line that cannot be read becomes an empty string, so that indexes here still match
        // those of the list.
        lines.emplace_back(buffer.data(), copied > 0 ? copied : 0);
    }
    return lines;
}

// The lengths here are UTF-16 units, not bytes. Characters that the ANSI code page lacks can come
// through, which ListLines cannot give.
std::vector<std::wstring> ListLinesW(HWND window) {
    std::vector<std::wstring> lines;
    LRESULT count = SendMessageW(window, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = SendMessageW(window, LB_GETTEXTLEN, i, 0);
        std::vector<wchar_t> buffer(length > 0 ? length + 1 : 1, L'\0');
        LRESULT copied = SendMessageW(window, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buffer.data()));
        lines.emplace_back(buffer.data(), copied > 0 ? copied : 0);
    }
    return lines;
}

// Gives -1 (LB_ERR) when no line is selected.
int ListSelection(HWND window) { return static_cast<int>(SendMessageA(window, LB_GETCURSEL, 0, 0)); }

int ListTopIndex(HWND window) { return static_cast<int>(SendMessageA(window, LB_GETTOPINDEX, 0, 0)); }

// Posted messages are handled in their order, after every sent one: the mark arrives
// only behind what was posted before it. The horizontal extent is the mark since every
// list box keeps it, empty or not, and one without WS_HSCROLL draws nothing of it.
bool WaitForPostedMessages(HWND list, DWORD timeoutMs) {
    // Each call takes a new number, from 1 up, so neither a fresh list's extent of 0 nor the mark
    // of an earlier call passes for this one.
    static LONG lastMark = 0;
    const WPARAM mark = InterlockedIncrement(&lastMark);
    if (!PostMessageA(list, LB_SETHORIZONTALEXTENT, mark, 0)) return false;
    const DWORD start = GetTickCount();
    // Must run on another thread than the list's: this loop takes no messages from a queue, so on
    // the list's own thread the mark would never be handled and the wait would time out.
    while (static_cast<WPARAM>(SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0)) != mark) {
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(0);
    }
    return true;
}

namespace {

// The first call measures, the second writes. The length is passed explicitly, so no final zero is
// counted; empty text measures 0 and gives an empty string.
std::string WideToCodePage(const std::wstring& wide, UINT codePage) {
    const int units = static_cast<int>(wide.size());
    int bytes = WideCharToMultiByte(codePage, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    std::string text(bytes > 0 ? bytes : 0, '\0');
    if (bytes > 0) WideCharToMultiByte(codePage, 0, wide.data(), units, &text[0], bytes, nullptr, nullptr);
    return text;
}

}  // namespace

std::string WideToUtf8(const std::wstring& wide) { return WideToCodePage(wide, CP_UTF8); }

// Flags of 0 allow best-fit letters, and what has none becomes the default character, so the
// result may not name the real file.
std::string PlayerAnsiPath(const std::wstring& path) { return WideToCodePage(path, CP_ACP); }

std::wstring AnsiToWide(const std::string& ansi) {
    const int bytes = static_cast<int>(ansi.size());
    int units = MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, nullptr, 0);
    std::wstring wide(units > 0 ? units : 0, L'\0');
    if (units > 0) MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, &wide[0], units);
    return wide;
}

std::string Cp932ToUtf8(const std::string& text) {
    // The conversion treats a length of 0 as an error, so empty text is returned before it.
    if (text.empty()) return text;
    int units = MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    // Goes by way of UTF-16: the bytes 82 A0 become the one unit U+3042, then the three bytes E3
    // 81 82.
    std::wstring wide(units, L'\0');
    MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), &wide[0], units);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    std::string utf8(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, &utf8[0], bytes, nullptr, nullptr);
    return utf8;
}

std::string DescribeLyricsWindow(HWND window) {
    char header[160];
    snprintf(header, sizeof header,
             "window: style 0x%08lX, extended style 0x%08lX, visible %d, minimised %d, "
             "selection %d, top index %d\n",
             static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)),
             static_cast<unsigned long>(GetWindowLongA(window, GWL_EXSTYLE)),
             IsWindowVisible(window) ? 1 : 0, IsIconic(window) ? 1 : 0, ListSelection(window),
             ListTopIndex(window));
    std::string description = header;
    // Read as UTF-16 so that the description does not lose characters to the ANSI code page.
    std::vector<std::wstring> lines = ListLinesW(window);
    for (size_t i = 0; i < lines.size(); ++i)
        description += "  " + std::to_string(i) + ": " + WideToUtf8(lines[i]) + "\n";
    return description;
}

std::string ExecutableFolder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    char* lastSeparator = strrchr(path, '\\');
    // Cuts just after the last separator and so keeps it; a file name can be appended directly.
    if (lastSeparator) lastSeparator[1] = '\0';
    return path;
}

namespace {

struct TrackInfoServer {
    std::string artist, title;
    DWORD instance = 0;
    HSZ service = nullptr, topic = nullptr;
    HANDLE ready = nullptr;
    bool started = false;
};
// Global because DDEML hands its callback no pointer of the caller's. There is no lock: the
// strings are set before the thread starts and read on it at each request, so they must not change
// afterwards.
TrackInfoServer trackInfoServer;

HDDEDATA AnswerRequest(HSZ item) {
    char name[32] = "";
    DdeQueryStringA(trackInfoServer.instance, item, name, sizeof name, CP_WINANSI);
    const std::string* value = lstrcmpiA(name, "Artist") == 0  ? &trackInfoServer.artist
                               : lstrcmpiA(name, "Title") == 0 ? &trackInfoServer.title
                                                               : nullptr;
    // Null declines the request. Item names compare without regard to case.
    if (!value) return nullptr;
    // DDEML copies the bytes into its own object, so the cast lets nothing be written. The extra
    // byte is the zero that CF_TEXT needs.
    return DdeCreateDataHandle(trackInfoServer.instance,
                               reinterpret_cast<BYTE*>(const_cast<char*>(value->c_str())),
                               static_cast<DWORD>(value->size() + 1), 0, item, CF_TEXT, 0);
}

HDDEDATA CALLBACK TrackInfoCallback(UINT type, UINT format, HCONV, HSZ topic, HSZ item, HDDEDATA,
                                    ULONG_PTR, ULONG_PTR) {
    switch (type) {
    case XTYP_CONNECT:
        // DDEML reads a non-zero result as acceptance, so the comparison itself, 1 or 0, is
        // returned in the handle's type.
        return reinterpret_cast<HDDEDATA>(
            static_cast<ULONG_PTR>(DdeCmpStringHandles(topic, trackInfoServer.topic) == 0));
    case XTYP_REQUEST:
        if (format == CF_TEXT && DdeCmpStringHandles(topic, trackInfoServer.topic) == 0)
            return AnswerRequest(item);
        return nullptr;
    default:
        return nullptr;
    }
}

// DDEML answers through windows of the thread that registered: it needs a message loop.
DWORD WINAPI TrackInfoServerMain(void*) {
    TrackInfoServer& server = trackInfoServer;
    if (DdeInitializeA(&server.instance, TrackInfoCallback,
                       APPCLASS_STANDARD | CBF_FAIL_ADVISES | CBF_FAIL_POKES | CBF_FAIL_EXECUTES |
                           CBF_SKIP_ALLNOTIFICATIONS,
                       0) == DMLERR_NO_ERROR) {
        server.service = DdeCreateStringHandleA(server.instance, "PomeryHost", CP_WINANSI);
        server.topic = DdeCreateStringHandleA(server.instance, "fileinfo", CP_WINANSI);
        server.started = DdeNameService(server.instance, server.service, nullptr, DNS_REGISTER) != nullptr;
    }
    // Set on failure too, or StartTrackInfoServer would wait for ever.
    SetEvent(server.ready);
    if (!server.started) return 1;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}

}  // namespace

bool StartTrackInfoServer(const std::string& artist, const std::string& title) {
    trackInfoServer.artist = artist;
    trackInfoServer.title = title;
    trackInfoServer.ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, TrackInfoServerMain, nullptr, 0, nullptr);
    if (!thread) return false;
    // Closing the handle does not end the thread, which goes on answering from its message loop.
    CloseHandle(thread);
    // Waits until the service name is registered, so that a client connecting right after this
    // returns can find it; started is read only after the event.
    WaitForSingleObject(trackInfoServer.ready, INFINITE);
    return trackInfoServer.started;
}

namespace {
// The text with its zero, as the only content of the clipboard, in the given format.
bool PutOnClipboard(HWND owner, UINT format, const void* text, size_t sizeWithZero) {
    // Fails while another window holds the clipboard open; its content is then left as it was.
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, sizeWithZero);
    bool put = false;
    if (void* bytes = data ? GlobalLock(data) : nullptr) {
        memcpy(bytes, text, sizeWithZero);
        GlobalUnlock(data);
        put = SetClipboardData(format, data) != nullptr;
    }
    // After a successful SetClipboardData the system owns the memory, so it is freed here only
    // when that did not happen.
    if (!put && data) GlobalFree(data);
    // CloseClipboard stands first so that it runs even when put is false.
    return CloseClipboard() && put;
}
}  // namespace

bool PutTextOnClipboard(HWND owner, const std::string& text) {
    return PutOnClipboard(owner, CF_TEXT, text.c_str(), text.size() + 1);
}

bool PutUnicodeTextOnClipboard(HWND owner, const std::wstring& text) {
    // The size is in bytes: two characters and the zero take 6.
    return PutOnClipboard(owner, CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

namespace {
// Carries the conditions into the EnumWindows callback and the result out; a requiredControl of 0
// accepts any dialog of the owner.
struct OwnedDialogSearch {
    HWND owner;
    int requiredControl;
    HWND found;
};

BOOL CALLBACK MatchOwnedDialog(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<OwnedDialogSearch*>(parameter);
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    // "#32770" is the system's window class for dialogs. The control test tells apart several
    // dialogs of one owner.
    if (GetWindow(window, GW_OWNER) == search->owner && strcmp(className, "#32770") == 0 &&
        IsWindowVisible(window) && (!search->requiredControl || GetDlgItem(window, search->requiredControl))) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND WaitForOwnedDialog(HWND owner, DWORD timeoutMs, int requiredControl) {
    OwnedDialogSearch search = {owner, requiredControl, nullptr};
    DWORD start = GetTickCount();
    while (true) {
        EnumWindows(MatchOwnedDialog, reinterpret_cast<LPARAM>(&search));
        // The search comes before the time check, so a timeout of 0 still looks once; on timeout
        // found is still null.
        if (search.found || GetTickCount() - start >= timeoutMs) return search.found;
        Sleep(5);
    }
}
