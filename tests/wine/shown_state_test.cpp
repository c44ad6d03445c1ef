// The lyrics window's shown state along sequences of tracks, under Windows' thread
// rules (windows_rules.h): whatever comes, the window ends shown with lyrics, or hidden
// or minimised without; the player's thread never waits for a fade; and nothing acts
// on the window from another thread than its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_folder.h"
#include "windows_rules.h"

namespace {

constexpr uint32_t kStream = 7;
// The shorter of the two fades: an open that waits for one takes at least this long,
// one that does not takes a few milliseconds; half of it lies well between the two.
constexpr double kShortestFadeMs = 100;
constexpr double kWaitedForAFadeMs = kShortestFadeMs / 2;

using Lines = std::vector<std::string>;

// tracks: 'L' a track with lyrics, 'N' one without, 'm' the user minimises the window;
// a step after '>' comes at once, in what the one before started (a fade). states:
// after each step, 'S' shown, 'H' hidden, 'M' minimised, '-' not looked at (a step
// that the next one follows at once).
struct SequenceCase {
    const char* name;
    const char* taskBar;
    const char* tracks;
    const char* states;
};

class Sequence : public ::testing::TestWithParam<SequenceCase> {};

double OpenMs(PluginSession* session, const std::string& track) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    EXPECT_EQ(0, HostTrackOpen(session->plugin, kStream, TrackPath(track).c_str()));
    QueryPerformanceCounter(&end);
    return 1000.0 * (end.QuadPart - start.QuadPart) / frequency.QuadPart;
}

void ExpectState(HWND window, char state, char step, const std::string& where) {
    const bool visible = IsWindowVisible(window) != FALSE, iconic = IsIconic(window) != FALSE;
    switch (state) {
    case 'S': EXPECT_TRUE(visible && !iconic) << where << ": not shown"; break;
    case 'H': EXPECT_FALSE(visible) << where << ": not hidden"; break;
    case 'M': EXPECT_TRUE(iconic) << where << ": not minimised"; break;
    }
    // Never hidden with lyrics in it, nor shown without any.
    if (step != 'm') {
        EXPECT_EQ(step == 'L' ? Lines{"sung"} : Lines{}, ListLines(window)) << where;
    }
}

TEST_P(Sequence, EndsInTheTracksStateWithoutWaitingOrWrongThreads) {
    RUN_IN_FRESH_HOST_FOLDER();
    const SequenceCase& c = GetParam();
    WriteMusicFile("Sung.txt", "sung\n");
    WriteMusicFile("Silent.mp3", "");
    SettingsText settings;
    settings.taskBar = c.taskBar;
    PluginSession session;
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    std::string tracks = c.tracks;
    size_t stepIndex = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i] == '>') continue;
        const char step = tracks[i];
        const std::string where = std::string("step ") + std::to_string(stepIndex + 1) + " '" + step + "'";
        if (step == 'm') {
            CloseWindow(session.window);
        } else {
            const double ms = OpenMs(&session, step == 'L' ? "Sung.mp3" : "Silent.mp3");
            EXPECT_LT(ms, kWaitedForAFadeMs) << where << ": the open waited for a fade";
        }
        const bool nextAtOnce = i + 1 < tracks.size() && tracks[i + 1] == '>';
        if (!nextAtOnce) {
            ASSERT_TRUE(WaitForShownState(session.window)) << where << ": the window did not settle";
            // Opaque once settled: no fade is left half done.
            EXPECT_FALSE(GetWindowLongA(session.window, GWL_EXSTYLE) & WS_EX_LAYERED) << where;
            ExpectState(session.window, c.states[stepIndex], step, where);
        }
        EXPECT_EQ(std::vector<std::string>{}, TakeWrongThreadCalls()) << where;
        ++stepIndex;
    }
    ASSERT_EQ(strlen(c.states), stepIndex) << "the case's states and steps disagree";
    StopPlugin(&session);
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, Sequence,
    ::testing::Values(
        SequenceCase{"WithAndWithoutInTurnTaskBar0", "0", "LNLNNL", "SHSHHS"},
        SequenceCase{"WithAndWithoutInTurnTaskBar1", "1", "LNLNNL", "SMSMMS"},
        SequenceCase{"MinimisedByTheUserTaskBar0", "0", "mNL", "MMS"},
        SequenceCase{"MinimisedByTheUserTaskBar1", "1", "mNL", "MMS"},
        SequenceCase{"LyricsDuringTheFadeOutTaskBar0", "0", "LN>L", "S-S"},
        SequenceCase{"LyricsDuringTheFadeOutTaskBar1", "1", "LN>L", "S-S"},
        SequenceCase{"NoneDuringTheFadeInTaskBar0", "0", "NL>N", "H-H"},
        SequenceCase{"NoneDuringTheFadeInTaskBar1", "1", "NL>N", "M-M"},
        SequenceCase{"MinimisedByTheUserDuringTheFadeOutTaskBar0", "0", "N>m>L", "--S"},
        SequenceCase{"MinimisedByTheUserDuringTheFadeInTaskBar0", "0", "NL>m>N", "H--M"},
        SequenceCase{"ManyDuringOneFadeTaskBar0", "0", "N>L>N>L>N", "----H"},
        SequenceCase{"ManyDuringOneFadeTaskBar1", "1", "N>L>N>L", "---S"}),
    CaseName());

}  // namespace
