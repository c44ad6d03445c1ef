// The errors the user sees: each a plain box (MB_OK, no icon) with the caption "エラー".
#pragma once

#include <windows.h>

constexpr char kHotkeyInUseText[] = "ホットキーがかぶってます！";
constexpr char kThreadNotStartedText[] = "スレッド起動失敗";
constexpr char kNoReplyFromClientText[] = "DDEClientC.exeとのプロセス間通信に失敗しました";
constexpr char kClientNotStartedText[] = "DDEClientC.exeの実行に失敗しました";
constexpr char kScriptNotStartedText[] = "LyricsMasterの実行に失敗しました";
constexpr char kClipboardEmptyText[] = "クリップボードが空っぽです。";
// Followed by the path concerned.
constexpr char kLyricsFolderNotMadeText[] = "歌詞フォルダを作れませんでした:\r\n";
constexpr char kLyricsNotSavedText[] = "歌詞を保存できませんでした:\r\n";
// Lyrics from the LRCLIB server (command 109).
constexpr char kWebLyricsUnreachableText[] = "LRCLIBのサーバーに接続できませんでした";
constexpr char kWebLyricsTimedOutText[] = "LRCLIBのサーバーが時間内に答えませんでした";
constexpr char kWebLyricsNotFoundText[] = "LRCLIBに歌詞が見つかりませんでした";
constexpr char kWebLyricsInstrumentalText[] = "インストゥルメンタルの曲です";
constexpr char kWebLyricsNotTheServiceText[] = "LRCLIBのサーバーの答えを読めませんでした";
constexpr char kWebLyricsServerUnreadableText[] =
    "pomery_lyrics.cfgのWebLyricsServerの行を読めないので、LRCLIBから取得しません";

// Shows the box modally; a null owner gives an ownerless box.
void ShowErrorBox(HWND owner, const char* text);
void ShowErrorBox(HWND owner, const wchar_t* text);
