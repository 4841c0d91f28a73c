#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvani {

// The progress label's text: tier name + " 已抽取" + count + "名" (GBK).
std::string ProgressText(std::string_view tierText, int32_t count);

// The progress label's width in pixels: 11 per byte of its text.
int32_t ProgressLabelWidth(std::string_view progressText);

}  // namespace korvani
