#include "config/SettingsModel.h"

#include "config/IniFile.h"
#include "config/SettingsKeys.h"
#include "config/TextToNumber.h"
#include "platform/GbkLiteral.h"

namespace korvani {

namespace {

const std::string& DefaultWinnerPrefix() {
    return Gbk("恭喜：");
}
const std::string& DefaultTierHint() {
    return Gbk("选择奖项等级：");
}

// A hint text: "null" stands for the empty text (so an emptied hint stays empty), absent or empty
// falls back to the design text.
std::string HintText(const std::string& stored, const std::string& fallback) {
    if (stored == kNullText) return {};
    return stored.empty() ? fallback : stored;
}

}  // namespace

SettingsModel::SettingsModel() : winnerPrefix(DefaultWinnerPrefix()), tierHint(DefaultTierHint()) {
    for (int k = 1; k <= kTierCount; ++k) tiers[static_cast<size_t>(k - 1)].name = TierNameKey(k);
}

void LoadSettings(IniFile& ini, SettingsModel& model) {
    const auto read = [&ini](std::string_view section, std::string_view key) {
        return ini.ReadSetting(section, key);
    };
    const auto readZbt = [&read](std::string_view key) { return read(kSectionZbt, key); };
    const auto isTrue = [](const std::string& value) { return value == TrueText(); };
    const auto tier = [&model](int k) -> TierFields& { return model.tiers[static_cast<size_t>(k - 1)]; };

    // Window mode; every start writes the mode back.
    model.windowMode =
        readZbt(WindowModeKey()) == WindowedText() ? WindowMode::Windowed : WindowMode::FullScreen;
    ini.WriteSetting(kSectionZbt, WindowModeKey(), WindowModeText(model.windowMode));

    // Scroll columns, all eight only when the first holds a value.
    if (!readZbt(ColumnsKey(1)).empty()) {
        for (int k = 1; k <= kTierCount; ++k) tier(k).columns = readZbt(ColumnsKey(k));
    }

    // 3.
    model.noEffects = isTrue(readZbt(NoEffectsKey()));

    // 4.
    if (std::string value = readZbt(AutoStopKey()); !value.empty()) model.autoStopSeconds = std::move(value);

    // 5.
    if (const std::string value = read(kSectionYanse, BackgroundColourKey()); !value.empty()) {
        model.backgroundColour = static_cast<uint32_t>(TextToInt(value));
    }

    // 6.
    model.maskOn = isTrue(readZbt(MaskOnKey()));

    // The mask fields, all three only when the first holds a value.
    if (std::string from = readZbt(MaskFromKey()); !from.empty()) {
        model.maskFrom = std::move(from);
        model.maskTo = readZbt(MaskToKey());
        model.maskText = readZbt(MaskTextKey());
    }

    // 8.
    if (std::string value = readZbt(FireworksKey()); !value.empty())
        model.fireworksSeconds = std::move(value);

    // Winners per draw, all eight only when the first holds a value.
    if (!readZbt(TierPerDrawKey(1)).empty()) {
        for (int k = 1; k <= kTierCount; ++k) tier(k).perDraw = readZbt(TierPerDrawKey(k));
    }

    // The roll delay follows the number in the text; the field keeps the text as stored.
    if (std::string value = readZbt(RollSpeedKey()); !value.empty()) {
        model.rollDelay = TextToInt(value);
        model.rollSpeed = std::move(value);
    } else {
        model.rollDelay = 30;
    }

    // 11., 12.
    model.allowRepeat = isTrue(readZbt(AllowRepeatKey()));
    model.hideButtons = isTrue(readZbt(HideButtonsKey()));

    // 13., 14. Quotas and names, whether or not they hold a value.
    for (int k = 1; k <= kTierCount; ++k) tier(k).quota = readZbt(TierQuotaKey(k));
    for (int k = 1; k <= kTierCount; ++k) tier(k).name = readZbt(TierNameKey(k));

    // Only "假" turns the music off.
    model.musicOn = readZbt(MusicKey()) != FalseText();

    // The prize picture stays hidden: no picture is loaded at start-up.

    // The picture box size, both only when the width holds a value.
    if (std::string width = readZbt(PictureWidthKey()); !width.empty()) {
        model.pictureWidth = std::move(width);
        model.pictureHeight = readZbt(PictureHeightKey());
        model.pictureSizeSaved = true;
    }

    // A label's saved font counts only when its colour holds a value.
    for (FontTarget target :
         {FontTarget::MainTitle, FontTarget::Subtitle, FontTarget::Winner, FontTarget::Congratulation}) {
        const std::string colour = read(kSectionYanse, FontColourKey(target));
        if (colour.empty()) continue;
        model.fonts[static_cast<size_t>(target)] = SavedFont{
            read(kSectionYanse, FontFaceKey(target)), TextToInt(read(kSectionYanse, FontSizeKey(target))),
            static_cast<uint32_t>(TextToInt(colour))};
    }

    // 19., 20.
    model.winnerPrefix = HintText(readZbt(WinnerPrefixKey()), DefaultWinnerPrefix());
    model.tierHint = HintText(readZbt(TierHintKey()), DefaultTierHint());
}

}  // namespace korvani
