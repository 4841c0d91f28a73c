// The audit record: appending a draw's line (fsync included) against a bare write and fsync of the
// same bytes, and checking a whole event of the largest list (1,000 draws across a resume) against
// loading that list once, with the memory the check takes beside the list's size. Then hostile
// records: a line over the cap, a 1.5 MB line of distinct keys, and 10 MB of bare line
// ends, each checked with its time and the number of report lines it gives.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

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
#include "platform/Clock.h"
#include "platform/FileIo.h"

namespace korvani {
namespace {

// Times the audit record's append and check paths and prints the figures as ratios. The benchmarks
// put their best times and sizes into file-level globals, and main prints from those after the
// library's own table, so a ratio needs both of its benchmarks to have run in the same process.
// Fixtures are built outside the measured spans: manual timing is used throughout, so only the
// seconds handed to SetIterationTime count. The event fixture plays two runs through the real draw
// cycle and chains their lines by hash, while the hostile fixtures put one odd block after a valid
// session line.
constexpr size_t kEntries = 3'276'000;
constexpr int kDraws = 1'000;
constexpr int kPerDraw = 10;

// Keeps the smallest time added. It starts at infinity, so the first Add always replaces it, and a
// value still infinite in main means that no iteration recorded a time.
struct Best {
    double seconds = std::numeric_limits<double>::infinity();
    void Add(double s) { seconds = std::min(seconds, s); }
};
Best g_append;
Best g_bareWrite;
Best g_verify;
Best g_load;
size_t g_listBytes = 0;
size_t g_verifyPeakGrowth = 0;
bool g_verifyOk = false;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A draw of ten eleven-digit winners from the largest pool.
DrawFacts TypicalDraw() {
    DrawFacts facts;
    facts.tier = 2;
    facts.tierText = "\xD2\xBB\xB5\xC8\xBD\xB1";  // 一等奖
    facts.firstOrdinal = 11;
    facts.quota = 100;
    facts.seed = 123'456'789;
    facts.poolCount = kEntries;
    // Positions step by 300,007, so the last is 9 * 300,007 = 2,700,063, still inside the pool of
    // 3,276,000. Each winner is "138" plus an eight-digit number, 10,000,000 up to 10,071,271,
    // which keeps all of them at eleven digits.
    for (int i = 0; i < kPerDraw; ++i) {
        facts.positions.push_back(static_cast<size_t>(i) * 300'007);
        facts.winners.push_back("138" + std::to_string(10'000'000 + i * 7919));
        facts.designated.push_back(false);
    }
    return facts;
}

void BM_AppendDrawLine(benchmark::State& state) {
    bench::ScratchDir dir("korvani_audit_append");
    AuditLog log(dir.Path());
    const DrawFacts facts = TypicalDraw();
    // Done before the loop so that this extra work stays out of the measured appends.
    log.AppendDraw(facts);  // the first append also looks at the file's end
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool written = log.AppendDraw(facts);
        const double seconds = SecondsSince(start);
        if (!written) {
            // SkipWithError does not leave the loop by itself, hence the break. The failed append
            // is not added to the best time.
            state.SkipWithError("the record could not be written");
            break;
        }
        state.SetIterationTime(seconds);
        g_append.Add(seconds);
    }
}
BENCHMARK(BM_AppendDrawLine)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

// The floor: appending the same number of bytes with one write and an fsync.
void BM_BareAppendAndFsync(benchmark::State& state) {
    bench::ScratchDir dir("korvani_audit_bare");
    // Built once, so formatting and hashing stay out of the floor's time. The added line feed
    // makes this a whole record line.
    const std::string line = DrawRecordLine(TypicalDraw(), LocalTimestamp(), kFirstPrev) + "\n";
    const std::string path = (dir.Path() / "bare.jsonl").string();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        // The && chain stops at the first failure: a failed open never reaches write, and a short
        // write counts as a failure and skips the fsync. The open and close fall inside the timed
        // span too.
        const bool ok = fd >= 0 &&
                        ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
                        ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        const double seconds = SecondsSince(start);
        if (!ok) {
            state.SkipWithError("the file could not be written");
            break;
        }
        state.SetIterationTime(seconds);
        g_bareWrite.Add(seconds);
    }
}
BENCHMARK(BM_BareAppendAndFsync)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

// An event folder: the largest list, 500 draws, an exit, a resume and 500 more draws, each run
// through the draw cycle; the record, progress and results as the program leaves them.
struct EventFolder {
    bench::ScratchDir dir{"korvani_audit_event"};

    EventFolder() {
        g_listBytes = bench::GenerateNumbersFile(ParticipantListPath(dir.Path()), kEntries, 31);
        const std::string listSha = FileSha256Hex(ParticipantListPath(dir.Path())).value_or("");
        std::string record;
        std::string prev(kFirstPrev);
        // Adds one line and moves the chain on. The hash covers the line without its line feed,
        // and prev lives outside the run loop, so the resumed session's line links to the last
        // draw of the first run.
        auto append = [&](const std::string& line) {
            record += line;
            record += '\n';
            prev = Sha256Hex(line);
        };
        // Run 0 is the fresh start and run 1 the resume. Each builds its own settings, state,
        // records and pool, so what run 1 knows of the earlier draws comes from the files run 0
        // wrote at its end.
        for (int run = 0; run < 2; ++run) {
            IniFile ini(dir.Path() / "peizhi.a");
            SettingsModel model;
            // Far above the 1,000 * 10 = 10,000 winners of both runs together, so the quota cannot
            // run out midway.
            model.tiers[0].quota = "100000";
            model.tiers[0].perDraw = std::to_string(kPerDraw);
            DrawState state;
            DrawRecords records;
            ParticipantPool pool;
            ManualClock clock(1'000 + static_cast<uint32_t>(run) * 7'777'777);
            DrawCycle cycle(pool, model, state, records, clock, 1000);
            LoadPoolFromFile(pool, ParticipantListPath(dir.Path()));
            SessionFacts session;
            session.listSha256 = listSha;
            session.listCount = pool.Count();
            if (run == 1) {
                session.resume = ResumeChoice::Continued;
                // Must come before the next two lines, which take the hash and line count of the
                // progress text this call has loaded.
                records.ResumeFromDisk(dir.Path(), ini, state, pool, false);
                session.progressSha256 = Sha256Hex(records.ResumedProgress());
                session.progressLines = SplitProgressLines(records.ResumedProgress()).size();
            }
            append(SessionRecordLine(session, LocalTimestamp(), prev));
            const std::string tier = model.tiers[0].name;
            for (int d = 0; d < kDraws / 2; ++d) {
                SelectTier(state, model, tier);
                cycle.Start(tier);
                clock.Advance(30);
                cycle.NextFrame(tier);
                cycle.Stop();
                // The wait before the stopping frame runs from 17 to 117 and repeats every 101
                // draws, so successive draws do not all stop after the same delay.
                clock.Advance(static_cast<uint32_t>(17 + d % 101));
                cycle.NextFrame(tier);
                cycle.FinishCelebration();
                // The facts are dereferenced unchecked, so the cycle has to have completed a draw
                // here. DrawRecordLine reads the old prev before append replaces it with this
                // line's hash.
                append(DrawRecordLine(*cycle.TakeDrawFacts(), LocalTimestamp(), prev));
            }
            // Written at the end of both runs: the first pair is what the resume reads, the second
            // is the final state that the check finds beside the record.
            records.WriteResultsLog(dir.Path());
            records.WriteProgress(dir.Path(), ini, state);
        }
        WriteFileAtomic(AuditLog::RecordPath(dir.Path()), record);
    }
};

// Returns the number after a field of the process status, or 0 when no line starts with it. The
// field must include its colon; stoul then skips the blanks and stops before the unit, so "VmRSS:
// 5120 kB" gives 5120.
size_t StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stoul(line.substr(std::string(field).size()));
    }
    return 0;
}

void BM_LoadList(benchmark::State& state) {
    // Static, so the costly build happens once even if the library calls this function again.
    static const EventFolder folder;
    for (auto _ : state) {
        // A new pool for each pass, created before the clock starts and destroyed after it is
        // read, so freeing the entries is not counted as loading.
        ParticipantPool pool;
        const auto start = std::chrono::steady_clock::now();
        LoadPoolFromFile(pool, ParticipantListPath(folder.dir.Path()));
        const double seconds = SecondsSince(start);
        state.SetIterationTime(seconds);
        g_load.Add(seconds);
    }
}

void BM_VerifyEvent(benchmark::State& state) {
    static const EventFolder folder;
    for (auto _ : state) {
        ::malloc_trim(0);
        // Peak memory counts from here: resetting the high-water mark leaves only what the check adds.
        { std::ofstream("/proc/self/clear_refs") << "5"; }
        // The reset stream above is already closed by its braces, so the write has gone out before
        // this baseline is read.
        const size_t before = StatusKiB("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        const EventVerdict verdict = VerifyEvent(folder.dir.Path());
        const double seconds = SecondsSince(start);
        const size_t peak = StatusKiB("VmHWM:");
        // An ok verdict is not enough: all 1,000 draws must have been confirmed. A failure leaves
        // the flag false, and main then prints no verify figures.
        g_verifyOk = verdict.ok && verdict.drawsOk == static_cast<size_t>(kDraws);
        if (!g_verifyOk) {
            state.SkipWithError("the event did not check");
            break;
        }
        // Keeps the largest growth over the passes, unlike the time, which keeps the best. The
        // comparison guards the unsigned subtraction from wrapping, and 1024 turns KiB into bytes.
        g_verifyPeakGrowth = std::max(g_verifyPeakGrowth, (peak > before ? peak - before : 0) * 1024);
        state.SetIterationTime(seconds);
        g_verify.Add(seconds);
    }
}
// A folder with a small list and a record of one session line followed by `hostile`.
struct HostileFolder {
    bench::ScratchDir dir;
    size_t recordBytes = 0;

    HostileFolder(const std::string& name, const std::string& hostile) : dir(name) {
        bench::GenerateNumbersFile(ParticipantListPath(dir.Path()), 100, 7);
        SessionFacts session;
        session.listSha256 = FileSha256Hex(ParticipantListPath(dir.Path())).value_or("");
        session.listCount = 100;
        // The session line is a valid start of the chain, naming the real list's hash and count.
        // `hostile` must bring its own line ends.
        const std::string record = SessionRecordLine(session, LocalTimestamp(), kFirstPrev) + "\n" + hostile;
        recordBytes = record.size();
        WriteFileAtomic(AuditLog::RecordPath(dir.Path()), record);
    }
};

// `count` distinct keys "k0".."k<count-1>" in one object, as one record line.
std::string ManyKeys(size_t count) {
    // Every key adds a trailing comma, and the last one is overwritten by the closing brace: a
    // count of 2 gives {"k0":0,"k1":0}. The count must be at least 1, or the opening brace would
    // be overwritten instead.
    std::string line = "{";
    for (size_t i = 0; i < count; ++i) line += "\"k" + std::to_string(i) + "\":0,";
    line.back() = '}';
    return line + "\n";
}

struct HostileFigure {
    Best time;
    size_t recordBytes = 0;
    size_t reportLines = 0;
    size_t findings = 0;
    bool refused = false;
};
HostileFigure g_overCap;
HostileFigure g_underCap;
HostileFigure g_bareLines;

// Checks the folder once per iteration and records the outcome without judging it, so a refusal is
// a result here and not a benchmark error. Only the time is a best; the other fields hold the last
// pass.
void RunHostile(benchmark::State& state, const HostileFolder& folder, HostileFigure& figure) {
    for (auto _ : state) {
        size_t lines = 0;
        VerifyOptions options;
        // Counts the report lines instead of printing them, so terminal output does not enter the
        // time.
        options.print = [&lines](const std::string&) { ++lines; };
        const auto start = std::chrono::steady_clock::now();
        const EventVerdict verdict = VerifyEvent(folder.dir.Path(), options);
        const double seconds = SecondsSince(start);
        state.SetIterationTime(seconds);
        figure.time.Add(seconds);
        figure.recordBytes = folder.recordBytes;
        figure.reportLines = lines;
        figure.findings = verdict.findingCount;
        figure.refused = !verdict.ok;
    }
}

void BM_HostileLineOverTheCap(benchmark::State& state) {
    // About 20 MB of distinct keys: refused unread.
    static const HostileFolder folder("korvani_audit_overcap", ManyKeys(1'500'000));
    // A key costs six characters plus its digits, so 1,500,000 keys make about 18.4 million bytes,
    // above the cap of 16 * 1,048,576 = 16,777,216.
    RunHostile(state, folder, g_overCap);
}

void BM_HostileLineJustUnderTheCap(benchmark::State& state) {
    // About 1.5 MB of distinct keys (100,000): parsed, every key looked up once, and refused as no
    // line the program writes.
    static const HostileFolder folder("korvani_audit_undercap", ManyKeys(100'000));
    RunHostile(state, folder, g_underCap);
}

void BM_HostileBareLineEnds(benchmark::State& state) {
    static const HostileFolder folder("korvani_audit_bare_lines", std::string(10'000'000, '\n'));
    RunHostile(state, folder, g_bareLines);
}

BENCHMARK(BM_HostileLineOverTheCap)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileLineJustUnderTheCap)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileBareLineEnds)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadList)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyEvent)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvani

int main(int argc, char** argv) {
    using namespace korvani;
    // Initialize removes the library's own flags from argv, so whatever remains is unknown and
    // ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n");
    // An append time still at infinity means that benchmark was filtered out or failed, and the
    // comparison is left out.
    if (g_append.seconds < std::numeric_limits<double>::infinity() && g_bareWrite.seconds > 0) {
        std::printf(
            "AppendDraw (10 winners, fsync included), best %.3f ms (target under 2 ms) = %.2f x a bare "
            "append + fsync of the same bytes (%.3f ms)\n",
            g_append.seconds * 1e3, g_append.seconds / g_bareWrite.seconds, g_bareWrite.seconds * 1e3);
    }
    if (g_verifyOk && g_load.seconds > 0) {
        std::printf(
            "--verify of %zu entries, %d draws and a resume, best %.0f ms (target under 3000 ms) = %.2f x "
            "loading the list once (%.0f ms)\n",
            kEntries, kDraws, g_verify.seconds * 1e3, g_verify.seconds / g_load.seconds,
            g_load.seconds * 1e3);
        // The list is 3,276,000 * 13 = 42,588,000 bytes, so a ratio under 3 means growth below
        // 127,764,000 bytes.
        std::printf("--verify peak memory growth %zu bytes = %.2f x the list's %zu bytes (target under 3)\n",
                    g_verifyPeakGrowth,
                    static_cast<double>(g_verifyPeakGrowth) / static_cast<double>(g_listBytes), g_listBytes);
    }
    // The rows refer to the global figures rather than copying them. A target of 0 means none is
    // printed.
    const struct {
        const char* what;
        const HostileFigure& figure;
        double targetMs;
    } hostile[] = {
        {"a record line over the 16 MiB cap", g_overCap, 500},
        {"a 1.5 MB record line of 100,000 distinct keys", g_underCap, 500},
        {"10 MB of bare line ends", g_bareLines, 0},
    };
    for (const auto& [what, figure, targetMs] : hostile) {
        if (figure.time.seconds == std::numeric_limits<double>::infinity()) continue;
        std::printf("--verify of %s (record %zu bytes): best %.0f ms", what, figure.recordBytes,
                    figure.time.seconds * 1e3);
        if (targetMs > 0) std::printf(" (target under %.0f ms)", targetMs);
        std::printf(", %s, %zu findings, %zu report lines\n", figure.refused ? "NOT OK" : "OK",
                    figure.findings, figure.reportLines);
    }
    // Targets are only printed: a missed one, or a benchmark skipped with an error, still exits
    // with 0.
    return 0;
}
