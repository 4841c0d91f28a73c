#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "config/SettingsModel.h"

namespace korvani {

// Rules of the stage's look that the appearance commands share.

// A title's height for its font size in points: floor(points x 1.8).
int32_t TitleHeight(double points);
// The winner line's height after a font change: floor(points x 2) for each winner of the latest
// draw (none before the first draw, so 0 until then).
int32_t WinnerLineHeight(double points, int32_t drawBatch);

// The largest background picture accepted, in bytes (1.5 MiB): larger ones slow the rolling down.
inline constexpr std::uintmax_t kMaxBackgroundBytes = 1572864;
inline constexpr bool BackgroundSizeAccepted(std::uintmax_t bytes) {
    return bytes <= kMaxBackgroundBytes;
}
// The refusal of a larger one (UTF-8).
inline constexpr std::string_view kBackgroundTooLargeText =
    "您选择的背景图文件过大,会影响抽奖时的滚动速度！\r\n\r\n背景图要求如下：\r\n\r\n    "
    "1.背景图最好控制在1兆以内\r\n\r\n    2.图片分辨率最好不要超过电脑的分辨率\r\n\r\n     "
    "请缩小图片后再选择更换背景图";
inline constexpr std::string_view kBackgroundTooLargeCaption = "背景图要求提示！";

// The stored form of the winner line's alignment: "0" left, "1" centre, "2" right.
std::string AlignmentText(TextAlign align);

// The title file holds the main title when it exists: it is rewritten whole with `bytes` (no line
// break added) and never created. A link is followed to its file. Returns false when there is no
// such file, it cannot be read and written, or the write failed.
bool RewriteTitleFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace korvani
