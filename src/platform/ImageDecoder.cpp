#include "platform/ImageDecoder.h"

#include <QBuffer>
#include <QImageReader>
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

// Kept apart from DecodeImage so no object with a destructor lives across setjmp/longjmp.
bool DecodeJpegInto(std::string_view bytes, QImage* out) {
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
    info.out_color_space = JCS_EXT_BGRX;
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
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

QImage DecodeImage(std::string_view bytes) {
    if (bytes.empty()) return {};
    if (LooksLikeJpeg(bytes)) {
        QImage image;
        if (!DecodeJpegInto(bytes, &image)) return {};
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
