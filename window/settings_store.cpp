/*
 * Holds the settings and the window's last restored rectangle as two separate shared records, each
 * read and replaced whole, so changing one field means reading, editing and writing back the full
 * record.
 */
#include "settings_store.h"

#include "shared_copy.h"

namespace {

// The values the module starts with; PluginInit then sets its own defaults over some.
StoredSettings SettingsAtLoad() {
    // Fields not set below start as zero or empty text.
    StoredSettings settings = {};
    SettingsRecord& record = settings.record;
    record.x1 = record.y1 = kDefaultPosition;
    record.TopMost = 1;
    record.TaskBar = 1;
    record.ModKey = MOD_CONTROL;
    record.VirKey = VK_RETURN;
    return settings;
}

SharedCopy<StoredSettings> settings = {SRWLOCK_INIT, SettingsAtLoad()};

struct RestoredRect {
    bool have;
    ScreenRect rect;
};
SharedCopy<RestoredRect> restoredRect;

}  // namespace

StoredSettings ReadSettings() { return ReadCopy(settings); }

void WriteSettings(const StoredSettings& changed) { WriteCopy(settings, changed); }

// Red goes in the lowest byte: {255, 128, 0} packs to 0x000080FF.
COLORREF PackColor(SettingsColor color) { return RGB(color.red, color.green, color.blue); }

SettingsColor UnpackColor(COLORREF colorRef) {
    return {GetRValue(colorRef), GetGValue(colorRef), GetBValue(colorRef)};
}

void RecordRestoredRect(ScreenRect rect) { WriteCopy(restoredRect, {true, rect}); }

void ForgetRestoredRect() { WriteCopy(restoredRect, {false, {}}); }

// Writes *rect even when returning false; after ForgetRestoredRect it receives zeros.
bool LastRestoredRect(ScreenRect* rect) {
    const RestoredRect last = ReadCopy(restoredRect);
    *rect = last.rect;
    return last.have;
}
