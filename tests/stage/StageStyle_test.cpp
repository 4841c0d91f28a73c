#include "stage/StageStyle.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include "stage/PictureButton.h"

namespace korvani {
namespace {

// Pixels darker than mid-grey once `text` is drawn black on white in `font` at `pixels`.
int DarkPixels(QFont font, int pixels, const QString& text) {
    font.setPixelSize(pixels);
    QImage image(pixels * (static_cast<int>(text.size()) + 2), pixels * 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
    }
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) < 128) ++dark;
        }
    }
    return dark;
}

// The design faces of the stage and a face the operator may pick that has no bold of its own.
class StageFontBold : public ::testing::TestWithParam<const char*> {};

TEST_P(StageFontBold, BoldTextIsDrawnFromAFaceWithABoldWeight) {
    const QString face = QString::fromUtf8(GetParam());
    const QFont bold = StageFont(face, 28, true);
    const QFontInfo info(bold);
    EXPECT_TRUE(info.bold());
    EXPECT_TRUE(HasDrawnBold(info.family())) << info.family().toStdString();
}

// Large glyphs are drawn from outlines, which a faked bold never thickens: at 120 pixels the bold
// line must still be clearly heavier than the regular one.
TEST_P(StageFontBold, BoldStaysHeavierAtAProjectorSize) {
    const QString face = QString::fromUtf8(GetParam());
    const QString text = QStringLiteral("恭喜中奖人");
    const int bold = DarkPixels(StageFont(face, 28, true), 120, text);
    const int regular = DarkPixels(StageFont(face, 28, false), 120, text);
    ASSERT_GT(regular, 0);
    EXPECT_GT(bold, regular * 6 / 5) << "bold " << bold << ", regular " << regular;
}

INSTANTIATE_TEST_SUITE_P(Faces, StageFontBold,
                         ::testing::Values("宋体", "幼圆", "黑体", "WenQuanYi Micro Hei", ""),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                             return "Face" + std::to_string(row.index);
                         });

// The face the stage asks for is the one the settings keep; regular text keeps its faces as they were.
TEST(StageFont, KeepsTheFaceItWasAskedForAndLeavesRegularTextAlone) {
    EXPECT_EQ(StageFont(QStringLiteral("宋体"), 48, true).family(), QStringLiteral("宋体"));
    EXPECT_EQ(StageFont(QStringLiteral("宋体"), 14, false).families(),
              (QStringList{QStringLiteral("宋体"), QStringLiteral("SimSun"),
                           QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")}));
    const QFont regular = StageFont(QStringLiteral("WenQuanYi Micro Hei"), 14, false);
    EXPECT_EQ(QFontInfo(regular).family(), QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_FALSE(QFontInfo(regular).bold());
    // A face without a bold of its own is drawn through one that has it, and still kept as chosen.
    const QFont bold = StageFont(QStringLiteral("WenQuanYi Micro Hei"), 14, true);
    EXPECT_EQ(QFontInfo(bold).family(), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_EQ(ChosenFace(bold), QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_EQ(ChosenFace(StageFont(QStringLiteral("Noto Sans CJK SC"), 14, true)),
              QStringLiteral("Noto Sans CJK SC"));
    EXPECT_EQ(ChosenFace(StageFont(QStringLiteral("宋体"), 48, true)), QStringLiteral("宋体"));
}

TEST(WithDrawnBold, LeavesAFaceThatHasItsOwnBold) {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC")});
    font.setBold(true);
    EXPECT_EQ(WithDrawnBold(font).families(), QStringList{QStringLiteral("Noto Sans CJK SC")});
    EXPECT_FALSE(HasDrawnBold(QStringLiteral("WenQuanYi Micro Hei")));
    EXPECT_FALSE(HasDrawnBold(QStringLiteral("没有这种字体")));
}

// The Start and Stop captions are bold at a 4K button's size too.
TEST(PictureButtonCaption, IsBoldAtEverySize) {
    for (const int height : {70, 140, 320}) {
        const QFont font = PictureButton::CaptionFont(height);
        EXPECT_TRUE(QFontInfo(font).bold()) << height;
        EXPECT_TRUE(HasDrawnBold(QFontInfo(font).family())) << height;
    }
    const QFont large = PictureButton::CaptionFont(320);
    QFont regular = large;
    regular.setBold(false);
    EXPECT_GT(DarkPixels(large, 128, QStringLiteral("开 始")),
              DarkPixels(regular, 128, QStringLiteral("开 始")) * 6 / 5);
}

}  // namespace
}  // namespace korvani
