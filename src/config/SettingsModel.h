#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace korvani {

class IniFile;

inline constexpr int kTierCount = 8;

// The fields of one prize tier as the settings panel holds them: texts exactly as typed (GBK).
struct TierFields {
    std::string name;
    std::string quota;
    std::string perDraw = "1";
    std::string columns = "1";
    // The three designated winners (first, second, third). Never stored; empty at every start.
    std::array<std::string, 3> designated;
};

enum class WindowMode { FullScreen, Windowed };
enum class TextAlign { Left = 0, Centre = 1, Right = 2 };

// Face (GBK), size in points and colour (0x00BBGGRR) saved for one display label.
struct SavedFont {
    std::string face;
    int32_t pointSize = 0;
    uint32_t colour = 0;
};

// The four labels whose font and colour the operator can change, in the order they are loaded.
enum class FontTarget { MainTitle = 0, Subtitle = 1, Winner = 2, Congratulation = 3 };

// The live settings: the settings panel's fields and the menu ticks, with the panel's design values
// as defaults. Loaded from the configuration file at start-up; the panel shows it, and the draw and
// the display read it at the moment of use.
struct SettingsModel {
    SettingsModel();  // design values

    std::array<TierFields, kTierCount> tiers;  // tiers[0] is tier 1

    std::string pictureWidth = "270";
    std::string pictureHeight = "220";
    std::string rollSpeed = "30";
    std::string fireworksSeconds = "4";
    std::string autoStopSeconds = "0";
    std::string maskFrom = "4";
    std::string maskTo = "7";
    std::string maskText = "****";
    std::string winnerPrefix;  // "恭喜：" in GBK
    std::string tierHint;      // "选择奖项等级：" in GBK

    bool noEffects = false;
    bool allowRepeat = false;
    bool hideButtons = false;
    bool maskOn = false;

    // Menu ticks.
    bool musicOn = true;
    WindowMode windowMode = WindowMode::FullScreen;

    // Held by the draw; set from the roll speed at start-up and when the panel is saved.
    int32_t rollDelay = 30;

    // Appearance read at start-up (applied by the main window).
    std::optional<uint32_t> backgroundColour;       // yanse/界面背景颜色
    std::array<std::optional<SavedFont>, 4> fonts;  // by FontTarget
    bool pictureSizeSaved = false;                  // zbt/奖品图片宽 held a value
};

// Reads the configuration file into the model in the fixed start-up order. The window-mode step
// writes zbt/界面大小 back (every start writes it), as the window-mode commands do.
void LoadSettings(IniFile& ini, SettingsModel& model);

}  // namespace korvani
