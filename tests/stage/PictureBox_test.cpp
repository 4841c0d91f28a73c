#include "stage/PictureBox.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <string>

namespace korvani {
namespace {

std::string Jpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPG"));
    return bytes.toStdString();
}

// A prize picture is decoded no larger than its box needs, and decoded again, sharper, when the
// box grows; a picture smaller than its box is decoded whole.
TEST(PictureBoxTest, DecodesToTheBoxAndAgainWhenItGrows) {
    PictureBox box(QStringLiteral("动画框_奖品图片"), nullptr);
    box.resize(160, 120);
    box.show();
    ASSERT_TRUE(box.SetPictureBytes(Jpeg(1280, 960)));
    EXPECT_EQ(box.PictureSize(), QSize(160, 120));
    box.resize(320, 240);
    EXPECT_EQ(box.PictureSize(), QSize(320, 240));
    // Shrinking keeps what it has.
    box.resize(100, 100);
    EXPECT_EQ(box.PictureSize(), QSize(320, 240));
    // A box resized while hidden (as the settings do) catches up when it shows.
    box.hide();
    box.resize(640, 480);
    box.show();
    EXPECT_EQ(box.PictureSize(), QSize(640, 480));

    ASSERT_TRUE(box.SetPictureBytes(Jpeg(64, 48)));
    EXPECT_EQ(box.PictureSize(), QSize(64, 48));
    box.resize(640, 480);
    EXPECT_EQ(box.PictureSize(), QSize(64, 48));

    EXPECT_FALSE(box.SetPictureBytes("not a picture"));
    EXPECT_FALSE(box.HasPicture());
    box.resize(800, 600);
    EXPECT_FALSE(box.HasPicture());
}

}  // namespace
}  // namespace korvani
