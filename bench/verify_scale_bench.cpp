// `--verify` at the top of the scale: the largest list and a million winners over mixed draws (one,
// ten, a hundred and a thousand at a time, designated winners included) across an exit and a
// resume, every draw run through the draw cycle and written by the program's own record writer.
// The baseline is hashing the same three files (list, record, results), with the program's SHA-256
// and with the `sha256sum` command, in the same run.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "BenchData.h"
#include "config/IniFile.h"
#include "config/SettingsModel.h"
#include "draw/AuditLog.h"
#include "draw/AuditRecord.h"
#include "draw/DrawCycle.h"
#include "draw/DrawRecords.h"
#include "draw/DrawState.h"
#include "draw/EventVerifier.h"
#include "draw/ParticipantPool.h"
#include "draw/SelectTier.h"
#include "draw/Sha256.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"

namespace korvani {
namespace {

constexpr size_t kEntries = 3'276'000;

// The tiers drawn: per draw and quota; every tier is drawn to its quota, half in each run.
struct TierPlan {
    // Run makes quota / perDraw / 2 draws in whole numbers, so quota must divide by perDraw and
    // the quotient must be even; otherwise the two runs together stop short of the quota and
    // kWinners overstates the winners.
    int perDraw;
    int quota;
    bool designated;
};
// Draws in one run: 100 / 1 / 2 = 50, then 599'900 / 10 / 2 = 29'995, then 1'500, then 50, which
// makes 31'595, or 63'190 over both runs. The quotas add up to 1'000'000.
constexpr TierPlan kTiers[] = {
    {1, 100, true},
    {10, 599'900, false},
    {100, 300'000, false},
    {1'000, 100'000, false},
};
constexpr size_t kWinners = [] {
    size_t winners = 0;
    for (const TierPlan& tier : kTiers) winners += static_cast<size_t>(tier.quota);
    return winners;
}();

// Keeps the shortest time added. Infinity stands for "nothing added yet", so a benchmark that was
// filtered out or skipped is recognised by Measured() and left out of the summary.
struct Best {
    double seconds = std::numeric_limits<double>::infinity();
    void Add(double s) { seconds = std::min(seconds, s); }
    bool Measured() const { return seconds < std::numeric_limits<double>::infinity(); }
};
// The benchmarks and the event's constructor leave their figures in these globals, because main
// prints the ratios between benchmarks only after the last one has finished.
Best g_verify;
Best g_programSha;
Best g_sha256sum;
size_t g_peakGrowth = 0;
size_t g_draws = 0;
size_t g_listBytes = 0;
size_t g_recordBytes = 0;
size_t g_resultsBytes = 0;
double g_generateSeconds = 0;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Returns the number behind a field of /proc/self/status. The field must be passed with its colon,
// as the match is on the start of the line; stoul then skips the blanks and stops at the unit, so
// "VmRSS:   2048 kB" gives 2048. A field that is not there gives 0.
size_t StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stoul(line.substr(std::string(field).size()));
    }
    return 0;
}

// Uses the overload of file_size that reports through an error code, so a missing file counts as 0
// bytes instead of throwing.
size_t FileBytes(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<size_t>(size);
}

// The record in memory and the hash of its last line, as AuditLog keeps the chain.
struct RecordBuilder {
    std::string text;
    std::string prev{kFirstPrev};
    size_t draws = 0;

    // The hash covers the line without its newline, and prev must be read before the call: the
    // caller builds the new line from the old prev, and Append then moves the chain on to that
    // line. Session and draw lines both pass through here, but draws is counted by the caller, for
    // draw lines alone.
    void Append(const std::string& line) {
        text += line;
        text += '\n';
        prev = Sha256Hex(line);
    }
};

// The results text's SHA-256 kept up to date as the draws add to it, as the program names it in a
// draw's line once the draw is saved.
struct ResultsHash {
    Sha256 hash;
    size_t fed = 0;

    // Expects the same text as last time with more at its end, and hashes only the part beyond
    // fed: after 100 bytes, a text of 140 bytes adds 40. Hashing the whole text for each of some
    // 31'595 draws would make the cost grow with the square of the draws. A text shorter than fed
    // makes substr throw.
    std::string After(const std::string& results) {
        hash.Update(std::string_view(results).substr(fed));
        fed = results.size();
        // Finishing ends a hash, so it is done on a copy and the running one can take in the next
        // draw's text.
        Sha256 copy = hash;
        return copy.FinishHex();
    }
};

// One run of the program: a session line, then its half of every tier's draws, then the files an
// exit leaves.
void Run(const std::filesystem::path& dir, int run, const std::string& listSha, RecordBuilder& record) {
    IniFile ini(dir / "peizhi.a");
    SettingsModel model;
    for (size_t t = 0; t < std::size(kTiers); ++t) {
        model.tiers[t].quota = std::to_string(kTiers[t].quota);
        model.tiers[t].perDraw = std::to_string(kTiers[t].perDraw);
        if (kTiers[t].designated) model.tiers[t].designated = {"VIP-A", "VIP-B", "VIP-C"};
    }
    DrawState state;
    DrawRecords records;
    ParticipantPool pool;
    // The second run starts its clock elsewhere, at 7'778'777 instead of 1'000, so the two runs do
    // not go through the same tick values.
    ManualClock clock(1'000 + static_cast<uint32_t>(run) * 7'777'777);
    DrawCycle cycle(pool, model, state, records, clock, 1000);
    LoadPoolFromFile(pool, ParticipantListPath(dir));
    SessionFacts session;
    session.version = std::string(ProgramVersion());
    session.listSha256 = listSha;
    session.listCount = pool.Count();
    // Taken before this run draws anything, so it describes the results file as the previous run
    // left it. In the first run there is no such file yet, and the hash is that of an empty text.
    session.resultsSha256 =
        Sha256Hex(ReadWholeFile(DrawRecords::ResultsLogPath(dir)).value_or(std::string()));
    // The second run picks up where the first one's files ended. This has to come after the pool
    // is loaded, since the resume works on it, and before the session line is written, since that
    // line carries the hash and line count of the resumed progress.
    if (run == 1) {
        session.resume = ResumeChoice::Continued;
        records.ResumeFromDisk(dir, ini, state, pool, false);
        session.progressSha256 = Sha256Hex(records.ResumedProgress());
        session.progressLines = SplitProgressLines(records.ResumedProgress()).size();
    }
    record.Append(SessionRecordLine(session, LocalTimestamp(), record.prev));
    // Begins anew with each run, so the first draw of a run feeds in whatever the results text
    // holds by then, and later draws feed only their additions.
    ResultsHash results;
    for (size_t t = 0; t < std::size(kTiers); ++t) {
        const std::string tier = model.tiers[t].name;
        const int draws = kTiers[t].quota / kTiers[t].perDraw / 2;
        SelectTier(state, model, tier);
        for (int d = 0; d < draws; ++d) {
            // One draw goes from start through a rolling frame, the stop, a further frame and the
            // end of the celebration; the facts are taken only after that, when the draw is
            // complete.
            cycle.Start(tier);
            clock.Advance(30);
            cycle.NextFrame(tier);
            cycle.Stop();
            // The wait after the stop runs from 17 to 117 and repeats after 101 draws (d = 100
            // gives 117, d = 101 gives 17 again), so neighbouring draws do not share one fixed
            // rhythm.
            clock.Advance(static_cast<uint32_t>(17 + d % 101));
            cycle.NextFrame(tier);
            cycle.FinishCelebration();
            std::optional<DrawFacts> facts = cycle.TakeDrawFacts();
            // Must be set before DrawRecordLine turns the facts into text, or the line and the
            // chain after it would lack the hash.
            facts->resultsSha256 = results.After(records.ResultsText());
            record.Append(DrawRecordLine(*facts, LocalTimestamp(), record.prev));
            ++record.draws;
        }
    }
    // Written once at the end of the run, as the second run starts from what the first leaves on
    // disk.
    records.WriteResultsLog(dir);
    records.WriteProgress(dir, ini, state);
}

// Builds the event folder in its constructor and owns the directory, so the object has to live as
// long as a benchmark reads the files.
struct MillionWinnerEvent {
    bench::ScratchDir dir{"korvani_verify_scale"};

    MillionWinnerEvent() {
        const auto start = std::chrono::steady_clock::now();
        g_listBytes = bench::GenerateNumbersFile(ParticipantListPath(dir.Path()), kEntries, 31);
        const std::string listSha = FileSha256Hex(ParticipantListPath(dir.Path())).value_or("");
        RecordBuilder record;
        for (int run = 0; run < 2; ++run) Run(dir.Path(), run, listSha, record);
        // The lines of both runs gather in one RecordBuilder, so the hash chain runs on across the
        // exit; the file is written once, when both are done.
        WriteFileAtomic(AuditLog::RecordPath(dir.Path()), record.text);
        g_draws = record.draws;
        g_recordBytes = record.text.size();
        g_resultsBytes = FileBytes(DrawRecords::ResultsLogPath(dir.Path()));
        g_generateSeconds = SecondsSince(start);
    }

    // Both baselines take their files from here, so they hash the same bytes and their times can
    // be compared.
    std::vector<std::filesystem::path> Files() const {
        return {ParticipantListPath(dir.Path()), AuditLog::RecordPath(dir.Path()),
                DrawRecords::ResultsLogPath(dir.Path())};
    }
};

// Built on the first call and then shared. The benchmarks call it ahead of their timing loops, so
// the building is in none of the times, and a filter that selects no benchmark never pays for it.
const MillionWinnerEvent& Event() {
    static const MillionWinnerEvent event;
    return event;
}

void BM_VerifyMillionWinners(benchmark::State& state) {
    const MillionWinnerEvent& event = Event();
    for (auto _ : state) {
        ::malloc_trim(0);
        // Peak memory counts from here: resetting the high-water mark leaves only what the check adds.
        { std::ofstream("/proc/self/clear_refs") << "5"; }
        // Read after the trim and the reset, so it is the level from which the growth is counted.
        const size_t before = StatusKiB("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        const EventVerdict verdict = VerifyEvent(event.dir.Path());
        const double seconds = SecondsSince(start);
        const size_t peak = StatusKiB("VmHWM:");
        // A fast but wrong answer must not count: the verdict has to be good and to cover exactly
        // the draws that were generated, or the benchmark ends with an error and no time is kept.
        if (!verdict.ok || verdict.drawsOk != g_draws) {
            state.SkipWithError("the event did not check");
            break;
        }
        // The test for peak > before keeps the unsigned subtraction from wrapping. The status
        // figures are in KiB, hence the 1024. Memory keeps the worst iteration, whereas time keeps
        // the best.
        g_peakGrowth = std::max(g_peakGrowth, (peak > before ? peak - before : 0) * 1024);
        state.SetIterationTime(seconds);
        g_verify.Add(seconds);
    }
}

void BM_ProgramSha256OfTheFiles(benchmark::State& state) {
    const MillionWinnerEvent& event = Event();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bool read = true;
        // FileSha256Hex stands to the left of &&, so the remaining files are still hashed after
        // one has failed.
        for (const std::filesystem::path& file : event.Files())
            read = FileSha256Hex(file).has_value() && read;
        const double seconds = SecondsSince(start);
        if (!read) {
            state.SkipWithError("a file could not be read");
            break;
        }
        state.SetIterationTime(seconds);
        g_programSha.Add(seconds);
    }
}

void BM_Sha256sumOfTheFiles(benchmark::State& state) {
    const MillionWinnerEvent& event = Event();
    std::string command = "sha256sum";
    for (const std::filesystem::path& file : event.Files()) command += " '" + file.string() + "'";
    command += " > /dev/null";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The time includes starting the shell and the command, not just the hashing. A file the
        // command cannot read also gives a status other than 0.
        const int status = std::system(command.c_str());
        const double seconds = SecondsSince(start);
        if (status != 0) {
            state.SkipWithError("sha256sum did not run");
            break;
        }
        state.SetIterationTime(seconds);
        g_sha256sum.Add(seconds);
    }
}

// Manual time makes the library report what SetIterationTime was given, which leaves out the
// memory reset and the status reads around a check.
BENCHMARK(BM_Sha256sumOfTheFiles)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramSha256OfTheFiles)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyMillionWinners)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvani

int main(int argc, char** argv) {
    using namespace korvani;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n");
    if (g_generateSeconds > 0) {
        std::printf(
            "event folder: %zu entries (%zu bytes), %zu winners in %zu draws, record %zu bytes, results %zu "
            "bytes; generated in %.1f s\n",
            kEntries, g_listBytes, kWinners, g_draws, g_recordBytes, g_resultsBytes, g_generateSeconds);
    }
    if (g_sha256sum.Measured()) {
        std::printf("sha256sum of list + record + results: best %.0f ms\n", g_sha256sum.seconds * 1e3);
    }
    // A ratio needs both of its sides, and a filter on the command line may have left one
    // unmeasured.
    if (g_programSha.Measured() && g_sha256sum.Measured()) {
        std::printf("the program's SHA-256 of the same files: best %.0f ms = %.2f x sha256sum\n",
                    g_programSha.seconds * 1e3, g_programSha.seconds / g_sha256sum.seconds);
    }
    // Without the program's own SHA-256 time the last ratio is printed as 0.00; the line still
    // appears, as its main figure is the ratio to sha256sum.
    if (g_verify.Measured() && g_sha256sum.Measured()) {
        std::printf(
            "--verify of %zu winners: best %.0f ms = %.2f x sha256sum (target: <= 3x sha256sum), %.2f x the "
            "program's SHA-256\n",
            kWinners, g_verify.seconds * 1e3, g_verify.seconds / g_sha256sum.seconds,
            g_programSha.Measured() ? g_verify.seconds / g_programSha.seconds : 0.0);
        const size_t files = g_listBytes + g_recordBytes + g_resultsBytes;
        std::printf(
            "--verify peak memory growth %zu bytes = %.2f x the list's %zu bytes (target under 3), %.2f x "
            "the three files' %zu bytes\n",
            g_peakGrowth, static_cast<double>(g_peakGrowth) / static_cast<double>(g_listBytes), g_listBytes,
            static_cast<double>(g_peakGrowth) / static_cast<double>(files), files);
    }
    return 0;
}
