// The memory that loading the plugin and starting it adds to the host's process
// (docs/benchmarks.md): the working set before LoadLibrary, after
// it, and after PluginInit once the lyrics window is up. The system DLLs that any of the
// plugin's builds import are loaded first, so that the figures are the plugin's own.
// Not a test.
// Usage: load_memory.exe [DLL]   (default: pomery_lyrics.dll beside this program)
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "plugin_host.h"

namespace {

PROCESS_MEMORY_COUNTERS Counters() {
    PROCESS_MEMORY_COUNTERS counters = {};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters,
                         sizeof counters);
    return counters;
}

void LoadSystemLibraries() {
    for (const char* name : {"advapi32.dll", "comdlg32.dll", "gdi32.dll", "msvcrt.dll", "ole32.dll", "shell32.dll",
                             "user32.dll", "winhttp.dll"})
        LoadLibraryA(name);
}

// Whether the system could place the image where its header asks: elsewhere, the loader
// rewrites every page that holds an address.
bool AtPreferredBase(HMODULE module) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const BYTE*>(module) + dos->e_lfanew);
    return reinterpret_cast<ULONG_PTR>(module) == nt->OptionalHeader.ImageBase;
}

double KiloBytes(SIZE_T bytes) { return bytes / 1024.0; }

}  // namespace

int main(int argc, char** argv) {
    const std::string dll = argc > 1 ? argv[1] : ExecutableFolder() + "pomery_lyrics.dll";
    LoadSystemLibraries();
    const PROCESS_MEMORY_COUNTERS before = Counters();
    LoadedPlugin plugin;
    if (!LoadPlugin(dll.c_str(), &plugin)) {
        fprintf(stderr, "load_memory: cannot load %s\n", dll.c_str());
        return 1;
    }
    const PROCESS_MEMORY_COUNTERS loaded = Counters();
    if (HostInit(plugin) != 0 || !WaitForLyricsWindow(10000)) {
        fprintf(stderr, "load_memory: the plugin did not start\n");
        return 1;
    }
    const PROCESS_MEMORY_COUNTERS started = Counters();
    printf("working set added: loaded %.0f KB, started %.0f KB; at the preferred base: %s\n",
           KiloBytes(loaded.WorkingSetSize - before.WorkingSetSize),
           KiloBytes(started.WorkingSetSize - before.WorkingSetSize), AtPreferredBase(plugin.module) ? "yes" : "no");
    HostQuit(plugin);
    UnloadPlugin(&plugin);
    return 0;
}
