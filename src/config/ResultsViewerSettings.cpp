/*
 * Reads the stored look of the results viewer from sections zbt and yanse, without writing
 * anything back. ReadResultsViewerSettings calls ReadFont once for the text and once for the
 * title; empty settings pass through NonEmpty and stay unset, so the caller can tell them from
 * stored values.
 */
#include "config/ResultsViewerSettings.h"

#include <algorithm>
#include <cmath>

#include "config/IniFile.h"
#include "config/SettingsKeys.h"
#include "config/TextToNumber.h"

namespace korvani {

namespace {

std::optional<std::string> NonEmpty(std::string value) {
    if (value.empty()) return std::nullopt;
    return value;
}

StoredFont ReadFont(IniFile& ini, const std::string& faceKey, const std::string& sizeKey,
                    const std::string& colourKey) {
    StoredFont font;
    font.face = NonEmpty(ini.ReadSetting(kSectionYanse, faceKey));
    // Testing for empty first keeps an unset size unset instead of clamping it to 1; a stored
    // "900" becomes 500.
    if (const auto size = NonEmpty(ini.ReadSetting(kSectionYanse, sizeKey))) {
        font.points = std::clamp(TextToInt(*size), kMinViewerFontPoints, kMaxViewerFontPoints);
    }
    if (const auto colour = NonEmpty(ini.ReadSetting(kSectionYanse, colourKey)))
        font.colour = StoredColour(*colour);
    return font;
}

}  // namespace

uint32_t StoredColour(std::string_view text) {
    const double number = std::trunc(TextToNumber(text));
    // Infinity would turn into NaN in fmod, and casting NaN to an integer is undefined.
    if (!std::isfinite(number)) return 0;
    // Wrap into 32 bits as the stored integer would: fmod keeps huge values defined.
    const double wrapped = std::fmod(number, 4294967296.0);
    const int64_t whole = static_cast<int64_t>(wrapped);
    // fmod keeps the sign, so negatives are lifted by 2^32: -256 becomes 4294967040, which is
    // 0xFFFFFF00.
    return static_cast<uint32_t>(whole < 0 ? whole + 4294967296LL : whole);
}

ResultsViewerSettings ReadResultsViewerSettings(IniFile& ini) {
    ResultsViewerSettings settings;
    settings.title = NonEmpty(ini.ReadSetting(kSectionZbt, kResultsTitleKey));
    const std::string align = ini.ReadSetting(kSectionZbt, ResultsAlignKey());
    // The exact match guarantees one digit for the subtraction below; "01" keeps the default.
    if (align == "0" || align == "1" || align == "2") {
        settings.align = static_cast<TextAlign>(align[0] - '0');
        settings.alignStored = true;
    }
    settings.text = ReadFont(ini, ResultsFontFaceKey(), ResultsFontSizeKey(), ResultsFontColourKey());
    settings.titleFont =
        ReadFont(ini, ResultsTitleFontFaceKey(), ResultsTitleFontSizeKey(), ResultsTitleFontColourKey());
    if (const auto background = NonEmpty(ini.ReadSetting(kSectionYanse, ResultsBackgroundKey()))) {
        settings.background = StoredColour(*background);
    }
    return settings;
}

}  // namespace korvani
