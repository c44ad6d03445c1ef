// The settings file "pomery_lyrics.cfg" in the host's folder.
#pragma once

// Host thread under stateLock (PluginInit), before the window thread starts: nothing is
// written back at the stop unless the new thread reads the settings (or finds none).
void ForgetSettingsFile();

// Reads the settings file into the settings store (window/settings_store.h), with the
// rectangle the window is created with. Runs on the window thread before the window
// is created.
void LoadSettings();

// Writes the sixteen lines from the settings and the lyrics window's placement.
void SaveSettings();
