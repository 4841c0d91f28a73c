// The end of a draw as the event does it: the draw's record line made durable, then the results,
// the progress and the counts committed together, on top of an event already under way. The
// baseline is one atomic replace of a file of the same size on the same disk, measured in the same
// run, so a slow or busy disk shows in both.
#include <benchmark/benchmark.h>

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

struct EventUnderWay {
    explicit EventUnderWay(int perDraw) : dir("korvani_event_bench"), clock(1000), event(dir.Path(), clock) {
        bench::GenerateNumbersFile(dir.Path() / "抽奖号码库.txt", kListSize, 7);
        IniFile ini(dir.Path() / "peizhi.a");
        ini.WriteSettings({{kSectionZbt, TierNameKey(1), "T1"},
                           {kSectionZbt, TierQuotaKey(1), "100000"},
                           {kSectionZbt, TierPerDrawKey(1), std::to_string(perDraw)}});
        event.RecoverFiles();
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

void BM_DrawRecordAndCommit(benchmark::State& state) {
    EventUnderWay under(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        if (!under.Draw(true, &state)) state.SkipWithError("the draw was not saved");
        state.ResumeTiming();
    }
    state.counters["results_bytes"] = static_cast<double>(under.event.Records().ResultsText().size());
}
BENCHMARK(BM_DrawRecordAndCommit)->Arg(1)->Arg(10)->Arg(450)->Iterations(60)->Unit(benchmark::kMillisecond);

// The baseline: one durable replace of a file as large as the results file.
void BM_OneAtomicReplace(benchmark::State& state) {
    bench::ScratchDir dir("korvani_event_bench_base");
    const std::string bytes(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        if (!WriteFileAtomic(dir.Path() / "file.txt", bytes)) state.SkipWithError("the write failed");
    }
}
BENCHMARK(BM_OneAtomicReplace)->Arg(1'000)->Arg(100'000)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvani

BENCHMARK_MAIN();
