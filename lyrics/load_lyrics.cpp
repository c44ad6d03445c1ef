#include "load_lyrics.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "../plugin/file_io.h"
#include "../plugin/plugin_state.h"
#include "../search/search.h"
#include "../window/window_thread.h"
#include "lyrics_path.h"
#include "text_kind.h"
#include "timed_line.h"

namespace {

enum class LyricsKind { None, Timed, Plain };

bool IsAnsiLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

void CopyPath(char (&target)[MAX_PATH], const char* source) {
    lstrcpynA(target, source, MAX_PATH);
}

// Records the track and the folder looked in, and builds the ".lrc" candidate.
// Returns false when the track's path or a path built from it does not fit.
bool PrepareLookup(const char* trackPath, char (&candidate)[MAX_PATH]) {
    CopyPath(lastLoadedTrackPath, trackPath);
    lyricsFolder[0] = '\0';
    trackBaseName[0] = '\0';
    TrackPathParts parts;
    if (!SplitTrackPath(trackPath, IsAnsiLeadByte, &parts)) return false;
    CopyPath(trackBaseName, parts.baseName);
    char folderSetting[kSettingsPathSize];
    ReadTextSetting(LyricsPath, folderSetting, sizeof folderSetting);
    return BuildLyricsCandidate(folderSetting, lyricsPathIsAbsolute != 0, parts, candidate,
                                lyricsFolder);
}

// The ".lrc" file first, else the ".txt" file, each opened for exclusive reading;
// the name that opened decides the kind.
LyricsKind ReadLyricsFile(char (&candidate)[MAX_PATH], std::vector<char>* bytes) {
    if (ReadWholeFile(candidate, 0, bytes)) return LyricsKind::Timed;
    MakePlainCandidate(candidate);
    if (ReadWholeFile(candidate, 0, bytes)) return LyricsKind::Plain;
    return LyricsKind::None;
}

bool ConvertWideToAnsi(const wchar_t* units, int count, std::vector<char>* ansi) {
    if (count == 0) {
        ansi->clear();
        return true;
    }
    int size = WideCharToMultiByte(CP_ACP, 0, units, count, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    ansi->resize(size);
    WideCharToMultiByte(CP_ACP, 0, units, count, ansi->data(), size, nullptr, nullptr);
    return true;
}

bool ConvertUtf16ToAnsi(const std::vector<char>& bytes, std::vector<char>* ansi) {
    size_t skipped = 0;
    if (bytes.size() >= 2) {
        unsigned firstUnit = static_cast<unsigned char>(bytes[0]) |
                             static_cast<unsigned char>(bytes[1]) << 8;
        if (firstUnit == 0xFEFF || firstUnit == 0xFFFE) skipped = 2;
    }
    std::vector<wchar_t> units((bytes.size() - skipped) / 2);
    memcpy(units.data(), bytes.data() + skipped, units.size() * sizeof(wchar_t));
    return ConvertWideToAnsi(units.data(), static_cast<int>(units.size()), ansi);
}

bool ConvertUtf8ToAnsi(const std::vector<char>& bytes, std::vector<char>* ansi) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t skipped = HasUtf8Mark(data, bytes.size()) ? kUtf8MarkSize : 0;
    int byteCount = static_cast<int>(bytes.size() - skipped);
    if (byteCount == 0) {
        ansi->clear();
        return true;
    }
    int unitCount = MultiByteToWideChar(CP_UTF8, 0, bytes.data() + skipped, byteCount, nullptr, 0);
    if (unitCount <= 0) return false;
    std::vector<wchar_t> units(unitCount);
    MultiByteToWideChar(CP_UTF8, 0, bytes.data() + skipped, byteCount, units.data(), unitCount);
    return ConvertWideToAnsi(units.data(), unitCount, ansi);
}

// UTF-16 and UTF-8 text is converted to the ANSI code page, and the result is kept
// in the scratch file; the lines are read from the converted text in memory, so a
// scratch file that cannot be written never brings back an older song's lyrics.
// ANSI text is used as it is. Returns the text the lines are read from.
const std::vector<char>& AnsiText(const std::vector<char>& bytes, std::vector<char>* converted) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    bool ok;
    if (IsTextUnicode(bytes.data(), static_cast<int>(bytes.size()), nullptr))
        ok = ConvertUtf16ToAnsi(bytes, converted);
    else if (IsUtf8Text(data, bytes.size()))
        ok = ConvertUtf8ToAnsi(bytes, converted);
    else
        return bytes;
    if (!ok) converted->clear();
    WriteWholeFile(tempTextPath, converted->data(), static_cast<DWORD>(converted->size()));
    return *converted;
}

void InsertLine(HWND window, WPARAM index, const char* line, size_t length, std::string* buffer) {
    buffer->assign(line, length);
    SendMessageA(window, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(buffer->c_str()));
}

void InsertPlainLines(HWND window, const char* text, size_t size) {
    std::string buffer;
    size_t offset = 0;
    const char* line;
    size_t length;
    for (WPARAM index = 0; NextTextLine(text, size, &offset, &line, &length); ++index)
        InsertLine(window, index, line, length, &buffer);
}

// A shown list box repaints at every insert; holding its redraw off while the lines
// go in leaves one repaint at the end. That repaint is posted: the window thread
// draws the full list after the host's call has returned, and anything the host
// sends meanwhile (a selection) is handled first and drawn with it.
void BeginFilling(HWND window) { SendMessageA(window, WM_SETREDRAW, FALSE, 0); }

void EndFilling(HWND window) {
    PostMessageA(window, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(window, nullptr, TRUE);
}

void ShowLyricsWindow(HWND window) {
    if (IsIconic(window))
        OpenIcon(window);
    else
        AnimateWindow(window, 150, AW_BLEND);
}

void HideLyricsWindow(HWND window) {
    if (IsIconic(window)) return;
    if (TaskBar == 1)
        MinimizeWithTaskbarButton();
    else
        AnimateWindow(window, 100, AW_BLEND | AW_HIDE);
}

}  // namespace

void ReadTimedLines(const char* text, size_t size) {
    HWND window = lyricsWindow.load(std::memory_order_acquire);
    std::string buffer;
    size_t offset = 0;
    const char* line;
    size_t length;
    WPARAM count = 0;
    while (NextTextLine(text, size, &offset, &line, &length)) {
        int32_t timeMs;
        const char* lineText;
        size_t textLength;
        if (!ParseTimedLine(line, length, &timeMs, &lineText, &textLength)) continue;
        InsertLine(window, count++, lineText, textLength, &buffer);
        LineTimes.push_back(timeMs);
    }
    LineTimes.push_back(kEndMarkerMs);
}

void LoadLyrics(const char* trackPath) {
    HWND window = lyricsWindow.load(std::memory_order_acquire);
    char candidate[MAX_PATH];
    std::vector<char> bytes;
    LyricsKind kind = PrepareLookup(trackPath, candidate) ? ReadLyricsFile(candidate, &bytes)
                                                          : LyricsKind::None;
    if (kind == LyricsKind::None) {
        HideLyricsWindow(window);
        if (LyricsMasterAutoRun == 1) StartLyricsSearch();
        return;
    }

    std::vector<char> converted;
    const std::vector<char>& text = AnsiText(bytes, &converted);
    BeginFilling(window);
    if (kind == LyricsKind::Timed)
        ReadTimedLines(text.data(), text.size());
    else
        InsertPlainLines(window, text.data(), text.size());
    EndFilling(window);
    ShowLyricsWindow(window);
}
