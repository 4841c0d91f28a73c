// The stage under load: start-up with the largest participant list, and the rhythm of rolling
// frames, on a plain stage, on one dressed with a full-screen background picture and the largest
// title fonts, and with 450 entries a frame in 10 columns. Figures are printed against their
// baselines (the roll delay). `--screen WxH` sets the screen the stage fills (3840x2160 for a 4K
// projector); the default is the offscreen platform's own.

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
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

namespace {

using korvani::Gbk;

using Host = korvani::bench::BenchHost;

// Rolls `frames` frames and prints the median and the 90th percentile of the intervals.
void MeasureFrames(const char* label, const std::filesystem::path& dir, int frames) {
    Host host;
    korvani::MainWindow window(host.Context(dir));
    if (!window.RunStartUp()) return;
    window.show();
    auto* chooser = window.findChild<QComboBox*>(QStringLiteral("组合框1"));
    chooser->setCurrentIndex(0);
    window.SelectTier();

    std::vector<qint64> stamps;
    stamps.reserve(static_cast<size_t>(frames) + 1);
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QObject::connect(&window, &korvani::MainWindow::RollingFrameShown, &loop, [&] {
        stamps.push_back(clock.nsecsElapsed());
        if (static_cast<int>(stamps.size()) > frames) loop.quit();
    });
    window.StartDraw();
    loop.exec();
    window.StopDraw();
    QCoreApplication::processEvents();

    std::vector<double> intervals;
    for (size_t i = 1; i < stamps.size(); ++i) intervals.push_back((stamps[i] - stamps[i - 1]) / 1e6);
    std::sort(intervals.begin(), intervals.end());
    const double median = intervals[intervals.size() / 2];
    const double p90 = intervals[intervals.size() * 9 / 10];
    const int delay = window.Settings().rollDelay;
    std::printf("%-44s %zu intervals: median %.2f ms (%.3f x roll delay %d ms), p90 %.2f ms\n", label,
                intervals.size(), median, median / delay, delay, p90);
}

void WriteSettings(const std::filesystem::path& dir, const std::string& extra) {
    korvani::WriteFileAtomic(
        dir / "peizhi.a", Gbk("[zbt]\r\n特等奖=特等奖\r\n特等奖人数=100\r\n特等奖一次抽取人数=10\r\n列1=2\r\n"
                              "滚动速度=30\r\n禁用特效=真\r\n") +
                              extra);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 1000;
    std::string screen;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screen") == 0 && i + 1 < argc)
            screen = argv[++i];
        else
            frames = std::max(10, std::atoi(argv[i]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        int width = 0;
        int height = 0;
        if (std::sscanf(screen.c_str(), "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
            // The offscreen platform reads its screens from a file.
            const std::string config = "/tmp/korvani_stage_bench_screen_" + std::to_string(width) + "x" +
                                       std::to_string(height) + ".json";
            std::ofstream(config) << "{\"screens\": [{\"name\": \"stage\", \"x\": 0, \"y\": 0, \"width\": "
                                  << width << ", \"height\": " << height
                                  << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
            qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.c_str());
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    QApplication app(argc, argv);
    korvani::bench::ScratchDir dir("korvani_stage_bench");
    constexpr size_t kEntries = 3'276'000;
    korvani::bench::GenerateNumbersFile(dir.Path() / u8"抽奖号码库.txt", kEntries, 7);

    // Start-up to a shown stage, in process (the launch of the process itself is measured by
    // bench/startup_bench.sh).
    WriteSettings(dir.Path(), "");
    {
        Host host;
        QElapsedTimer timer;
        timer.start();
        korvani::MainWindow window(host.Context(dir.Path()));
        window.RunStartUp();
        window.show();
        QCoreApplication::processEvents();
        std::printf("%-44s %.1f ms for %zu entries on a %d x %d stage\n", "start-up to shown stage",
                    timer.nsecsElapsed() / 1e6, window.Pool().Count(), window.width(), window.height());
    }

    MeasureFrames("rolling frames, plain stage", dir.Path(), frames);

    // A full-screen background picture and the largest title fonts.
    QImage picture(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) line[x] = qRgb(x % 256, y % 256, (x ^ y) % 256);
    }
    picture.save(QString::fromStdString((dir.Path() / u8"底图.jpg").string()), "JPG", 90);
    WriteSettings(dir.Path(),
                  Gbk("[yanse]\r\n主标题字体=宋体\r\n主标题字体大小=72\r\n主标题字体颜色=16777215\r\n"
                      "副标题字体=宋体\r\n副标题字体大小=72\r\n副标题字体颜色=16777215\r\n"
                      "中奖人字体=宋体\r\n中奖人字体大小=72\r\n中奖人字体颜色=65535\r\n"));
    MeasureFrames("rolling frames, background picture, 72 pt", dir.Path(), frames);

    // The largest tier of a big party: 450 entries a frame in 10 columns.
    korvani::WriteFileAtomic(
        dir.Path() / "peizhi.a",
        Gbk("[zbt]\r\n特等奖=三等奖\r\n特等奖人数=450\r\n特等奖一次抽取人数=450\r\n列1=10\r\n"
            "滚动速度=30\r\n禁用特效=真\r\n"));
    MeasureFrames("rolling frames, 450 entries in 10 columns", dir.Path(), frames);
    return 0;
}
