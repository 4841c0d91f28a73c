// The participant pool at the largest size a draw accepts: loading the list (against `wc -l` on
// the same file, measured in the same run), its memory, removals by position and the resume's
// removal of 100,000 winners.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "BenchData.h"
#include "draw/ParticipantPool.h"
#include "platform/FileIo.h"

namespace korvani {
namespace {

// BM_LoadPool and BM_LoadPoolFromFile compare the loaded count with this number, so a list that
// loads only in part is reported as an error and not as a fast load.
constexpr size_t kEntries = 3'276'000;
constexpr uint64_t kSeed = 20240611;
constexpr size_t kResumedWinners = 100'000;

// The order of the fields matters: members are initialised as declared, path is built from dir,
// and size comes from generating the file at path.
struct PoolFile {
    bench::ScratchDir dir{"korvani_pool_bench"};
    std::filesystem::path path = dir.Path() / u8"抽奖号码库.txt";
    size_t size = bench::GenerateNumbersFile(path, kEntries, kSeed);
};

// The list is generated on the first call and shared by every later one. In a full run that call
// comes from BM_WcLines while it builds its command, so the generation falls outside the timings.
const PoolFile& File() {
    static const PoolFile file;
    return file;
}

// Keeps the smallest of the times added: 0.031 and then 0.029 leaves 0.029. Infinity stands for
// "nothing added yet", which lets main leave out the lines of benchmarks that were filtered away
// or failed.
struct Best {
    double seconds = std::numeric_limits<double>::infinity();
    void Add(double s) { seconds = std::min(seconds, s); }
    bool Measured() const { return seconds != std::numeric_limits<double>::infinity(); }
};
Best g_wc;
Best g_load;
Best g_loadFromFile;
size_t g_memory = 0;
size_t g_memoryFromFile = 0;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A failed read hands the loader an empty string and reports nothing here; BM_LoadPool finds out
// through its count check.
void LoadFile(ParticipantPool& pool) {
    auto bytes = ReadWholeFile(File().path);
    LoadPoolFromBytes(pool, bytes ? std::move(*bytes) : std::string());
}

void BM_WcLines(benchmark::State& state) {
    // The quotes keep the shell from splitting the path at spaces; a path that itself held a
    // single quote would break the command.
    const std::string command = std::string("wc -l '").append(File().path.string()).append("' > /dev/null");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const double seconds = SecondsSince(start);
        // A failed run leaves the loop before its time is recorded, so it cannot become the best
        // time the loads are divided by.
        if (status != 0) {
            state.SkipWithError("wc -l failed");
            break;
        }
        state.SetIterationTime(seconds);
        g_wc.Add(seconds);
    }
}
// With manual time the library reports only what SetIterationTime receives, so set-up and clean-up
// inside the loop stay out of the result.
BENCHMARK(BM_WcLines)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

// Reading the file and splitting it into the pool, as the start-up does.
void BM_LoadPool(benchmark::State& state) {
    for (auto _ : state) {
        ParticipantPool pool;
        // The pool is constructed before the clock starts and destroyed after it has stopped,
        // which leaves reading and splitting as the timed work.
        const auto start = std::chrono::steady_clock::now();
        LoadFile(pool);
        const double seconds = SecondsSince(start);
        if (pool.Count() != kEntries) {
            state.SkipWithError("the list did not load");
            break;
        }
        state.SetIterationTime(seconds);
        g_load.Add(seconds);
        g_memory = pool.MemoryBytes();
        // Using an entry from the middle of the list keeps the compiler from treating the loaded
        // pool as unused.
        benchmark::DoNotOptimize(pool.EntryAt(pool.Count() / 2));
    }
}
BENCHMARK(BM_LoadPool)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

// The loader reading the file itself, into memory the pool keeps.
void BM_LoadPoolFromFile(benchmark::State& state) {
    for (auto _ : state) {
        ParticipantPool pool;
        const auto start = std::chrono::steady_clock::now();
        const bool read = LoadPoolFromFile(pool, File().path);
        const double seconds = SecondsSince(start);
        if (!read || pool.Count() != kEntries) {
            state.SkipWithError("the list did not load");
            break;
        }
        state.SetIterationTime(seconds);
        g_loadFromFile.Add(seconds);
        g_memoryFromFile = pool.MemoryBytes();
    }
}
BENCHMARK(BM_LoadPoolFromFile)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

// The split alone, without reading the file.
void BM_ParsePool(benchmark::State& state) {
    const std::string bytes = ReadWholeFile(File().path).value_or(std::string());
    for (auto _ : state) {
        // The loader is given its string by move, so each round needs its own copy; making it
        // before the clock starts keeps the copying out of the split's time.
        std::string copy = bytes;
        ParticipantPool pool;
        const auto start = std::chrono::steady_clock::now();
        LoadPoolFromBytes(pool, std::move(copy));
        state.SetIterationTime(SecondsSince(start));
        benchmark::DoNotOptimize(pool.Count());
    }
}
BENCHMARK(BM_ParsePool)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

// The first removal also builds the position index.
void BM_RemoveAt100_FreshPool(benchmark::State& state) {
    // The fixed seed gives the same positions in every run. The generator lives outside the loop,
    // so later rounds go on with the sequence and don't repeat the first hundred.
    std::mt19937_64 random(kSeed);
    for (auto _ : state) {
        ParticipantPool pool;
        LoadFile(pool);
        const auto start = std::chrono::steady_clock::now();
        // Count is asked again for every removal, so the position stays in range while the pool
        // shrinks. An empty pool would mean a division by zero.
        for (int i = 0; i < 100; ++i) pool.RemoveAt(random() % pool.Count());
        state.SetIterationTime(SecondsSince(start));
    }
}
BENCHMARK(BM_RemoveAt100_FreshPool)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

void BM_RemoveAt100(benchmark::State& state) {
    ParticipantPool pool;
    LoadFile(pool);
    // This untimed removal gets the index built, so the loop measures removals alone. The pool is
    // then shared by all rounds: 50 rounds of 100 and this one take 5,001 of the 3,276,000
    // entries.
    pool.RemoveAt(0);
    std::mt19937_64 random(kSeed);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i) pool.RemoveAt(random() % pool.Count());
        state.SetIterationTime(SecondsSince(start));
    }
    benchmark::DoNotOptimize(pool.Count());
}
BENCHMARK(BM_RemoveAt100)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);

// Resuming an event with 100,000 winners listed in the progress file.
void BM_RemoveOnePerLine100k(benchmark::State& state) {
    std::vector<std::string> winners;
    {
        ParticipantPool pool;
        LoadFile(pool);
        std::mt19937_64 random(kSeed + 1);
        std::unordered_set<size_t> picked;
        // Positions already picked are drawn again, since insert reports false for them; the loop
        // ends with exactly 100,000 different positions. The entries are kept as strings of their
        // own because this pool ends with the block.
        while (picked.size() < kResumedWinners) {
            const size_t p = random() % pool.Count();
            if (picked.insert(p).second) winners.emplace_back(pool.EntryAt(p));
        }
    }
    // The views point into the strings of winners, so that vector must stay unchanged until the
    // last round is over.
    const std::vector<std::string_view> lines(winners.begin(), winners.end());
    size_t removed = 0;
    for (auto _ : state) {
        ParticipantPool pool;
        LoadFile(pool);
        const auto start = std::chrono::steady_clock::now();
        // Removal uses the pool up, so each round loads a fresh one before its clock starts.
        removed = pool.RemoveOnePerLine(lines);
        state.SetIterationTime(SecondsSince(start));
    }
    if (removed != kResumedWinners) state.SkipWithError("not every listed winner was removed");
    state.counters["removed"] = static_cast<double>(removed);
}
BENCHMARK(BM_RemoveOnePerLine100k)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvani

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    using korvani::g_load;
    using korvani::g_loadFromFile;
    using korvani::g_wc;
    const size_t fileSize = korvani::File().size;
    // For 3,276,000 entries the allowance beyond the file is 39,312,000 bytes. The memory lines
    // below print usage divided by this bound, so a figure up to 1.00 is within it.
    const size_t bound = fileSize + 12 * korvani::kEntries;
    std::printf("\nList of %zu lines, %zu bytes; file + 12 bytes per entry = %zu bytes\n", korvani::kEntries,
                fileSize, bound);
    if (g_wc.Measured()) std::printf("wc -l on the same file, best %.1f ms\n", g_wc.seconds * 1e3);
    // The ratio needs both times, so running only one of the two benchmarks prints no comparison.
    // The target is printed for the reader; missing it does not change the exit code.
    if (g_load.Measured() && g_wc.Measured()) {
        std::printf("ReadWholeFile + LoadPoolFromBytes, best %.1f ms = %.2f x wc -l (target: at most 3)\n",
                    g_load.seconds * 1e3, g_load.seconds / g_wc.seconds);
    }
    if (g_loadFromFile.Measured() && g_wc.Measured()) {
        std::printf("LoadPoolFromFile, best %.1f ms = %.2f x wc -l (target: at most 3)\n",
                    g_loadFromFile.seconds * 1e3, g_loadFromFile.seconds / g_wc.seconds);
    }
    if (g_load.Measured()) {
        std::printf("Pool memory after LoadPoolFromBytes: %zu bytes (%.2f of the bound)\n", korvani::g_memory,
                    static_cast<double>(korvani::g_memory) / static_cast<double>(bound));
    }
    if (g_loadFromFile.Measured()) {
        std::printf("Pool memory after LoadPoolFromFile: %zu bytes (%.2f of the bound)\n",
                    korvani::g_memoryFromFile,
                    static_cast<double>(korvani::g_memoryFromFile) / static_cast<double>(bound));
    }
    benchmark::Shutdown();
    return 0;
}
