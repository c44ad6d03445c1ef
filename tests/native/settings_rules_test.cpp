#include "window/settings_rules.h"
#include "tests/support/named_cases.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

using test_support::operator<<;

struct KeyRowCase {
    int row;
    const char* name;
    int code;
};

// The first and last row of each group, and the rows whose order is not the codes'.
TEST(HotkeyKeyTable, GroupBoundariesAndOddRows) {
    // Within the letters the code follows from the row, as 65 + 25 = 90 for Z. End breaks the
    // rising order, with a code below Home's, and Num- skips 108.
    const KeyRowCase cases[] = {
        {0, "A", 65},         {25, "Z", 90},        {26, "0", 48},        {35, "9", 57},
        {36, "Enter", 13},    {37, "Space", 32},    {38, "Home", 36},     {39, "End", 35},
        {40, "\x81\xa9", 37}, {41, "\x81\xaa", 38}, {42, "\x81\xa8", 39}, {43, "\x81\xab", 40},
        {44, "Num0", 96},     {53, "Num9", 105},    {54, "Num*", 106},    {55, "Num+", 107},
        {56, "Num-", 109},    {57, "Num/", 111},    {58, "F1", 112},      {69, "F12", 123},
    };
    for (const KeyRowCase& c : cases) {
        EXPECT_STREQ(c.name, keyNames[c.row]) << "row " << c.row;
        EXPECT_EQ(c.code, keyCodes[c.row]) << "row " << c.row;
    }
}

TEST(HotkeyKeyTable, NamesAndCodesAreDistinctAndCodesBelow128) {
    std::set<std::string> names;
    std::set<int> codes;
    for (int row = 0; row < kHotkeyKeyCount; ++row) {
        // Building a string from a null pointer is undefined, so the test stops here.
        ASSERT_NE(nullptr, keyNames[row]) << "row " << row;
        names.insert(keyNames[row]);
        codes.insert(keyCodes[row]);
        EXPECT_LT(keyCodes[row], 128) << "row " << row;
    }
    // A set drops repeats, so a name or code used twice would leave fewer than 70.
    EXPECT_EQ(70u, names.size());
    EXPECT_EQ(70u, codes.size());
}

TEST(HotkeyKeyTable, RowOfACode) {
    EXPECT_EQ(36, HotkeyKeyRow(13));  // the default hotkey's Enter
    EXPECT_EQ(0, HotkeyKeyRow(65));
    EXPECT_EQ(69, HotkeyKeyRow(123));
    EXPECT_EQ(-1, HotkeyKeyRow(108));  // VK_SEPARATOR, between Num+ and Num-
    // 269 has the same low byte as 13, so a comparison cut to eight bits would wrongly find
    // Enter's row.
    EXPECT_EQ(-1, HotkeyKeyRow(13 + 256));
    EXPECT_EQ(-1, HotkeyKeyRow(-1));
}

struct FolderCase {
    const char* name;
    std::string text;
    std::string expected;
    bool fits;
};

class FolderBackslash : public testing::TestWithParam<FolderCase> {};

TEST_P(FolderBackslash, AppendedUnlessEmptyOrEndingIn5C) {
    const FolderCase& c = GetParam();
    char folder[260];
    ASSERT_LT(c.text.size(), sizeof folder);
    memcpy(folder, c.text.c_str(), c.text.size() + 1);
    // A text of 258 characters plus backslash and zero fills the 260 bytes. With 259 the call
    // fails and leaves the text as it was, unless it already ends in a backslash and needs
    // nothing.
    EXPECT_EQ(c.fits, AppendFolderBackslash(folder, sizeof folder));
    EXPECT_EQ(c.expected, std::string(folder));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FolderBackslash,
    testing::Values(FolderCase{"Empty", "", "", true},
                    FolderCase{"Relative", ".\\lyrics", ".\\lyrics\\", true},
                    FolderCase{"AbsoluteWithBackslash", "D:\\Lyrics\\", "D:\\Lyrics\\", true},
                    FolderCase{"SlashIsNoBackslash", "D:/Lyrics/", "D:/Lyrics/\\", true},
                    // "表" is 0x95 0x5C in code page 932: its trail byte ends the text.
                    FolderCase{"TrailByte5C", "D:\\\x95\x5c", "D:\\\x95\x5c", true},
                    FolderCase{"258CharactersGetTheLastRoom", std::string(258, 'a'),
                               std::string(258, 'a') + "\\", true},
                    FolderCase{"259CharactersHaveNoRoom", std::string(259, 'a'),
                               std::string(259, 'a'), false},
                    FolderCase{"259CharactersEndingInBackslash", std::string(258, 'a') + "\\",
                               std::string(258, 'a') + "\\", true}));

}  // namespace
