// The winner line's cost: fitting and laying out a block of winners on a 1920 x 1080 stage (10
// entries, and 450 in 10 columns), and showing one rolling frame of 10 entries once the draw's
// size is decided. Each is printed beside the cost of splitting the same text into rows alone.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <string>

#include "config/LayoutScaling.h"
#include "draw/RollLayout.h"
#include "stage/StageStyle.h"
#include "stage/WinnerLine.h"

namespace {

using namespace korvani;

QString Block(int count, int columns, int shift) {
    RollLayout layout(columns);
    const char* departments[] = {"市场营销部", "财务部", "研发中心", "人力资源部"};
    for (int i = 0; i < count; ++i) {
        layout.Append("XC" + std::to_string(1200 + (i + shift) % 9000) + " 石丽 " + departments[(i + shift) % 4]);
    }
    return QString::fromStdString(layout.Text());
}

struct Stage {
    QWidget window;
    WinnerLine* line;
    Stage() {
        window.resize(1920, 1080);
        line = new WinnerLine(QStringLiteral("透明标签_中奖人"), &window);
        const DesignRect place = ScaleDesignRect({64, 340, 920, 70}, 1920, 1080);
        line->setGeometry(0, place.top, 1920, place.height);
        line->setFont(StageFont(QStringLiteral("宋体"), ScaleDesignFontPoints(28, 1080), true));
        line->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        line->SetFreeArea(QRect(19, place.top, 1882, 1080 - 43 - 60 - 10 - place.top), LegibleFloorPixels(1080));
    }
};

// Baseline: the rows and entries of the text, without measuring or fitting.
double SplitSeconds(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    constexpr int kRounds = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
        benchmark::DoNotOptimize(SplitRollRows(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size()))));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

void BM_FitAndLayWinners(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int columns = static_cast<int>(state.range(1));
    Stage stage;
    // Different winners every time, as after every draw.
    std::vector<QString> blocks;
    for (int i = 0; i < 16; ++i) blocks.push_back(Block(count, columns, i * 37));
    const double baseline = SplitSeconds(blocks[0]);
    size_t next = 0;
    for (auto _ : state) {
        stage.line->ShowWinners(blocks[next++ % blocks.size()]);
        benchmark::DoNotOptimize(stage.line->BlockPixels());
    }
    state.counters["split_only_us"] = baseline * 1e6;
}
BENCHMARK(BM_FitAndLayWinners)->Args({10, 1})->Args({10, 2})->Args({450, 10})->Unit(benchmark::kMillisecond);

void BM_ShowRollingFrame(benchmark::State& state) {
    Stage stage;
    std::vector<QString> frames;
    for (int i = 0; i < 64; ++i) frames.push_back(Block(10, 2, i * 101));
    QStringList sample;
    for (int i = 0; i < 256; ++i) sample << QStringLiteral("XC%1 石丽 市场营销部").arg(1200 + i);
    stage.line->BeginDraw(sample);
    stage.line->ShowRollingFrame(frames[0]);
    const double baseline = SplitSeconds(frames[0]);
    size_t next = 1;
    for (auto _ : state) stage.line->ShowRollingFrame(frames[next++ % frames.size()]);
    state.counters["split_only_us"] = baseline * 1e6;
}
BENCHMARK(BM_ShowRollingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
