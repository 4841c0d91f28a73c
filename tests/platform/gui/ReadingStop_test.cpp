/*
 * Follows a long reading through its progress callback, stops it by answering false, and then
 * reads the same file whole. Rows read from a workbook without a callback serve as the yardstick
 * for the reader that was stopped and used again. A large text list then goes through the same
 * with both Open and Read of ListFile. The followed readings share one ListTable, so rows left
 * over from one would show in the next.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "draw/ReadProgress.h"
#include "platform/FileIo.h"
#include "platform/ListFile.h"
#include "platform/XlsxReader.h"

namespace korvani {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows RowsOf(const ListTable& table) {
    Rows rows;
    for (size_t r = 0; r < table.RowCount(); ++r) {
        std::vector<std::string> row;
        // Each cell is copied into a string of its own, so the rows can be kept after the table is
        // gone.
        for (uint32_t c = 0; c < table.ColumnCount(); ++c) row.emplace_back(table.Cell(r, c));
        rows.push_back(std::move(row));
    }
    return rows;
}

class ReadingStopTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("korvani_stop_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path MakeWorkbook(const std::function<void(lxw_workbook*)>& fill) {
        const std::filesystem::path path = m_dir / "made.xlsx";
        lxw_workbook* workbook = workbook_new(PathText(path).c_str());
        fill(workbook);
        // Closing is what writes the file and frees the workbook, so the path is of use only after
        // this.
        EXPECT_EQ(workbook_close(workbook), LXW_NO_ERROR);
        return path;
    }

    std::filesystem::path m_dir;
};

TEST_F(ReadingStopTest, AReadingCanBeFollowedAndStoppedAndThenReadAgainWhole) {
    const std::filesystem::path path = MakeWorkbook([](lxw_workbook* workbook) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "名单");
        for (lxw_row_t r = 0; r < 60'000; ++r)
            worksheet_write_string(sheet, r, 0, ("员工" + std::to_string(r)).c_str(), nullptr);
    });
    Rows plain;
    {
        XlsxReader unfollowed;
        ListTable table;
        ASSERT_TRUE(unfollowed.Open(path) && unfollowed.ReadSheet(0, table)) << unfollowed.Error();
        plain = RowsOf(table);
    }

    XlsxReader reader;
    ASSERT_TRUE(reader.Open(path));
    // Stopped at its first report, while the shared strings are still being read.
    size_t reports = 0;
    ListTable table;
    // The first call raises reports from 0 to 1, and 1 < 1 is false, so the very first answer is
    // already a stop.
    EXPECT_FALSE(reader.ReadSheet(0, table, [&reports](uint64_t, uint64_t) { return ++reports < 1; }));
    EXPECT_TRUE(reader.Stopped());
    EXPECT_EQ(reader.Error(), kReadingStopped);
    EXPECT_EQ(reports, 1u);
    EXPECT_EQ(table.RowCount(), 0u);
    // Read again, followed to the end: the same rows as a reading nobody followed.
    uint64_t lastDone = 0;
    uint64_t total = 0;
    ASSERT_TRUE(reader.ReadSheet(0, table, [&](uint64_t done, uint64_t all) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        total = all;
        return true;
    })) << reader.Error();
    // The same reader is used without opening the file again, so a new reading has to clear the
    // stopped state.
    EXPECT_FALSE(reader.Stopped());
    EXPECT_EQ(RowsOf(table), plain);
    EXPECT_GT(total, 0u);
    EXPECT_LE(lastDone, total);

    // A text list: stopped while its bytes come in, nothing is kept.
    std::string text;
    for (int i = 0; i < 400'000; ++i) text += "甲" + std::to_string(i) + "\n";
    ASSERT_TRUE(WriteFileAtomic(m_dir / u8"名单.txt", text));
    ListFile file;
    EXPECT_FALSE(file.Open(m_dir / u8"名单.txt", [](uint64_t, uint64_t) { return false; }));
    EXPECT_TRUE(file.Stopped());
    EXPECT_EQ(file.Error(), kReadingStopped);
    ASSERT_TRUE(file.Open(m_dir / u8"名单.txt", [](uint64_t, uint64_t) { return true; })) << file.Error();
    EXPECT_EQ(file.EncodingName(), "UTF-8");
    // This time Open has succeeded and only Read is stopped; the Read after it works on the file
    // that is still open.
    EXPECT_FALSE(file.Read(0, table, [](uint64_t, uint64_t) { return false; }));
    EXPECT_TRUE(file.Stopped());
    ASSERT_TRUE(file.Read(0, table));
    EXPECT_EQ(table.RowCount(), 400'000u);
    EXPECT_EQ(table.Cell(399'999, 0), "甲399999");
}

}  // namespace
}  // namespace korvani
