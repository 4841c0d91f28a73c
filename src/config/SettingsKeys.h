#pragma once

#include <string>
#include <string_view>

#include "config/SettingsModel.h"

namespace korvani {

// Every section and key of the configuration file, as the GBK bytes that are read and written.
// Code names a key only through these, so no key is ever spelled twice. Functions taking a tier
// (1 .. 8) or another number give the empty text when it is out of range; reading or writing an
// empty key touches nothing.

inline constexpr std::string_view kConfigFileName = "peizhi.a";

// Sections (ASCII, so the same bytes in GBK).
inline constexpr std::string_view kSectionZbt = "zbt";          // tiers, options, titles, texts, password
inline constexpr std::string_view kSectionYanse = "yanse";      // fonts and colours
inline constexpr std::string_view kSectionZweizhi = "zweizhi";  // places of the movable elements
inline constexpr std::string_view kSectionWeizhi = "weizhi";    // screen and window size
inline constexpr std::string_view kSectionJindu = "jindu";      // per-tier counts of the draw

// Stored forms.
const std::string& TrueText();   // 真
const std::string& FalseText();  // 假
const std::string& FlagText(bool on);
inline constexpr std::string_view kNullText = "null";  // an emptied hint text
const std::string& WindowedText();                     // 窗口
const std::string& FullScreenText();                   // 全屏
const std::string& WindowModeText(WindowMode mode);

// Section zbt: tiers, k = 1 .. 8. The keys are named after the default tier names whatever the
// operator calls the tier.
const std::string& TierNameKey(int tier);     // 特等奖 .. 七等奖
const std::string& TierQuotaKey(int tier);    // 特等奖人数 ..
const std::string& TierPerDrawKey(int tier);  // 特等奖一次抽取人数 ..
const std::string& ColumnsKey(int tier);      // 列1 .. 列8

// Section zbt: options and texts.
inline constexpr std::string_view kMainTitleKey = "zbt";
inline constexpr std::string_view kSubtitleKey = "fbt";
inline constexpr std::string_view kResultsTitleKey = "cjjgbt";
inline constexpr std::string_view kPasswordKey = "password";
const std::string& WindowModeKey();     // 界面大小
const std::string& RollSpeedKey();      // 滚动速度
const std::string& AutoStopKey();       // 自动停止
const std::string& FireworksKey();      // 烟花时间
const std::string& AllowRepeatKey();    // 是否允许重复
const std::string& HideButtonsKey();    // 不显示按钮
const std::string& NoEffectsKey();      // 禁用特效
const std::string& MaskOnKey();         // 屏蔽启用
const std::string& MaskFromKey();       // 屏蔽左
const std::string& MaskToKey();         // 屏蔽右
const std::string& MaskTextKey();       // 屏蔽字符
const std::string& PictureWidthKey();   // 奖品图片宽
const std::string& PictureHeightKey();  // 奖品图片高
const std::string& WinnerPrefixKey();   // 中奖提示
const std::string& TierHintKey();       // 抽奖等级提示
const std::string& MusicKey();          // 背景音乐
const std::string& WinnerAlignKey();    // 对齐方式
const std::string& ResultsAlignKey();   // 查看对齐方式

// Section yanse.
const std::string& BackgroundColourKey();  // 界面背景颜色
// Face, size and colour keys of the four display labels (主标题字体, 主标题字体大小, 主标题字体颜色, ...).
const std::string& FontFaceKey(FontTarget target);
const std::string& FontSizeKey(FontTarget target);
const std::string& FontColourKey(FontTarget target);
// The results viewer: its text, its title and its background.
const std::string& ResultsFontFaceKey();         // 结果字体
const std::string& ResultsFontSizeKey();         // 结果字体大小
const std::string& ResultsFontColourKey();       // 结果字体颜色
const std::string& ResultsTitleFontFaceKey();    // 结果标题字体
const std::string& ResultsTitleFontSizeKey();    // 结果标题字体大小
const std::string& ResultsTitleFontColourKey();  // 结果标题字体颜色
const std::string& ResultsBackgroundKey();       // 结果背景颜色

// Section zweizhi: the left and top of the eleven movable display elements.
enum class StageElement {
    MainTitle = 0,   // 透明标签_主标题
    Subtitle,        // 透明标签_副标题
    Winner,          // 透明标签_中奖人
    Congratulation,  // 透明标签_恭喜
    TierChooser,     // 组合框1
    TierHint,        // 透明标签_奖项等级
    Progress,        // 透明标签_抽取进度
    PrizePicture,    // 动画框_奖品图片
    StartButton,     // 超级按钮_开始
    StopButton,      // 超级按钮_停止
    ButtonHandle,    // 透明标签_按钮移动
};
inline constexpr int kStageElementCount = 11;
const std::string& PlaceLeftKey(StageElement element);  // 标签1左边, ...
const std::string& PlaceTopKey(StageElement element);   // 标签1顶边, ...

// Section weizhi.
const std::string& ScreenWidthKey();   // 屏幕宽度
const std::string& ScreenHeightKey();  // 屏幕高度
const std::string& WindowWidthKey();   // 窗口宽度
const std::string& WindowHeightKey();  // 窗口高度
// The screen the operator put the stage on when the computer has more than one: "NAME WIDTHxHEIGHT".
const std::string& StageScreenKey();  // 舞台屏幕

// Section jindu: DrawnCount of tier 1 .. 8.
const std::string& DrawnCountKey(int tier);  // 计数1 .. 计数8

}  // namespace korvani
