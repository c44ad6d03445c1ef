// The texts of the plugin's own interface in its two languages, and the rule that picks
// the language. The menu and the dialog have theirs in the resources, one per language.
// Pure rules: no Win32 here, so they build and are tested natively too.
#pragma once

#include <cstdint>

enum class UiLanguage { Japanese, English };

// The setting "ja" or "en" (ASCII letters in either case) decides; any other value,
// an empty one included, leaves it to the user's UI language (a Windows LANGID):
// Japanese when its primary language is Japanese, English for every other.
UiLanguage ChooseUiLanguage(uint16_t userUiLanguage, const char* languageSetting);

// The language tags of the resources, as Windows LANGIDs.
constexpr uint16_t kJapaneseLangId = 0x0411;  // LANG_JAPANESE, SUBLANG_DEFAULT
constexpr uint16_t kEnglishLangId = 0x0409;   // LANG_ENGLISH, SUBLANG_ENGLISH_US
uint16_t LangIdOf(UiLanguage language);

enum class UiText {
    ErrorCaption,
    HotkeyInUse,
    ThreadNotStarted,
    NoReplyFromClient,
    ClientNotStarted,
    ScriptNotStarted,
    ClipboardEmpty,
    // Followed by the path concerned.
    LyricsFolderNotMade,
    LyricsNotSaved,
    // Lyrics from the LRCLIB server (command 109).
    WebLyricsUnreachable,
    WebLyricsTimedOut,
    WebLyricsNotFound,
    WebLyricsInstrumental,
    WebLyricsNotTheService,
    WebLyricsBrokenReply,
    WebLyricsBusy,
    // Command 109 refused before a fetch starts.
    WebLyricsServerUnreadable,
    WebLyricsWorkerLeft,
    WebLyricsNoTrack,
    WebLyricsPathTooLong,
    WebLyricsReservedName,  // followed by the track's name
    // The window's title while a fetch from LRCLIB runs.
    WebLyricsFetchingTitle,
    // A value of the settings dialog that the settings file's code page cannot hold;
    // followed by the value.
    ValueNotInCodePage,
    FolderChooserTitle,
    // The last line of a list that its bounds cut.
    CutListLine,
    // The window's title with the count of lines the wide reading would add: the
    // format takes the plain title (%ls) and the count (%u).
    HiddenLinesHint,
    HiddenLineHint,  // the same for one line
    Count
};

// Zero-terminated UTF-16.
const char16_t* UiTextOf(UiText text, UiLanguage language);
