#include "plugin_state.h"

#include <cstring>

std::atomic<int32_t> TopMost{1};
std::atomic<int32_t> TaskBar{1};
std::atomic<int32_t> ModKey{MOD_CONTROL};
std::atomic<int32_t> VirKey{VK_RETURN};
std::atomic<int32_t> FontSize{0};
std::atomic<int32_t> LyricsMasterAutoRun{0};
std::atomic<int32_t> WideTimeTags{0};
std::atomic<int32_t> WebLyricsAuto{0};
std::atomic<int32_t> lyricsPathIsAbsolute{0};
std::atomic<uint32_t> FontColor{0};
std::atomic<uint32_t> BGColor{0};
char FontFace[kFontFaceSize];
char LyricsPath[kSettingsPathSize];
char LyricsMasterPath[kSettingsPathSize];
char WebLyricsServer[kSettingsPathSize];

char hostDir[MAX_PATH];
char tempTextPath[MAX_PATH];

CRITICAL_SECTION stateLock;
int32_t active = 0;
uint32_t currentStreamId = 0;
int64_t lastPosition = -1;
int32_t nextLine = 0;
std::vector<int32_t> LineTimes;
uint32_t lineTimesGeneration = 0;
uint32_t listGeneration = 0;
PendingHighlight pendingHighlight = {{0}, {false}, 0};

HINSTANCE moduleInstance = nullptr;
HANDLE windowThread = nullptr;
DWORD windowThreadId = 0;
std::atomic<HWND> lyricsWindow{nullptr};
WNDPROC listBoxProc = nullptr;
HMENU menuResource = nullptr;
HMENU popupMenu = nullptr;
HFONT listFont = nullptr;
HBRUSH backgroundBrush = nullptr;
uint8_t recolorPending = 1;
int32_t comInitialized = 0;

HANDLE settingsLoadedEvent = nullptr;
SettingsFileState settingsFileState = {false, kDefaultPosition, kDefaultPosition, 0, 0, 0};
std::atomic<bool> quitRequested{false};

namespace {
// One lock serves all three text settings, so writing one also holds up readers of the others.
SRWLOCK settingsTextLock = SRWLOCK_INIT;
SRWLOCK lookupPathsLock = SRWLOCK_INIT;
LookupPaths lookupPaths;
SRWLOCK restoredRectLock = SRWLOCK_INIT;
// Tells whether restoredRect counts; forgetting clears only this flag and leaves the old numbers
// in place.
bool haveRestoredRect = false;
ScreenRect restoredRect;

// Cuts to targetSize - 1 bytes and always terminates: a 32-byte target keeps at most 31.
// targetSize must be at least 1, or the subtraction wraps.
void CopyText(char* target, size_t targetSize, const char* source) {
    size_t length = strnlen(source, targetSize - 1);
    memcpy(target, source, length);
    target[length] = '\0';
}
}  // namespace

void ReadTextSetting(const char* setting, char* copy, size_t copySize) {
    AcquireSRWLockShared(&settingsTextLock);
    CopyText(copy, copySize, setting);
    ReleaseSRWLockShared(&settingsTextLock);
}

void WriteTextSetting(char* setting, size_t settingSize, const char* value) {
    AcquireSRWLockExclusive(&settingsTextLock);
    CopyText(setting, settingSize, value);
    ReleaseSRWLockExclusive(&settingsTextLock);
}

LookupPaths ReadLookupPaths() {
    AcquireSRWLockShared(&lookupPathsLock);
    // The copy is made before the release, so the caller's paths all come from the same write.
    LookupPaths copy = lookupPaths;
    ReleaseSRWLockShared(&lookupPathsLock);
    return copy;
}

void WriteLookupPaths(const LookupPaths& paths) {
    AcquireSRWLockExclusive(&lookupPathsLock);
    lookupPaths = paths;
    ReleaseSRWLockExclusive(&lookupPathsLock);
}

void RecordRestoredRect(ScreenRect rect) {
    AcquireSRWLockExclusive(&restoredRectLock);
    restoredRect = rect;
    haveRestoredRect = true;
    ReleaseSRWLockExclusive(&restoredRectLock);
}

void ForgetRestoredRect() {
    AcquireSRWLockExclusive(&restoredRectLock);
    haveRestoredRect = false;
    ReleaseSRWLockExclusive(&restoredRectLock);
}

// Fills *rect even when it returns false, so the result must be checked before the rectangle is
// used.
bool LastRestoredRect(ScreenRect* rect) {
    AcquireSRWLockShared(&restoredRectLock);
    bool have = haveRestoredRect;
    *rect = restoredRect;
    ReleaseSRWLockShared(&restoredRectLock);
    return have;
}

// Red lands in the lowest byte: 255, 128, 0 gives 255 + 128 * 256 = 33023.
uint32_t PackColor(SettingsColor color) { return RGB(color.red, color.green, color.blue); }

SettingsColor UnpackColor(uint32_t colorRef) {
    return {GetRValue(colorRef), GetGValue(colorRef), GetBValue(colorRef)};
}

SettingsRecord CurrentSettings() {
    SettingsRecord settings = {};
    SetDefaultRectangle(&settings);
    settings.TopMost = TopMost;
    settings.TaskBar = TaskBar;
    settings.ModKey = ModKey;
    settings.VirKey = VirKey;
    settings.FontSize = FontSize;
    settings.FontColor = UnpackColor(FontColor);
    ReadTextSetting(FontFace, settings.FontFace, sizeof settings.FontFace);
    settings.BGColor = UnpackColor(BGColor);
    ReadTextSetting(LyricsPath, settings.LyricsPath, sizeof settings.LyricsPath);
    ReadTextSetting(LyricsMasterPath, settings.LyricsMasterPath, sizeof settings.LyricsMasterPath);
    settings.LyricsMasterAutoRun = LyricsMasterAutoRun;
    settings.WideTimeTags = WideTimeTags;
    settings.WebLyricsAuto = WebLyricsAuto;
    ReadTextSetting(WebLyricsServer, settings.WebLyricsServer, sizeof settings.WebLyricsServer);
    return settings;
}

void ApplySettings(const SettingsRecord& settings) {
    TopMost = settings.TopMost;
    TaskBar = settings.TaskBar;
    ModKey = settings.ModKey;
    VirKey = settings.VirKey;
    FontSize = settings.FontSize;
    FontColor = PackColor(settings.FontColor);
    WriteTextSetting(FontFace, sizeof FontFace, settings.FontFace);
    BGColor = PackColor(settings.BGColor);
    WriteTextSetting(LyricsPath, sizeof LyricsPath, settings.LyricsPath);
    WriteTextSetting(LyricsMasterPath, sizeof LyricsMasterPath, settings.LyricsMasterPath);
    LyricsMasterAutoRun = settings.LyricsMasterAutoRun;
    WideTimeTags = settings.WideTimeTags;
    WebLyricsAuto = settings.WebLyricsAuto;
    WriteTextSetting(WebLyricsServer, sizeof WebLyricsServer, settings.WebLyricsServer);
}
