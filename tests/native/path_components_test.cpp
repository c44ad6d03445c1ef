#include "lyrics/path_components.h"
#include "tests/support/named_cases.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using test_support::operator<<;
using test_support::CaseName;

using Names = std::vector<std::string>;

struct ComponentsCase {
    const char* name;
    const char* path;
    size_t rootLength;  // 0: refused
    Names components;
};

class PathComponents : public testing::TestWithParam<ComponentsCase> {};

TEST_P(PathComponents, GivesTheRootAndTheNamesAfterIt) {
    const ComponentsCase& c = GetParam();
    // Both outputs start with values that no case expects, so a refusal must set the length to 0
    // and empty the list rather than leave them alone.
    size_t rootLength = 99;
    std::vector<PathComponent> components = {{0, 1}};
    EXPECT_EQ(c.rootLength != 0, SplitPathComponents(c.path, IsCp932LeadByte, &rootLength, &components));
    EXPECT_EQ(c.rootLength, rootLength);
    Names names;
    for (const PathComponent& component : components)
        names.push_back(std::string(c.path + component.start, component.length));
    EXPECT_EQ(c.components, names);
}

// cp932: 0x83 0x5C and 0x95 0x5C are characters whose trail bytes equal '\'.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathComponents,
    testing::Values(
        ComponentsCase{"Drive", "C:\\Music\\Album\\Song.mp3", 3, {"Music", "Album", "Song.mp3"}},
        ComponentsCase{"LostCharacters", "C:\\Music\\??.mp3", 3, {"Music", "??.mp3"}},
        ComponentsCase{"SlashesAndEmptyNames", "C:/Music//Album/", 3, {"Music", "Album"}},
        ComponentsCase{"DriveRootOnly", "C:\\", 3, {}},
        ComponentsCase{"Network", "\\\\server\\share\\Music\\Song.mp3", 15, {"Music", "Song.mp3"}},
        ComponentsCase{"NetworkShareOnly", "\\\\server\\share", 14, {}},
        ComponentsCase{"TrailBytes", "C:\\\x83\x5C\\\x95\x5C.mp3", 3, {"\x83\x5C", "\x95\x5C.mp3"}},
        ComponentsCase{"TrailByteInServer", "\\\\\x95\x5C\\s\\a", 7, {"a"}},
        ComponentsCase{"LeadByteAtTheEnd", "C:\\a\x95", 3, {"a\x95"}},
        ComponentsCase{"NameOnly", "Song.mp3", 0, {}},
        ComponentsCase{"NoDrive", "\\Music\\Song.mp3", 0, {}},
        ComponentsCase{"DriveRelative", "C:Song.mp3", 0, {}},
        ComponentsCase{"ServerWithoutShare", "\\\\server\\", 0, {}},
        ComponentsCase{"EmptyServer", "\\\\\\share\\a", 0, {}},
        ComponentsCase{"Empty", "", 0, {}}),
    CaseName());

struct NameCase {
    const char* name;
    const char* converted;
    const char* component;
    bool same;
};

class AnsiNames : public testing::TestWithParam<NameCase> {};

// Only single-byte ASCII letters match regardless of case. In a two-byte character 41 and 61 are
// trail bytes, so they stay different, and a question mark matches only itself.
TEST_P(AnsiNames, CompareAsTheFileSystemDoes) {
    const NameCase& c = GetParam();
    const size_t convertedLength = strlen(c.converted), componentLength = strlen(c.component);
    EXPECT_EQ(c.same, SameAnsiName(c.converted, convertedLength, c.component, componentLength, IsCp932LeadByte));
    // Swapped arguments must give the same answer, so neither the folding nor the length check may
    // depend on one side alone.
    EXPECT_EQ(c.same, SameAnsiName(c.component, componentLength, c.converted, convertedLength, IsCp932LeadByte))
        << "not symmetric";
}

// 0x83 0x41 is "ア" and 0x83 0x61 "ツ": trail bytes that are ASCII letters of either case.
INSTANTIATE_TEST_SUITE_P(
    Names, AnsiNames,
    testing::Values(
        NameCase{"Equal", "??.mp3", "??.mp3", true},
        NameCase{"AsciiCase", "Beyonce.MP3", "beyonce.mp3", true},
        NameCase{"OtherLetter", "Beyonce.mp3", "Beyonca.mp3", false},
        NameCase{"Longer", "Song.mp3", "Song.mp3 ", false},
        NameCase{"QuestionMarkIsNoWildcard", "?.mp3", "a.mp3", false},
        NameCase{"DoubleByteEqual", "\x83\x41\x8F\xEE", "\x83\x41\x8F\xEE", true},
        NameCase{"TrailBytesAreNotFolded", "\x83\x41", "\x83\x61", false},
        NameCase{"LeadBytesDiffer", "\x82\x41", "\x83\x41", false},
        NameCase{"HalfWidthKatakanaExactly", "\xB1\xB2", "\xB1\xB2", true},
        NameCase{"EmptyNames", "", "", true}),
    CaseName());

}  // namespace
