/*
 * Holds the fixed texts of the draw's message boxes as compile-time constants, which code can
 * return by value and compare by content. A DrawMessage owns no text: one built from a string at
 * run time is valid only while that string lives.
 */
#pragma once

#include <string_view>

namespace korvani {

// A message box the window shows with a single OK button. Texts are UTF-8.
struct DrawMessage {
    std::string_view text;
    std::string_view caption;
    bool operator==(const DrawMessage&) const = default;
};

inline constexpr std::string_view kCaptionInfo = "信息：";
inline constexpr std::string_view kCaptionHint = "信息提示";

inline constexpr DrawMessage kTierRefusedMessage{"没有本奖项或本奖项已经抽取完毕！", kCaptionInfo};
inline constexpr DrawMessage kNoTierChosenMessage{"您没有选择任何奖项，请选择！", kCaptionHint};
inline constexpr DrawMessage kTierCompleteMessage{"本奖项抽取完毕", kCaptionHint};
inline constexpr DrawMessage kPoolEmptyAtStartMessage{"没有抽奖数据 或 抽奖名单已经抽完！", kCaptionInfo};
inline constexpr DrawMessage kPoolEmptiedMessage{"参与抽奖名单已经抽取完毕！", kCaptionInfo};
inline constexpr DrawMessage kPoolTooLargeMessage{
    "抽奖号码库里面的号码（或者名单）超过了1000000条，软件无法支持！", kCaptionInfo};

}  // namespace korvani
