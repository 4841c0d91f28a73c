/*
 * Drives a stage window through draws and checks the fireworks layer that opens when a draw ends:
 * where it lies among the controls, how long it stays, what closes it and what it paints. The
 * fixture builds the stage from settings text and runs a draw in three calls. The layer is then
 * looked up as a child of the main window, so being among its children is what counts as open.
 * Simulated time comes from the fixture's clock, which the tests advance before calling Tick,
 * while closing is left to a real QTimer that is checked by its interval.
 */
#include "stage/EffectsWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <array>
#include <climits>

#include "app/StageFixture.h"
#include "draw/DrawCycle.h"

namespace korvani::testing {
namespace {

class EffectsWindowTest : public StageFixture {
protected:
    // One tier, 2 winners a draw, on a stage of 5 participants (repeats allowed).
    MainWindow& StartShow(const std::string& extra = "", const std::string& quota = "20") {
        // The quota limits how many draws a test can run: 20 winners at 2 a draw last for 10
        // draws. The extra settings are appended last and so fall into the section that is open at
        // that point.
        MainWindow& window = StartStage("[zbt]\r\n特等奖=特等奖\r\n特等奖人数=" + quota +
                                        "\r\n特等奖一次抽取人数=2\r\n是否允许重复=真\r\n" + extra);
        // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so
        // SelectTier is called directly.
        Control<QComboBox>("组合框1")->setCurrentIndex(0);
        window.SelectTier();
        return window;
    }
    // The frame after the stop lets the draw finish, so the three calls must keep this order. On
    // return the tests expect the cycle at Idle and, unless effects are switched off, one show
    // open.
    void RunDraw() {
        m_window->StartDraw();
        m_window->StopDraw();
        m_window->NextFrame();
    }
    // setText does not emit textEdited, which Qt keeps for typing, so the signal is emitted by
    // hand to stand for a user's entry.
    void SetFireworksTime(const char* text) {
        auto* field = Control<QLineEdit>("编辑框_烟花时间");
        field->setText(QString::fromUtf8(text));
        Q_EMIT field->textEdited(field->text());
    }
    EffectsWindow* Effects() { return m_window->findChild<EffectsWindow*>(); }
    // Counts the layers instead of looking for one, so a second show left open beside the first is
    // noticed. Hiding a show is not enough to bring the count down; it has to leave the window's
    // children.
    int EffectsCount() { return static_cast<int>(m_window->findChildren<EffectsWindow*>().size()); }
    QTimer* EffectsTimer() { return m_window->findChild<QTimer*>(QStringLiteral("EffectsTimer")); }
};

TEST_F(EffectsWindowTest, ADrawEndsInFireworksOverTheWholeStage) {
    MainWindow& window = StartShow();
    window.resize(1200, 800);
    RunDraw();
    ASSERT_EQ(EffectsCount(), 1);
    EffectsWindow* effects = Effects();
    EXPECT_TRUE(effects->isVisible());
    EXPECT_EQ(effects->geometry(), window.rect());
    EXPECT_FALSE(effects->Simulation().Sparks().empty());
    // Over the stage and its titles, under the winners and the controls; the stage gets the mouse
    // and Start keeps the focus.
    const QObjectList& stack = window.children();
    // Qt keeps children in stacking order, later ones on top, so a lower index means further down.
    // In the loop below, a control that is not a direct child would give -1 and fail.
    EXPECT_LT(stack.indexOf(Control("透明标签_主标题")), stack.indexOf(effects));
    EXPECT_LT(stack.indexOf(Control("透明标签_副标题")), stack.indexOf(effects));
    for (const char* above : {"透明标签_中奖人", "透明标签_恭喜", "超级按钮_开始", "组合框1", "外形框1"})
        EXPECT_GT(stack.indexOf(Control(above)), stack.indexOf(effects)) << above;
    EXPECT_TRUE(effects->testAttribute(Qt::WA_TransparentForMouseEvents));
    // childAt passes over widgets that are transparent for mouse events, so the layer must not be
    // found even where it covers the stage.
    EXPECT_NE(window.childAt(window.rect().center()), effects);
    EXPECT_EQ(window.childAt(Control("超级按钮_开始")->geometry().center()), Control("超级按钮_开始"));
    EXPECT_EQ(window.focusWidget(), Control("超级按钮_开始"));
    EXPECT_EQ(effects->focusPolicy(), Qt::NoFocus);

    // The show follows the window's size, also when it shrinks to nothing (minimised).
    window.resize(900, 600);
    EXPECT_EQ(effects->geometry(), QRect(0, 0, 900, 600));
    EXPECT_EQ(effects->Simulation().Width(), 900);
    for (const Spark& spark : effects->Simulation().Sparks()) {
        EXPECT_LT(spark.x, 900.0f);
        EXPECT_LT(spark.y, 600.0f);
    }
    window.showMinimized();
    window.showNormal();
    window.showFullScreen();
    EXPECT_EQ(Effects()->geometry(), window.rect());

    // The show moves with the clock.
    m_clock.Advance(200);
    effects->Tick();
    // 200 ms hold 12 full steps, 12 * 16 = 192; the other 8 ms do not show in the elapsed time.
    EXPECT_EQ(effects->Simulation().ElapsedMs(), 192);  // whole steps of 16 ms

    // The default time is 4 seconds; then the stage is as before.
    EXPECT_EQ(EffectsTimer()->interval(), 4000);
    EXPECT_TRUE(EffectsTimer()->isActive());
    // Ends the show without waiting for the timer. The child must be gone on return, with no turn
    // of the event loop between.
    window.FinishCelebration();
    EXPECT_EQ(EffectsCount(), 0);
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Idle);
}

TEST_F(EffectsWindowTest, TheFireworksTimeIsTheFieldsSecondsAndNothingBreaksIt) {
    struct Case {
        const char* typed;
        int expectedMs;
    };
    // Seconds become milliseconds, so 2.5 gives 2500. Negative values and text that is no number
    // give 0, and a result too large for an int is held at INT_MAX: 1e9 seconds would be 10^12 ms,
    // above 2,147,483,647. The eight draws use 16 of the 20 winners; more than two further cases
    // would need a larger quota.
    const Case cases[] = {
        {"2.5", 2500}, {"1", 1000}, {"0", 0},         {"-3", 0},
        {"", 0},       {"abc", 0},  {"1e9", INT_MAX}, {"99999999999", INT_MAX},
    };
    MainWindow& window = StartShow();
    for (const Case& c : cases) {
        SetFireworksTime(c.typed);
        RunDraw();
        ASSERT_EQ(EffectsCount(), 1) << c.typed;
        EXPECT_EQ(EffectsTimer()->interval(), c.expectedMs) << c.typed;
        EXPECT_TRUE(EffectsTimer()->isActive()) << c.typed;
        EXPECT_EQ(Effects()->Simulation().DurationMs(), c.expectedMs) << c.typed;
        // A time of nothing closes them at the next turn of the event loop.
        QCoreApplication::processEvents();
        EXPECT_EQ(EffectsCount(), c.expectedMs == 0 ? 0 : 1) << c.typed;
        // For a time of 0 the show has closed already, so this also covers finishing a celebration
        // that is over.
        window.FinishCelebration();
        EXPECT_EQ(EffectsCount(), 0) << c.typed;
    }
}

TEST_F(EffectsWindowTest, NoFireworksWhileTheOptionIsTicked) {
    MainWindow& window = StartShow("禁用特效=真\r\n");
    RunDraw();
    EXPECT_EQ(EffectsCount(), 0);
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Idle);
}

TEST_F(EffectsWindowTest, SwitchingTheOptionEitherWayClosesThemAtOnce) {
    for (const bool tickedBefore : {false, true}) {
        MainWindow& window = StartShow();
        auto* option = Control<QAbstractButton>("选择框_禁用特效");
        if (tickedBefore) {
            // Ticked and unticked again before the draw: the draw celebrates.
            option->click();
            option->click();
        }
        RunDraw();
        ASSERT_EQ(EffectsCount(), 1) << tickedBefore;
        // No event is processed between the click and the checks, so the click itself has to close
        // the show and stop the timer.
        option->click();
        EXPECT_EQ(EffectsCount(), 0) << tickedBefore;
        EXPECT_FALSE(EffectsTimer()->isActive()) << tickedBefore;
        EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Idle) << tickedBefore;
        // Destroys this pass's window before the next StartShow builds another; window and option
        // refer into it and must not be used after this.
        m_window.reset();
    }
}

TEST_F(EffectsWindowTest, ANewStartClosesThemAndRollsAtOnce) {
    MainWindow& window = StartShow();
    RunDraw();
    ASSERT_EQ(EffectsCount(), 1);
    int frames = 0;
    // Connected after the first draw, so the count covers the new draw alone. StartDraw has to
    // show the first frame itself, before NextFrame is called.
    QObject::connect(&window, &MainWindow::RollingFrameShown, [&frames] { ++frames; });
    window.StartDraw();
    EXPECT_EQ(EffectsCount(), 0);
    EXPECT_FALSE(EffectsTimer()->isActive());
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Rolling);
    EXPECT_EQ(frames, 1);
    // The end of that draw opens exactly one show again.
    window.StopDraw();
    window.NextFrame();
    EXPECT_EQ(EffectsCount(), 1);
    RunDraw();
    EXPECT_EQ(EffectsCount(), 1);
}

TEST_F(EffectsWindowTest, EachStyleComesUpAboutAThirdOfTheTime) {
    // 300 draws of 2 winners need 600 places, far more than the usual quota of 20.
    StartShow("", "1000");
    std::array<int, kFireworksStyleCount> counts{};
    constexpr int kOpenings = 300;
    for (int i = 0; i < kOpenings; ++i) {
        // Moves the clock by 1, 14, 27 and so on up to 79 ms, then from 1 again, so the shows do
        // not open at even intervals.
        m_clock.Advance(1 + static_cast<uint32_t>(i % 7) * 13);
        RunDraw();
        ASSERT_EQ(EffectsCount(), 1);
        ++counts[static_cast<size_t>(Effects()->Simulation().Style())];
    }
    for (int count : counts) {
        // The expected count is 300 / 3 = 100, and 61 to 139 pass. With equal chances the standard
        // deviation is about 8, so chance alone hardly ever leaves this range. The 3 is written
        // out here, so another number of styles needs other bounds.
        EXPECT_GT(count, kOpenings / 3 - 40);
        EXPECT_LT(count, kOpenings / 3 + 40);
    }
}

TEST_F(EffectsWindowTest, EachFrameRepaintsWhereEverySparkIs) {
    MainWindow& window = StartShow("烟花时间=30\r\n");
    window.resize(1280, 800);
    RunDraw();
    EffectsWindow* effects = Effects();
    for (int frame = 0; frame < 120; ++frame) {
        m_clock.Advance(16);
        effects->Tick();
        const QRect region = effects->SparkRect();
        for (const Spark& spark : effects->Simulation().Sparks()) {
            ASSERT_TRUE(region.contains(QPoint(static_cast<int>(spark.x), static_cast<int>(spark.y))))
                << "frame " << frame;
            for (int i = 0; i < spark.trailLength; ++i) {
                // The trail is a flat array of x and y in turn: point i lies at 2 * i and 2 * i +
                // 1.
                const QPoint point(static_cast<int>(spark.trail[static_cast<size_t>(2 * i)]),
                                   static_cast<int>(spark.trail[static_cast<size_t>(2 * i + 1)]));
                ASSERT_TRUE(region.contains(point)) << "frame " << frame;
            }
        }
        // Far less than the whole stage, unless the sky is full.
        if (frame == 0) {
            EXPECT_LT(region.width() * region.height(), 1280 * 800);
        }
    }
    // A stalled loop moves the show on a quarter second at most per frame; it still ends.
    for (int frame = 0; frame < 130; ++frame) {
        m_clock.Advance(1000);
        effects->Tick();
    }
    // The clock moved 130 s, but at 250 ms a frame the show moved on by 32.5 s at most, which is
    // still enough to pass its 30 s.
    EXPECT_TRUE(effects->Simulation().Finished());
    EXPECT_TRUE(effects->SparkRect().isEmpty());
}

// The sparks alone, as the layer paints them over a transparent image of the stage's size.
QImage PaintedSparks(EffectsWindow& effects) {
    QImage image(effects.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. The callers take an alpha above 0 as painted, so it
    // must start out fully transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    effects.PaintSparks(painter, image.rect());
    return image;
}

// Searches a square of 2 * reach + 1 pixels a side around the point, 5 by 5 for a reach of 2.
// Places outside the image are skipped, so a point far off it gives false.
bool PaintedNear(const QImage& image, QPointF point, int reach) {
    for (int y = static_cast<int>(point.y()) - reach; y <= static_cast<int>(point.y()) + reach; ++y) {
        for (int x = static_cast<int>(point.x()) - reach; x <= static_cast<int>(point.x()) + reach; ++x) {
            if (image.rect().contains(x, y) && qAlpha(image.pixel(x, y)) > 0) return true;
        }
    }
    return false;
}

TEST_F(EffectsWindowTest, EverythingPaintedLiesInsideTheRepaintedRectangle) {
    MainWindow& window = StartShow("烟花时间=30\r\n");
    window.resize(1280, 800);
    RunDraw();
    EffectsWindow* effects = Effects();
    int checked = 0;
    for (int frame = 0; frame < 240; ++frame) {
        m_clock.Advance(16);
        effects->Tick();
        // Looks at 12 of the 240 frames, 19, 39 and so on to 239, because each look reads over a
        // million pixels. The frames between are still ticked.
        if (frame % 20 != 19) continue;
        const QRect area = effects->SparkRect();
        const QImage image = PaintedSparks(*effects);
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(line[x]) == 0) continue;
                // Even the faintest pixel counts: one outside the rectangle would be missed when
                // that rectangle alone is repainted.
                ASSERT_TRUE(area.contains(x, y)) << "frame " << frame << " at " << x << "," << y;
                ++checked;
            }
        }
    }
    // Without this the test would also pass if nothing were painted.
    EXPECT_GT(checked, 1000);
}

TEST_F(EffectsWindowTest, EveryBrightSparkShowsItsTrailToItsEnd) {
    MainWindow& window = StartShow("烟花时间=30\r\n");
    window.resize(1280, 800);
    RunDraw();
    EffectsWindow* effects = Effects();
    int trails = 0;
    for (int frame = 0; frame < 200; ++frame) {
        m_clock.Advance(16);
        effects->Tick();
        if (frame % 25 != 24) continue;
        const QImage image = PaintedSparks(*effects);
        for (const Spark& spark : effects->Simulation().Sparks()) {
            if (spark.trailLength < 3 || effects->Simulation().Brightness(spark) < 0.5f) continue;
            // With a trail of 3 points the last is point 2, stored at indexes 4 and 5.
            const int last = spark.trailLength - 1;
            const QPointF head(spark.x, spark.y);
            const QPointF tail(spark.trail[static_cast<size_t>(2 * last)],
                               spark.trail[static_cast<size_t>(2 * last + 1)]);
            // Far enough from the head that its glow cannot be what shows there.
            if (QLineF(head, tail).length() < 16) continue;
            // A thin line leaves out its last pixel and rounds to pixel centres.
            ASSERT_TRUE(PaintedNear(image, tail, 2)) << "frame " << frame;
            // Halfway along the straight line from head to tail, so a trail with a gap in its
            // middle or a strong bend fails.
            ASSERT_TRUE(PaintedNear(image, (head + tail) / 2, 1)) << "frame " << frame;
            ++trails;
        }
    }
    EXPECT_GT(trails, 50);
}

TEST_F(EffectsWindowTest, OnlyTheSparksArePainted) {
    MainWindow& window = StartShow();
    window.resize(1000, 760);
    const QImage before = window.grab().toImage();
    RunDraw();
    // Once the first shell has spread out.
    m_clock.Advance(200);
    Effects()->Tick();
    // Both pictures are taken after the draw and with no Tick between them, so the winners and
    // controls are the same in each and the difference comes from the sparks.
    const QImage plain = [&] {
        Effects()->hide();
        QImage image = window.grab().toImage();
        Effects()->show();
        return image;
    }();
    const QImage with = window.grab().toImage();
    ASSERT_EQ(plain.size(), with.size());
    // Sparks change some pixels and leave most of the stage as it is.
    qsizetype changed = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != plain.pixel(x, y)) ++changed;
        }
    }
    const qsizetype total = static_cast<qsizetype>(with.width()) * with.height();
    EXPECT_GT(changed, 200);
    EXPECT_LT(changed, total / 4);
    EXPECT_FALSE(before.isNull());
}

}  // namespace
}  // namespace korvani::testing
