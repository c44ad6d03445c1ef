// Shows the plugin for the pictures in docs/: the lyrics window with a line lit word
// by word and its translation, then the settings dialog, both in the colours of the settings file it writes.
// Run by tools/screenshots.sh from a folder holding it and the DLL: at each stage it
// prints "shot NAME X Y WIDTH HEIGHT" and waits for a line on standard input.
#include <windows.h>

#include <cstdio>
#include <string>

#include "plugin_host.h"

namespace {

const char kSettings[] =
    "x1 = 40\r\ny1 = 40\r\nx2 = 420\r\ny2 = 230\r\nTopMost = 0\r\nTaskBar = 1\r\n"
    "ModKey = 2\r\nVirKey = 13\r\nFontSize = 14\r\nFontColor = 250,235,190\r\n"
    "FontFace = MS UI Gothic\r\nBGColor = 30,45,90\r\nExStyle = 0\r\nLyricsPath = .\\\r\n"
    "LyricsMasterPath = C:\\LyricsMaster\\ExtSupport.js\r\nLyricsMasterAutoRun = 0\r\nWideTimeTags = 1\r\n";

const char kLyrics[] =
    "[00:01.00]春の風が窓をたたく\r\n"
    "[00:05.00]<00:05.00>桜の<00:06.00>花びら <00:07.00>ひとつ<00:08.00>舞う\r\n"
    "[00:05.00]A cherry petal dances\r\n"
    "[00:09.00]遠いあの日の歌が聞こえる\r\n"
    "[00:13.00]Pomery lyrics で歌詞を表示\r\n"
    "[00:17.00]夜空に星がまたたいて\r\n";

bool WriteTextFile(const std::string& path, const char* text) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    fputs(text, file);
    fclose(file);
    return true;
}

// Lets the x11 driver put the drawing on the screen, then hands over to the script.
void Shot(const char* name, HWND window) {
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
    Sleep(500);
    RECT rect;
    GetWindowRect(window, &rect);
    printf("shot %s %ld %ld %ld %ld\n", name, rect.left, rect.top, rect.right - rect.left,
           rect.bottom - rect.top);
    fflush(stdout);
    char answer[16];
    fgets(answer, sizeof answer, stdin);
}

HWND WaitForVisibleDialog(const char* caption) {
    for (int tries = 0; tries < 2000; ++tries) {
        HWND dialog = FindWindowA("#32770", caption);
        if (dialog && IsWindowVisible(dialog)) return dialog;
        Sleep(5);
    }
    return nullptr;
}

}  // namespace

int main() {
    std::string folder = ExecutableFolder();
    if (!WriteTextFile(folder + "pomery_lyrics.cfg", kSettings) ||
        !WriteTextFile(folder + "demo.lrc", kLyrics))
        return 1;
    LoadedPlugin plugin;
    if (!LoadPlugin((folder + "pomery_lyrics.dll").c_str(), &plugin) || HostInit(plugin) != 0)
        return 1;
    HWND window = WaitForLyricsWindow(20000);
    if (!window) return 1;

    std::string track = folder + "demo.mp3";
    HostTrackOpen(plugin, 1, track.c_str());
    HostTrackProgress(plugin, 1, 1500);
    // One line per report: the second line and its translation now, wiped to the middle
    // of its second word.
    HostTrackProgress(plugin, 1, 6200);
    Shot("lyrics", window);

    PostMessageA(window, WM_COMMAND, 100, 0);
    HWND dialog = WaitForVisibleDialog("Pomery Lyrics設定");
    if (dialog) {
        Shot("settings", dialog);
        PostMessageA(dialog, WM_COMMAND, 210, 0);
    }
    HostQuit(plugin);
    UnloadPlugin(&plugin);
    return dialog ? 0 : 1;
}
