// The fireworks at the end of a draw on a 1920 x 1080 stage with a background picture and ten
// winners: the CPU each effects frame costs (against a full repaint of the stage measured in the
// same run), how often the stage beneath is painted per effects frame, and how soon a Start
// during the fireworks shows its first rolling frame (against the roll delay). Shows of fixed
// seeds moved on exactly a frame at a time give figures that do not depend on the seed the
// clock picks; the sparks alone, painted into an image, give their own share of a frame. The
// full stage repaint of the baseline is made without the event loop turning, so labels paint
// as they always did and the baseline stays the same workload from build to build.

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "BenchData.h"
#include "BenchHost.h"
#include "app/MainWindow.h"
#include "draw/DrawCycle.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"
#include "platform/SoundPlayer.h"
#include "stage/EffectsWindow.h"

namespace {

using korvani::Gbk;

double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

using Host = korvani::bench::BenchHost;

// Counts the paintings of one widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

void RunDraw(korvani::MainWindow& window) {
    window.StartDraw();
    window.StopDraw();
    window.NextFrame();
}

// Plays the fireworks for `seconds` with `layers` shows at once (more layers, more sparks) and
// prints the CPU per effects frame.
void MeasureShow(korvani::MainWindow& window, Host& host, int layers, double seconds, double stageRepaintMs) {
    RunDraw(window);
    auto* first = window.findChild<korvani::EffectsWindow*>();
    if (!first) {
        std::printf("no fireworks opened\n");
        return;
    }
    std::vector<korvani::EffectsWindow*> extra;
    for (int i = 1; i < layers; ++i) {
        auto* layer =
            new korvani::EffectsWindow(1000u + static_cast<uint32_t>(i), 600'000, host.clock, &window);
        layer->stackUnder(first);
        layer->show();
        // One rhythm for every layer: they move on with the first, so each frame paints once.
        layer->findChild<QTimer*>()->stop();
        extra.push_back(layer);
    }
    PaintCounter stagePaints;
    window.installEventFilter(&stagePaints);
    PaintCounter winnerPaints;
    window.findChild<QWidget*>(QStringLiteral("透明标签_中奖人"))->installEventFilter(&winnerPaints);

    const int startFrames = first->FramesShown();
    size_t mostSparks = 0;
    QRect lastAround;
    QObject::connect(first, &korvani::EffectsWindow::FrameShown, first, [&] {
        for (auto* layer : extra) layer->Tick();
        // The layers stand in for one show of that many sparks, which repaints one rectangle:
        // the one around all of theirs, now and a frame ago.
        QRect around = first->SparkRect();
        for (auto* layer : extra) around |= layer->SparkRect();
        window.update(around | lastAround);
        lastAround = around;
        size_t sparks = first->Simulation().Sparks().size();
        for (auto* layer : extra) sparks += layer->Simulation().Sparks().size();
        mostSparks = std::max(mostSparks, sparks);
    });
    const double cpuStart = CpuMs();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = CpuMs() - cpuStart;
    const int frames = first->FramesShown() - startFrames;
    window.removeEventFilter(&stagePaints);
    const double perFrame = cpu / std::max(1, frames);
    std::printf(
        "%d show(s), up to %4zu sparks: %d frames in %.1f s (%.1f a second), CPU %.2f ms a frame "
        "(%.2f x a full stage repaint of %.2f ms); stage painted %.2f times, winners %.2f times "
        "a frame\n",
        layers, mostSparks, frames, wall.elapsed() / 1000.0, frames / (wall.elapsed() / 1000.0), perFrame,
        perFrame / stageRepaintMs, stageRepaintMs, static_cast<double>(stagePaints.paints) / frames,
        static_cast<double>(winnerPaints.paints) / frames);
    // Where the frame goes: the last frame's rectangle painted again with and without the sparks.
    QRect area = first->SparkRect();
    for (auto* layer : extra) area |= layer->SparkRect();
    constexpr int kRepeats = 40;
    const auto timeRepaint = [&] {
        const double start = CpuMs();
        for (int i = 0; i < kRepeats; ++i) window.repaint(area);
        return (CpuMs() - start) / kRepeats;
    };
    const double withSparks = timeRepaint();
    first->hide();
    for (auto* layer : extra) layer->hide();
    const double stageOnly = timeRepaint();
    std::printf(
        "  last frame's rectangle, %.0f%% of the stage: painted with the sparks %.2f ms, the stage alone "
        "%.2f ms\n",
        100.0 * area.width() * area.height() / (static_cast<double>(window.width()) * window.height()),
        withSparks, stageOnly);
    for (auto* layer : extra) delete layer;
    window.FinishCelebration();
}

// The same frame with nothing left to chance: `layers` shows of fixed seeds moved on exactly 16 ms
// a frame over the stage, each frame painted and shown before the next.
void MeasureFixedShow(korvani::MainWindow& window, int layers, double stageRepaintMs) {
    korvani::ManualClock clock;
    std::vector<std::unique_ptr<korvani::EffectsWindow>> shows;
    for (int i = 0; i < layers; ++i) {
        shows.push_back(std::make_unique<korvani::EffectsWindow>(3000u + static_cast<uint32_t>(i), 600'000,
                                                                 clock, &window));
        shows.back()->findChild<QTimer*>()->stop();
        shows.back()->show();
    }
    QCoreApplication::processEvents();
    PaintCounter stagePaints;
    window.installEventFilter(&stagePaints);
    constexpr int kFrames = 300;
    size_t mostSparks = 0;
    QRect lastAround;
    const double cpuStart = CpuMs();
    for (int frame = 0; frame < kFrames; ++frame) {
        clock.Advance(korvani::EffectsWindow::kFrameMs);
        QRect around;
        for (auto& show : shows) {
            show->Tick();
            around |= show->SparkRect();
        }
        // As one show of all their sparks would (see MeasureShow).
        window.update(around | lastAround);
        lastAround = around;
        QCoreApplication::processEvents();
        size_t sparks = 0;
        for (auto& show : shows) sparks += show->Simulation().Sparks().size();
        mostSparks = std::max(mostSparks, sparks);
    }
    const double perFrame = (CpuMs() - cpuStart) / kFrames;
    window.removeEventFilter(&stagePaints);
    std::printf(
        "%d fixed show(s), up to %4zu sparks: CPU %.2f ms a frame (%.2f x a full stage repaint of %.2f ms); "
        "stage painted %.2f times a frame\n",
        layers, mostSparks, perFrame, perFrame / stageRepaintMs, stageRepaintMs,
        static_cast<double>(stagePaints.paints) / kFrames);
}

// The sparks' own share of a frame, without the stage and the window system: `layers` shows
// moved on 16 ms at a time and painted into a full-HD image.
void MeasureSparksAlone(int layers) {
    korvani::ManualClock clock;
    QWidget stage;
    stage.resize(1920, 1080);
    std::vector<std::unique_ptr<korvani::EffectsWindow>> shows;
    for (int i = 0; i < layers; ++i)
        shows.push_back(std::make_unique<korvani::EffectsWindow>(2000u + static_cast<uint32_t>(i), 600'000,
                                                                 clock, &stage));
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    constexpr int kFrames = 300;
    double moveMs = 0, paintMs = 0;
    size_t mostSparks = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        clock.Advance(16);
        timespec a{}, b{}, c{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        for (auto& show : shows) show->Tick();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        QPainter painter(&image);
        for (auto& show : shows) show->PaintSparks(painter, image.rect());
        painter.end();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c);
        const auto ms = [](const timespec& from, const timespec& to) {
            return static_cast<double>(to.tv_sec - from.tv_sec) * 1e3 +
                   static_cast<double>(to.tv_nsec - from.tv_nsec) / 1e6;
        };
        moveMs += ms(a, b);
        paintMs += ms(b, c);
        size_t sparks = 0;
        for (auto& show : shows) sparks += show->Simulation().Sparks().size();
        mostSparks = std::max(mostSparks, sparks);
    }
    std::printf("%d show(s) alone, up to %4zu sparks: simulation %.2f ms, painting %.2f ms a frame\n", layers,
                mostSparks, moveMs / kFrames, paintMs / kFrames);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 5.0;
    korvani::bench::ScratchDir dir("korvani_effects_bench");
    korvani::bench::GenerateNumbersFile(dir.Path() / u8"抽奖号码库.txt", 100'000, 7);
    QImage picture(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) line[x] = qRgb(x % 256, y % 256, (x ^ y) % 256);
    }
    picture.save(QString::fromStdString((dir.Path() / u8"底图.jpg").string()), "JPG", 90);
    korvani::WriteFileAtomic(dir.Path() / "peizhi.a",
                             Gbk("[zbt]\r\n界面大小=窗口\r\n特等奖=特等奖\r\n特等奖人数=100000\r\n"
                                 "特等奖一次抽取人数=10\r\n列1=2\r\n滚动速度=30\r\n烟花时间=600\r\n"
                                 "[weizhi]\r\n窗口宽度=1920\r\n窗口高度=1080\r\n"));

    Host host;
    korvani::MainWindow window(host.Context(dir.Path()));
    if (!window.RunStartUp()) return 1;
    window.resize(1920, 1080);
    window.show();
    window.findChild<QComboBox*>(QStringLiteral("组合框1"))->setCurrentIndex(0);
    window.SelectTier();
    QCoreApplication::processEvents();

    // The baseline: the whole stage painted once, picture, titles and winners.
    RunDraw(window);
    window.FinishCelebration();
    constexpr int kRepaints = 50;
    const double repaintStart = CpuMs();
    for (int i = 0; i < kRepaints; ++i) window.repaint();
    const double stageRepaintMs = (CpuMs() - repaintStart) / kRepaints;

    MeasureShow(window, host, 1, seconds, stageRepaintMs);
    MeasureShow(window, host, 3, seconds, stageRepaintMs);
    MeasureFixedShow(window, 1, stageRepaintMs);
    MeasureFixedShow(window, 3, stageRepaintMs);
    MeasureSparksAlone(1);
    MeasureSparksAlone(3);

    // A Start while the fireworks play: the time until its first rolling frame is on the stage.
    std::vector<double> waits;
    for (int i = 0; i < 20; ++i) {
        RunDraw(window);
        QElapsedTimer playing;
        playing.start();
        QEventLoop loop;
        QTimer::singleShot(150, &loop, &QEventLoop::quit);
        loop.exec();
        QElapsedTimer timer;
        bool shown = false;
        const auto connection =
            QObject::connect(&window, &korvani::MainWindow::RollingFrameShown, &window, [&] {
                if (!shown) waits.push_back(timer.nsecsElapsed() / 1e6);
                shown = true;
            });
        timer.start();
        window.StartDraw();
        QObject::disconnect(connection);
        window.StopDraw();
        window.NextFrame();
        window.FinishCelebration();
    }
    std::sort(waits.begin(), waits.end());
    const int delay = window.Settings().rollDelay;
    std::printf(
        "Start during the fireworks: first rolling frame after %.2f ms median, %.2f ms at worst "
        "(%.3f x roll delay %d ms)\n",
        waits[waits.size() / 2], waits.back(), waits.back() / delay, delay);
    return 0;
}
