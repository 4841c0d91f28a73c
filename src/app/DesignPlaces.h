#pragma once

#include "config/LayoutScaling.h"

namespace korvani {

// Places (left, top, width, height) and font sizes (points) of the stage's elements in the
// 1000 x 760 design window; the default layout scales them to the real window.
inline constexpr DesignRect kDesignMainTitle{24, 20, 976, 90};
inline constexpr DesignRect kDesignSubtitle{0, 120, 1024, 60};
inline constexpr DesignRect kDesignWinnerLine{64, 340, 920, 70};
inline constexpr DesignRect kDesignCongratulation{8, 265, 976, 70};
inline constexpr DesignRect kDesignButton{465, 190, 199, 70};
inline constexpr DesignRect kDesignButtonHandle{671, 264, 25, 64};
inline constexpr DesignRect kDesignTierChooser{180, 704, 108, 30};
inline constexpr DesignRect kDesignTierHint{43, 704, 125, 30};
inline constexpr DesignRect kDesignProgress{312, 704, 48, 30};
inline constexpr DesignRect kDesignPrizePicture{672, 272, 248, 240};
inline constexpr DesignRect kDesignPrizeName{728, 400, 270, 0};

inline constexpr int kDesignMainTitlePoints = 48;
inline constexpr int kDesignSubtitlePoints = 20;
inline constexpr int kDesignWinnerPoints = 28;
inline constexpr int kDesignCongratulationPoints = 36;
inline constexpr int kDesignHintPoints = 14;
inline constexpr int kDesignPrizeNamePoints = 22;
inline constexpr int kDesignChooserPoints = 11;

}  // namespace korvani
