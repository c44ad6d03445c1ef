// Hostile tags, made byte by byte here: each track is opened on a thread with the 1 MB
// stack of a player's main thread, and what the window shows is compared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_folder.h"
#include "hostile_tag_bytes.h"
#include "../support/named_cases.h"

namespace {

using test_support::operator<<;

using WideLines = std::vector<std::wstring>;

constexpr uint32_t kStream = 9;

// Rows fill these members by position, so a row that names its file must spell out wide too, as
// the WAV row does with false.
struct HostileTag {
    const char* name;
    // Made when the row runs, not when the program starts: the bomb takes a while.
    std::string (*track)();
    // The whole expected list in order: an extra, missing or reordered line fails the row.
    WideLines lines;
    bool wide = false;
    // The extension has to match the container that track builds.
    const char* file = "Song.mp3";
};

// Hands the result of HostTrackOpen back as the thread's exit code, where the test picks it up.
DWORD WINAPI OpenTrack(void* parameter) {
    auto* call = static_cast<std::pair<PluginSession*, const char*>*>(parameter);
    return static_cast<DWORD>(HostTrackOpen(call->first->plugin, kStream, call->second));
}

class HostileTags : public ::testing::TestWithParam<HostileTag> {};

TEST_P(HostileTags, OpenOnAPlayersStackAndShowWhatTheyHold) {
    RUN_IN_FRESH_HOST_FOLDER();
    const HostileTag& c = GetParam();
    WriteMusicFile(c.file, c.track());
    const std::string track = TrackPath(c.file);
    PluginSession session;
    SettingsText settings;
    if (c.wide) settings.wideTimeTags = "1";
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    // Holds only pointers to session and track, so all three must outlive the thread.
    std::pair<PluginSession*, const char*> call(&session, track.c_str());
    // With this flag the 1 << 20 bytes are the reserved stack; without it they would be the
    // initial commit, and the reserve could be larger. For 9300 nested chapters that leaves about
    // 112 bytes a level, too little for a reader that recurses deeply.
    HANDLE thread = CreateThread(nullptr, 1 << 20, OpenTrack, &call, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    ASSERT_NE(nullptr, thread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 60000));
    // Starts as a failure, so that an exit code that could not be read does not pass for 0.
    DWORD opened = 1;
    GetExitCodeThread(thread, &opened);
    CloseHandle(thread);
    EXPECT_EQ(0u, opened);
    // Compared in UTF-16 because code page 932 has no ä, which the Latin-1 row expects.
    EXPECT_EQ(c.lines, ListLinesW(session.window));
    StopPlugin(&session);
}

// A USLT placed behind a hostile frame proves that reading went on past it.
INSTANTIATE_TEST_SUITE_P(
    Tracks, HostileTags,
    ::testing::Values(
        HostileTag{"NestedChaptersIn256KiB", [] { return Mp3(NestedChapters() + Uslt("after chapters")); },
                   {L"after chapters"}},
        HostileTag{"NestedChaptersInTheId3ChunkOfAWav", [] { return Wav(NestedChapters() + Uslt("after chapters")); },
                   {L"after chapters"}, false, "Song.wav"},
        HostileTag{"NestedTablesOfContentsIn256KiB",
                   [] { return Mp3(NestedTablesOfContents() + Uslt("after the tables")); }, {L"after the tables"}},
        // Its entries end where the terminator is missing: no line; the USLT shows.
        HostileTag{"SyltWithoutTerminators",
                   [] { return Mp3(SyltWithoutTerminators(40000) + Uslt("after the sylt")); }, {L"after the sylt"}},
        HostileTag{"ZlibBombThenAPlainUslt", [] { return Mp3(ZlibBomb() + Uslt("after the bomb")); },
                   {L"after the bomb"}},
        HostileTag{"TxxxLyricsAnyCaseTimedAfterAPlainUslt",
                   [] {
                       // The length 8 counts the encoding byte, six letters and the zero that ends
                       // the description; without it the string would stop before that zero.
                       return Mp3(Uslt("plain words") +
                                  Frame("TXXX", std::string("\x03Lyrics\0", 8) + "[00:01.00]one\n[00:02.00]two"));
                   },
                   {L"one", L"two"}},
        HostileTag{"TxxxUnsyncedLyrics",
                   [] { return Mp3(Frame("TXXX", std::string("\x03unsyncedlyrics\0", 16) + "first\nsecond")); },
                   {L"first", L"second"}},
        HostileTag{"ApeItemWithTwoValuesTheFirst",
                   [] { return Mp3("", ApeLyrics(std::string("first value\0second value", 24))); }, {L"first value"}},
        HostileTag{"Latin1German", [] { return Mp3(Uslt("Sch\xE4" "del l\xE4" "chelnd", '\0')); },
                   {L"Sch\u00E4del l\u00E4chelnd"}},
        HostileTag{"LoneCarriageReturnsInTheWideReading", [] { return Mp3(Uslt("Foo\rbar\rend")); },
                   {L"Foo", L"bar", L"end"}, true}),
    test_support::CaseName());

}  // namespace
