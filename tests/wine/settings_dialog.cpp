#include "settings_dialog.h"

namespace {
constexpr WPARAM kSettingsCommand = 100;
}  // namespace

const char* SettingsCaption() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? kSettingsCaption : kEnglishSettingsCaption;
}

::testing::AssertionResult OpenSettingsDialog(HWND window, HWND* dialog) {
    PostMessageA(window, WM_COMMAND, kSettingsCommand, 0);
    *dialog = WaitForDialog(SettingsCaption(), kDialogWait);
    if (*dialog) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected the settings dialog, got none within " << kDialogWait << " ms";
}

::testing::AssertionResult StartWithSettingsDialog(PluginSession* session, HWND* dialog) {
    ::testing::AssertionResult started = StartPlugin(session);
    if (!started) return started;
    return OpenSettingsDialog(session->window, dialog);
}

::testing::AssertionResult StartWithSettingsDialog(const SettingsText& settings,
                                                   PluginSession* session, HWND* dialog) {
    WriteHostFile(kSettingsFile, settings.Text());
    return StartWithSettingsDialog(session, dialog);
}

void Press(HWND dialog, int control) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
}

::testing::AssertionResult Closes(HWND window) {
    if (WaitFor([&] { return !IsWindow(window); }, kDialogWait))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected the window closed, got it still open";
}
