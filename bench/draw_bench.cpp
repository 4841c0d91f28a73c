// The draw's hot paths: one rolling frame, the final selection with the end-of-draw writes, and
// resuming an event. Each prints its time against a baseline measured in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BenchData.h"
#include "config/IniFile.h"
#include "config/SettingsModel.h"
#include "draw/DrawCycle.h"
#include "draw/DrawRecords.h"
#include "draw/DrawState.h"
#include "draw/ParticipantPool.h"
#include "draw/SelectTier.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"

namespace korvani {
namespace {

constexpr size_t kLargePool = 3'276'000;

// A pool loaded from a generated list of eleven-digit numbers; `lines` gets the file's lines.
void LoadNumbers(ParticipantPool& pool, size_t count, std::vector<std::string>* lines = nullptr) {
    bench::ScratchDir dir("korvani_draw_bench_pool");
    const std::filesystem::path file = dir.Path() / "numbers.txt";
    bench::GenerateNumbersFile(file, count, 20240101);
    std::string bytes = ReadWholeFile(file).value_or("");
    if (lines != nullptr) {
        for (size_t begin = 0; begin < bytes.size(); begin += 13) lines->push_back(bytes.substr(begin, 11));
    }
    pool.Clear();
    LoadPoolFromBytes(pool, std::move(bytes));
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// A draw of tier 1 that is rolling, with `perDraw` entries a frame in 5 columns.
struct RollingDraw {
    RollingDraw(ParticipantPool& pool, int perDraw, int32_t drawnBefore = 0)
        : cycle(pool, model, state, records, clock) {
        model.tiers[0].quota = "2000000000";
        model.tiers[0].perDraw = std::to_string(perDraw);
        model.tiers[0].columns = "5";
        model.allowRepeat = false;
        state.drawnCount[0] = drawnBefore;
        SelectTier(state, model, model.tiers[0].name);
        cycle.Start(model.tiers[0].name);
    }
    SettingsModel model;
    DrawState state;
    DrawRecords records;
    ManualClock clock{1};
    DrawCycle cycle;
};

void BM_RollingFrame(benchmark::State& state) {
    ParticipantPool pool;
    LoadNumbers(pool, static_cast<size_t>(state.range(0)));

    // Baseline: an empty frame (per-draw count 0) over the same pool.
    RollingDraw empty(pool, 0);
    constexpr int kBaselineFrames = 200'000;
    const auto baseStart = std::chrono::steady_clock::now();
    for (int i = 0; i < kBaselineFrames; ++i) {
        empty.clock.Advance(30);
        benchmark::DoNotOptimize(empty.cycle.RollingFrame());
    }
    const double baseline = Seconds(std::chrono::steady_clock::now() - baseStart) / kBaselineFrames;

    RollingDraw draw(pool, 10);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        draw.clock.Advance(30);
        benchmark::DoNotOptimize(draw.cycle.RollingFrame());
    }
    const double perFrame =
        Seconds(std::chrono::steady_clock::now() - start) / static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = perFrame * 1e6;
    state.counters["x_empty_frame"] = perFrame / baseline;
}
BENCHMARK(BM_RollingFrame)->Arg(10)->Arg(100'000)->Arg(kLargePool)->Unit(benchmark::kMicrosecond);

// The final selection of 100 winners with removal from 3,276,000 entries, then the end of the
// draw's writes (抽奖结果.txt, 进度.a and the counts; one count changes per draw).
void BM_SelectionAndWrites(benchmark::State& state) {
    bench::ScratchDir dir("korvani_draw_bench_selection");
    IniFile ini(dir.Path() / "peizhi.a");
    ParticipantPool pool;
    LoadNumbers(pool, kLargePool);

    double selectionSeconds = 0;
    double baselineSeconds = 0;
    size_t drawn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // As in an event, each draw moves the tier's count on.
        auto draw = std::make_unique<RollingDraw>(pool, 100, static_cast<int32_t>(drawn));
        drawn += 100;
        draw->cycle.NextFrame(draw->model.tiers[0].name);
        draw->cycle.Stop();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const FrameOutcome frame = draw->cycle.NextFrame(draw->model.tiers[0].name);
        const auto selected = std::chrono::steady_clock::now();
        const DrawRecords::CommitOutcome outcome =
            draw->records.CommitDrawFiles(dir.Path(), ini, draw->state);
        const bool ok = !outcome.resultsFailed && !outcome.progressFailed;
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(frame.selection.winners.size());
        selectionSeconds += Seconds(selected - start);

        state.PauseTiming();
        // Baseline: one atomic write of a file as large as the results log.
        const auto baseStart = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(WriteFileAtomic(dir.Path() / "baseline.txt", draw->records.ResultsText()));
        baselineSeconds += Seconds(std::chrono::steady_clock::now() - baseStart);
        draw.reset();
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ms_selection_only"] = selectionSeconds / n * 1e3;
    state.counters["ms_one_atomic_write"] = baselineSeconds / n * 1e3;
    state.counters["pool_left"] = static_cast<double>(pool.Count());
}
BENCHMARK(BM_SelectionAndWrites)->Unit(benchmark::kMillisecond)->Iterations(50);

// Resuming an event: 100,000 progress lines against 3,276,000 entries, with repeats off.
void BM_ResumeFromDisk(benchmark::State& state) {
    bench::ScratchDir dir("korvani_draw_bench_resume");
    std::vector<std::string> numbers;
    ParticipantPool pool;
    LoadNumbers(pool, kLargePool, &numbers);
    std::string progress;
    std::string results;
    for (size_t i = 0; i < 100'000; ++i) {
        const std::string& winner = numbers[i * 32];
        progress += winner + "\r\n";
        results += winner + "  ------  T\r\n";
    }
    WriteFileAtomic(DrawRecords::ProgressFilePath(dir.Path()), progress);
    WriteFileAtomic(DrawRecords::ResultsLogPath(dir.Path()), results);
    IniFile ini(dir.Path() / "peizhi.a");

    double resumeSeconds = 0;
    double baselineSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LoadNumbers(pool, kLargePool);
        DrawState drawState;
        DrawRecords records;
        // Baseline: reading 进度.a and counting its lines, as `wc -l` would.
        const auto baseStart = std::chrono::steady_clock::now();
        const std::string bytes = ReadWholeFile(DrawRecords::ProgressFilePath(dir.Path())).value_or("");
        size_t lines = 0;
        for (char c : bytes) lines += c == '\n' ? 1 : 0;
        benchmark::DoNotOptimize(lines);
        baselineSeconds += Seconds(std::chrono::steady_clock::now() - baseStart);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const size_t removed = records.ResumeFromDisk(dir.Path(), ini, drawState, pool, false);
        resumeSeconds += Seconds(std::chrono::steady_clock::now() - start);
        if (removed != 100'000) state.SkipWithError("resume removed the wrong number of entries");
    }
    state.counters["x_wc_l"] = resumeSeconds / baselineSeconds;
}
BENCHMARK(BM_ResumeFromDisk)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace korvani

BENCHMARK_MAIN();
