#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <string_view>

namespace korvani {

// Pictures larger than this in either direction, or with more pixels than kMaxImagePixels, are
// refused before anything is allocated for them.
inline constexpr int kMaxImageSide = 16384;
inline constexpr long long kMaxImagePixels = 64LL * 1024 * 1024;

// What libjpeg may allocate for one picture. A progressive JPEG keeps every coefficient of the whole
// picture while it decodes, whatever size it is decoded to, so a few hundred bytes claiming a huge
// picture would otherwise cost hundreds of megabytes; such a file is refused. This still takes a
// progressive photograph of some 35 megapixels.
inline constexpr size_t kMaxJpegDecoderBytes = size_t{96} << 20;

// Decodes a picture held in memory. JPEG goes through libjpeg with an error manager that returns
// instead of ending the process and a quiet message handler; CMYK and YCCK JPEGs (inverted, as
// Adobe writes them, when they carry Adobe's marker) come out as RGB. Other formats go through Qt.
// A file that is not a picture, is truncated beyond use, or claims absurd dimensions gives a null
// image.
//
// `shownAt`, when given, is the size the picture is shown at: a JPEG is then decoded with libjpeg's
// DCT scaling to the smallest scale (of 1/8 .. 8/8) that still covers it, and never to more than
// four times its pixels, so a huge picture costs little more than the screen it is shown on.
QImage DecodeImage(std::string_view bytes, QSize shownAt = QSize());

// The DCT scale, in eighths, at which a JPEG of width × height is decoded to be shown at `shownAt`.
int JpegScaleEighths(long long width, long long height, QSize shownAt);

}  // namespace korvani
