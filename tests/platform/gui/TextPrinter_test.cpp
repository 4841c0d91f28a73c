/*
 * Prints generated text to PDF files in a temporary folder and checks the page, the progress
 * reports and how a job is cancelled. A QPrinter is laid out by SetUpResultsPage, then gets its
 * output file from the scripted dialog or directly, and only then goes to PrintTextLines. The
 * answer of the progress callback decides whether the job goes on, and the returned value tells
 * whether it was finished.
 */
#include "platform/TextPrinter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QPageLayout>
#include <QPrinter>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/PrintDialog.h"
#include "platform/FileIo.h"

namespace korvani {
namespace {

class TextPrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("korvani_print_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    QString File(const char* name) const { return QString::fromStdString(PathText(m_dir / PathFromText(name))); }

    std::filesystem::path m_dir;
};

TEST_F(TextPrinterTest, APrintoutIsA4PortraitAndTellsItsProgress) {
    QPrinter printer(QPrinter::HighResolution);
    SetUpResultsPage(printer);
    ScriptedPrintDialog dialog;
    // The pushed path plays the part of the user's choice, and accepting it also switches the
    // printer to PDF output.
    dialog.PushAnswer(File("a.pdf"));
    ASSERT_TRUE(dialog.Run(printer, nullptr));
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);

    std::string text;
    for (int i = 0; i < 1200; ++i) text += "line\r\n";
    std::vector<std::pair<size_t, size_t>> reports;
    EXPECT_TRUE(PrintTextLines(printer, QStringLiteral("T"), text, [&](size_t done, size_t total) {
        reports.emplace_back(done, total);
        return true;
    }));
    ASSERT_FALSE(reports.empty());
    // The text has 1200 lines but the total is 1202, so progress counts two more than the lines
    // passed in.
    EXPECT_EQ(reports.back(), std::make_pair(size_t{1202}, size_t{1202}));
    // Progress must rise strictly: a count reported twice fails here.
    for (size_t i = 1; i < reports.size(); ++i) EXPECT_GT(reports[i].first, reports[i - 1].first);
    EXPECT_TRUE(std::filesystem::file_size(m_dir / "a.pdf") > 0);
}

TEST_F(TextPrinterTest, ACancelledJobStopsAndReportsIt) {
    QPrinter printer(QPrinter::HighResolution);
    SetUpResultsPage(printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(File("b.pdf"));
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "line\r\n";
    int calls = 0;
    EXPECT_FALSE(PrintTextLines(printer, QStringLiteral("T"), text, [&](size_t, size_t) {
        ++calls;
        return false;
    }));
    EXPECT_EQ(calls, 1);
}

TEST_F(TextPrinterTest, TheScriptedDialogCancelsWhenItHasNoAnswer) {
    QPrinter printer;
    ScriptedPrintDialog dialog;
    dialog.PushAnswer(std::nullopt);
    // The first run takes the pushed empty answer, the second finds none left; both cancel and
    // both are counted.
    EXPECT_FALSE(dialog.Run(printer, nullptr));
    EXPECT_FALSE(dialog.Run(printer, nullptr));
    EXPECT_EQ(dialog.calls, 2);
}

}  // namespace
}  // namespace korvani
