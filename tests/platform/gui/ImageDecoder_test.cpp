#include "platform/ImageDecoder.h"

#include <gtest/gtest.h>

#include <QColor>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// jpeglib.h expects size_t and FILE to be declared first.
#include <jpeglib.h>

namespace korvani {
namespace {

struct PictureRecipe {
    int width = 16;
    int height = 16;
    J_COLOR_SPACE input = JCS_RGB;   // the samples handed over
    J_COLOR_SPACE stored = JCS_RGB;  // the colour space in the file
    bool adobeMarker = true;         // only for CMYK and YCCK
    bool progressive = false;
    std::vector<unsigned char> sample;  // one pixel's samples, repeated over the picture
};

std::string EncodeJpeg(const PictureRecipe& recipe) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(recipe.width);
    info.image_height = static_cast<JDIMENSION>(recipe.height);
    info.input_components = static_cast<int>(recipe.sample.size());
    info.in_color_space = recipe.input;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, recipe.stored);
    if (recipe.stored == JCS_CMYK || recipe.stored == JCS_YCCK) info.write_Adobe_marker = recipe.adobeMarker;
    jpeg_set_quality(&info, 100, TRUE);
    if (recipe.progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row;
    for (int x = 0; x < recipe.width; ++x) row.insert(row.end(), recipe.sample.begin(), recipe.sample.end());
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

// A small picture whose header is changed to claim width × height, as a crafted file does.
std::string ClaimingSize(std::string bytes, int width, int height) {
    for (size_t i = 0; i + 8 < bytes.size(); ++i) {
        const auto marker = static_cast<unsigned char>(bytes[i + 1]);
        if (static_cast<unsigned char>(bytes[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            bytes[i + 5] = static_cast<char>(height >> 8);
            bytes[i + 6] = static_cast<char>(height & 0xFF);
            bytes[i + 7] = static_cast<char>(width >> 8);
            bytes[i + 8] = static_cast<char>(width & 0xFF);
            return bytes;
        }
    }
    ADD_FAILURE() << "no frame header";
    return bytes;
}

TEST(JpegScaleTest, TheSmallestScaleThatCoversTheShownSizeWithinFourTimesItsPixels) {
    struct Case {
        long long width;
        long long height;
        QSize shownAt;
        int eighths;
    };
    const Case cases[] = {
        {4000, 3000, QSize(1920, 1080), 4},   // 2000 × 1500 covers the screen
        {800, 600, QSize(1920, 1080), 8},     // smaller than the screen: whole
        {4000, 3000, QSize(248, 240), 1},     // a prize picture box
        {2000, 2000, QSize(1000, 1000), 4},   // exactly half
        {2001, 2001, QSize(1000, 1000), 4},   // 3/8 would fall short by a few pixels
        {16384, 4096, QSize(1920, 1080), 2},  // 3/8 covers it but is 9.4 Mpx, over four screens
        {16384, 16, QSize(1920, 1080), 8},    // a strip never covers the height; whole it is small
        {1000, 1000, QSize(0, 0), 1},         // a box of no size
        {0, 100, QSize(100, 100), 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JpegScaleEighths(c.width, c.height, c.shownAt), c.eighths)
            << c.width << " x " << c.height << " shown at " << c.shownAt.width() << " x "
            << c.shownAt.height();
    }
}

TEST(ImageDecoderTest, AJpegIsDecodedNoLargerThanItIsShown) {
    const std::string bytes = EncodeJpeg({640, 480, JCS_RGB, JCS_YCbCr, true, false, {10, 200, 30}});
    EXPECT_EQ(DecodeImage(bytes).size(), QSize(640, 480));
    EXPECT_EQ(DecodeImage(bytes, QSize(160, 120)).size(), QSize(160, 120));
    EXPECT_EQ(DecodeImage(bytes, QSize(161, 100)).size(), QSize(240, 180));
    EXPECT_EQ(DecodeImage(bytes, QSize(1920, 1080)).size(), QSize(640, 480));
    const QColor colour = DecodeImage(bytes, QSize(160, 120)).pixelColor(80, 60);
    EXPECT_NEAR(colour.red(), 10, 6);
    EXPECT_NEAR(colour.green(), 200, 6);
    EXPECT_NEAR(colour.blue(), 30, 6);
}

// A file of some hundred bytes that claims 16384 × 4096: progressive, it would need every
// coefficient of the whole picture at once and is refused; baseline, it is decoded small.
TEST(ImageDecoderTest, AHugePictureInATinyFileCostsNoMoreThanTheScreen) {
    const QSize screen(1920, 1080);
    const std::string progressive =
        ClaimingSize(EncodeJpeg({16, 16, JCS_RGB, JCS_YCbCr, true, true, {128, 128, 128}}), 16384, 4096);
    ASSERT_LT(progressive.size(), 1000u);
    EXPECT_TRUE(DecodeImage(progressive, screen).isNull());
    EXPECT_TRUE(DecodeImage(progressive).isNull());

    const std::string baseline =
        ClaimingSize(EncodeJpeg({16, 16, JCS_RGB, JCS_YCbCr, true, false, {128, 128, 128}}), 16384, 4096);
    const QImage image = DecodeImage(baseline, screen);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(4096, 1024));
    EXPECT_LE(static_cast<long long>(image.width()) * image.height(), 4LL * screen.width() * screen.height());

    // A progressive photograph of a size a print shop delivers still decodes.
    const std::string photo = EncodeJpeg({3000, 2000, JCS_RGB, JCS_YCbCr, true, true, {90, 90, 90}});
    EXPECT_EQ(DecodeImage(photo, screen).size(), QSize(2250, 1500));
}

struct ColourCase {
    const char* name;
    J_COLOR_SPACE stored;
    bool adobeMarker;
    std::vector<unsigned char> sample;  // C M Y K as stored
    QColor expected;
};

// CMYK as print shops deliver it and YCCK, both as Adobe writes them (inverted samples), and CMYK
// without Adobe's marker (plain samples), all come out as the colours they print as.
TEST(ImageDecoderTest, CmykAndYcckPicturesComeOutInTheirColours) {
    const std::vector<ColourCase> cases = {
        {"Adobe CMYK red", JCS_CMYK, true, {255, 0, 0, 255}, QColor(255, 0, 0)},
        {"Adobe CMYK blue", JCS_CMYK, true, {0, 0, 255, 255}, QColor(0, 0, 255)},
        {"Adobe CMYK white", JCS_CMYK, true, {255, 255, 255, 255}, QColor(255, 255, 255)},
        {"Adobe CMYK black ink", JCS_CMYK, true, {255, 255, 255, 0}, QColor(0, 0, 0)},
        {"Adobe CMYK half grey", JCS_CMYK, true, {255, 255, 255, 128}, QColor(128, 128, 128)},
        {"Adobe YCCK green", JCS_YCCK, true, {0, 255, 0, 255}, QColor(0, 255, 0)},
        {"Adobe YCCK grey", JCS_YCCK, true, {200, 200, 200, 255}, QColor(200, 200, 200)},
        {"plain CMYK red", JCS_CMYK, false, {0, 255, 255, 0}, QColor(255, 0, 0)},
        {"plain CMYK white", JCS_CMYK, false, {0, 0, 0, 0}, QColor(255, 255, 255)},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = EncodeJpeg({32, 32, JCS_CMYK, c.stored, c.adobeMarker, false, c.sample});
        const QImage image = DecodeImage(bytes, QSize(32, 32));
        ASSERT_FALSE(image.isNull());
        const QColor colour = image.pixelColor(16, 16);
        EXPECT_NEAR(colour.red(), c.expected.red(), 8);
        EXPECT_NEAR(colour.green(), c.expected.green(), 8);
        EXPECT_NEAR(colour.blue(), c.expected.blue(), 8);
    }
}

TEST(ImageDecoderTest, WhatIsNoPictureGivesNothing) {
    const std::string good = EncodeJpeg({16, 16, JCS_RGB, JCS_YCbCr, true, false, {1, 2, 3}});
    for (const std::string& bytes :
         {std::string(), std::string("not a picture"), good.substr(0, 20), std::string("\xFF\xD8\xFF", 3)}) {
        EXPECT_TRUE(DecodeImage(bytes, QSize(100, 100)).isNull());
    }
}

}  // namespace
}  // namespace korvani
