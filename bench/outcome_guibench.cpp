// The outcome windows under load: the results viewer opening on 100,000 result lines and its
// scrolling, the non-winner list of the largest pool (time from the command, scrolling, finding and
// memory against the list's size), and printing 10,000 lines to PDF. Each figure is printed with
// its baseline from the same run where one exists.

#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListView>
#include <QPrinter>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BenchData.h"
#include "BenchHost.h"
#include "app/MainWindow.h"
#include "app/OutcomeCommands.h"
#include "config/IniFile.h"
#include "platform/Clock.h"
#include "platform/DesktopOpener.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"
#include "platform/PrintDialog.h"
#include "platform/SaveAsDialog.h"
#include "platform/SoundPlayer.h"
#include "platform/TextPrinter.h"
#include "stage/NonWinnerWindow.h"
#include "stage/ResultsViewer.h"

namespace {

using korvani::Gbk;

// Works from nanoseconds, so parts of a millisecond survive; elapsed() counts whole milliseconds,
// too coarse for a single scroll tick.
double Ms(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

// The second field of statm is the resident set in pages, so it is scaled by the page size. If the
// file can't be read, the result is 0.
size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// The suffix 1000 + i % 9000 stays within 1000 to 9999, so each number has eleven digits: i = 1
// gives 13800131001, i = 9000 gives 13800131000. Numbers repeat after 9,000 lines; a count of 0
// gives an empty log.
std::string ResultLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "1380013" + std::to_string(1000 + i % 9000) + Gbk("  ------  一等奖") + "\r\n";
    return text;
}

// Opens a viewer on `lines` result lines at 1920 x 1080 until it has painted; returns the time.
double OpenViewer(korvani::IniFile& ini, int lines, std::vector<double>* tickTimes = nullptr) {
    // Built before the timer starts, so making up the text is not counted as opening time.
    const std::string text = ResultLines(lines);
    korvani::ResultsViewerServices services;
    services.config = &ini;
    QElapsedTimer timer;
    timer.start();
    korvani::ResultsViewer viewer(services, QStringLiteral("某某公司现场抽奖仪式"), text,
                                  QRect(0, 0, 1920, 1080), nullptr);
    viewer.show();
    // repaint() paints before it returns, and the event pass after it handles what showing the
    // window has queued; the time covers both.
    viewer.repaint();
    QCoreApplication::processEvents();
    const double opened = Ms(timer);
    // The ticks are taken here because the viewer is destroyed on return. Each calls the scroll
    // step directly instead of waiting for its interval, and repaints at once so that the painting
    // falls inside the measured time.
    if (tickTimes != nullptr) {
        for (int i = 0; i < 300; ++i) {
            QElapsedTimer tick;
            tick.start();
            viewer.ScrollOneLine();
            viewer.repaint();
            tickTimes->push_back(Ms(tick));
        }
    }
    return opened;
}

void MeasureViewer(const std::filesystem::path& dir) {
    korvani::IniFile ini(dir / "peizhi.a");
    OpenViewer(ini, 10);  // fonts and the first window warmed up
    const double empty = OpenViewer(ini, 0);
    std::vector<double> ticks;
    const double large = OpenViewer(ini, 100'000, &ticks);
    // The median and maximum below are read by position, which needs sorted times: of 300 ticks,
    // index 150 and the last.
    std::sort(ticks.begin(), ticks.end());
    std::printf("%-46s %.1f ms (%.1f x an empty log, %.1f ms; target < 150 ms)\n",
                "viewer opens on 100,000 result lines", large, large / empty, empty);
    std::printf("%-46s median %.2f ms, max %.2f ms per line (one line every 500 ms)\n",
                "viewer scroll tick with 100,000 lines", ticks[ticks.size() / 2], ticks.back());
}

void MeasurePrinting(const std::filesystem::path& dir) {
    const std::string text = ResultLines(10'000);
    const auto print = [&](const std::string& body, const char* name) {
        // Each printout gets its own printer and file, set up before the timer starts; only laying
        // out and writing the lines is timed.
        QPrinter printer(QPrinter::HighResolution);
        korvani::SetUpResultsPage(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString((dir / name).string()));
        QElapsedTimer timer;
        timer.start();
        korvani::PrintTextLines(printer, QStringLiteral("某某公司现场抽奖仪式抽奖结果"), body);
        return Ms(timer);
    };
    const double one = print(ResultLines(1), "one.pdf");
    const double many = print(text, "many.pdf");
    std::printf("%-46s %.0f ms (%.1f x a one-line printout, %.1f ms; target < 5000 ms)\n",
                "printing 10,000 lines to PDF", many, many / one, one);
}

void MeasureNonWinners(const std::filesystem::path& dir) {
    constexpr size_t kEntries = 3'276'000;
    const size_t fileBytes = korvani::bench::GenerateNumbersFile(dir / u8"抽奖号码库.txt", kEntries, 11);
    // The settings and the number list are on disk before the window starts up, and start-up stays
    // outside the timed parts.
    korvani::WriteFileAtomic(dir / "peizhi.a",
                             Gbk("[zbt]\r\n特等奖=特等奖\r\n特等奖人数=10\r\n禁用特效=真\r\n"));

    korvani::bench::BenchHost host;
    korvani::MainWindow window(host.Context(dir));
    if (!window.RunStartUp()) return;
    // These three are handed over by pointer, so they are declared before the commands object and
    // outlive it.
    korvani::ScriptedPrintDialog print;
    korvani::RecordingDesktopOpener opener;
    korvani::ScriptedSaveAsDialog saveAs;
    korvani::OutcomeCommands outcome(window, {&print, &opener, &saveAs});
    // Handles events left over from start-up, which would otherwise be counted in the first timed
    // command.
    QCoreApplication::processEvents();

    // Baseline: one pass over the list's bytes as the system reads a file.
    QElapsedTimer timer;
    timer.start();
    // These bytes stay allocated to the end of the function. Freed earlier, their memory could be
    // reused by the list and make its resident growth look smaller.
    const std::string bytes = korvani::ReadWholeFile(dir / u8"抽奖号码库.txt").value_or(std::string());
    const size_t lines = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    const double baseline = Ms(timer);

    const size_t residentBefore = ResidentBytes();
    timer.restart();
    window.RunMenuCommand(QStringLiteral("查看未中奖名单"));
    // Used straight away, so the command must have created the window by the time it returns.
    korvani::NonWinnerWindow* list = outcome.NonWinners();
    list->resize(640, 720);
    list->repaint();
    QCoreApplication::processEvents();
    const double shown = Ms(timer);
    const size_t grown = ResidentBytes() - residentBefore;
    const size_t listBytes = list->List().Text().size();
    std::printf(
        "%-46s %.0f ms for %zu entries (%.1f x reading and counting the %zu lines, %.0f ms; target < 1500 "
        "ms)\n",
        "non-winner list shown from the command", shown, list->List().Count(), shown / baseline, lines,
        baseline);
    std::printf("%-46s %.1f MB resident growth for a %.1f MB list: %.2f x (target < 3 x); file %.1f MB\n",
                "non-winner list memory", grown / 1e6, listBytes / 1e6, double(grown) / double(listBytes),
                fileBytes / 1e6);

    QScrollBar* bar = list->View()->verticalScrollBar();
    timer.restart();
    for (int step = 1; step <= 20; ++step) {
        // Dividing first keeps the value within the maximum: with 1,019 a step is 50 and the last
        // jump lands on 1,000.
        bar->setValue(bar->maximum() / 20 * step);
        // Without an immediate repaint, Qt could merge the 20 jumps into a single painting.
        list->View()->viewport()->repaint();
    }
    std::printf("%-46s %.2f ms per jump (20 jumps across the list)\n", "non-winner list scrolling",
                Ms(timer) / 20);

    // Copied before the timer restarts. The index needs a list with at least one entry, which
    // holds here as nothing has been drawn.
    const std::string last(list->List().EntryAt(list->List().Count() - 1));
    timer.restart();
    // Puts the current row at the top, so the search has the whole list between it and its target.
    list->View()->setCurrentIndex(list->View()->model()->index(0, 0));
    list->FindNext(QString::fromLatin1(last.c_str()));
    std::printf("%-46s %.1f ms to find the last entry from the first\n", "non-winner list find", Ms(timer));
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so the default must be set
    // before that; a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    korvani::bench::ScratchDir dir("korvani_outcome_bench");
    MeasureViewer(dir.Path());
    MeasurePrinting(dir.Path());
    // Runs last because it writes peizhi.a into the shared folder, the same path the viewer
    // measurement opens its settings from.
    MeasureNonWinners(dir.Path());
    return 0;
}
