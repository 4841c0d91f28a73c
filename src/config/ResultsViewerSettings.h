#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "config/SettingsModel.h"

namespace korvani {

class IniFile;

// A font of the results viewer as stored: each part only when its key holds a value.
struct StoredFont {
    std::optional<std::string> face;  // GBK
    std::optional<int32_t> points;    // kept within kMinViewerFontPoints .. kMaxViewerFontPoints
    std::optional<uint32_t> colour;   // 0x00BBGGRR
};

// What the results viewer takes from the configuration file when it opens.
struct ResultsViewerSettings {
    // The stored title (zbt/cjjgbt), replacing the main title + "抽奖结果" when it holds a value.
    std::optional<std::string> title;
    // zbt/查看对齐方式: "0", "1" or "2"; any other value, or none, centres with the designed tick.
    TextAlign align = TextAlign::Centre;
    bool alignStored = false;  // the value was one of the three
    StoredFont text;
    StoredFont titleFont;
    std::optional<uint32_t> background;
};

// A size that is not a number reads as 0, which no font can show; a size of 100000 points would
// make every glyph megapixels. Stored sizes are kept within these bounds.
inline constexpr int32_t kMinViewerFontPoints = 1;
inline constexpr int32_t kMaxViewerFontPoints = 500;

ResultsViewerSettings ReadResultsViewerSettings(IniFile& ini);

// A stored colour: the number cut to an integer and taken as 32 bits (-1 is 0xFFFFFFFF, whose
// low three bytes give white); a text that is not a number gives 0, black.
uint32_t StoredColour(std::string_view text);

}  // namespace korvani
