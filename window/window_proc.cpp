#include "../plugin/plugin_state.h"
#include "window_thread.h"

LRESULT CALLBACK LyricsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return CallWindowProcA(listBoxProc, window, message, wParam, lParam);
    }
}
