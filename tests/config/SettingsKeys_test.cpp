/*
 * Gathers section and key pairs of the settings into one list and requires that no pair occurs
 * twice, since two settings with the same key in one section would overwrite each other. A second
 * test fixes a number of key texts in GBK and shows that a number outside the range gives an empty
 * text instead of a wrong key. A new key is covered once it is added to AllKeys, and the expected
 * count then has to grow with it.
 */
#include "config/SettingsKeys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

// Every key of one section, as the program names them.
std::vector<std::pair<std::string_view, std::string>> AllKeys() {
    std::vector<std::pair<std::string_view, std::string>> keys;
    // The key is copied into a string of its own, so the list does not depend on how long the
    // passed text lives. The section stays a view and must outlive the list.
    const auto add = [&keys](std::string_view section, std::string_view key) {
        keys.emplace_back(section, key);
    };
    for (int k = 1; k <= kTierCount; ++k) {
        add(kSectionZbt, TierNameKey(k));
        add(kSectionZbt, TierQuotaKey(k));
        add(kSectionZbt, TierPerDrawKey(k));
        add(kSectionZbt, ColumnsKey(k));
        add(kSectionJindu, DrawnCountKey(k));
    }
    for (std::string_view key : {kMainTitleKey, kSubtitleKey, kResultsTitleKey, kPasswordKey})
        add(kSectionZbt, key);
    // The list holds addresses, so these functions have to return references to strings that live
    // on; the address of a temporary would not compile.
    for (const std::string* key :
         {&WindowModeKey(), &RollSpeedKey(), &AutoStopKey(), &FireworksKey(), &AllowRepeatKey(),
          &HideButtonsKey(), &NoEffectsKey(), &MaskOnKey(), &MaskFromKey(), &MaskToKey(), &MaskTextKey(),
          &PictureWidthKey(), &PictureHeightKey(), &WinnerPrefixKey(), &TierHintKey(), &MusicKey(),
          &WinnerAlignKey(), &ResultsAlignKey()}) {
        add(kSectionZbt, *key);
    }
    for (FontTarget target :
         {FontTarget::MainTitle, FontTarget::Subtitle, FontTarget::Winner, FontTarget::Congratulation}) {
        add(kSectionYanse, FontFaceKey(target));
        add(kSectionYanse, FontSizeKey(target));
        add(kSectionYanse, FontColourKey(target));
    }
    for (const std::string* key :
         {&BackgroundColourKey(), &ResultsFontFaceKey(), &ResultsFontSizeKey(), &ResultsFontColourKey(),
          &ResultsTitleFontFaceKey(), &ResultsTitleFontSizeKey(), &ResultsTitleFontColourKey(),
          &ResultsBackgroundKey()}) {
        add(kSectionYanse, *key);
    }
    // The cast relies on the elements being numbered from 0 without gaps. Eleven elements with two
    // keys each give the 22 of this section.
    for (int i = 0; i < kStageElementCount; ++i) {
        add(kSectionZweizhi, PlaceLeftKey(static_cast<StageElement>(i)));
        add(kSectionZweizhi, PlaceTopKey(static_cast<StageElement>(i)));
    }
    for (const std::string* key :
         {&ScreenWidthKey(), &ScreenHeightKey(), &WindowWidthKey(), &WindowHeightKey()}) {
        add(kSectionWeizhi, *key);
    }
    return keys;
}

TEST(SettingsKeysTest, EveryKeyIsDistinctWithinItsSection) {
    const auto keys = AllKeys();
    // For zbt, 8 tiers with 4 keys each, 4 constants and 18 single keys make 54. The fixed total
    // notices a key lost from the lists, which the search for duplicates cannot.
    EXPECT_EQ(keys.size(), 108u);  // zbt 54, yanse 20, zweizhi 22, weizhi 4, jindu 8
    std::set<std::pair<std::string_view, std::string>> seen;
    for (const auto& entry : keys) {
        EXPECT_FALSE(entry.second.empty());
        // The section is part of the pair, so the same key text may stand in two sections.
        EXPECT_TRUE(seen.insert(entry).second) << entry.first << "/" << entry.second;
    }
}

TEST(SettingsKeysTest, NumberedKeysAreGbkAndOutOfRangeIsEmpty) {
    EXPECT_EQ(TierNameKey(1), Gbk("特等奖"));
    // The numeral in the name runs one behind the tier number, because tier 1 is 特等奖: tier 2 is
    // 一等奖 and tier 8 is 七等奖.
    EXPECT_EQ(TierQuotaKey(8), Gbk("七等奖人数"));
    EXPECT_EQ(TierPerDrawKey(2), Gbk("一等奖一次抽取人数"));
    EXPECT_EQ(ColumnsKey(8), Gbk("列8"));
    EXPECT_EQ(DrawnCountKey(3), Gbk("计数3"));
    EXPECT_EQ(FontColourKey(FontTarget::Congratulation), Gbk("恭喜字体颜色"));
    EXPECT_EQ(PlaceLeftKey(StageElement::Winner), Gbk("标签_中奖人左边"));
    EXPECT_EQ(PlaceTopKey(StageElement::ButtonHandle), Gbk("透明标签_按钮移动顶边"));
    for (int outside : {0, 9, -1}) {
        EXPECT_EQ(TierNameKey(outside), "");
        EXPECT_EQ(ColumnsKey(outside), "");
        EXPECT_EQ(DrawnCountKey(outside), "");
    }
    // The count itself is the first value past the last element, the nearest one that must be
    // refused.
    EXPECT_EQ(PlaceLeftKey(static_cast<StageElement>(kStageElementCount)), "");
    EXPECT_EQ(FlagText(true), Gbk("真"));
    EXPECT_EQ(WindowModeText(WindowMode::Windowed), Gbk("窗口"));
}

}  // namespace
}  // namespace korvani
