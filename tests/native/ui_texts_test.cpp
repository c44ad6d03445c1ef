#include "window/ui_texts.h"

#include <gtest/gtest.h>

namespace {

// The user's UI language decides unless the setting names one of the two.
TEST(UiLanguageRule, SettingOverridesTheUsersUiLanguage) {
    const struct {
        uint16_t userUiLanguage;
        const char* setting;
        UiLanguage expected;
    } cases[] = {
        {0x0411, nullptr, UiLanguage::Japanese},  // ja-JP
        {0x0411, "", UiLanguage::Japanese},
        {0x0409, "", UiLanguage::English},    // en-US
        {0x0407, "", UiLanguage::English},    // de-DE
        {0x0804, "", UiLanguage::English},    // zh-CN: no Chinese texts
        {0x0011, "", UiLanguage::Japanese},   // the neutral Japanese
        {0x0411, "en", UiLanguage::English},
        {0x0411, "EN", UiLanguage::English},
        {0x0409, "ja", UiLanguage::Japanese},
        {0x0409, "Ja", UiLanguage::Japanese},
        {0x0409, "jap", UiLanguage::English},  // not one of the two: the system's
        {0x0411, "e", UiLanguage::Japanese},
        {0x0411, "de", UiLanguage::Japanese},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ChooseUiLanguage(c.userUiLanguage, c.setting))
            << std::hex << c.userUiLanguage << " " << (c.setting ? c.setting : "(none)");
}

bool HasJapaneseLetters(const char16_t* text) {
    for (; *text; ++text)
        if ((*text >= 0x3000 && *text <= 0x9FFF) || (*text >= 0xFF00 && *text <= 0xFFEF)) return true;
    return false;
}

// A row added in Japanese alone shows up here: each English text is there and has no
// kana, kanji or full-width forms.
TEST(UiTexts, EveryTextHasAnEnglishOne) {
    for (int i = 0; i < static_cast<int>(UiText::Count); ++i) {
        const char16_t* japanese = UiTextOf(static_cast<UiText>(i), UiLanguage::Japanese);
        const char16_t* english = UiTextOf(static_cast<UiText>(i), UiLanguage::English);
        ASSERT_NE(nullptr, japanese) << i;
        ASSERT_NE(nullptr, english) << i;
        EXPECT_NE(u'\0', english[0]) << i;
        EXPECT_FALSE(HasJapaneseLetters(english)) << i;
        EXPECT_TRUE(HasJapaneseLetters(japanese)) << i;
    }
}

}  // namespace
