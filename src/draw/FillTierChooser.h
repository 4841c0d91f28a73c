#pragma once

#include <string>
#include <vector>

namespace korvani {

struct SettingsModel;

// The chooser's items: the name of every tier whose name is not empty, in tier order (GBK).
// The window replaces its items with these, leaving no item selected.
std::vector<std::string> FillTierChooser(const SettingsModel& model);

}  // namespace korvani
