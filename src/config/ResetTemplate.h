#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "config/SettingsModel.h"

namespace korvani {

// What a reset keeps for the next event: the prize setup and the draw options as the settings
// panel shows them (unsaved edits included) and the two titles as the stage shows them. GBK.
struct ResetFields {
    std::array<TierFields, kTierCount> tiers;
    std::string mainTitle;
    std::string subtitle;
    std::string rollSpeed;
    bool allowRepeat = false;
    std::string pictureWidth;
    std::string pictureHeight;
    bool hideButtons = false;
    bool maskOn = false;
    std::string maskFrom;
    std::string maskTo;
    std::string maskText;
};

ResetFields ResetFieldsFrom(const SettingsModel& model, std::string mainTitle, std::string subtitle);

// The first 27 lines of the new configuration: [zbt], the eight quotas, the eight names, the eight
// per-draw counts, zbt= and fbt=, CR LF between lines and none after the last. Values go in as
// they are: a title holding a line break spills onto a line of its own.
std::string ResetTemplateText(const ResetFields& fields);

// Writes the whole new configuration into `file`: the template, then in section zbt 滚动速度,
// 是否允许重复, 奖品图片宽, 奖品图片高, 不显示按钮, 屏蔽启用, 屏蔽左, 屏蔽右, 屏蔽字符 and 列1 .. 列8,
// each as a single setting write. Returns false when any write failed.
bool WriteResetConfig(const std::filesystem::path& file, const ResetFields& fields);

}  // namespace korvani
