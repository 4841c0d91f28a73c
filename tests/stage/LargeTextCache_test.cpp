/*
 * Compares text drawn through the cache with the same text drawn by QPainter, by the place and
 * amount of ink each leaves on a transparent image, and checks which font sizes the cache is meant
 * for.
 */
#include "stage/LargeTextCache.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "stage/StageStyle.h"

namespace korvani {
namespace {

struct Ink {
    QRect bounds;
    long long amount = 0;
};

Ink InkOf(const QImage& image) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            // Pixels below about a quarter of full opacity are left out, so faint smoothing at the
            // edges does not widen the bounds.
            if (alpha < 64) continue;
            ink.amount += alpha;
            // The bounds start as a null rectangle, and uniting that with the first pixel gives
            // the pixel itself.
            ink.bounds |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

TEST(LargeTextCacheTest, DrawsLargeTextAsQtWouldAndMakesEachCharacterOnce) {
    for (const int pixels : {72, 140}) {
        QFont font = StageFont(QStringLiteral("宋体"), 10, true);
        font.setPixelSize(pixels);
        ASSERT_TRUE(LargeTextCache::Worthwhile(font));
        const QString text = QStringLiteral("XC1210 石丽 市场营销部");
        const QSize size(pixels * 16, pixels * 2);
        QImage direct(size, QImage::Format_ARGB32_Premultiplied);
        QImage cached(size, QImage::Format_ARGB32_Premultiplied);
        direct.fill(Qt::transparent);
        cached.fill(Qt::transparent);
        const QPointF origin(10, pixels * 1.3);
        {
            // The block ends the painter, and with it the painting, before InkOf reads the image.
            QPainter painter(&direct);
            painter.setFont(font);
            painter.setPen(Qt::yellow);
            painter.drawText(origin, text);
        }
        // A new cache for each size, so the count below starts from nothing.
        LargeTextCache cache;
        {
            QPainter painter(&cached);
            cache.Draw(painter, origin, text, font, Qt::yellow);
        }
        const Ink want = InkOf(direct);
        const Ink got = InkOf(cached);
        ASSERT_GT(want.amount, 0);
        // The same place and the same ink, within a pixel or two of rounding per character.
        EXPECT_NEAR(got.bounds.left(), want.bounds.left(), 2) << pixels;
        EXPECT_NEAR(got.bounds.right(), want.bounds.right(), 4) << pixels;
        EXPECT_NEAR(got.bounds.top(), want.bounds.top(), 2) << pixels;
        EXPECT_NEAR(got.bounds.bottom(), want.bounds.bottom(), 2) << pixels;
        EXPECT_NEAR(static_cast<double>(got.amount), static_cast<double>(want.amount), want.amount * 0.05) << pixels;
        // Every distinct character once: "1" and the blank come twice but are made once.
        EXPECT_EQ(cache.CachedCharacters(), 13) << pixels;
    }
}

TEST(LargeTextCacheTest, SmallTextIsLeftToQt) {
    QFont font = StageFont(QStringLiteral("宋体"), 10, true);
    font.setPixelSize(40);
    // The size of 72 tested above is worthwhile and 40 is not, so a limit moved between the two
    // would still pass.
    EXPECT_FALSE(LargeTextCache::Worthwhile(font));
}

}  // namespace
}  // namespace korvani
