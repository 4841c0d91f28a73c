#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "draw/DrawMessage.h"

namespace korvani {

class DrawRecords;
struct DrawState;
struct SettingsModel;

// A winner of the chosen tier gives up the prize: the tier gets the place back and the results log
// records the forfeit. The forfeiting winner does not return to the pool.

inline constexpr DrawMessage kForfeitNoTierMessage{"没有选择抽奖等级！请选择！", kCaptionInfo};
inline constexpr DrawMessage kForfeitNobodyDrawnMessage{"当前奖项还没有人抽取！", kCaptionInfo};
// While entries roll the counters belong to the running draw.
inline constexpr DrawMessage kForfeitWhileRollingMessage{"正在抽奖，请先停止抽奖再登记放弃领奖！",
                                                         kCaptionInfo};
inline constexpr std::string_view kForfeitPrompt =
    "如确定某人放弃领奖，请输入此人名单(或号码),然后点【确定】\r\n\r\n否则，请点击【取消】";
inline constexpr std::string_view kForfeitTitle = "确定当前某人放弃领奖吗？";

// A forfeit names one person; a longer text is a slip (a whole file pasted) and is refused before
// anything changes, so it cannot swell the results log that every later write and the viewer carry.
inline constexpr size_t kMaxForfeitTextBytes = 4096;
inline constexpr DrawMessage kForfeitTextTooLongMessage{
    "输入的内容过长（超过4096字节），请只输入放弃领奖者的名单或号码！", kCaptionInfo};

// Why a forfeit cannot be asked for now, or nothing when the input dialog may open. `drawRunning`:
// entries roll or the winners are being drawn.
std::optional<DrawMessage> ForfeitRefusal(const DrawState& state, std::string_view chooserText,
                                          bool drawRunning);

// The results log line of a forfeit (GBK): "（", the typed text with every line end (CR LF, a lone
// CR, a lone LF) turned into one blank, "---放弃领奖）", CR LF.
std::string ForfeitLine(std::string_view typedGbk);

struct ForfeitOutcome {
    // Refused (the text is too long): nothing changed.
    std::optional<DrawMessage> refusal;
    // The progress label's new text (GBK); its width stays.
    std::string progressText;
};

// Books the forfeit: the next ordinal steps back, the chosen tier (when the chooser names one) gets
// its finished mark lowered and its count lowered (never below 0), and the forfeit line joins the
// results log text. The caller then writes the results, progress and counts.
ForfeitOutcome ApplyForfeit(DrawState& state, const SettingsModel& model, DrawRecords& records,
                            std::string_view chooserText, std::string_view typedGbk);

}  // namespace korvani
