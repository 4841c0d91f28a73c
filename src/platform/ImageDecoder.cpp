#include "platform/ImageDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <csetjmp>
#include <cstdio>

// jpeglib.h expects size_t and FILE to be declared first.
#include <jpeglib.h>

namespace korvani {

namespace {

struct QuietErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr info) {
    auto* manager = reinterpret_cast<QuietErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

void OutputMessage(j_common_ptr) {}

bool LooksLikeJpeg(std::string_view bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

bool AcceptableSize(long long width, long long height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

// libjpeg's size after scaling by eighths: ceil(side * eighths / 8).
long long ScaledSide(long long side, int eighths) {
    return (side * eighths + 7) / 8;
}

// CMYK samples of one row, in place, to the BGRX bytes of Format_RGB32.
void CmykRowToRgb(unsigned char* row, unsigned width, bool inverted) {
    for (unsigned i = 0; i < width; ++i) {
        unsigned char* pixel = row + 4 * i;
        unsigned c = pixel[0];
        unsigned m = pixel[1];
        unsigned y = pixel[2];
        unsigned k = pixel[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Inverted samples hold the paper left uncovered: the light is the product of what is left.
        pixel[0] = static_cast<unsigned char>(y * k / 255);
        pixel[1] = static_cast<unsigned char>(m * k / 255);
        pixel[2] = static_cast<unsigned char>(c * k / 255);
        pixel[3] = 0xFF;
    }
}

// Kept apart from DecodeImage so no object with a destructor lives across setjmp/longjmp.
bool DecodeJpegInto(std::string_view bytes, QSize shownAt, QImage* out) {
    jpeg_decompress_struct info{};
    QuietErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = OutputMessage;
    // volatile: read after a longjmp back into this frame.
    volatile bool started = false;
    if (setjmp(errors.jump) != 0) {
        // A truncated picture still keeps the lines decoded so far; a broken header gives nothing.
        jpeg_destroy_decompress(&info);
        return started && !out->isNull();
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
        !AcceptableSize(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // A progressive picture beyond this budget ends in the error handler, before its buffers exist.
    info.mem->max_memory_to_use = static_cast<long>(kMaxJpegDecoderBytes);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // libjpeg gives CMYK (from CMYK or YCCK) but no RGB from it; the rows are converted below.
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    const bool inverted = cmyk && info.saw_Adobe_marker;
    if (shownAt.isValid()) {
        info.scale_num =
            static_cast<unsigned>(JpegScaleEighths(info.image_width, info.image_height, shownAt));
        info.scale_denom = 8;
    }
    jpeg_start_decompress(&info);
    *out = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                  QImage::Format_RGB32);
    if (out->isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    out->fill(Qt::black);
    started = true;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->scanLine(static_cast<int>(info.output_scanline));
        if (jpeg_read_scanlines(&info, &row, 1) == 1 && cmyk) CmykRowToRgb(row, info.output_width, inverted);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

int JpegScaleEighths(long long width, long long height, QSize shownAt) {
    if (width <= 0 || height <= 0) return 8;
    const long long shownWidth = std::max(1, shownAt.width());
    const long long shownHeight = std::max(1, shownAt.height());
    // The smallest scale that still covers the shown size...
    int eighths = 1;
    while (eighths < 8 &&
           (ScaledSide(width, eighths) < shownWidth || ScaledSide(height, eighths) < shownHeight))
        ++eighths;
    // ...unless a picture of another shape would then be far larger than what is shown.
    while (eighths > 1 &&
           ScaledSide(width, eighths) * ScaledSide(height, eighths) > 4 * shownWidth * shownHeight)
        --eighths;
    return eighths;
}

QImage DecodeImage(std::string_view bytes, QSize shownAt) {
    if (bytes.empty()) return {};
    if (LooksLikeJpeg(bytes)) {
        QImage image;
        if (!DecodeJpegInto(bytes, shownAt, &image)) return {};
        return image;
    }
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || !AcceptableSize(size.width(), size.height())) return {};
    QImage image = reader.read();
    return image;
}

}  // namespace korvani
