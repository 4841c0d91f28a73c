// The winner line's cost: fitting and laying out a block of winners on a 1920 x 1080 stage (10
// entries, and 450 in 10 columns, which stand in fewer columns and turn pages; also with the prize
// picture at its default place, where the block is fitted beside and below it), showing one
// rolling frame of 10 entries once the draw's size is decided, and a whole rolling frame of 450
// entries drawn from 3,276,000. Each is printed beside the cost of splitting the same text into
// rows alone.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <string>

#include "BenchData.h"
#include "config/LayoutScaling.h"
#include "config/SettingsModel.h"
#include "draw/DrawCycle.h"
#include "draw/DrawRecords.h"
#include "draw/DrawState.h"
#include "draw/ParticipantPool.h"
#include "draw/RollLayout.h"
#include "draw/SelectTier.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/GbkText.h"
#include "stage/StageStyle.h"
#include "stage/WinnerLine.h"

namespace {

using namespace korvani;

QString Block(int count, int columns, int shift) {
    RollLayout layout(columns);
    const char* departments[] = {"市场营销部", "财务部", "研发中心", "人力资源部"};
    for (int i = 0; i < count; ++i) {
        layout.Append("XC" + std::to_string(1200 + (i + shift) % 9000) + " 石丽 " +
                      departments[(i + shift) % 4]);
    }
    return QString::fromStdString(layout.Text());
}

struct Stage {
    QWidget window;
    WinnerLine* line;
    explicit Stage(int width = 1920, int height = 1080, bool picture = false) {
        window.resize(width, height);
        line = new WinnerLine(QStringLiteral("透明标签_中奖人"), &window);
        const DesignRect place = ScaleDesignRect({64, 340, 920, 70}, width, height);
        line->setGeometry(0, place.top, width, place.height);
        line->setFont(StageFont(QStringLiteral("宋体"), ScaleDesignFontPoints(28, height), true));
        line->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        const DesignRect chooser = ScaleDesignRect({180, 704, 108, 30}, width, height);
        const DesignRect prize = ScaleDesignRect({672, 272, 248, 240}, width, height);
        line->SetFreeArea(QRect(width / 100, place.top, width - 2 * (width / 100),
                                height - chooser.height - 60 - height / 100 - place.top),
                          LegibleFloorPixels(height),
                          picture ? QRect(prize.left, prize.top, prize.width, prize.height) : QRect());
    }
};

// Baseline: the rows and entries of the text, without measuring or fitting.
double SplitSeconds(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    constexpr int kRounds = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
        benchmark::DoNotOptimize(
            SplitRollRows(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size()))));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

void BM_FitAndLayWinners(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int columns = static_cast<int>(state.range(1));
    Stage stage(1920, 1080, state.range(2) != 0);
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
    state.counters["pixels"] = stage.line->BlockPixels();
    state.counters["pages"] = stage.line->Pages();
}
BENCHMARK(BM_FitAndLayWinners)
    ->ArgNames({"entries", "columns", "picture"})
    ->Args({10, 1, 0})
    ->Args({10, 2, 0})
    ->Args({450, 10, 0})
    ->Args({10, 2, 1})
    ->Args({50, 5, 1})
    ->Args({450, 10, 1})
    ->Unit(benchmark::kMillisecond);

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

// One whole rolling frame of a 450-winner draw in 10 columns from 3,276,000 participants: the
// draw picks and lays out the entries, the stage takes the text. The CPU time is the figure; the
// core's frame alone is printed beside it.
void BM_RollingFrameOf450(benchmark::State& state) {
    ParticipantPool pool;
    {
        bench::ScratchDir dir("korvani_winnerline_bench_pool");
        const std::filesystem::path file = dir.Path() / "numbers.txt";
        bench::GenerateNumbersFile(file, 3'276'000, 20240101);
        LoadPoolFromBytes(pool, ReadWholeFile(file).value_or(""));
    }
    SettingsModel model;
    model.tiers[0].quota = "2000000000";
    model.tiers[0].perDraw = "450";
    model.tiers[0].columns = "10";
    DrawState drawState;
    DrawRecords records;
    ManualClock clock{1};
    DrawCycle cycle(pool, model, drawState, records, clock);
    SelectTier(drawState, model, model.tiers[0].name);
    cycle.Start(model.tiers[0].name);

    constexpr int kCoreFrames = 2000;
    const auto coreStart = std::chrono::steady_clock::now();
    for (int i = 0; i < kCoreFrames; ++i) {
        clock.Advance(30);
        benchmark::DoNotOptimize(cycle.RollingFrame());
    }
    const double coreOnly =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - coreStart).count() / kCoreFrames;

    Stage stage;
    stage.line->BeginDraw({});
    clock.Advance(30);
    stage.line->ShowRollingFrame(FromGbk(cycle.RollingFrame()));
    for (auto _ : state) {
        clock.Advance(30);
        stage.line->ShowRollingFrame(FromGbk(cycle.RollingFrame()));
    }
    state.counters["core_frame_us"] = coreOnly * 1e6;
    state.counters["pixels"] = stage.line->BlockPixels();
    state.counters["pages"] = stage.line->Pages();
}
BENCHMARK(BM_RollingFrameOf450)->Unit(benchmark::kMicrosecond);

// Drawing one rolling frame of 10 entries in 2 columns, on a 1920 x 1080 and a 3840 x 2160 stage,
// beside filling the same area with a colour.
void BM_PaintRollingFrame(benchmark::State& state) {
    const int height = static_cast<int>(state.range(0));
    Stage stage(height * 16 / 9, height);
    std::vector<QString> frames;
    for (int i = 0; i < 64; ++i) frames.push_back(Block(10, 2, i * 101));
    stage.line->BeginDraw({});
    stage.line->ShowRollingFrame(frames[0]);
    QImage target(stage.line->size(), QImage::Format_ARGB32_Premultiplied);
    const auto fillStart = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i) target.fill(Qt::red);
    const double fill =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - fillStart).count() / 50;
    size_t next = 1;
    for (auto _ : state) {
        stage.line->ShowRollingFrame(frames[next++ % frames.size()]);
        target.fill(Qt::red);
        stage.line->render(&target);
    }
    state.counters["fill_only_us"] = fill * 1e6;
    state.counters["pixels"] = stage.line->BlockPixels();
}
BENCHMARK(BM_PaintRollingFrame)->Arg(1080)->Arg(2160)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
