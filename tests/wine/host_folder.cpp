/*
 * Runs a test in a throwaway host folder of its own and gives it the tools to drive the plugin
 * there. The parent process copies its executable into a fresh folder, marks the child through
 * environment variables and starts the copy with a filter for the one test. The child writes
 * settings and music files beside itself, loads the plugin, and leaves a marker file that tells
 * the parent it got to its end. The same executable also serves as a helper process that holds a
 * hot key or a file until a named event releases it. Waits for windows poll through WaitFor, so
 * they end at a time limit instead of hanging.
 */
#include "host_folder.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// IsTestChild goes by whether this is set to something, not by its value.
constexpr char kChildVariable[] = "POMERY_TEST_CHILD";
constexpr char kDllVariable[] = "POMERY_TEST_DLL";
constexpr char kTotalShardsVariable[] = "GTEST_TOTAL_SHARDS";
constexpr char kShardIndexVariable[] = "GTEST_SHARD_INDEX";
// A single wait for a window takes up to 20 seconds, so a child can sit through four of them in
// full, 80 seconds, before it is ended.
constexpr DWORD kChildTimeoutMs = 90000;
constexpr char kDialogClass[] = "#32770";

// Gives an empty string for an unset variable and for one that does not fit. For a value too long
// the call returns the size it needs, which is not below the buffer's, so 259 characters are the
// most that come through.
std::string Environment(const char* name) {
    char value[MAX_PATH] = "";
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? value : "";
}

std::string OwnExecutable() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

std::wstring OwnExecutableWide() {
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Works only while a test is running, as there is no test info otherwise. A parameterised test
// keeps its slashes, as in "Reports/PendingHighlight.AnswersWhatTheListShowsOnceDrawn/FirstLine",
// which is the form --gtest_filter expects.
std::string CurrentTestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

// Process identifiers come again after the wineserver restarts, so a name that is
// taken already is skipped.
std::string MakeFreshFolder() {
    static int counter = 0;
    char temp[MAX_PATH] = "";
    // The path comes with its closing backslash, so the format below puts none between it and the
    // name.
    GetTempPathA(sizeof temp, temp);
    char folder[MAX_PATH];
    // Only a name already taken leads to another try. Any other error ends the loop as well, since
    // a new number would not cure it, and the caller's copy into the folder then fails its
    // assertion.
    do {
        snprintf(folder, sizeof folder, "%spomery-test-%lu-%d\\", temp, GetCurrentProcessId(),
                 ++counter);
    } while (!CreateDirectoryA(folder, nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
    return folder;
}

// Runs a command line and waits for it; returns its exit code, or -1.
DWORD RunProcess(const std::string& commandLine, DWORD timeoutMs) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    // CreateProcessW may write into the command line, so it gets a buffer of its own and not a
    // constant string.
    std::wstring wide(commandLine.begin(), commandLine.end());  // ASCII test paths
    if (!CreateProcessW(nullptr, &wide[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
        return static_cast<DWORD>(-1);
    DWORD exitCode = static_cast<DWORD>(-1);
    // A child that overruns is ended, and the caller still gets -1: the 99 goes to the process and
    // is not read back.
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &exitCode);
    else
        TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
}

// Wide, for folders longer than MAX_PATH and names in any code page.
void RemoveFolder(const std::wstring& folder) {
    // The folder must end in a backslash, as names are appended to it directly. Contents go first,
    // depth first, because RemoveDirectoryW takes only an empty folder.
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // The entries "." and ".." are folders too: following them would recurse without end
            // or climb out of the folder being removed.
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((folder + entry.cFileName).c_str());
            else if (wcscmp(entry.cFileName, L".") != 0 && wcscmp(entry.cFileName, L"..") != 0)
                RemoveFolder(folder + entry.cFileName + L"\\");
        } while (FindNextFileW(search, &entry));
        // Closed before the removal, since an open search can keep the folder in use.
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

// Carries the question and the answer through EnumWindows' single parameter. The predicate is held
// by reference, which is enough because the enumeration is over before FindVisibleWindow returns.
struct WindowSearch {
    const char* className;
    const std::function<bool(HWND)>& accepted;
    HWND found;
};

// Returning FALSE stops the enumeration at the first match. The class name buffer holds 15
// characters, so the name searched for must not be longer.
BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    // Windows of other processes are passed over, so a test running beside this one cannot supply
    // the match. An empty predicate accepts every window that gets this far.
    if (processId == GetCurrentProcessId() && strcmp(className, search->className) == 0 &&
        IsWindowVisible(window) && (!search->accepted || search->accepted(window))) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND WaitForVisibleWindow(const char* className, const std::function<bool(HWND)>& accepted,
                          DWORD timeoutMs) {
    HWND found = nullptr;
    // The condition stores what it finds as it tests it, so the window of the last try is at hand
    // afterwards, or null when time ran out.
    WaitFor([&] { return (found = FindVisibleWindow(className, accepted)) != nullptr; }, timeoutMs);
    return found;
}

}  // namespace

bool IsTestChild() { return !Environment(kChildVariable).empty(); }

constexpr char kChildFinishedFile[] = "child-finished";

// In the child the file lands beside host.exe, where the parent looks for it once the process has
// ended. Outside a child it does nothing.
void MarkChildFinished() {
    if (IsTestChild()) WriteHostFile(kChildFinishedFile, "");
}

// Wine's ntdll exports this function and that of Windows does not.
bool RunningUnderWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Runs in the parent, with a test current. A folderLength above the fresh folder's own length
// nests further folders until the path, closing backslash included, has exactly that many
// characters.
void RunCurrentTestInFreshHostFolder(size_t folderLength) {
    std::string folder = MakeFreshFolder();
    // Kept because folder moves on to the innermost level, while the removal has to start at the
    // outermost.
    const std::string top = folder;
    // Folders longer than MAX_PATH need the wide functions.
    while (folder.size() < folderLength) {
        // From 60 characters to 300, the first part is 200 long and makes 261, and the second, 38
        // long, makes 300.
        size_t part = std::min<size_t>(folderLength - folder.size() - 1, 200);
        // From 60 to 262, a part of 200 would leave one character, room for a backslash without a
        // name. With 199 the path reaches 260, and a part of one letter completes it.
        if (folderLength - folder.size() - part - 1 == 1) --part;  // no empty last part
        folder += std::string(part, 'd') + "\\";
        std::wstring wide(folder.begin(), folder.end());
        ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr)) << "cannot make " << folder.size();
    }
    std::string host = folder + "host.exe";
    std::wstring wideHost(host.begin(), host.end());
    ASSERT_TRUE(CopyFileW(OwnExecutableWide().c_str(), wideHost.c_str(), FALSE)) << "copy to " << host;
    std::string dll = ExecutableFolder() + "pomery_lyrics.dll";
    // The child inherits this process's environment as it stands when it is started, so the
    // variables are set before RunProcess.
    SetEnvironmentVariableA(kChildVariable, "1");
    SetEnvironmentVariableA(kDllVariable, dll.c_str());
    // The child runs exactly this test: a sharded run's share must not filter it out.
    const std::string totalShards = Environment(kTotalShardsVariable);
    const std::string shardIndex = Environment(kShardIndexVariable);
    // A null value removes the variable, so both were read first.
    SetEnvironmentVariableA(kTotalShardsVariable, nullptr);
    SetEnvironmentVariableA(kShardIndexVariable, nullptr);
    DWORD exitCode =
        RunProcess("\"" + host + "\" --gtest_filter=" + CurrentTestName(), kChildTimeoutMs);
    // Otherwise this process would take itself for a child in its later tests.
    SetEnvironmentVariableA(kChildVariable, nullptr);
    // Set again only if there was a value, so a run without shards stays without the variables.
    if (!totalShards.empty()) SetEnvironmentVariableA(kTotalShardsVariable, totalShards.c_str());
    if (!shardIndex.empty()) SetEnvironmentVariableA(kShardIndexVariable, shardIndex.c_str());
    const std::string finished = folder + kChildFinishedFile;
    // Looked for whatever the exit code is: a process that ends early with code 0 would pass the
    // check below. The wide call serves paths longer than MAX_PATH.
    if (GetFileAttributesW(std::wstring(finished.begin(), finished.end()).c_str()) == INVALID_FILE_ATTRIBUTES)
        ADD_FAILURE() << "the test's process ended before its tests did (a crash)";
    EXPECT_EQ(0u, exitCode) << "the test failed in its host folder " << folder;
    // After a failure the folder stays, under the name given in the message, so its files can be
    // looked at.
    if (exitCode == 0) RemoveFolder(std::wstring(top.begin(), top.end()));
}

// The host folder gets no copy of the DLL, so the child takes the path its parent left in the
// environment. Without one, the DLL is expected beside the executable.
std::string PluginDllPath() {
    std::string dll = Environment(kDllVariable);
    return dll.empty() ? ExecutableFolder() + "pomery_lyrics.dll" : dll;
}

std::string TagFixtureBytes(const std::string& name) {
    const std::string dll = PluginDllPath();
    // Fixtures lie in a folder beside the DLL, not in the host folder. Cutting after the last
    // backslash keeps that backslash. A file that cannot be opened yields an empty string.
    std::ifstream file(dll.substr(0, dll.find_last_of('\\') + 1) + "tag-fixtures\\" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string HostFolderPath() { return ExecutableFolder(); }

// Replaces an existing file and writes the bytes unchanged, line ends included. A failed assertion
// leaves this function only; the caller goes on unless it checks for it.
void WriteHostFile(const std::string& name, const std::string& bytes) {
    FILE* file = fopen((HostFolderPath() + name).c_str(), "wb");
    ASSERT_NE(nullptr, file) << "cannot create " << name;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// Only builds the path. The track itself need not exist: a test can write Long.lrc and open
// Long.mp3.
std::string TrackPath(const std::string& name) { return HostFolderPath() + "music\\" + name; }

void WriteMusicFile(const std::string& name, const std::string& bytes) {
    // Fails harmlessly when the folder is there from an earlier call.
    CreateDirectoryA((HostFolderPath() + "music").c_str(), nullptr);
    WriteHostFile("music\\" + name, bytes);
}

std::wstring WideMusicFolder() { return AnsiToWide(HostFolderPath()) + L"music\\"; }

void WriteRealMusicFile(const std::wstring& name, const std::string& bytes) {
    CreateDirectoryW(WideMusicFolder().c_str(), nullptr);
    // One call makes one level, so each parent is made in turn: for a\b\c.lrc first a, then a\b.
    for (size_t at = name.find(L'\\'); at != std::wstring::npos; at = name.find(L'\\', at + 1))
        CreateDirectoryW((WideMusicFolder() + name.substr(0, at)).c_str(), nullptr);
    HANDLE file = CreateFileW((WideMusicFolder() + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << "cannot create " << PlayerAnsiPath(name);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// Leaves bytes as they were if the file cannot be opened, and otherwise replaces them.
bool ReadHostFile(const std::string& name, std::string* bytes) {
    FILE* file = fopen((HostFolderPath() + name).c_str(), "rb");
    if (!file) return false;
    bytes->clear();
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof buffer, file)) > 0) bytes->append(buffer, read);
    fclose(file);
    return true;
}

// True for a folder of that name as well.
bool HostFileExists(const std::string& name) {
    return GetFileAttributesA((HostFolderPath() + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The caller owns the returned handle and must close it; null means the process did not start.
// Arguments are passed as they are, so one with spaces has to come quoted.
HANDLE StartHelperProcess(const std::string& arguments) {
    std::string commandLine = "\"" + OwnExecutable() + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

::testing::AssertionResult StartPlugin(PluginSession* session) {
    std::string dll = PluginDllPath();
    if (!LoadPlugin(dll.c_str(), &session->plugin))
        return ::testing::AssertionFailure() << "cannot load " << dll;
    int32_t result = HostInit(session->plugin);
    if (result != 0) return ::testing::AssertionFailure() << "PluginInit returned " << result;
    // Starting counts as done only when the window is visible, since the tests go on to use it at
    // once.
    session->window = WaitForLyricsWindow(20000);
    if (!session->window) {
        // Tells a window that was never made from one that was made but not shown.
        HWND hidden = FindLyricsWindow();
        return ::testing::AssertionFailure()
               << "no lyrics window appeared" << (hidden ? " (it exists, hidden)" : "");
    }
    return ::testing::AssertionSuccess();
}

void StopPlugin(PluginSession* session) {
    // The plugin has to quit while its code is still loaded. The callback count is read last, so
    // that calls made during the quit are included.
    EXPECT_EQ(0, HostQuit(session->plugin));
    UnloadPlugin(&session->plugin);
    EXPECT_EQ(0, unbalancedCalls) << "callbacks that did not remove exactly their arguments";
}

void ExpectReports(const PluginSession& session, uint32_t streamId, const std::vector<Report>& reports) {
    for (const Report& report : reports) {
        EXPECT_EQ(0, HostTrackProgress(session.plugin, streamId, report.position));
        // Read straight after the report, with no wait for the drawing: the answer has to be right
        // by the time the report returns.
        EXPECT_EQ(report.selection, ListSelection(session.window)) << "after the report " << report.position;
    }
}

HWND FindVisibleWindow(const char* className, const std::function<bool(HWND)>& accepted) {
    WindowSearch search = {className, accepted, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForDialog(const char* caption, DWORD timeoutMs) {
    return WaitForVisibleWindow(
        kDialogClass, [caption](HWND window) { return WindowText(window) == caption; }, timeoutMs);
}

// Text beyond 1023 bytes is cut off, so longer texts cannot be compared through this.
std::string WindowText(HWND window) {
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The message is the text of the box's control with the identifier 0xFFFF.
std::string MessageBoxText(HWND box) { return WindowText(GetDlgItem(box, 0xFFFF)); }

namespace {
// Tells the test that the helper holds what it was asked to, and waits for the release.
void HoldUntilReleased(const char* readyName, const char* releaseName) {
    // Both events are opened by name and must exist by now; StartHolding creates them before it
    // starts the helper.
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, readyName);
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, releaseName);
    SetEvent(ready);
    // The limit lets a helper end by itself if its test never releases it.
    WaitForSingleObject(release, 60000);
}
}  // namespace

// The helper modes, each followed by the names of the READY and RELEASE events, and
// one that puts a text on the clipboard as another program.
bool RunHelperMode(int argc, char** argv, int* exitCode) {
    if (argc == 6 && strcmp(argv[1], "--hold-hotkey") == 0) {
        // Ready is signalled even if the registration failed, so the test learns of a failure from
        // the exit code that StopHolding returns.
        BOOL registered = RegisterHotKey(nullptr, 1, atoi(argv[2]), atoi(argv[3]));
        HoldUntilReleased(argv[4], argv[5]);
        *exitCode = registered ? 0 : 1;
        return true;
    }
    if (argc == 3 && strcmp(argv[1], "--use-clipboard") == 0) {
        *exitCode = PutTextOnClipboard(nullptr, argv[2]) ? 0 : 1;
        return true;
    }
    const bool sharing = argc == 5 && strcmp(argv[1], "--share-file") == 0;
    if (sharing || (argc == 5 && strcmp(argv[1], "--hold-file") == 0)) {
        // Holding opens the file with no sharing, which shuts out other opens until the release.
        // Sharing opens it for reading and writing and lets others do the same.
        HANDLE file = CreateFileA(argv[2], sharing ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                                  sharing ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        HoldUntilReleased(argv[3], argv[4]);
        *exitCode = file != INVALID_HANDLE_VALUE ? 0 : 1;
        return true;
    }
    return false;
}

// The text is a mode with its own arguments; the event names are appended last, as RunHelperMode
// expects. "--hold-file" with a path thus gives an argc of 5. Process identifier and counter keep
// the names apart between processes and calls.
bool StartHolding(const std::string& what, HeldByHelper* holder) {
    static int counter = 0;
    char readyName[64], releaseName[64];
    ++counter;
    snprintf(readyName, sizeof readyName, "pomery-ready-%lu-%d", GetCurrentProcessId(), counter);
    snprintf(releaseName, sizeof releaseName, "pomery-release-%lu-%d", GetCurrentProcessId(), counter);
    // Manual reset, so an event stays set even if it is signalled before the other side waits for
    // it.
    holder->ready = CreateEventA(nullptr, TRUE, FALSE, readyName);
    holder->release = CreateEventA(nullptr, TRUE, FALSE, releaseName);
    holder->process = StartHelperProcess(what + " " + readyName + " " + releaseName);
    return holder->process && WaitForSingleObject(holder->ready, 20000) == WAIT_OBJECT_0;
}

// Lets the helper go and closes all three handles, so it is called once for each StartHolding that
// succeeded. A result of 0 means the helper really held what it was asked to.
DWORD StopHolding(HeldByHelper* holder) {
    SetEvent(holder->release);
    WaitForSingleObject(holder->process, 20000);
    DWORD exitCode = 99;
    GetExitCodeProcess(holder->process, &exitCode);
    CloseHandle(holder->process);
    CloseHandle(holder->ready);
    CloseHandle(holder->release);
    return exitCode;
}

std::string Number(long value) { return std::to_string(value); }

std::string TimedLyrics(int lineCount) {
    std::string text;
    for (int i = 0; i < lineCount; ++i) {
        char line[48];
        snprintf(line, sizeof line, "[%02d:%02d.00]line %d\r\n", i / 60, i % 60, i);
        text += line;
    }
    return text;
}

namespace {
// SettingsValue looks for the same " = " and line end, so the two must change together.
std::string SettingsLine(const char* key, const std::string& value) {
    return std::string(key) + " = " + value + "\r\n";
}
}  // namespace

// WideTimeTags is left out altogether when empty, which lets a test start from a file without that
// key. The other keys are written even with an empty value.
std::string SettingsText::Text() const {
    return SettingsLine("x1", x1) + SettingsLine("y1", y1) + SettingsLine("x2", x2) +
           SettingsLine("y2", y2) + SettingsLine("TopMost", topMost) +
           SettingsLine("TaskBar", taskBar) + SettingsLine("ModKey", modKey) +
           SettingsLine("VirKey", virKey) + SettingsLine("FontSize", fontSize) +
           SettingsLine("FontColor", fontColor) + SettingsLine("FontFace", fontFace) +
           SettingsLine("BGColor", bgColor) + SettingsLine("ExStyle", exStyle) +
           SettingsLine("LyricsPath", lyricsPath) +
           SettingsLine("LyricsMasterPath", lyricsMasterPath) +
           SettingsLine("LyricsMasterAutoRun", autoRun) +
           (wideTimeTags.empty() ? "" : SettingsLine("WideTimeTags", wideTimeTags));
}

// The condition is tried before the clock is looked at, so it runs at least once even with a limit
// of 0. The unsigned difference stays right when the tick count wraps: from 0xFFFFFFFE to 3 is 5.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(5);
    }
    return true;
}

// A key counts only at the start of a line. In "x1 = 5\r\nx2 = 9\r\n" the search for x2 skips to
// offset 8, passes the five characters of "x2 = " and returns "9". A missing key is told apart
// from an empty value by the text returned.
std::string SettingsValue(const std::string& text, const char* key) {
    std::string start = std::string(key) + " = ";
    for (size_t line = 0; line < text.size();) {
        size_t end = text.find("\r\n", line);
        // A last line without a line end runs to the end of the text, and the step past it then
        // ends the loop.
        if (end == std::string::npos) end = text.size();
        if (text.compare(line, start.size(), start) == 0)
            return text.substr(line + start.size(), end - line - start.size());
        line = end + 2;
    }
    return "(missing)";
}

::testing::AssertionResult StartPluginWithSettings(const SettingsText& settings, PluginSession* session) {
    // Written before the start, so the plugin finds the settings when it initialises.
    WriteHostFile(kSettingsFile, settings.Text());
    return StartPlugin(session);
}

std::string SavedSetting(const char* key) {
    std::string text;
    EXPECT_TRUE(ReadHostFile(kSettingsFile, &text)) << "no settings file was written";
    return SettingsValue(text, key);
}

// All fields are zero if the window reports no font of its own, as with the system font.
LOGFONTA WindowFont(HWND window) {
    LOGFONTA font = {};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
}

COLORREF BrushColor(HBRUSH brush) {
    LOGBRUSH logBrush = {};
    GetObjectA(brush, sizeof logBrush, &logBrush);
    return logBrush.lbColor;
}

// The vertical resolution, the one that font heights are worked out from.
int ScreenPixelsPerInch() {
    HDC screen = GetDC(nullptr);
    int pixels = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return pixels;
}

namespace {
constexpr DWORD kBoxWaitMs = 20000;

// Counts a static control only if it is visible, of the icon type and has an icon set; an empty or
// hidden one shows nothing to the user.
bool HasVisibleIcon(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[16] = "";
        GetClassNameA(child, className, sizeof className);
        if (lstrcmpiA(className, "Static") == 0 && IsWindowVisible(child) &&
            (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
            SendMessageA(child, STM_GETICON, 0, 0) != 0)
            return true;
    }
    return false;
}
}  // namespace

::testing::AssertionResult ErrorBoxIsShown(HWND owner, const std::string& text, HWND* shown) {
    // Texts are compared as the bytes the window returns; the conversion to UTF-8 serves the
    // failure messages alone.
    HWND box = WaitForDialog("エラー", kBoxWaitMs);
    if (!box) return ::testing::AssertionFailure() << "no error box appeared (expected \"" << Cp932ToUtf8(text) << "\")";
    *shown = box;
    // The box has been handed to the caller by now, so it can be closed even when one of the
    // checks from here on fails.
    if (MessageBoxText(box) != text)
        return ::testing::AssertionFailure() << "the box says \"" << Cp932ToUtf8(MessageBoxText(box))
                                             << "\", expected \"" << Cp932ToUtf8(text) << "\"";
    if (GetWindow(box, GW_OWNER) != owner) return ::testing::AssertionFailure() << "the box has another owner";
    HWND ok = GetDlgItem(box, IDOK);
    if (!ok || !IsWindowVisible(ok)) return ::testing::AssertionFailure() << "the box has no OK button";
    // The OK button has to be the only one of the standard choices on view; a hidden button does
    // not count.
    for (int button : {IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO}) {
        HWND other = GetDlgItem(box, button);
        if (other && IsWindowVisible(other)) return ::testing::AssertionFailure() << "the box has button " << button;
    }
    if (HasVisibleIcon(box)) return ::testing::AssertionFailure() << "the box shows an icon";
    return ::testing::AssertionSuccess();
}

void CloseBox(HWND box) {
    // Posted as a press of OK would be, so this thread does not wait inside the box's own
    // handling. The box counts as closed once its window is destroyed.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }, kBoxWaitMs)) << "the box stayed open";
}

