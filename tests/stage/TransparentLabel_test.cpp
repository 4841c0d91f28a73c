/*
 * Compares TransparentLabel with a plain QLabel by pixels: each is put on its own identical stage,
 * both are grabbed, and the pictures are measured against each other. A large label goes over to
 * painting from a stored picture after repeated paints, so its test takes steady shots first,
 * applies the same change to both labels, and grabs at once to catch a picture that has gone
 * stale. A small label must match exactly and must not paint from a picture.
 */
#include "stage/TransparentLabel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <memory>

#include "stage/StageStyle.h"

namespace korvani {
namespace {

// A stage of one colour with a label on it, grabbed with what lies beneath the label.
struct Scene {
    std::unique_ptr<QWidget> stage = std::make_unique<QWidget>();
    QLabel* label = nullptr;

    // Takes over the label: setParent hands it to the stage, which deletes it when the scene ends,
    // so callers pass a fresh one without a parent.
    explicit Scene(QLabel* made) : label(made) {
        stage->resize(900, 260);
        QPalette palette = stage->palette();
        palette.setColor(QPalette::Window, QColor(20, 40, 90));
        stage->setPalette(palette);
        stage->setAutoFillBackground(true);
        label->setParent(stage.get());
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setTextFormat(Qt::PlainText);
        QFont font = StageFont(QStringLiteral("宋体"), 10, true);
        // The pixel size replaces the 10 points, so the text is equally tall whatever the screen's
        // resolution.
        font.setPixelSize(90);
        label->setFont(font);
        QPalette text = label->palette();
        text.setColor(QPalette::WindowText, QColor(250, 220, 60));
        label->setPalette(text);
        label->setAlignment(Qt::AlignCenter);
        label->setText(QStringLiteral("年会抽奖 2026"));
        label->setGeometry(10, 20, 860, 120);
    }
    QImage Shot() const { return stage->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Painted often enough for a label that keeps a picture of itself to have made it.
    QImage SteadyShot() const {
        // Each grab paints the stage, and the event loop runs in between so that posted work is
        // done before the next one.
        for (int i = 0; i < 3; ++i) {
            Shot();
            QCoreApplication::processEvents();
        }
        return Shot();
    }
};

// The largest difference of any colour channel between two pictures of one size.
int LargestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Alpha is left out. For (20, 40, 90) against (23, 40, 88) the channels differ by 3, 0
            // and 2, which gives 3.
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

qsizetype PixelsUnlike(const QImage& image, QRgb colour) {
    qsizetype count = 0;
    for (int y = 0; y < image.height(); ++y) {
        // The comparison includes alpha, which qRgb sets to 255 and an RGB32 image reports as 255
        // too.
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) != colour ? 1 : 0;
    }
    return count;
}

TEST(TransparentLabelTest, ALargeLabelLooksAsAPlainOneAndFollowsEveryChange) {
    struct Case {
        const char* name;
        std::function<void(QLabel&)> change;
    };
    const Case cases[] = {
        {"nothing", [](QLabel&) {}},
        {"text", [](QLabel& label) { label.setText(QStringLiteral("恭喜：一等奖")); }},
        {"font size",
         [](QLabel& label) {
             QFont font = label.font();
             font.setPixelSize(110);
             label.setFont(font);
         }},
        {"colour",
         [](QLabel& label) {
             QPalette palette = label.palette();
             palette.setColor(QPalette::WindowText, QColor(230, 30, 30));
             label.setPalette(palette);
         }},
        {"size", [](QLabel& label) { label.resize(500, 110); }},
        {"alignment", [](QLabel& label) { label.setAlignment(Qt::AlignRight | Qt::AlignBottom); }},
        {"indent",
         [](QLabel& label) {
             // QLabel applies the indent at an aligned edge only, so centred text would not move.
             label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
             label.setIndent(60);
         }},
        {"margin",
         [](QLabel& label) {
             label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
             label.setMargin(25);
         }},
        {"emptied", [](QLabel& label) { label.clear(); }},
    };
    const QRgb background = qRgb(20, 40, 90);
    // Text laid over the stage by way of a picture rounds its soft edges a little differently.
    constexpr int kRounding = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* label = new TransparentLabel(QStringLiteral("透明标签_主标题"), nullptr);
        Scene ours(label);
        Scene plain(new QLabel());
        const QImage before = ours.SteadyShot();
        EXPECT_TRUE(label->PaintsFromPicture());
        EXPECT_LE(LargestDifference(before, plain.Shot()), kRounding);
        // Without this, two stages showing no text would pass as equal.
        EXPECT_GT(PixelsUnlike(before, background), 2000);

        c.change(*ours.label);
        c.change(*plain.label);
        // The first paint after the change, and the steady state after it.
        const QImage after = ours.Shot();
        EXPECT_LE(LargestDifference(after, plain.Shot()), kRounding);
        EXPECT_LE(LargestDifference(ours.SteadyShot(), plain.Shot()), kRounding);
        if (std::string(c.name) != "nothing") {
            // Shows that the change is visible at all: in the colour case green falls from 220 to
            // 30, a difference of 190.
            EXPECT_GT(LargestDifference(after, before), 40);
        }
    }
}

TEST(TransparentLabelTest, ASmallLabelIsDrawnAsAPlainOne) {
    Scene ours(new TransparentLabel(QStringLiteral("透明标签_副标题"), nullptr));
    Scene plain(new QLabel());
    for (Scene* scene : {&ours, &plain}) {
        QFont font = scene->label->font();
        font.setPixelSize(28);
        scene->label->setFont(font);
    }
    EXPECT_EQ(LargestDifference(ours.SteadyShot(), plain.Shot()), 0);
    // The cast holds because this scene was built with a TransparentLabel.
    EXPECT_FALSE(static_cast<TransparentLabel*>(ours.label)->PaintsFromPicture());
    ours.label->setText(QStringLiteral("副标题"));
    plain.label->setText(QStringLiteral("副标题"));
    EXPECT_EQ(LargestDifference(ours.SteadyShot(), plain.Shot()), 0);
}

}  // namespace
}  // namespace korvani
