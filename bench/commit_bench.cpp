// A draw's files reaching the disk together, and the start-up's check for an interrupted commit.
// Each prints its time against a baseline measured in the same run on the same disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "BenchData.h"
#include "config/IniFile.h"
#include "draw/DrawRecords.h"
#include "draw/DrawState.h"
#include "platform/FileIo.h"

namespace korvani {
namespace {

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// A configuration file of the size an event's has: titles, tiers, fonts, places and counts.
void WriteTypicalConfig(IniFile& ini) {
    ini.WriteSetting("zbt", "zbt", "Annual party 2024");
    for (int k = 1; k <= 8; ++k) {
        ini.WriteSetting("zbt", "tier" + std::to_string(k), "Prize " + std::to_string(k));
        ini.WriteSetting("zbt", "quota" + std::to_string(k), "10");
    }
    for (int i = 0; i < 40; ++i)
        ini.WriteSetting("zweizhi", "place" + std::to_string(i), std::to_string(i * 37));
    for (int k = 1; k <= 8; ++k) ini.WriteSetting("jindu", "count" + std::to_string(k), "0");
}

// A folder on memory-backed storage, where a sync costs nothing, to show the commit's own cost.
class MemoryDir {
public:
    MemoryDir()
        : m_path(std::filesystem::path("/dev/shm") / ("korvani_commit_bench_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(m_path);
    }
    ~MemoryDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// One draw's commit (a winner's line, the progress and one count) on top of range(0) earlier
// winners, on the disk (range(1) 0) or in memory (1).
void BM_DrawFilesCommit(benchmark::State& state) {
    bench::ScratchDir diskDir("korvani_commit_bench");
    std::optional<MemoryDir> memoryDir;
    if (state.range(1) == 1) {
        if (!std::filesystem::is_directory("/dev/shm")) {
            state.SkipWithError("no memory-backed storage here");
            return;
        }
        memoryDir.emplace();
    }
    const std::filesystem::path folder = memoryDir ? memoryDir->Path() : diskDir.Path();
    IniFile ini(folder / "peizhi.a");
    WriteTypicalConfig(ini);
    DrawRecords records;
    DrawState draw;
    for (int64_t i = 0; i < state.range(0); ++i) {
        records.AppendResult("138" + std::to_string(10000000 + i), "Prize 1");
        records.AddNewWinner("138" + std::to_string(10000000 + i));
    }

    // Baseline: the same three files each replaced atomically on its own, one after another (each a
    // temporary, fsync, rename and folder sync), which a kill between two of them leaves disagreeing.
    IniFile baselineIni(folder / "baseline.ini");
    WriteTypicalConfig(baselineIni);
    constexpr int kBaselineDraws = 50;
    const auto baseStart = std::chrono::steady_clock::now();
    for (int i = 0; i < kBaselineDraws; ++i) {
        WriteFileAtomic(folder / "baseline.txt", records.ResultsText());
        WriteFileAtomic(folder / "baseline.a", records.ProgressFileText());
        baselineIni.WriteSetting("jindu", "count1", std::to_string(i + 1));
    }
    const double baseline = Seconds(std::chrono::steady_clock::now() - baseStart) / kBaselineDraws;

    int64_t winner = state.range(0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        records.AppendResult("139" + std::to_string(10000000 + winner), "Prize 1");
        records.AddNewWinner("139" + std::to_string(10000000 + winner));
        ++winner;
        ++draw.drawnCount[0];
        const DrawRecords::CommitOutcome outcome = records.CommitDrawFiles(folder, ini, draw);
        benchmark::DoNotOptimize(outcome);
    }
    const double perCommit =
        Seconds(std::chrono::steady_clock::now() - start) / static_cast<double>(state.iterations());
    state.counters["ms_per_commit"] = perCommit * 1e3;
    state.counters["ms_three_separate_writes"] = baseline * 1e3;
    state.counters["x_three_separate_writes"] = perCommit / baseline;
}
BENCHMARK(BM_DrawFilesCommit)
    ->Args({100, 0})
    ->Args({10'000, 0})
    ->Args({100, 1})
    ->Args({10'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

// The save of a draw of ten winners on top of range(0) earlier ones, on the disk: the SHA-256 of
// the results that the record line names, then the files committed together. A save extends the
// files it wrote before and hashes only the new lines, so its cost stays flat however many winners
// came before; the figure is its time against the same save with no earlier winner.
double g_tenWinnerSaveAtZero = 0;
void BM_TenWinnerSaveGrowth(benchmark::State& state) {
    bench::ScratchDir dir("korvani_save_growth_bench");
    const std::filesystem::path folder = dir.Path();
    IniFile ini(folder / "peizhi.a");
    WriteTypicalConfig(ini);
    DrawRecords records;
    DrawState draw;
    int64_t winner = 0;
    const auto addWinner = [&] {
        const std::string entry = "P" + std::to_string(1000000 + winner++) + " 张三 研发中心";
        records.AppendResult(entry, "Prize 1");
        records.AddNewWinner(entry);
        ++draw.drawnCount[0];
    };
    for (int64_t i = 0; i < state.range(0); ++i) addWinner();
    // The files as the earlier draws left them.
    if (records.CommitDrawFiles(folder, ini, draw).Failed()) {
        state.SkipWithError("the first save failed");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 10; ++i) addWinner();
        benchmark::DoNotOptimize(records.ResultsSha256());
        const DrawRecords::CommitOutcome outcome = records.CommitDrawFiles(folder, ini, draw);
        const double seconds = Seconds(std::chrono::steady_clock::now() - start);
        benchmark::DoNotOptimize(outcome);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double perSave = total / static_cast<double>(state.iterations());
    if (state.range(0) == 0) g_tenWinnerSaveAtZero = perSave;
    state.counters["ms_per_save"] = perSave * 1e3;
    state.counters["results_MB"] = static_cast<double>(records.ResultsText().size()) / 1e6;
    if (g_tenWinnerSaveAtZero > 0)
        state.counters["x_save_with_no_earlier_winner"] = perSave / g_tenWinnerSaveAtZero;
}
BENCHMARK(BM_TenWinnerSaveGrowth)
    ->Arg(0)
    ->Arg(500'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

// The start-up's recovery when there is nothing to recover, in a folder as an event leaves it:
// the list, the settings, the results, the progress, eight prize pictures and fifty archives.
void BM_RecoveryWithNothingToDo(benchmark::State& state) {
    bench::ScratchDir dir("korvani_recovery_bench");
    const std::filesystem::path app = dir.Path();
    bench::GenerateNumbersFile(app / u8"抽奖号码库.txt", 2000, 7);
    for (const char* name : {"peizhi.a", "抽奖结果.txt", "进度.a", "底图.jpg"})
        WriteFileAtomic(app / name, "x");
    std::filesystem::create_directories(app / u8"奖品图片");
    std::filesystem::create_directories(app / u8"历史抽奖记录");
    for (int k = 1; k <= 8; ++k) WriteFileAtomic(app / u8"奖品图片" / (std::to_string(k) + ".jpg"), "x");
    for (int i = 0; i < 50; ++i)
        WriteFileAtomic(app / u8"历史抽奖记录" / ("2024年3月" + std::to_string(i) + "日抽奖结果.txt"), "x");

    // Baseline: reading the configuration file once, the first thing a start does after it.
    constexpr int kBaselineReads = 2000;
    const auto baseStart = std::chrono::steady_clock::now();
    for (int i = 0; i < kBaselineReads; ++i) benchmark::DoNotOptimize(ReadWholeFile(app / "peizhi.a"));
    const double baseline = Seconds(std::chrono::steady_clock::now() - baseStart) / kBaselineReads;

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) RecoverDrawFiles(app);
    const double perCheck =
        Seconds(std::chrono::steady_clock::now() - start) / static_cast<double>(state.iterations());
    state.counters["ms_per_check"] = perCheck * 1e3;
    state.counters["x_one_config_read"] = perCheck / baseline;
}
BENCHMARK(BM_RecoveryWithNothingToDo)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvani

BENCHMARK_MAIN();
