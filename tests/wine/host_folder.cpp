#include "host_folder.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr char kChildVariable[] = "POMERY_TEST_CHILD";
constexpr char kDllVariable[] = "POMERY_TEST_DLL";
constexpr DWORD kChildTimeoutMs = 90000;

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

std::string CurrentTestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

std::string MakeFreshFolder() {
    static int counter = 0;
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    char folder[MAX_PATH];
    snprintf(folder, sizeof folder, "%spomery-test-%lu-%d\\", temp, GetCurrentProcessId(), ++counter);
    CreateDirectoryA(folder, nullptr);
    return folder;
}

// Runs a command line and waits for it; returns its exit code, or -1.
DWORD RunProcess(std::string commandLine, DWORD timeoutMs) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
        return static_cast<DWORD>(-1);
    DWORD exitCode = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &exitCode);
    else
        TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
}

void RemoveFolder(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((folder + entry.cFileName).c_str());
            else if (strcmp(entry.cFileName, ".") != 0 && strcmp(entry.cFileName, "..") != 0)
                RemoveFolder(folder + entry.cFileName + "\\");
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

BOOL CALLBACK MatchDialog(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<std::pair<const char*, HWND>*>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    if (processId == GetCurrentProcessId() && strcmp(className, "#32770") == 0 &&
        IsWindowVisible(window) && WindowText(window) == search->first) {
        search->second = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

bool IsTestChild() { return !Environment(kChildVariable).empty(); }

void RunCurrentTestInFreshHostFolder() {
    std::string folder = MakeFreshFolder();
    std::string host = folder + "host.exe";
    ASSERT_TRUE(CopyFileA(OwnExecutable().c_str(), host.c_str(), FALSE)) << "copy to " << host;
    std::string dll = ExecutableFolder() + "pomery_lyrics.dll";
    SetEnvironmentVariableA(kChildVariable, "1");
    SetEnvironmentVariableA(kDllVariable, dll.c_str());
    DWORD exitCode =
        RunProcess("\"" + host + "\" --gtest_filter=" + CurrentTestName(), kChildTimeoutMs);
    SetEnvironmentVariableA(kChildVariable, nullptr);
    EXPECT_EQ(0u, exitCode) << "the test failed in its host folder " << folder;
    if (exitCode == 0) RemoveFolder(folder);
}

std::string PluginDllPath() {
    std::string dll = Environment(kDllVariable);
    return dll.empty() ? ExecutableFolder() + "pomery_lyrics.dll" : dll;
}

std::string HostFolderPath() { return ExecutableFolder(); }

void WriteHostFile(const std::string& name, const std::string& bytes) {
    FILE* file = fopen((HostFolderPath() + name).c_str(), "wb");
    ASSERT_NE(nullptr, file) << "cannot create " << name;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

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

bool HostFileExists(const std::string& name) {
    return GetFileAttributesA((HostFolderPath() + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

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
    session->window = WaitForLyricsWindow(20000);
    if (!session->window) {
        HWND hidden = FindLyricsWindow();
        return ::testing::AssertionFailure()
               << "no lyrics window appeared" << (hidden ? " (it exists, hidden)" : "");
    }
    return ::testing::AssertionSuccess();
}

void StopPlugin(PluginSession* session) {
    EXPECT_EQ(0, HostQuit(session->plugin));
    UnloadPlugin(&session->plugin);
    EXPECT_EQ(0, unbalancedCalls) << "callbacks that did not remove exactly their arguments";
}

HWND WaitForDialog(const char* caption, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    do {
        std::pair<const char*, HWND> search(caption, nullptr);
        EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
        if (search.second) return search.second;
        Sleep(5);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

std::string WindowText(HWND window) {
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string MessageBoxText(HWND box) { return WindowText(GetDlgItem(box, 0xFFFF)); }

// --hold-hotkey MOD VK READY RELEASE: registers the hotkey for this process, sets
// the named event READY, and keeps the hotkey until RELEASE is set. Exit code 0 when
// the hotkey was registered.
bool RunHelperMode(int argc, char** argv, int* exitCode) {
    if (argc != 6 || strcmp(argv[1], "--hold-hotkey") != 0) return false;
    BOOL registered = RegisterHotKey(nullptr, 1, atoi(argv[2]), atoi(argv[3]));
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[4]);
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, argv[5]);
    SetEvent(ready);
    WaitForSingleObject(release, 60000);
    *exitCode = registered ? 0 : 1;
    return true;
}
