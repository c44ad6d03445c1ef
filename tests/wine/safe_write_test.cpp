// The two writes that replace a user's file (the settings at the stop, the clipboard's
// lyrics over the track's file) in folders where no temporary file can be made: one
// that takes no new files, and one where every "pomXXXX.tmp" name is taken. The file is
// written in place then, and nothing else in the folder changes.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host_folder.h"
#include "save_dialog.h"
#include "../support/named_cases.h"

namespace {

using test_support::operator<<;

constexpr uint32_t kStream = 9;
const char kTimed[] = "[00:01.00]一行目\r\n[00:02.00]二行目ソ\r\n";

// A Unix command run to its end through Wine, for what the file system must be made to
// do: a folder that takes no new files (chattr +i, which needs root), and 65,536 new
// names in one folder (under Wine each new name reads the whole folder first: made one
// by one they take minutes). False when it did not run or did not succeed.
template <typename Function>
Function WineExport(const char* module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(module), name)));
}

bool RunUnixCommand(std::vector<std::string> arguments) {
    using Spawn = LONG(__cdecl*)(char* const* argv, int wait);
    auto spawn = WineExport<Spawn>("ntdll.dll", "__wine_unix_spawnvp");
    if (!spawn) return false;
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    return spawn(argv.data(), 1) == 0;
}

std::string UnixPath(const std::string& path) {
    using ToUnix = char*(__cdecl*)(const wchar_t*);
    auto toUnix = WineExport<ToUnix>("kernel32.dll", "wine_get_unix_file_name");
    char* unixPath = toUnix ? toUnix(AnsiToWide(path).c_str()) : nullptr;
    std::string result = unixPath ? unixPath : "";
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}

bool SetImmutable(const std::string& folder, bool immutable) {
    const std::string unixFolder = UnixPath(folder);
    return !unixFolder.empty() && RunUnixCommand({"chattr", immutable ? "+i" : "-i", unixFolder});
}

// Whether this machine can make a folder that takes no new files.
bool CanMakeImmutableFolders() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string folder = std::string(temp) + "pomery-immutable-" + Number(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    bool immutable = SetImmutable(folder, true);
    if (immutable) {
        const std::string probe = folder + "\\probe";
        HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        immutable = file == INVALID_HANDLE_VALUE;
        if (!immutable) CloseHandle(file);
        SetImmutable(folder, false);
        DeleteFileA(probe.c_str());
    }
    RemoveDirectoryA(folder.c_str());
    return immutable;
}

// Every name the temporary file could have, as GetTempFileNameW forms them ("pom", the
// number in lower-case hex without leading zeros, ".tmp"), each an empty file of the
// user's.
bool TakeEveryTemporaryName(const std::string& folder) {
    if (!RunningUnderWine()) {
        for (unsigned number = 0; number < 0x10000; ++number) {
            char name[16];
            snprintf(name, sizeof name, "pom%x.tmp", number);
            HANDLE file = CreateFileA((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE) return false;
            CloseHandle(file);
        }
        return true;
    }
    return RunUnixCommand({"sh", "-c", "cd \"$0\" && seq 0 65535 | xargs printf 'pom%x.tmp\\n' | xargs touch",
                           UnixPath(folder)});
}

// The obstacle in the folder of the file written, and what undoes it at the test's end.
struct Obstacle {
    bool (*make)(const std::string& folder);
    void (*undo)(const std::string& folder);
};

bool MakeImmutable(const std::string& folder) { return SetImmutable(folder, true); }
void UndoImmutable(const std::string& folder) { SetImmutable(folder, false); }
// The parent's removal of the folder, name by name, would take long.
void RemoveTemporaryNames(const std::string& folder) {
    if (RunningUnderWine())
        RunUnixCommand({"find", UnixPath(folder), "-maxdepth", "1", "-name", "pom*.tmp", "-delete"});
}

const Obstacle kNoNewFiles = {MakeImmutable, UndoImmutable};
const Obstacle kEveryNameTaken = {TakeEveryTemporaryName, RemoveTemporaryNames};

struct ObstacleInPlace {
    const Obstacle& obstacle;
    std::string folder;
    ~ObstacleInPlace() { obstacle.undo(folder); }
};

// Each file of the folder but one, with its size.
std::map<std::string, DWORD> FolderListing(const std::string& folder, const std::string& except) {
    std::map<std::string, DWORD> files;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return files;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && except != entry.cFileName)
            files[entry.cFileName] = entry.nFileSizeLow;
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return files;
}

// One of the two writes: the file it replaces, what lies there before, and the write
// itself from the plugin's start, with its own checks of what the plugin shows.
struct Writer {
    const char* folder;  // in the host's folder
    const char* file;
    std::string before;
    void (*write)(PluginSession* session);
    std::string (*expected)();  // the file's bytes afterwards
};

SettingsText UsersSettings() {
    SettingsText settings;
    settings.topMost = "0";
    settings.fontFace = "Users Face";
    return settings;
}

void SaveSettingsAtTheStop(PluginSession* session) {
    ASSERT_TRUE(StartPlugin(session));
    SendMessageA(session->window, WM_COMMAND, 101, 0);  // TopMost 0 becomes 1
    StopPlugin(session);
}

std::string SavedSettings() {
    std::string text;
    ReadHostFile(kSettingsFile, &text);
    return SettingsValue(text, "TopMost") + " " + SettingsValue(text, "FontFace");
}

void SaveClipboardOverTheTracksFile(PluginSession* session) {
    ClipboardOwner owner;
    ASSERT_TRUE(StartPlugin(session));
    const std::string track = TrackPath("Song.mp3");
    ASSERT_EQ(0, HostTrackOpen(session->plugin, kStream, track.c_str()));
    ASSERT_TRUE(PutTextOnClipboard(owner.window, kTimed));
    HWND dialog = OpenSaveDialog(*session);
    ASSERT_NE(nullptr, dialog);
    ConfirmSave(dialog);
    SettleWindow(session->window);
    HWND box = WaitForOwnedDialog(session->window, 200);
    EXPECT_EQ(nullptr, box) << "a box after a save that could be done: " << Cp932ToUtf8(MessageBoxText(box));
    if (box) CloseBox(box);
    EXPECT_EQ((std::vector<std::string>{"[00:01.00]一行目", "[00:02.00]二行目ソ"}), ListLines(session->window));
    StopPlugin(session);
}

std::string TrackLyricsFile() {
    std::string bytes = "(missing)";
    ReadHostFile("music\\Song.txt", &bytes);
    return bytes;
}

const Writer kSettingsWriter = {"", kSettingsFile, UsersSettings().Text(), SaveSettingsAtTheStop,
                                SavedSettings};
const Writer kClipboardWriter = {"music\\", "Song.txt", "the old text\r\n", SaveClipboardOverTheTracksFile,
                                 TrackLyricsFile};

struct SafeWriteCase {
    const char* name;
    const Writer& writer;
    const Obstacle& obstacle;
    std::string expected;  // what writer.expected() gives afterwards
};

class SafeWriteWithoutTemporaryFile : public ::testing::TestWithParam<SafeWriteCase> {};

TEST_P(SafeWriteWithoutTemporaryFile, WritesInPlaceAndTouchesNothingElse) {
    const SafeWriteCase& c = GetParam();
    if (!IsTestChild() && &c.obstacle == &kNoNewFiles && !CanMakeImmutableFolders())
        GTEST_SKIP() << "no folder can be made immutable here (chattr +i under Wine needs root)";
    RUN_IN_FRESH_HOST_FOLDER();
    const std::string folder = HostFolderPath() + c.writer.folder;
    CreateDirectoryA(folder.c_str(), nullptr);
    WriteHostFile(std::string(c.writer.folder) + c.writer.file, c.writer.before);
    ASSERT_TRUE(c.obstacle.make(folder)) << "the obstacle could not be made in " << folder;
    ObstacleInPlace undo{c.obstacle, folder};
    const std::map<std::string, DWORD> others = FolderListing(folder, c.writer.file);
    PluginSession session;
    c.writer.write(&session);
    EXPECT_EQ(c.expected, c.writer.expected());
    EXPECT_TRUE(others == FolderListing(folder, c.writer.file))
        << "another file of the folder was changed, removed or added";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SafeWriteWithoutTemporaryFile,
    ::testing::Values(SafeWriteCase{"SettingsIntoAFolderThatTakesNoNewFiles", kSettingsWriter, kNoNewFiles,
                                    "1 Users Face"},
                      SafeWriteCase{"SettingsBesideEveryTemporaryName", kSettingsWriter, kEveryNameTaken,
                                    "1 Users Face"},
                      SafeWriteCase{"ClipboardLyricsIntoAFolderThatTakesNoNewFiles", kClipboardWriter,
                                    kNoNewFiles, kTimed},
                      SafeWriteCase{"ClipboardLyricsBesideEveryTemporaryName", kClipboardWriter,
                                    kEveryNameTaken, kTimed}),
    CaseName());

}  // namespace
