#include "ui_texts.h"

namespace {

struct TextRow {
    const char16_t* japanese;
    const char16_t* english;
};

// One row per text, in the order of UiText.
constexpr TextRow kTexts[] = {
    {u"エラー", u"Error"},
    {u"ホットキーがかぶってます！", u"That hotkey is already taken."},
    {u"スレッド起動失敗", u"Could not start a thread."},
    {u"DDEClientC.exeとのプロセス間通信に失敗しました", u"Could not get an answer from DDEClientC.exe."},
    {u"DDEClientC.exeの実行に失敗しました", u"Could not run DDEClientC.exe."},
    {u"LyricsMasterの実行に失敗しました", u"Could not run LyricsMaster."},
    {u"クリップボードが空っぽです。", u"The clipboard is empty."},
    {u"歌詞フォルダを作れませんでした:\r\n", u"Could not create the lyrics folder:\r\n"},
    {u"歌詞を保存できませんでした:\r\n", u"Could not save the lyrics:\r\n"},
    {u"LRCLIBのサーバーに接続できませんでした", u"Could not connect to the LRCLIB server."},
    {u"LRCLIBのサーバーが時間内に答えませんでした", u"The LRCLIB server did not answer in time."},
    {u"LRCLIBに歌詞が見つかりませんでした", u"LRCLIB has no lyrics for this track."},
    {u"インストゥルメンタルの曲です", u"This track is an instrumental."},
    {u"LRCLIBのサーバーの答えを読めませんでした", u"Could not read the LRCLIB server's answer."},
    {u"LRCLIBのサーバーの答えが途中で切れました", u"The LRCLIB server's answer was cut off."},
    {u"LRCLIBのサーバーが混んでいます。しばらくしてからもう一度どうぞ",
     u"The LRCLIB server is busy. Please try again in a little while."},
    {u"pomery_lyrics.cfgのWebLyricsServerの行を読めないので、LRCLIBから取得しません",
     u"The WebLyricsServer line of pomery_lyrics.cfg cannot be read, so nothing is fetched from LRCLIB."},
    {u"前の取得がまだ終わっていません。しばらくしてからもう一度どうぞ",
     u"The previous fetch has not finished yet. Please try again in a little while."},
    {u"曲が開かれていません", u"No track is open."},
    {u"曲のパスが長すぎて、歌詞ファイルを作れません", u"The track's path is too long for a lyrics file to be created."},
    {u"Windowsが予約している名前なので、歌詞ファイルを作れません:\r\n",
     u"Cannot create a lyrics file under a name that Windows reserves:\r\n"},
    {u"LRCLIBから取得中…", u"Fetching from LRCLIB\u2026"},
    {u"この名前は設定ファイルに書けません（このシステムのコードページにない文字があるか、長すぎます）。"
     u"設定は変わりません:\r\n",
     u"This name cannot be written to the settings file: this system's code page lacks some of its "
     u"characters, or it is too long. The setting stays as it was:\r\n"},
    {u"歌詞フォルダの選択", u"Choose the lyrics folder"},
    {u"…（歌詞が長すぎるため、ここから先は表示しません）", u"… (the lyrics are too long; the rest is not shown)"},
    {u"%ls - 右クリックのメニュー「時刻タグを広く読む」で、あと %u 行表示されます",
     u"%ls - check \u201cRead time tags widely\u201d in the right-click menu to show %u more lines"},
    {u"%ls - 右クリックのメニュー「時刻タグを広く読む」で、あと %u 行表示されます",
     u"%ls - check \u201cRead time tags widely\u201d in the right-click menu to show %u more line"},
};
static_assert(sizeof kTexts / sizeof kTexts[0] == static_cast<int>(UiText::Count),
              "one row for each text");

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSetting(const char* setting, const char* name) {
    for (; *name; ++setting, ++name)
        if (AsciiLower(*setting) != *name) return false;
    return *setting == '\0';
}

constexpr uint16_t kPrimaryLanguageMask = 0x03FF;
constexpr uint16_t kLangJapanese = 0x11;

}  // namespace

UiLanguage ChooseUiLanguage(uint16_t userUiLanguage, const char* languageSetting) {
    if (languageSetting && IsSetting(languageSetting, "ja")) return UiLanguage::Japanese;
    if (languageSetting && IsSetting(languageSetting, "en")) return UiLanguage::English;
    return (userUiLanguage & kPrimaryLanguageMask) == kLangJapanese ? UiLanguage::Japanese
                                                                    : UiLanguage::English;
}

uint16_t LangIdOf(UiLanguage language) {
    return language == UiLanguage::Japanese ? kJapaneseLangId : kEnglishLangId;
}

const char16_t* UiTextOf(UiText text, UiLanguage language) {
    const TextRow& row = kTexts[static_cast<int>(text)];
    return language == UiLanguage::Japanese ? row.japanese : row.english;
}
