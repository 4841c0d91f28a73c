// The end of a draw as the event does it: the draw's record line made durable, then the results,
// the progress and the counts committed together, on top of an event already under way. The
// baseline is one atomic replace of a file of the same size on the same disk, measured in the same
// run, so a slow or busy disk shows in both.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchData.h"
#include "config/SettingsKeys.h"
#include "draw/Event.h"
#include "draw/SelectTier.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"

namespace korvani {
namespace {

constexpr size_t kListSize = 300'000;
// Winners already drawn before the measured draws: the files carry them in every commit.
constexpr int kEarlierDraws = 40;

// A folder on the disk, or on memory-backed storage where a sync costs nothing, to show the
// program's own cost of the save apart from the disk's.
bench::ScratchDir Folder(bool memory) {
    return bench::ScratchDir("korvani_event_bench", memory && std::filesystem::is_directory("/dev/shm")
                                                        ? std::filesystem::path("/dev/shm")
                                                        : std::filesystem::temp_directory_path());
}

struct EventUnderWay {
    EventUnderWay(int perDraw, bool memory) : dir(Folder(memory)), clock(1000), event(dir.Path(), clock) {
        bench::GenerateNumbersFile(dir.Path() / u8"抽奖号码库.txt", kListSize, 7);
        IniFile ini(dir.Path() / "peizhi.a");
        ini.WriteSettings({{kSectionZbt, TierNameKey(1), "T1"},
                           {kSectionZbt, TierQuotaKey(1), "100000"},
                           {kSectionZbt, TierPerDrawKey(1), std::to_string(perDraw)}});
        (void)event.RecoverFiles();
        event.LoadSettings();
        LoadPoolFromFile(event.Pool(), ParticipantListPath(dir.Path()));
        event.Resume(false, FileFingerprint(ParticipantListPath(dir.Path()), false));
        event.FlushSession();
        SelectTier(event.State(), event.Settings(), "T1");
        for (int i = 0; i < kEarlierDraws; ++i) Draw(false);
    }

    // Start, stop and the final selection; with `measure`, only the selection and its save are timed.
    bool Draw(bool measure, benchmark::State* state = nullptr) {
        event.StartDraw("T1");
        clock.Advance(37);
        event.StopDraw();
        if (measure) state->ResumeTiming();
        const EventFrame frame = event.NextFrame("T1");
        if (measure) state->PauseTiming();
        event.FinishCelebration();
        return frame.frame.kind == FrameKind::Selection && !frame.unsaved;
    }

    bench::ScratchDir dir;
    ManualClock clock;
    Event event;
};

// range(0) winners a draw, on the disk (range(1) 0) or in memory (1).
void BM_DrawRecordAndCommit(benchmark::State& state) {
    EventUnderWay under(static_cast<int>(state.range(0)), state.range(1) == 1);
    for (auto _ : state) {
        state.PauseTiming();
        if (!under.Draw(true, &state)) state.SkipWithError("the draw was not saved");
        state.ResumeTiming();
    }
    state.counters["results_bytes"] = static_cast<double>(under.event.Records().ResultsText().size());
}
BENCHMARK(BM_DrawRecordAndCommit)
    ->ArgsProduct({{1, 10, 450}, {0, 1}})
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

// The baseline: one durable replace of a file as large as the results file, on the disk (range(1)
// 0) or in memory (1).
void BM_OneAtomicReplace(benchmark::State& state) {
    const bench::ScratchDir dir = Folder(state.range(1) == 1);
    const std::string bytes(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        if (!WriteFileAtomic(dir.Path() / "file.txt", bytes)) state.SkipWithError("the write failed");
    }
}
BENCHMARK(BM_OneAtomicReplace)
    ->ArgsProduct({{1'000, 100'000}, {0, 1}})
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvani

BENCHMARK_MAIN();
