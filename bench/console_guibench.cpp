// The operator console's miniature of the stage while entries roll on a 1920 x 1080 stage: the CPU
// one drawing of the miniature costs and what that makes per stage frame once the miniature's
// throttle has spaced its drawings (the budget is 2 ms a frame), and the stage's frame interval at
// a roll delay of 30 ms with the console open against the same stage without it. Both with 50
// entries a frame in 5 columns and with 450 in 10. `--frames N` sets the frames per measurement.

#include <time.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchData.h"
#include "BenchHost.h"
#include "app/MainWindow.h"
#include "app/OperatorConsole.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"
#include "stage/StageMiniature.h"

namespace {

using korvani::Gbk;
using Host = korvani::bench::BenchHost;

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1,
                           static_cast<size_t>(static_cast<double>(values.size()) * share))];
}

void WriteSettings(const std::filesystem::path& dir, int perDraw, int columns) {
    const std::string count = std::to_string(perDraw);
    korvani::WriteFileAtomic(
        dir / "peizhi.a", Gbk("[zbt]\r\n特等奖=特等奖\r\n特等奖人数=100000\r\n特等奖一次抽取人数=") + count +
                              Gbk("\r\n列1=") + std::to_string(columns) +
                              Gbk("\r\n滚动速度=30\r\n禁用特效=真\r\n"));
}

// A shown stage with its first tier chosen, and the console beside it when asked for.
struct Stage {
    Host host;
    std::unique_ptr<korvani::MainWindow> stage;
    std::unique_ptr<korvani::OperatorConsole> console;

    Stage(const std::filesystem::path& dir, bool withConsole) {
        stage = std::make_unique<korvani::MainWindow>(host.Context(dir));
        stage->RunStartUp();
        stage->show();
        if (withConsole) {
            console = std::make_unique<korvani::OperatorConsole>(*stage);
            console->resize(1366, 768);
            console->show();
        }
        QCoreApplication::processEvents();
        stage->ChooseTier(0);
    }
};

// The miniature's drawings of rolling frames, one per frame: CPU per drawing, and per stage frame
// at the pace the throttle keeps.
void MeasureMiniature(const char* label, const std::filesystem::path& dir, int frames) {
    Stage event(dir, true);
    korvani::StageMiniature& miniature = event.console->Miniature();
    event.stage->StartDraw();
    std::vector<double> costs;
    for (int i = 0; i < frames; ++i) {
        event.stage->NextFrame();
        QCoreApplication::processEvents();
        const double before = ThreadCpuMs();
        miniature.Refresh();
        costs.push_back(ThreadCpuMs() - before);
    }
    event.stage->StopDraw();
    QCoreApplication::processEvents();
    const double median = Percentile(costs, 0.5);
    const int perDrawing = miniature.Throttle().FramesPerDrawing();
    const double perFrame = median / perDrawing;
    std::printf(
        "%-40s miniature %d x %d: CPU per drawing median %.2f ms, p90 %.2f ms; drawn every %d "
        "frame(s): %.2f ms a frame (%.2f x the 2 ms budget)\n",
        label, miniature.Picture().width(), miniature.Picture().height(), median, Percentile(costs, 0.9),
        perDrawing, perFrame, perFrame / 2.0);
}

struct Rhythm {
    double medianMs = 0;
    double p90Ms = 0;
    double cpuPerFrameMs = 0;
    int drawings = 0;
};

// Rolls `frames` frames on the stage's own timer.
Rhythm MeasureFrames(const std::filesystem::path& dir, bool withConsole, int frames) {
    Stage event(dir, withConsole);
    std::vector<qint64> stamps;
    stamps.reserve(static_cast<size_t>(frames) + 1);
    QElapsedTimer clock;
    QEventLoop loop;
    QObject::connect(event.stage.get(), &korvani::MainWindow::RollingFrameShown, &loop, [&] {
        stamps.push_back(clock.nsecsElapsed());
        if (static_cast<int>(stamps.size()) > frames) loop.quit();
    });
    const int drawingsBefore = withConsole ? event.console->Miniature().Drawings() : 0;
    clock.start();
    const double cpuBefore = ThreadCpuMs();
    event.stage->StartDraw();
    loop.exec();
    const double cpu = ThreadCpuMs() - cpuBefore;
    event.stage->StopDraw();
    QCoreApplication::processEvents();

    std::vector<double> intervals;
    for (size_t i = 1; i < stamps.size(); ++i)
        intervals.push_back(static_cast<double>(stamps[i] - stamps[i - 1]) / 1e6);
    Rhythm rhythm;
    rhythm.medianMs = Percentile(intervals, 0.5);
    rhythm.p90Ms = Percentile(intervals, 0.9);
    rhythm.cpuPerFrameMs = cpu / static_cast<double>(std::max<size_t>(1, stamps.size()));
    if (withConsole) rhythm.drawings = event.console->Miniature().Drawings() - drawingsBefore;
    return rhythm;
}

void CompareRhythm(const char* label, const std::filesystem::path& dir, int frames) {
    const Rhythm alone = MeasureFrames(dir, false, frames);
    const Rhythm beside = MeasureFrames(dir, true, frames);
    std::printf(
        "%-40s frame interval median %.2f ms alone, %.2f ms with the console: %.3f x (p90 %.2f / "
        "%.2f ms); GUI-thread CPU a frame %.2f / %.2f ms (+%.2f ms); %d miniature drawings in %d frames\n",
        label, alone.medianMs, beside.medianMs, beside.medianMs / alone.medianMs, alone.p90Ms, beside.p90Ms,
        alone.cpuPerFrameMs, beside.cpuPerFrameMs, beside.cpuPerFrameMs - alone.cpuPerFrameMs,
        beside.drawings, frames);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::max(10, std::atoi(argv[++i]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // The offscreen platform reads its screen from a file: the projector's 1920 x 1080.
        const std::string config = "/tmp/korvani_console_bench_screen.json";
        std::ofstream(config)
            << "{\"screens\": [{\"name\": \"stage\", \"x\": 0, \"y\": 0, \"width\": 1920, "
               "\"height\": 1080, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.c_str());
    }
    QApplication app(argc, argv);
    korvani::bench::ScratchDir dir("korvani_console_bench");
    korvani::bench::GenerateNumbersFile(dir.Path() / u8"抽奖号码库.txt", 100'000, 11);

    struct Layout {
        const char* label;
        int perDraw;
        int columns;
    };
    const Layout layouts[] = {{"50 entries in 5 columns", 50, 5}, {"450 entries in 10 columns", 450, 10}};
    for (const Layout& layout : layouts) {
        WriteSettings(dir.Path(), layout.perDraw, layout.columns);
        MeasureMiniature(layout.label, dir.Path(), frames);
        CompareRhythm(layout.label, dir.Path(), frames);
    }
    return 0;
}
