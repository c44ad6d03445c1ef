/*
 * Reads and writes whole files in binary mode, so CR LF pairs pass through unchanged, and edits
 * one setting in text already in memory. Saving an edited text is left to the caller.
 */
#include "host_files.h"

#include <cstdio>

bool ReadFileText(const std::string& path, std::string* text) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof buffer, file)) > 0) text->append(buffer, read);
    fclose(file);
    return true;
}

bool WriteFileText(const std::string& path, const std::string& text) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first so that the file is closed even after a short write; its result also
    // reveals a failed flush.
    return fclose(file) == 0 && written;
}

namespace {

// The character after the key must be a space or '=', so "Port" does not match "PortName=1".
bool IsSettingLine(const std::string& text, size_t lineStart, const std::string& key) {
    size_t keyEnd = lineStart + key.size();
    return text.compare(lineStart, key.size(), key) == 0 && keyEnd < text.size() &&
           (text[keyEnd] == ' ' || text[keyEnd] == '=');
}

}  // namespace

bool ReplaceSettingLine(std::string* text, const std::string& key, const std::string& value) {
    for (size_t start = 0; start < text->size();) {
        size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        if (IsSettingLine(*text, start, key)) {
            // Leaves a CR in place: "Port=1\r\n" becomes "Port = 2\r\n".
            size_t valueEnd = end > start && (*text)[end - 1] == '\r' ? end - 1 : end;
            text->replace(start, valueEnd - start, key + " = " + value);
            return true;
        }
        start = end + 1;
    }
    return false;
}
