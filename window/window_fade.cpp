#include "window_fade.h"

#include "settings_store.h"
#include "window_thread.h"

namespace {

// The fade is a layered window's alpha stepped by a timer on the window thread, so that
// a fill is answered at once and a later fill turns a fade round from where it is.
// Window thread only.
struct Fade {
    bool running;
    bool towardsShown;
    BYTE fromAlpha;
    DWORD startTick;
    DWORD durationMs;
};
Fade fade = {};

constexpr UINT kFadeStepMs = 15;

BYTE AlphaAt(const Fade& current, DWORD elapsed) {
    const int to = current.towardsShown ? 255 : 0;
    if (elapsed >= current.durationMs) return static_cast<BYTE>(to);
    return static_cast<BYTE>(current.fromAlpha +
                             (to - current.fromAlpha) * static_cast<int>(elapsed) / static_cast<int>(current.durationMs));
}

BYTE CurrentAlpha(HWND window) {
    if (fade.running) return AlphaAt(fade, GetTickCount() - fade.startTick);
    return IsWindowVisible(window) ? 255 : 0;
}

void SetLayered(HWND window, bool layered) {
    const LONG style = GetWindowLongW(window, GWL_EXSTYLE);
    const LONG wanted = layered ? style | WS_EX_LAYERED : style & ~WS_EX_LAYERED;
    if (wanted != style) SetWindowLongW(window, GWL_EXSTYLE, wanted);
}

// The whole fade takes fullMs; one turned round midway takes what is left of the way.
void FadeTowards(HWND window, bool shown, DWORD fullMs) {
    const BYTE from = CurrentAlpha(window);
    const int distance = shown ? 255 - from : from;
    fade = {true, shown, from, GetTickCount(), fullMs * static_cast<DWORD>(distance) / 255};
    SetLayered(window, true);
    SetLayeredWindowAttributes(window, 0, from, LWA_ALPHA);
    if (shown) ShowWindow(window, SW_SHOWNA);
    if (!SetTimer(window, kFadeTimerId, kFadeStepMs, nullptr)) fade.durationMs = 0;
    if (fade.durationMs == 0) StepFade(window);
}

// The fade stops where it is and the window is drawn opaque, shown or hidden as it is.
void DropFade(HWND window) {
    if (!fade.running) return;
    fade.running = false;
    KillTimer(window, kFadeTimerId);
    SetLayered(window, false);
}

}  // namespace

// A window that the user minimised during a fade (from the taskbar) keeps no fade.
void ShowLyricsWindow(HWND window) {
    if (IsIconic(window)) {
        DropFade(window);
        OpenIcon(window);
        return;
    }
    if (IsWindowVisible(window) && !(fade.running && !fade.towardsShown)) return;
    FadeTowards(window, true, kFadeInMs);
}

void HideLyricsWindow(HWND window) {
    if (IsIconic(window)) {
        DropFade(window);
        return;
    }
    if (ReadSettings().record.TaskBar == 1) {
        MinimizeWithTaskbarButton();
        return;
    }
    if (!IsWindowVisible(window) || (fade.running && !fade.towardsShown)) return;
    FadeTowards(window, false, kFadeOutMs);
}

void StepFade(HWND window) {
    if (!fade.running) {
        KillTimer(window, kFadeTimerId);
        return;
    }
    const DWORD elapsed = GetTickCount() - fade.startTick;
    if (elapsed < fade.durationMs) {
        SetLayeredWindowAttributes(window, 0, AlphaAt(fade, elapsed), LWA_ALPHA);
        return;
    }
    StopFade(window);
}

void StopFade(HWND window) {
    if (!fade.running) return;
    // Hidden first, so that a window faded out is never drawn opaque for a moment.
    if (!fade.towardsShown) ShowWindow(window, SW_HIDE);
    DropFade(window);
}
