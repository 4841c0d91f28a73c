#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvani {

struct SettingsModel;

// Hides the bytes maskFrom .. maskTo (counted from 1) of a shown winner behind maskText. Positions
// count bytes, so a position may fall inside a two-byte character. A maskFrom beyond the end
// appends the mask text; a maskTo below maskFrom hides nothing and inserts the mask text before
// byte maskFrom; the mask text goes in whole whatever the number of hidden bytes.
std::string MaskRule(std::string_view text, int32_t maskFrom, int32_t maskTo, std::string_view maskText);

// The text shown for a winner: MaskRule with the panel's mask fields when masking is on, else the
// winner itself.
std::string ShownWinnerText(const SettingsModel& model, std::string_view winner);

}  // namespace korvani
