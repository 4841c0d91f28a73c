/*
 * Hands out the configuration's key names and stored words as GBK text, by reference. Fixed names
 * are bound to a static reference on the first call. Numbered or per-element names come from
 * pointer tables that BuildKeys fills once by joining a prefix and a suffix, and that Pick then
 * indexes with a bounds check. Since function-local statics are set up on first use, these
 * functions do not depend on the order in which source files initialise their globals.
 */
#include "config/SettingsKeys.h"

#include <array>
#include <cstddef>

#include "platform/GbkLiteral.h"

namespace korvani {

namespace {

// Pick returns a reference even for a bad index, so the empty text has to be a string that
// outlives the call.
const std::string& Empty() {
    static const std::string empty;
    return empty;
}

// In tier order, with index 0 for tier 1. These words are the stems of stored keys: changing one
// makes values already saved under it unreachable.
constexpr std::array<std::string_view, kTierCount> kTierWords = {"特等奖", "一等奖", "二等奖", "三等奖",
                                                                 "四等奖", "五等奖", "六等奖", "七等奖"};

// GBK keys built once from UTF-8 words.
template <size_t N, typename Make>
std::array<const std::string*, N> BuildKeys(Make make) {
    // The table keeps addresses, not copies. The text from make(i) is gone at the end of each loop
    // step, so what Gbk returns must not refer to it and must stay in place for as long as the
    // table is used.
    std::array<const std::string*, N> keys{};
    for (size_t i = 0; i < N; ++i) keys[i] = &Gbk(make(i));
    return keys;
}

// The index counts from zero, and the tier functions pass tier - 1: tier 0 arrives as -1 and tier
// 9 as 8, and both give the empty text.
template <size_t N>
const std::string& Pick(const std::array<const std::string*, N>& keys, int index) {
    return (index >= 0 && static_cast<size_t>(index) < N) ? *keys[static_cast<size_t>(index)] : Empty();
}

// Indexed by the value of FontTarget, so the order must match that enum. A fifth label needs an
// entry here and a larger count in the three font key functions as well.
constexpr std::array<std::string_view, 4> kFontPrefixes = {"主标题", "副标题", "中奖人", "恭喜"};

// Indexed by StageElement, so the order must match that enum. The prefixes are not always the
// element names noted beside the enum: MainTitle is stored under 标签1. With too few entries the
// code still compiles, and the last elements would share a bare 左边 or 顶边 as their key.
constexpr std::array<std::string_view, kStageElementCount> kPlacePrefixes = {"标签1",
                                                                             "标签2",
                                                                             "标签_中奖人",
                                                                             "透明标签_恭喜",
                                                                             "组合框1",
                                                                             "透明标签_奖项等级",
                                                                             "透明标签_抽取进度",
                                                                             "动画框_奖品图片",
                                                                             "超级按钮_开始",
                                                                             "超级按钮_停止",
                                                                             "透明标签_按钮移动"};

}  // namespace

const std::string& TrueText() {
    static const std::string& text = Gbk("真");
    return text;
}
const std::string& FalseText() {
    static const std::string& text = Gbk("假");
    return text;
}
// LoadSettings compares flags with these exact bytes: options such as the mask are on only for 真,
// while the music is off only for 假. Any other spelling therefore falls to a different side
// depending on the key.
const std::string& FlagText(bool on) {
    return on ? TrueText() : FalseText();
}
const std::string& WindowedText() {
    static const std::string& text = Gbk("窗口");
    return text;
}
const std::string& FullScreenText() {
    static const std::string& text = Gbk("全屏");
    return text;
}
// Everything but Windowed maps to full screen, the same fallback LoadSettings uses for a text it
// does not recognise.
const std::string& WindowModeText(WindowMode mode) {
    return mode == WindowMode::Windowed ? WindowedText() : FullScreenText();
}

// The key doubles as the default name: the SettingsModel constructor copies it into each tier, so
// 特等奖 is both the key and the first name of tier 1.
const std::string& TierNameKey(int tier) {
    static const auto keys = BuildKeys<kTierCount>([](size_t i) { return std::string(kTierWords[i]); });
    return Pick(keys, tier - 1);
}

// Tier 2 gives 一等奖人数, because the word list starts one rank above 一等奖.
const std::string& TierQuotaKey(int tier) {
    static const auto keys =
        BuildKeys<kTierCount>([](size_t i) { return std::string(kTierWords[i]) + "人数"; });
    return Pick(keys, tier - 1);
}

// A writer must not leave the key of tier 1 empty, or LoadSettings skips the counts of the other
// seven tiers too.
const std::string& TierPerDrawKey(int tier) {
    static const auto keys =
        BuildKeys<kTierCount>([](size_t i) { return std::string(kTierWords[i]) + "一次抽取人数"; });
    return Pick(keys, tier - 1);
}

// The number in the key is the tier itself, since i + 1 undoes the zero-based index: tier 3 gives
// 列3.
const std::string& ColumnsKey(int tier) {
    static const auto keys = BuildKeys<kTierCount>([](size_t i) { return "列" + std::to_string(i + 1); });
    return Pick(keys, tier - 1);
}

const std::string& WindowModeKey() {
    static const std::string& text = Gbk("界面大小");
    return text;
}
const std::string& RollSpeedKey() {
    static const std::string& text = Gbk("滚动速度");
    return text;
}
const std::string& AutoStopKey() {
    static const std::string& text = Gbk("自动停止");
    return text;
}
const std::string& FireworksKey() {
    static const std::string& text = Gbk("烟花时间");
    return text;
}
const std::string& AllowRepeatKey() {
    static const std::string& text = Gbk("是否允许重复");
    return text;
}
const std::string& HideButtonsKey() {
    static const std::string& text = Gbk("不显示按钮");
    return text;
}
const std::string& NoEffectsKey() {
    static const std::string& text = Gbk("禁用特效");
    return text;
}
const std::string& MaskOnKey() {
    static const std::string& text = Gbk("屏蔽启用");
    return text;
}
// Clearing this value also makes LoadSettings pass over a stored 屏蔽右 and 屏蔽字符.
const std::string& MaskFromKey() {
    static const std::string& text = Gbk("屏蔽左");
    return text;
}
const std::string& MaskToKey() {
    static const std::string& text = Gbk("屏蔽右");
    return text;
}
const std::string& MaskTextKey() {
    static const std::string& text = Gbk("屏蔽字符");
    return text;
}
const std::string& PictureWidthKey() {
    static const std::string& text = Gbk("奖品图片宽");
    return text;
}
const std::string& PictureHeightKey() {
    static const std::string& text = Gbk("奖品图片高");
    return text;
}
const std::string& WinnerPrefixKey() {
    static const std::string& text = Gbk("中奖提示");
    return text;
}
const std::string& TierHintKey() {
    static const std::string& text = Gbk("抽奖等级提示");
    return text;
}
const std::string& MusicKey() {
    static const std::string& text = Gbk("背景音乐");
    return text;
}
const std::string& WinnerAlignKey() {
    static const std::string& text = Gbk("对齐方式");
    return text;
}
const std::string& ResultsAlignKey() {
    static const std::string& text = Gbk("查看对齐方式");
    return text;
}

const std::string& BackgroundColourKey() {
    static const std::string& text = Gbk("界面背景颜色");
    return text;
}

// The enum value is the table index: FontTarget::Winner is 2 and gives 中奖人字体.
const std::string& FontFaceKey(FontTarget target) {
    static const auto keys = BuildKeys<4>([](size_t i) { return std::string(kFontPrefixes[i]) + "字体"; });
    return Pick(keys, static_cast<int>(target));
}

const std::string& FontSizeKey(FontTarget target) {
    static const auto keys =
        BuildKeys<4>([](size_t i) { return std::string(kFontPrefixes[i]) + "字体大小"; });
    return Pick(keys, static_cast<int>(target));
}

// Saving a face or size without a colour has no effect at the next start, as LoadSettings drops
// the whole font when this key is empty.
const std::string& FontColourKey(FontTarget target) {
    static const auto keys =
        BuildKeys<4>([](size_t i) { return std::string(kFontPrefixes[i]) + "字体颜色"; });
    return Pick(keys, static_cast<int>(target));
}

// ReadFont takes face, size and colour keys in that order, all as plain strings, so swapping two
// of them compiles without complaint.
const std::string& ResultsFontFaceKey() {
    static const std::string& text = Gbk("结果字体");
    return text;
}
const std::string& ResultsFontSizeKey() {
    static const std::string& text = Gbk("结果字体大小");
    return text;
}
const std::string& ResultsFontColourKey() {
    static const std::string& text = Gbk("结果字体颜色");
    return text;
}
const std::string& ResultsTitleFontFaceKey() {
    static const std::string& text = Gbk("结果标题字体");
    return text;
}
const std::string& ResultsTitleFontSizeKey() {
    static const std::string& text = Gbk("结果标题字体大小");
    return text;
}
const std::string& ResultsTitleFontColourKey() {
    static const std::string& text = Gbk("结果标题字体颜色");
    return text;
}
const std::string& ResultsBackgroundKey() {
    static const std::string& text = Gbk("结果背景颜色");
    return text;
}

// StageElement::Winner is 2 and gives 标签_中奖人左边.
const std::string& PlaceLeftKey(StageElement element) {
    static const auto keys =
        BuildKeys<kStageElementCount>([](size_t i) { return std::string(kPlacePrefixes[i]) + "左边"; });
    return Pick(keys, static_cast<int>(element));
}

// Uses the same prefix table as PlaceLeftKey, which keeps both coordinates of an element under one
// stem.
const std::string& PlaceTopKey(StageElement element) {
    static const auto keys =
        BuildKeys<kStageElementCount>([](size_t i) { return std::string(kPlacePrefixes[i]) + "顶边"; });
    return Pick(keys, static_cast<int>(element));
}

const std::string& ScreenWidthKey() {
    static const std::string& text = Gbk("屏幕宽度");
    return text;
}
const std::string& ScreenHeightKey() {
    static const std::string& text = Gbk("屏幕高度");
    return text;
}
const std::string& WindowWidthKey() {
    static const std::string& text = Gbk("窗口宽度");
    return text;
}
const std::string& WindowHeightKey() {
    static const std::string& text = Gbk("窗口高度");
    return text;
}
// Only the key is GBK. The value has the UTF-8 form built by ScreenChoiceText and taken apart by
// PlanScreens.
const std::string& StageScreenKey() {
    static const std::string& text = Gbk("舞台屏幕");
    return text;
}

// Tier 8 gives 计数8; tier 9 gives the empty key.
const std::string& DrawnCountKey(int tier) {
    static const auto keys = BuildKeys<kTierCount>([](size_t i) { return "计数" + std::to_string(i + 1); });
    return Pick(keys, tier - 1);
}

}  // namespace korvani
