#pragma once

#include <cstdint>
#include <string_view>

namespace korvani {

// Text to number: GBK full-width forms of ASCII (lead byte 0xA3, and the ideographic space
// 0xA1A1) are folded to ASCII first; then the longest leading decimal number is taken (leading
// blanks skipped, optional sign, digits, optional fraction, optional exponent). No number gives 0.
double TextToNumber(std::string_view gbk);

// TextToNumber truncated toward zero and clamped into the 32-bit signed range (NaN gives 0).
int32_t TextToInt(std::string_view gbk);

}  // namespace korvani
