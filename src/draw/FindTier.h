#pragma once

#include <optional>
#include <string_view>

namespace korvani {

struct SettingsModel;
struct DrawState;

// The tier (1..8) that the chooser's text names: the lowest tier whose name equals the text byte
// for byte. An empty text names no tier.
std::optional<int> FindTier(const SettingsModel& model, std::string_view chooserText);

// True when some tier named by the chooser's text has its finished mark at its quota, so choosing
// it or starting it is refused. A tier with an empty or 0 quota is therefore always refused.
bool IsTierRefused(const DrawState& state, const SettingsModel& model, std::string_view chooserText);

}  // namespace korvani
