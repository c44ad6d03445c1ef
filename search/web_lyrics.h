// Lyrics fetched from an LRCLIB server (WebLyricsServer) on a thread of their own, one
// fetch at a time, saved as the track's lyrics file and shown (docs/threads.md).
#pragma once

#include <windows.h>

#include "../window/lookup_paths.h"
#include "web_lyrics_rules.h"

// Posted to the lyrics window by the fetch thread when a fetch has ended; the window
// thread reloads or shows the box (FinishWebLyricsFetch). Numbered after window_thread.h's.
constexpr UINT kWebLyricsDoneMessage = WM_APP + 17;
// Posted to the lyrics window by StartAutomaticWebLyricsFetch: the window thread starts
// the wait for the automatic fetch (StartPendingWebLyricsFetch), so that no thread is
// made on the host's.
constexpr UINT kWebLyricsAutomaticMessage = WM_APP + 18;
// The lyrics window's timer of that wait (WM_TIMER: StartDueWebLyricsFetch).
constexpr UINT_PTR kWebLyricsTimerId = 0x574C;

// Any thread; takes no lock of the fetch's. What is asked for the track the paths name:
// title, artist and album from the track's own tags, else title and artist from the
// player over DDE (the current track's), else the track's file name; with the track's
// length from its audio properties whenever they give it.
WebLyricsQuery BuildWebLyricsQuery(const LookupPaths& paths);

// Window thread (command 109). Fetches the lyrics of the track loaded last; does
// nothing while a fetch runs. Failures are shown in boxes, and so is a fetch that
// cannot start: no track, a path or a name that gives no lyrics file, a worker of an
// earlier fetch still left behind. While the fetch runs the window's title says so.
void StartWebLyricsFetch();

// A host thread under stateLock, or the window thread (LoadLyrics, for a track without
// lyrics, with WebLyricsAuto 1). Notes the track loaded last and posts
// kWebLyricsAutomaticMessage; nothing without a window.
void StartAutomaticWebLyricsFetch();

// Window thread (kWebLyricsAutomaticMessage). (Re)starts the wait: the track noted last
// is asked about only when it is still the track loaded last once the wait is over.
void StartPendingWebLyricsFetch();

// Window thread (the wait's WM_TIMER). Fetches for the track noted last, as command 109
// does but without boxes, unless another track was loaded meanwhile, at most one fetch
// at a time and one start per interval, not while the server asked to wait (429, 5xx),
// not for a track asked already since the plugin started, nor for one the service
// answered without lyrics (remembered in the host's folder, a week, or for good for an
// instrumental one).
void StartDueWebLyricsFetch();

// PluginInit, before the window thread starts: the folder of the memory's file
// "pomery_lyrics.lrclib" (the host's); empty: none.
void SetWebLyricsMemoryFolder(const char* hostFolder);

// Window thread (kWebLyricsDoneMessage). Reloads when the fetch saved or kept a file
// for the track that is current; after command 109, shows the failure.
void FinishWebLyricsFetch();

// Under stateLock (PluginQuit). Ends a fetch that runs: nothing is saved or shown after
// this returns, which is at most about 0.4 s later. Forgets the tracks asked.
void StopWebLyricsFetch();
