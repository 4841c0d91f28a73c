#pragma once

#include <QImage>
#include <string_view>

namespace korvani {

// Pictures larger than this in either direction, or with more pixels than kMaxImagePixels, are
// refused before anything is allocated for them.
inline constexpr int kMaxImageSide = 16384;
inline constexpr long long kMaxImagePixels = 64LL * 1024 * 1024;

// Decodes a picture held in memory. JPEG goes through libjpeg with an error manager that returns
// instead of ending the process and a quiet message handler; other formats go through Qt. A file
// that is not a picture, is truncated beyond use, or claims absurd dimensions gives a null image.
QImage DecodeImage(std::string_view bytes);

}  // namespace korvani
