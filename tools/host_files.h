// Whole files and settings lines, as the programs beside the plugin (the reference
// host, the stress host, the stand-in DDE client) read and write them.
#pragma once

#include <string>

// Appends the file's bytes to *text; false when it cannot be opened.
bool ReadFileText(const std::string& path, std::string* text);
// Writes the file anew with exactly these bytes.
bool WriteFileText(const std::string& path, const std::string& text);

// Replaces the value on the key's line of a settings file's text ("key = value") and
// keeps every other line. Returns false when the text has no such line.
bool ReplaceSettingLine(std::string* text, const std::string& key, const std::string& value);
