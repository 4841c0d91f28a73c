/*
 * Exports results logs to .xlsx workbooks in a temporary folder and checks them by reading them
 * back. The fixture seeds the folder with an audit record of one draw, and a test that wants split
 * columns writes the column file there before exporting, since the export picks both up from the
 * folder. Log lines are given in UTF-8, encoded to GBK on the way in, and come back as rows of
 * cells through the workbook reader. Where the cell's text is not proof enough, the raw XML is
 * taken straight from the zip. Refused exports are checked by their message and by what is left in
 * the folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/SpreadsheetCommands.h"
#include "draw/ListColumns.h"
#include "draw/Sha256.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"
#include "platform/XlsxReader.h"
#include "platform/XlsxWriter.h"

namespace korvani {
namespace {

// The spreadsheet serial of a local "YYYY-MM-DD HH:MM:SS": days since 1899-12-30 and the day's
// fraction.
double Serial(int y, unsigned m, unsigned d, int hour, int minute, int second) {
    using namespace std::chrono;
    // Both dates are calendar days without a time zone, so their difference is a whole number.
    // 2026-12-16 14:03:05 gives 46372 days plus 50585 / 86400, about 46372.58547.
    const sys_days date = year{y} / month{m} / std::chrono::day{d};
    const sys_days epoch = year{1899} / December / 30;
    return static_cast<double>((date - epoch).count()) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

// One part of the workbook, as stored in its zip.
std::string WorkbookPart(const std::filesystem::path& file, const char* name) {
    // An archive or part that cannot be opened gives an empty string, so a caller's search for a
    // tag ends in npos and fails its expectation there.
    int error = 0;
    zip_t* archive = zip_open(PathText(file).c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) return {};
    std::string bytes;
    if (zip_file_t* part = zip_fopen(archive, name, 0)) {
        char buffer[4096];
        zip_int64_t n = 0;
        while ((n = zip_fread(part, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
        // The part is closed before the archive it was opened from.
        zip_fclose(part);
    }
    zip_close(archive);
    return bytes;
}

class ExcelExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name make the folder its own, so tests running side by
        // side do not write over each other's out.xlsx.
        m_dir = std::filesystem::temp_directory_path() /
                ("korvani_xlsx_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reached TearDown, and process ids come round again;
        // leftovers are cleared so that a test starts from the audit record alone.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        // The record of one draw of two winners at 14:03:05.
        ASSERT_TRUE(WriteFileAtomic(
            m_dir / u8"抽奖审计记录.jsonl",
            "{\"type\":\"draw\",\"time\":\"2026-12-16T14:03:05.123+08:00\",\"winners\":[{\"text\":\"20230082 "
            "江平 行政部\"},{\"text\":\"20230107 李江 研发部\"}]}\n"));
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    static std::string Log(std::initializer_list<std::string_view> lines) {
        std::string log;
        // Each line gets its own CRLF, the last one too, so the log ends as a file does that is
        // appended to line by line.
        for (std::string_view line : lines) log += Gbk(line) + "\r\n";
        return log;
    }

    // Exports the results log (UTF-8 lines) and reads the sheet back as rows of cells.
    std::vector<std::vector<std::string>> Export(std::initializer_list<std::string_view> lines) {
        std::string error;
        // EXPECT and not ASSERT: ASSERT returns without a value, which a function that returns
        // rows cannot do.
        EXPECT_TRUE(ExportResultsWorkbook(m_dir, Log(lines), m_dir / "out.xlsx", &error)) << error;
        return Sheet(0);
    }

    std::vector<std::vector<std::string>> Sheet(size_t index) {
        XlsxReader reader;
        ListTable table;
        EXPECT_TRUE(reader.Open(m_dir / "out.xlsx")) << reader.Error();
        EXPECT_TRUE(reader.ReadSheet(index, table)) << reader.Error();
        std::vector<std::vector<std::string>> rows;
        for (size_t r = 0; r < table.RowCount(); ++r) {
            std::vector<std::string> row;
            // The cell is copied into a string of its own, so the rows outlive the reader and the
            // table, which end with this call.
            for (uint32_t c = 0; c < table.ColumnCount(); ++c) row.emplace_back(table.Cell(r, c));
            rows.push_back(std::move(row));
        }
        return rows;
    }

    void ImportedColumns() {
        // The first member is the joiner. A space matches the log entries used here, so "20230082
        // 江平 行政部" splits into exactly the three named columns. A failed ASSERT leaves this helper
        // but not the test that called it.
        ASSERT_TRUE(WriteListColumns(m_dir, {" ", {Gbk("工号"), Gbk("姓名"), Gbk("部门")}}));
    }

    std::filesystem::path m_dir;
};

using Rows = std::vector<std::vector<std::string>>;

TEST_F(ExcelExportTest, AnImportedListsColumnsStandInPlaceOfTheJoinedEntry) {
    ImportedColumns();
    const Rows rows = Export({"20230082 江平 行政部  ------  一等奖", "20230107 李江 研发部  ------  一等奖",
                              "（20230082 江平 行政部---放弃领奖）"});
    // A header, two winners and the forfeit: the forfeit gets a row of its own besides the remark
    // on the winner's row.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"序号", "奖项", "工号", "姓名", "部门", "时间", "备注"}));
    EXPECT_EQ(rows[1][0], "1");
    EXPECT_EQ(rows[1][1], "一等奖");
    // The range is half open: cells 2, 3 and 4, which are 工号, 姓名 and 部门.
    EXPECT_EQ((std::vector<std::string>(rows[1].begin() + 2, rows[1].begin() + 5)),
              (std::vector<std::string>{"20230082", "江平", "行政部"}));
    EXPECT_EQ(rows[2][3], "李江");
    // The forfeit marks the winner it names, not the other one, and carries that winner's tier.
    EXPECT_EQ(rows[1][6], "已放弃领奖");
    EXPECT_EQ(rows[2][6], "");
    EXPECT_EQ(rows[3][1], "一等奖");
    EXPECT_EQ(rows[3][3], "江平");
    EXPECT_EQ(rows[3][6], "放弃领奖");
}

TEST_F(ExcelExportTest, RowsThatDoNotSplitKeepTheJoinedEntryBesideTheColumns) {
    ImportedColumns();
    // 赵六 was added to the list by hand; a forfeit was typed as a name only.
    const Rows rows =
        Export({"20230082 江平 行政部  ------  一等奖", "赵六  ------  一等奖", "（江平---放弃领奖）"});
    ASSERT_EQ(rows.size(), 4u);
    // One entry that does not split is enough to bring 中奖人 back for the whole sheet. It stands
    // before the imported columns and moves them on by one, so 姓名 is cell 4 here and not 3.
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"序号", "奖项", "中奖人", "工号", "姓名", "部门", "时间", "备注"}));
    EXPECT_EQ(rows[1][2], "20230082 江平 行政部");
    EXPECT_EQ(rows[1][4], "江平");
    EXPECT_EQ(rows[2][2], "赵六");
    EXPECT_EQ(rows[2][3], "");
    EXPECT_EQ(rows[2][4], "");
    EXPECT_EQ(rows[2][5], "");
    // The forfeit's single word is not matched to a column, although it equals a 姓名 above: it
    // stays in the joined cell and the split cells are empty.
    EXPECT_EQ(rows[3][2], "江平");
    EXPECT_EQ(rows[3][4], "");
}

TEST_F(ExcelExportTest, WithoutUsableColumnsTheWrittenLayoutStays) {
    const std::vector<std::string> written{"序号", "奖项", "中奖人", "时间", "备注"};
    // No columns kept; a damaged file; columns no entry splits into (a list replaced by hand).
    EXPECT_EQ(Export({"20230082 江平 行政部  ------  一等奖"})[0], written);
    // The file announces three columns but names none, which must count as having no columns at
    // all.
    ASSERT_TRUE(WriteFileAtomic(ListColumnsPath(m_dir), Gbk("[名单列]\r\n列数=3\r\n")));
    EXPECT_EQ(Export({"20230082 江平 行政部  ------  一等奖"})[0], written);
    // The joiner "-" does not occur in the entry, so it cannot be cut into the two names A and B.
    ASSERT_TRUE(WriteListColumns(m_dir, {"-", {"A", "B"}}));
    const Rows rows = Export({"20230082 江平 行政部  ------  一等奖"});
    EXPECT_EQ(rows[0], written);
    EXPECT_EQ(rows[1][2], "20230082 江平 行政部");
}

TEST_F(ExcelExportTest, TheTimeIsADateTimeValueShownAsSuch) {
    ImportedColumns();
    const Rows rows =
        Export({"20230082 江平 行政部  ------  一等奖", "20230107 李江 研发部  ------  一等奖"});
    ASSERT_EQ(rows.size(), 3u);
    // The reader shows the cell as a spreadsheet shows it: the date-time value through its format.
    for (size_t r = 1; r < 3; ++r) EXPECT_EQ(rows[r][5], "2026-12-16 14:03:05");
    // A number, not the text of one: the cell carries a value and a style whose number format shows
    // a date and a time.
    const std::string sheet = WorkbookPart(m_dir / "out.xlsx", "xl/worksheets/sheet1.xml");
    // F is the sixth column, cell 5 of the rows above, and row 2 is the first winner under the
    // header. The closing quote keeps F20 and the like from matching.
    const size_t cell = sheet.find("<c r=\"F2\"");
    ASSERT_NE(cell, std::string::npos) << sheet;
    // The opening tag up to its ">", so the two searches below see this cell's attributes and not
    // a neighbour's.
    const std::string tag = sheet.substr(cell, sheet.find('>', cell) - cell);
    EXPECT_NE(tag.find(" s=\""), std::string::npos) << tag;
    // In a worksheet's XML a cell without a t attribute is a number; text cells name their type
    // there.
    EXPECT_EQ(tag.find(" t=\""), std::string::npos) << tag;
    const size_t value = sheet.find("<v>", cell);
    ASSERT_NE(value, std::string::npos);
    // The 3 skips "<v>" itself. The tolerance of 1e-6 day is about 0.09 seconds: a second off
    // (1.2e-5) fails, and so would the record's 0.123 seconds (1.4e-6), so the value must hold
    // whole seconds.
    EXPECT_NEAR(std::stod(sheet.substr(value + 3, sheet.find("</v>", value) - value - 3)),
                Serial(2026, 12, 16, 14, 3, 5), 1e-6);
    EXPECT_NE(WorkbookPart(m_dir / "out.xlsx", "xl/styles.xml").find("formatCode=\"yyyy-mm-dd hh:mm:ss\""),
              std::string::npos);
}

std::vector<std::string> SheetNames(const std::filesystem::path& file) {
    XlsxReader reader;
    EXPECT_TRUE(reader.Open(file)) << reader.Error();
    return reader.SheetNames();
}

TEST_F(ExcelExportTest, AnEntryTooLongForACellIsRefusedNamingItsRow) {
    ASSERT_TRUE(WriteFileAtomic(m_dir / "out.xlsx", "an earlier export"));
    const std::string huge(40'000, 'x');
    std::string error;
    // The header is row 1 and 张三 row 2, so the long entry is reported in row 3. It is plain ASCII,
    // so its 40000 bytes in the GBK log are also 40000 characters.
    EXPECT_EQ(ExportResultsWorkbook(m_dir, Log({"张三  ------  一等奖", huge + "  ------  一等奖"}),
                                    m_dir / "out.xlsx", &error),
              std::nullopt);
    EXPECT_EQ(
        error,
        "工作表“中奖结果”第3行“中奖人”一栏有40000个字符，超过Excel一个单元格最多能放的32767个字符，没有导"
        "出。");
    // Nothing is written: the earlier file stays, and no temporary is left beside it.
    EXPECT_EQ(ReadWholeFile(m_dir / "out.xlsx"), "an earlier export");
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        EXPECT_EQ(PathText(entry.path().filename()).find(".~"), std::string::npos) << entry.path();

    // Exactly a cell's worth is written whole.
    const std::string full(32'767, 'y');
    // The limit is inclusive: 32767 characters pass, and the call returns the number of winners in
    // place of nullopt.
    ASSERT_EQ(ExportResultsWorkbook(m_dir, Log({full + "  ------  一等奖"}), m_dir / "out.xlsx", &error),
              std::optional<size_t>(1))
        << error;
    EXPECT_EQ(Sheet(0)[1][2], full);
}

TEST_F(ExcelExportTest, RowsPastASheetGoOnToTheNextSheetAndAllAreCounted) {
    std::string error;
    const std::optional<size_t> winners =
        ExportResultsWorkbook(m_dir,
                              Log({"甲  ------  一等奖", "乙  ------  一等奖", "（甲---放弃领奖）",
                                   "丙  ------  二等奖", "丁  ------  二等奖", "戊  ------  二等奖"}),
                              m_dir / "out.xlsx", &error, 2);
    // The last argument, 2, limits the rows below each header, so six log lines fill three sheets.
    // The forfeit takes up a row but is no winner, which makes the count 5.
    ASSERT_EQ(winners, std::optional<size_t>(5)) << error;
    EXPECT_EQ(SheetNames(m_dir / "out.xlsx"),
              (std::vector<std::string>{"中奖结果", "结果2", "结果3", "审计校验码"}));
    const std::vector<std::string> header{"序号", "奖项", "中奖人", "时间", "备注"};
    // Numbers run on from sheet to sheet. The forfeit of 甲 opens the second sheet with an empty
    // number, and 丙 after it is still 3.
    const std::vector<std::vector<std::string>> expected[] = {
        {{"1", "一等奖", "甲"}, {"2", "一等奖", "乙"}},
        {{"", "一等奖", "甲"}, {"3", "二等奖", "丙"}},
        {{"4", "二等奖", "丁"}, {"5", "二等奖", "戊"}},
    };
    for (size_t s = 0; s < 3; ++s) {
        const Rows rows = Sheet(s);
        ASSERT_EQ(rows.size(), 3u) << s;
        EXPECT_EQ(rows[0], header) << s;
        // r + 1 steps over the header; just the first three cells are compared, without time and
        // remark.
        for (size_t r = 0; r < 2; ++r)
            EXPECT_EQ((std::vector<std::string>(rows[r + 1].begin(), rows[r + 1].begin() + 3)),
                      expected[s][r])
                << s << "/" << r;
    }
}

TEST_F(ExcelExportTest, TheAuditRecordsCheckCodeIsOnASheetOfItsOwn) {
    const std::string record = ReadWholeFile(m_dir / u8"抽奖审计记录.jsonl").value_or("");
    // An empty record must stop the test here, because size() - 1 below would wrap round.
    ASSERT_FALSE(record.empty());
    // The newest line's hash, as the next line would chain to it.
    const std::string head = Sha256Hex(std::string_view(record).substr(0, record.size() - 1));
    const Rows winners = Export({"20230082 江平 行政部  ------  一等奖"});
    EXPECT_EQ(winners.size(), 2u);
    EXPECT_EQ(SheetNames(m_dir / "out.xlsx"), (std::vector<std::string>{"中奖结果", "审计校验码"}));
    const Rows code = Sheet(1);
    ASSERT_EQ(code.size(), 1u);
    ASSERT_EQ(code[0].size(), 1u);
    // The code is the first 12 hex digits of the hash in groups of four. The hash covers the line
    // without its newline, which is why the last byte was cut off above.
    EXPECT_EQ(code[0][0],
              "审计校验码：" + head.substr(0, 4) + " " + head.substr(4, 4) + " " + head.substr(8, 4));
    // Read, never written.
    EXPECT_EQ(ReadWholeFile(m_dir / u8"抽奖审计记录.jsonl"), record);

    // Without a record there is no code to give.
    std::filesystem::remove(m_dir / u8"抽奖审计记录.jsonl");
    // The rows are not needed: the call is made to write out.xlsx anew, replacing the workbook
    // that had the code sheet.
    Export({"20230082 江平 行政部  ------  一等奖"});
    EXPECT_EQ(SheetNames(m_dir / "out.xlsx"), (std::vector<std::string>{"中奖结果"}));
    EXPECT_FALSE(std::filesystem::exists(m_dir / u8"抽奖审计记录.jsonl"));
}

TEST_F(ExcelExportTest, AWorkbookTheLibraryRefusesIsReportedAndNotKept) {
    // A sheet name a spreadsheet cannot have: the library refuses the sheet.
    SheetContent bad;
    bad.name = "结果[1]";
    bad.header = {"序号"};
    bad.rows = {{"1"}};
    std::string error;
    // The writer is called directly, because the export takes no sheet name from its caller.
    EXPECT_EQ(WriteXlsx(m_dir / "bad.xlsx", {bad}, &error), std::nullopt);
    EXPECT_EQ(error, "无法在文件里建立工作表“结果[1]”，没有导出。");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "bad.xlsx"));
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        EXPECT_EQ(PathText(entry.path().filename()).find(".~"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace korvani
