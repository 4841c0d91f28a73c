// The spreadsheet import and export at the sizes an event meets: a 100,000-row workbook of three
// columns (to the preview, to the loaded pool, and the memory it takes against the unzipped
// sheet), a CSV of 3,276,000 lines (against `wc -l` on the same file), and 10,000 winners
// exported to a workbook. Baselines are measured in the same run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "BenchData.h"
#include "app/SpreadsheetCommands.h"
#include "draw/ListImport.h"
#include "draw/ParticipantPool.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"
#include "platform/ListFile.h"

namespace korvani {
namespace {

// Data rows only; the heading row of the sheet comes on top, so the workbook has 100,001 rows
// while an import must give 100,000 entries.
constexpr int kWorkbookRows = 100'000;
constexpr size_t kCsvLines = 3'276'000;
constexpr int kWinners = 10'000;

// Name and Workbook index these tables with the literal sizes 10, 12 and 6; a change to a table's
// length needs the same change there.
const char* const kSurnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳"};
const char* const kDepartments[] = {"销售部", "研发部", "行政部", "财务部", "市场部", "人事部"};

bench::ScratchDir& Dir() {
    static bench::ScratchDir dir{"korvani_spreadsheet_bench"};
    return dir;
}

// Reads i as a surname digit and two given-name digits. For 1234 the indexes are 4, 3 and 10,
// giving 刘敏勇. There are 10 x 12 x 12 = 1,440 names before they repeat, so the numbers written
// beside them are what tells people apart.
std::string Name(int i) {
    return std::string(kSurnames[i % 10]) + kGiven[(i / 10) % 12] + kGiven[(i / 120) % 12];
}

// HR's sheet: 工号 as numbers, 姓名 and 部门 as shared strings. Written in a child process, so
// libxlsxwriter's memory does not count in this process's peak.
std::filesystem::path Workbook() {
    // Built on the first call and kept for the whole run, so the benchmarks all read the same file
    // and only one child process is started.
    static const std::filesystem::path path = [] {
        // Worked out before the fork, so the scratch directory already exists and parent and child
        // mean the same file.
        const std::filesystem::path file = Dir().Path() / "staff.xlsx";
        const pid_t child = ::fork();
        if (child == 0) {
            lxw_workbook* workbook = workbook_new(file.c_str());
            lxw_worksheet* sheet = workbook_add_worksheet(workbook, "员工");
            worksheet_write_string(sheet, 0, 0, "工号", nullptr);
            worksheet_write_string(sheet, 0, 1, "姓名", nullptr);
            worksheet_write_string(sheet, 0, 2, "部门", nullptr);
            for (int i = 0; i < kWorkbookRows; ++i) {
                // Row 0 holds the headings, which shifts each person down by one.
                const auto row = static_cast<lxw_row_t>(i + 1);
                worksheet_write_number(sheet, row, 0, 100000 + i, nullptr);
                worksheet_write_string(sheet, row, 1, Name(i).c_str(), nullptr);
                worksheet_write_string(sheet, row, 2, kDepartments[i % 6], nullptr);
            }
            // _Exit ends the child without running the destructors of statics copied from the
            // parent, the scratch directory's among them, and without flushing the parent's
            // buffered output a second time.
            std::_Exit(workbook_close(workbook) == LXW_NO_ERROR ? 0 : 1);
        }
        // Waiting here ensures that the child has finished with the workbook before anyone opens
        // it.
        int status = 0;
        ::waitpid(child, &status, 0);
        return file;
    }();
    return path;
}

// Takes the size recorded in the archive, without unpacking the part. An archive that does not
// open or a part that is not found gives 0.
uint64_t UnzippedSize(const std::filesystem::path& file, const char* part) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
    zip_stat_t stat;
    zip_stat_init(&stat);
    const uint64_t size = archive != nullptr && zip_stat(archive, part, 0, &stat) == 0 ? stat.size : 0;
    // Closes an archive that was only read; discard never tries to write changes back.
    if (archive != nullptr) zip_discard(archive);
    return size;
}

// Unzipping the sheet and its strings and nothing else: the least any reader must do.
uint64_t UnzipOnly(const std::filesystem::path& file) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
    uint64_t total = 0;
    // One 64 KB buffer is overwritten again and again, so the baseline pays for unzipping but not
    // for storing the result. The byte total is returned to give the caller something to consume.
    static char buffer[1 << 16];
    for (const char* part : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
        zip_file_t* entry = zip_fopen(archive, part, 0);
        zip_int64_t got;
        while ((got = zip_fread(entry, buffer, sizeof buffer)) > 0) total += static_cast<uint64_t>(got);
        zip_fclose(entry);
    }
    zip_discard(archive);
    return total;
}

// Holds the fastest round, with infinity as the mark of a benchmark that recorded no time; main
// tests for that before it prints or divides.
struct Best {
    double seconds = std::numeric_limits<double>::infinity();
    void Add(double s) { seconds = std::min(seconds, s); }
    bool Measured() const { return seconds != std::numeric_limits<double>::infinity(); }
};
Best g_unzip, g_preview, g_loaded, g_wc, g_csv, g_textWrite, g_export;
// Starts at -1 because a growth of 0 is a possible measurement; main prints the memory line from 0
// upwards.
long g_peakGrowthKb = -1;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The highest resident memory of the process so far, which Linux gives in kilobytes. It never goes
// down, so a difference of two readings shows only growth past every earlier peak.
long PeakKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What the import dialog does before it shows: read the file and count the entries.
ImportedList Preview(const std::filesystem::path& file, ImportChoice choice) {
    // A file that cannot be opened or read gives an empty result, which the callers notice through
    // the entry count.
    ListFile list;
    ListTable table;
    if (!list.Open(file) || !list.Read(0, table)) return {};
    // No columns chosen means all of them, and they are known only once the table has been read.
    // The choice is passed by value, so filling it in leaves the caller's copy alone.
    if (choice.columns.empty()) choice.columns = AllColumns(table);
    return BuildImportedList(table, choice);
}

// Writes the list into the scratch directory and then fills the pool from the bytes still in
// memory, without reading the file back. If the write fails, the pool is left as it was.
bool LoadImported(const ImportedList& list, ParticipantPool& pool) {
    if (!WriteImportedList(Dir().Path(), list).written) return false;
    LoadPoolFromBytes(pool, list.fileBytes);
    return true;
}

// Runs first, before anything else in this process has grown the peak.
void BM_WorkbookImportMemory(benchmark::State& state) {
    // Fetched before the first memory reading, so that creating the workbook is not counted as
    // part of the import.
    const std::filesystem::path file = Workbook();
    for (auto _ : state) {
        const long before = PeakKb();
        ParticipantPool pool;
        const bool loaded = LoadImported(Preview(file, {{}, " ", true, false}), pool);
        g_peakGrowthKb = PeakKb() - before;
        if (!loaded || pool.Count() != kWorkbookRows) state.SkipWithError("the workbook did not import");
    }
}
// One iteration only: a second import could reuse the room below the peak set by the first and
// would show little or no growth. It must also stay the first benchmark registered, because larger
// ones would raise the peak beforehand.
BENCHMARK(BM_WorkbookImportMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WorkbookUnzipOnly(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(UnzipOnly(Workbook()));
        const double seconds = SecondsSince(start);
        state.SetIterationTime(seconds);
        g_unzip.Add(seconds);
    }
}
BENCHMARK(BM_WorkbookUnzipOnly)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_WorkbookToPreview(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The empty first field asks for every column of the sheet.
        const ImportedList list = Preview(Workbook(), {{}, " ", true, false});
        const double seconds = SecondsSince(start);
        if (list.entryCount != kWorkbookRows) state.SkipWithError("wrong count");
        state.SetIterationTime(seconds);
        g_preview.Add(seconds);
    }
}
BENCHMARK(BM_WorkbookToPreview)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_WorkbookToLoadedPool(benchmark::State& state) {
    for (auto _ : state) {
        ParticipantPool pool;
        const auto start = std::chrono::steady_clock::now();
        // The clock covers the whole path: reading the workbook, building the list, writing it to
        // disk and loading the pool.
        const bool loaded = LoadImported(Preview(Workbook(), {{}, " ", true, false}), pool);
        const double seconds = SecondsSince(start);
        if (!loaded || pool.Count() != kWorkbookRows) state.SkipWithError("the workbook did not import");
        state.SetIterationTime(seconds);
        g_loaded.Add(seconds);
    }
}
BENCHMARK(BM_WorkbookToLoadedPool)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

std::filesystem::path Csv() {
    static const std::filesystem::path path = [] {
        const std::filesystem::path file = Dir().Path() / "list.csv";
        std::string text;
        // A line takes 12 bytes for number and comma, 9 for three Chinese characters in UTF-8 and
        // 2 for the line end, 23 in all. Reserving 24 avoids regrowing a text of some 75 MB.
        text.reserve(kCsvLines * 24);
        char number[16];
        for (size_t i = 0; i < kCsvLines; ++i) {
            std::snprintf(number, sizeof number, "1%010zu,", i * 7919 % 10'000'000'000);
            text += number;
            text += Name(static_cast<int>(i));
            text += "\r\n";
        }
        WriteFileAtomic(file, text);
        return file;
    }();
    return path;
}

void BM_CsvWcLines(benchmark::State& state) {
    // Asking for the path here creates the file before the loop, so its generation is not timed.
    const std::string command = "wc -l '" + Csv().string() + "' > /dev/null";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("wc -l failed");
        const double seconds = SecondsSince(start);
        state.SetIterationTime(seconds);
        g_wc.Add(seconds);
    }
}
BENCHMARK(BM_CsvWcLines)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_CsvToLoadedPool(benchmark::State& state) {
    for (auto _ : state) {
        ParticipantPool pool;
        const auto start = std::chrono::steady_clock::now();
        // Names both columns outright. The file has no heading line, so each of its lines must
        // become an entry.
        const bool loaded = LoadImported(Preview(Csv(), {{0, 1}, " ", false, false}), pool);
        const double seconds = SecondsSince(start);
        if (!loaded || pool.Count() != kCsvLines) state.SkipWithError("the list did not import");
        state.SetIterationTime(seconds);
        g_csv.Add(seconds);
    }
}
BENCHMARK(BM_CsvToLoadedPool)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

std::string ResultsLog() {
    std::string log;
    for (int i = 0; i < kWinners; ++i) {
        // The first line begins with 13800000000 and the last with 13800009999. The literal is too
        // large for a 32-bit int and so has a wider type, in which the addition is done without
        // overflow.
        log += "1" + std::to_string(3800000000 + i) + " ";
        log += Name(i);
        log += "  ------  一等奖\r\n";
    }
    // Converted once as a whole, after the text has been put together from the literals.
    return Gbk(log);
}

// Writing the same winners as the plain results log: the least an export must do.
void BM_ResultsLogTextWrite(benchmark::State& state) {
    // The log is prepared outside the loop, which leaves the atomic write as the only timed work.
    const std::string log = ResultsLog();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!WriteFileAtomic(Dir().Path() / "results.txt", log)) state.SkipWithError("write failed");
        const double seconds = SecondsSince(start);
        state.SetIterationTime(seconds);
        g_textWrite.Add(seconds);
    }
}
BENCHMARK(BM_ResultsLogTextWrite)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ExportWinners(benchmark::State& state) {
    const std::string log = ResultsLog();
    for (auto _ : state) {
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        const std::optional<size_t> winners =
            ExportResultsWorkbook(Dir().Path(), log, Dir().Path() / "winners.xlsx", &error);
        const double seconds = SecondsSince(start);
        // Comparing with a filled optional catches both an export that returned nothing and one
        // that wrote a different number of winners.
        if (winners != std::optional<size_t>(kWinners)) state.SkipWithError("the export failed");
        state.SetIterationTime(seconds);
        g_export.Add(seconds);
    }
}
BENCHMARK(BM_ExportWinners)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvani

int main(int argc, char** argv) {
    using namespace korvani;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // Asks for the workbook whichever benchmarks were selected, so a run filtered down to the CSV
    // still creates it here.
    const uint64_t sheet = UnzippedSize(Workbook(), "xl/worksheets/sheet1.xml");
    const uint64_t strings = UnzippedSize(Workbook(), "xl/sharedStrings.xml");
    std::printf("\nWorkbook of %d rows x 3 columns: sheet %.1f MB unzipped, shared strings %.1f MB\n",
                kWorkbookRows, static_cast<double>(sheet) / 1e6, static_cast<double>(strings) / 1e6);
    if (g_unzip.Measured())
        std::printf("Unzipping sheet and strings only, best %.1f ms\n", g_unzip.seconds * 1e3);
    if (g_preview.Measured() && g_unzip.Measured()) {
        std::printf("To the preview (read, count), best %.1f ms = %.2f x unzip (target: under 2 s)\n",
                    g_preview.seconds * 1e3, g_preview.seconds / g_unzip.seconds);
    }
    if (g_loaded.Measured() && g_unzip.Measured()) {
        std::printf("To the loaded pool (+ write, load), best %.1f ms = %.2f x unzip (target: under 3 s)\n",
                    g_loaded.seconds * 1e3, g_loaded.seconds / g_unzip.seconds);
    }
    // Growth is in kilobytes and the sheet in bytes, hence the factor 1024 in the ratio: 60,000 KB
    // is 61,440,000 bytes, or 3.07 times a sheet of 20,000,000. The shared strings are not part of
    // the divisor.
    if (g_peakGrowthKb >= 0) {
        std::printf(
            "Peak memory growth of one import: %.1f MB = %.2f x the unzipped sheet (target: under 4)\n",
            static_cast<double>(g_peakGrowthKb) / 1e3,
            static_cast<double>(g_peakGrowthKb) * 1024.0 / static_cast<double>(sheet));
    }
    if (g_wc.Measured())
        std::printf("\nCSV of %zu lines: wc -l best %.1f ms\n", kCsvLines, g_wc.seconds * 1e3);
    // The limit here is an absolute time, unlike the ratio to wc -l printed beside it. Like the
    // other targets it is only shown, and the program returns 0 either way.
    if (g_csv.Measured() && g_wc.Measured()) {
        std::printf("CSV to the loaded pool, best %.1f ms = %.2f x wc -l (target: under 4 s)\n",
                    g_csv.seconds * 1e3, g_csv.seconds / g_wc.seconds);
    }
    if (g_textWrite.Measured()) {
        std::printf("\n%d winners as the plain results log, best %.1f ms\n", kWinners,
                    g_textWrite.seconds * 1e3);
    }
    // Needs the plain log's time as well, so an export run on its own prints no summary line.
    if (g_export.Measured() && g_textWrite.Measured()) {
        std::printf("%d winners exported to .xlsx, best %.1f ms = %.2f x the plain log (target: under 1 s)\n",
                    kWinners, g_export.seconds * 1e3, g_export.seconds / g_textWrite.seconds);
    }
    benchmark::Shutdown();
    return 0;
}
