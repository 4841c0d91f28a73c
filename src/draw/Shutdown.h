#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "config/SettingsKeys.h"
#include "platform/LocalTime.h"

namespace korvani {

class DrawRecords;
class IniFile;
struct DrawState;

// The movable elements in the order their places are saved when the window closes.
inline constexpr std::array<StageElement, kStageElementCount> kClosingPlaceOrder = {
    StageElement::MainTitle,   StageElement::Subtitle,     StageElement::StartButton,
    StageElement::StopButton,  StageElement::ButtonHandle, StageElement::Congratulation,
    StageElement::Winner,      StageElement::PrizePicture, StageElement::TierHint,
    StageElement::TierChooser, StageElement::Progress};

struct ElementPlace {
    int32_t left = 0;
    int32_t top = 0;
};

// What the close request saves before it asks: the screen size the places belong to, every
// element's place (indexed by StageElement) and the masking settings (texts as GBK bytes).
struct ClosingSettings {
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    std::array<ElementPlace, kStageElementCount> places{};
    bool maskOn = false;
    std::string maskFrom;
    std::string maskTo;
    std::string maskText;
};

// Writes weizhi/屏幕宽度, 屏幕高度, then the left and top of every element in kClosingPlaceOrder,
// then zbt/屏蔽启用, 屏蔽左, 屏蔽右, 屏蔽字符, all in one replace of the file. A failed write is not
// reported.
void SaveClosingSettings(IniFile& ini, const ClosingSettings& settings);

// The confirmation asked before the program ends (UTF-8).
inline constexpr std::string_view kExitQuestion =
    "    您确定要退出软件吗？\r\n\r\n    说明：软件退出后会自动保存抽奖进度，"
    "下次启动时可以选择是否继续未完成的抽奖活动！";
inline constexpr std::string_view kExitCaption = "确定退出软件吗？";

// What a confirmed exit keeps: the progress (进度.a and jindu/计数1..8), the folder
// 历史抽奖记录, and, when this run's results log is not empty, a copy of 抽奖结果.txt named by
// `when`, replacing one of the same name, with the audit record copied beside it under the same
// date and time. A results log on disk that differs from the one in
// memory (an earlier write failed) is written again first, so the copy holds every winner.
// False when the archive copy was due and could not be made; the program ends all the same.
// Without `saveFiles` (the record still owes a line: the files may not name what it does not) only
// the archive is made.
bool SaveProgressAndArchive(const std::filesystem::path& appDir, const DrawRecords& records, IniFile& ini,
                            const DrawState& state, const LocalDateTime& when, bool saveFiles = true);

}  // namespace korvani
