// The reference host: loads pomery_lyrics.dll from its own folder (or --dll PATH) as
// the player does, starts it, shows the lyrics window for a moment, prints what the
// window holds and stops the plugin.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plugin_host.h"

namespace {

struct HostOptions {
    std::string dllPath;
    DWORD showMs = 1000;
};

bool ParseOptions(int argc, char** argv, HostOptions* options) {
    options->dllPath = ExecutableFolder() + "pomery_lyrics.dll";
    for (int i = 1; i < argc; ++i) {
        bool hasValue = i + 1 < argc;
        if (strcmp(argv[i], "--dll") == 0 && hasValue)
            options->dllPath = argv[++i];
        else if (strcmp(argv[i], "--show-ms") == 0 && hasValue)
            options->showMs = strtoul(argv[++i], nullptr, 10);
        else
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    HostOptions options;
    if (!ParseOptions(argc, argv, &options)) {
        fprintf(stderr, "usage: refhost [--dll PATH] [--show-ms N]\n");
        return 2;
    }
    LoadedPlugin plugin;
    if (!LoadPlugin(options.dllPath.c_str(), &plugin)) {
        fprintf(stderr, "refhost: cannot load %s\n", options.dllPath.c_str());
        return 1;
    }
    printf("plugin: %s\n", plugin.info.pluginName);
    if (HostInit(plugin) != 0) {
        fprintf(stderr, "refhost: the plugin could not start its window thread\n");
        return 1;
    }
    HWND window = WaitForLyricsWindow(10000);
    if (!window) {
        fprintf(stderr, "refhost: the lyrics window did not appear\n");
        HostQuit(plugin);
        return 1;
    }
    Sleep(options.showMs);
    printf("%s", DescribeLyricsWindow(window).c_str());
    HostQuit(plugin);
    UnloadPlugin(&plugin);
    fflush(stdout);
    return unbalancedCalls == 0 ? 0 : 1;
}
