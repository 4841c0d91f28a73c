/*
 * Writes a settings file from a snapshot of the model in two steps that share one section. The
 * template text with the tier quotas, names, per-draw values and titles replaces the whole file,
 * then the remaining settings are merged into it through IniFile.
 */
#include "config/ResetTemplate.h"

#include "config/IniFile.h"
#include "config/SettingsKeys.h"
#include "platform/FileIo.h"

namespace korvani {

// The two titles come from the caller; everything else is copied from the model, so later model
// changes do not reach the snapshot.
ResetFields ResetFieldsFrom(const SettingsModel& model, std::string mainTitle, std::string subtitle) {
    ResetFields fields;
    fields.tiers = model.tiers;
    fields.mainTitle = std::move(mainTitle);
    fields.subtitle = std::move(subtitle);
    fields.rollSpeed = model.rollSpeed;
    fields.allowRepeat = model.allowRepeat;
    fields.pictureWidth = model.pictureWidth;
    fields.pictureHeight = model.pictureHeight;
    fields.hideButtons = model.hideButtons;
    fields.maskOn = model.maskOn;
    fields.maskFrom = model.maskFrom;
    fields.maskTo = model.maskTo;
    fields.maskText = model.maskText;
    return fields;
}

std::string ResetTemplateText(const ResetFields& fields) {
    std::string text = "[";
    text += kSectionZbt;
    text += "]";
    const auto line = [&text](std::string_view key, const std::string& value) {
        text += "\r\n";
        text += key;
        text += "=";
        text += value;
    };
    // Tier keys count from 1 and the array from 0, so tier 1 reads index 0.
    for (int k = 1; k <= kTierCount; ++k)
        line(TierQuotaKey(k), fields.tiers[static_cast<size_t>(k - 1)].quota);
    for (int k = 1; k <= kTierCount; ++k) line(TierNameKey(k), fields.tiers[static_cast<size_t>(k - 1)].name);
    for (int k = 1; k <= kTierCount; ++k)
        line(TierPerDrawKey(k), fields.tiers[static_cast<size_t>(k - 1)].perDraw);
    line(kMainTitleKey, fields.mainTitle);
    line(kSubtitleKey, fields.subtitle);
    return text;
}

bool WriteResetConfig(const std::filesystem::path& file, const ResetFields& fields) {
    // This replaces the whole file, so it must run before the merge or it would wipe the merged
    // keys. If it fails, the merge is not tried.
    if (!WriteFileAtomic(file, ResetTemplateText(fields))) return false;
    std::vector<IniFile::Setting> settings;
    // A Setting holds views, not copies, so the text behind each key and value must live until
    // WriteSettings returns.
    const auto add = [&settings](std::string_view key, std::string_view value) {
        settings.push_back({kSectionZbt, key, value});
    };
    add(RollSpeedKey(), fields.rollSpeed);
    add(AllowRepeatKey(), FlagText(fields.allowRepeat));
    add(PictureWidthKey(), fields.pictureWidth);
    add(PictureHeightKey(), fields.pictureHeight);
    add(HideButtonsKey(), FlagText(fields.hideButtons));
    add(MaskOnKey(), FlagText(fields.maskOn));
    add(MaskFromKey(), fields.maskFrom);
    add(MaskToKey(), fields.maskTo);
    add(MaskTextKey(), fields.maskText);
    for (int k = 1; k <= kTierCount; ++k)
        add(ColumnsKey(k), fields.tiers[static_cast<size_t>(k - 1)].columns);
    IniFile ini(file);
    // One call means one further file replacement for all these keys. If it fails, the file keeps
    // the template alone and the caller gets false.
    return ini.WriteSettings(settings);
}

}  // namespace korvani
