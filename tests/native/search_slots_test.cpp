#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "search/search_slots.h"
#include "tests/support/named_cases.h"

namespace {

using test_support::operator<<;
using test_support::CaseName;

// One step of a sequence: a claim (expecting a slot or a refusal), the start of the
// script of the search a claim step began, or the end of that search.
enum class Step { Claim, ScriptStarted, Ends };

struct SearchStep {
    Step step;
    const char* track = "";  // Claim
    bool automatic = false;  // Claim
    bool starts = false;     // Claim: expected to take a slot
    int claim = 0;           // ScriptStarted, Ends: the index of the claim step
};

SearchStep Manual(const char* track, bool starts) { return {Step::Claim, track, false, starts}; }
SearchStep Automatic(const char* track, bool starts) { return {Step::Claim, track, true, starts}; }
SearchStep ScriptStarted(int claim) { return {Step::ScriptStarted, "", false, false, claim}; }
SearchStep Ends(int claim) { return {Step::Ends, "", false, false, claim}; }

struct SlotsCase {
    const char* name;
    std::vector<SearchStep> steps;
};

class SearchSlotRules : public testing::TestWithParam<SlotsCase> {};

TEST_P(SearchSlotRules, StartOrRefuseEachSearch) {
    SearchSlots slots = {};
    std::vector<int> slotOfStep;
    for (size_t index = 0; index < GetParam().steps.size(); ++index) {
        const SearchStep& s = GetParam().steps[index];
        int slot = kNoSearchSlot;
        if (s.step == Step::Claim) {
            const SearchSlots before = slots;
            slot = ClaimSearchSlot(&slots, s.track, s.automatic);
            EXPECT_EQ(s.starts, slot != kNoSearchSlot) << "step " << index;
            if (slot == kNoSearchSlot)
                EXPECT_EQ(0, memcmp(&before, &slots, sizeof slots)) << "a refusal changed the slots, step " << index;
            else
                EXPECT_STREQ(s.track, slots.slot[slot].track);
        } else {
            ASSERT_NE(kNoSearchSlot, slotOfStep.at(s.claim)) << "step " << index << " names a refused claim";
            if (s.step == Step::ScriptStarted)
                MarkSearchScriptStarted(&slots, slotOfStep[s.claim]);
            else
                ReleaseSearchSlot(&slots, slotOfStep[s.claim]);
        }
        slotOfStep.push_back(slot);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SearchSlotRules,
    testing::Values(
        SlotsCase{"SameTrackWaitsUntilTheScriptStarted",
                  {Manual("a.mp3", true), Manual("a.mp3", false), Manual("b.mp3", true), ScriptStarted(0),
                   Manual("a.mp3", true)}},
        SlotsCase{"AnEndedSearchFreesItsTrack", {Manual("a.mp3", true), Ends(0), Manual("a.mp3", true)}},
        SlotsCase{"NoTrackKnownIsNoSameTrack", {Manual("", true), Manual("", true)}},
        SlotsCase{"SameTrackAcrossTheKinds",
                  {Automatic("a.mp3", true), Manual("a.mp3", false), ScriptStarted(0), Manual("a.mp3", true),
                   Automatic("a.mp3", false)}},
        SlotsCase{"OneAutomaticAtATimeUntilItsScriptStarted",
                  {Automatic("a.mp3", true), Automatic("b.mp3", false), Manual("b.mp3", true), ScriptStarted(0),
                   Automatic("c.mp3", true)}},
        SlotsCase{"AnAutomaticSearchEndedBeforeItsScriptLetsTheNextOneStart",
                  {Automatic("a.mp3", true), Ends(0), Automatic("b.mp3", true)}},
        SlotsCase{"FourOfAKindAliveThenRefusedUntilOneEnds",
                  {Manual("1", true), Manual("2", true), Manual("3", true), Manual("4", true), ScriptStarted(0),
                   ScriptStarted(1), ScriptStarted(2), ScriptStarted(3), Manual("5", false), Manual("", false),
                   Automatic("5", true), Ends(2), Manual("5", false), Manual("6", true), Manual("7", false)}},
        SlotsCase{"AutomaticSearchesWhoseScriptsRunAreFourAtMost",
                  {Automatic("1", true), ScriptStarted(0), Automatic("2", true), ScriptStarted(2),
                   Automatic("3", true), ScriptStarted(4), Automatic("4", true), ScriptStarted(6),
                   Automatic("5", false), Manual("5", true), Ends(0), Automatic("5", false), Ends(9),
                   Automatic("5", true)}}),
    CaseName());

// A track path that fills the slot's text is kept whole; one longer is cut, never run
// past the slot.
TEST(SearchSlotRules, ATrackIsKeptWithinItsSlot) {
    SearchSlots slots = {};
    const std::string longest(kSearchTrackSize - 1, 'x'), longer(kSearchTrackSize + 40, 'y');
    const int first = ClaimSearchSlot(&slots, longest.c_str(), false);
    ASSERT_NE(kNoSearchSlot, first);
    EXPECT_EQ(longest, slots.slot[first].track);
    EXPECT_EQ(kNoSearchSlot, ClaimSearchSlot(&slots, longest.c_str(), false));
    const int second = ClaimSearchSlot(&slots, longer.c_str(), false);
    ASSERT_NE(kNoSearchSlot, second);
    EXPECT_EQ(longer.substr(0, kSearchTrackSize - 1), slots.slot[second].track);
}

}  // namespace
