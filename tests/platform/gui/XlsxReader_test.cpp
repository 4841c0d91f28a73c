/*
 * Feeds workbooks and text lists to XlsxReader and ListFile and compares the cells, marks and
 * error texts that come back, then reads back the workbook that ExportResultsWorkbook writes.
 * Files are made in a temporary folder: as zip parts written by hand where the XML itself matters,
 * or by libxlsxwriter. Many checks go through Read, which opens a new reader and returns its error
 * text, and RowsOf, which cuts a table down to plain rows. Expected rows are therefore written
 * without trailing empty cells. The unzipping limit is shared by all readers, so TearDown resets
 * it.
 */
#include "platform/XlsxReader.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/SpreadsheetCommands.h"
#include "draw/ListImport.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"
#include "platform/ListFile.h"

namespace korvani {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using Parts = std::vector<std::pair<std::string, std::string>>;

// Keeps at most the first 8 columns and drops empty cells from the end of each row, so expected
// rows can be written short. A row of "a", "", "" becomes {"a"} and a blank row becomes {}, while
// an empty cell before a filled one stays. A value beyond column H does not show up here and has
// to be checked through the table itself.
Rows RowsOf(const ListTable& table) {
    Rows rows;
    for (size_t r = 0; r < table.RowCount(); ++r) {
        std::vector<std::string> row;
        for (uint32_t c = 0; c < std::min<uint32_t>(table.ColumnCount(), 8); ++c)
            row.emplace_back(table.Cell(r, c));
        while (!row.empty() && row.back().empty()) row.pop_back();
        rows.push_back(row);
    }
    return rows;
}

// The strings below are built from this one while the program starts, so it has to stay above
// them: within a file, such constants are set up in the order they are written.
const std::string kMain = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
const std::string kWorkbook =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook " + kMain +
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
    "<sheet name=\"名单\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
// The Id matches the r:id of the sheet in kWorkbook. The target is relative to the folder of the
// workbook part, so it leads to xl/worksheets/sheet1.xml.
const std::string kRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/></Relationships>";

std::string Sheet(const std::string& rows) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + kMain + "><sheetData>" + rows +
           "</sheetData></worksheet>";
}

// Tests change these parts by position, so the order is fixed: 0 is the workbook, 1 its
// relationships and 2 the sheet. Parts added later go behind them.
Parts WorkbookParts(const std::string& sheetRows, const std::string& shared = "") {
    Parts parts = {{"xl/workbook.xml", kWorkbook},
                   {"xl/_rels/workbook.xml.rels", kRels},
                   {"xl/worksheets/sheet1.xml", Sheet(sheetRows)}};
    // Without shared strings the part is left out altogether rather than written empty, which is
    // what the case of a missing table relies on.
    if (!shared.empty()) parts.push_back({"xl/sharedStrings.xml", shared});
    return parts;
}

class XlsxTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("korvani_xlsx_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder name holds the process id and the test name, so tests running side by side do
        // not meet; a folder left under the same name by an earlier run is cleared first.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        // The limit is static and outlives the reader, and TearDown also runs after a failed test,
        // so a lowered limit does not reach the tests that follow in the same process.
        XlsxReader::SetUnzippedLimitForTesting(0);
        std::filesystem::remove_all(m_dir);
    }

    // A zip made by hand, for the cases no spreadsheet program writes.
    std::filesystem::path MakeZip(const std::string& name, const Parts& parts) {
        const std::filesystem::path path = m_dir / PathFromText(name);
        int error = 0;
        // ZIP_TRUNCATE drops whatever an existing file holds, which matters where a loop makes the
        // same file name again for each case.
        zip_t* archive = zip_open(PathText(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr);
        for (const auto& [entry, bytes] : parts) {
            // The last argument 0 leaves the bytes with the caller: libzip neither copies nor
            // frees them. They are read only in zip_close, so parts has to live until then.
            zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
            EXPECT_GE(zip_file_add(archive, entry.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
        }
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }

    // A workbook written by libxlsxwriter itself, as spreadsheet programs write them.
    std::filesystem::path MakeWorkbook(const std::function<void(lxw_workbook*)>& fill) {
        const std::filesystem::path path = m_dir / "made.xlsx";
        lxw_workbook* workbook = workbook_new(PathText(path).c_str());
        fill(workbook);
        EXPECT_EQ(workbook_close(workbook), LXW_NO_ERROR);
        return path;
    }

    // Returns an empty string on success and the reader's error otherwise, so one comparison
    // checks both. The rows are left as they were when reading fails, and may be null when only
    // the error matters. Each call uses a new reader, so nothing carries over from an earlier
    // file.
    std::string Read(const std::filesystem::path& path, size_t sheet, Rows* rows) {
        XlsxReader reader;
        ListTable table;
        if (!reader.Open(path) || !reader.ReadSheet(sheet, table)) return reader.Error();
        if (rows != nullptr) *rows = RowsOf(table);
        return "";
    }

    std::filesystem::path m_dir;
};

TEST_F(XlsxTest, ReadsWhatASpreadsheetProgramWrites) {
    const std::filesystem::path path = MakeWorkbook([](lxw_workbook* workbook) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "名单");
        worksheet_write_string(sheet, 0, 0, "工号", nullptr);
        worksheet_write_string(sheet, 0, 1, "姓名", nullptr);
        worksheet_write_string(sheet, 0, 2, "部门", nullptr);
        worksheet_write_number(sheet, 1, 0, 1001, nullptr);
        worksheet_write_string(sheet, 1, 1, "张三", nullptr);
        worksheet_write_string(sheet, 1, 2, "销售部", nullptr);
        worksheet_write_number(sheet, 2, 0, 1.5, nullptr);
        // A formula is stored together with its last result, here 3, and the reader takes that
        // result; it is not asked to calculate.
        worksheet_write_formula_num(sheet, 2, 1, "=1+2", nullptr, 3);
        worksheet_write_formula_str(sheet, 2, 2, "=\"A\"&\"B\"", nullptr, "AB");
        // An identity number has 18 digits, more than a double holds exactly, so it is written as
        // text. The 14 digits of the next cell fit, and have to come back without an exponent.
        worksheet_write_string(sheet, 3, 0, "110101199001011234", nullptr);
        worksheet_write_number(sheet, 3, 1, 12345678901234, nullptr);
        worksheet_write_boolean(sheet, 3, 2, 1, nullptr);
        // As a double the sum is 0.30000000000000004, yet the cell has to read as 0.3.
        worksheet_write_number(sheet, 4, 0, 0.1 + 0.2, nullptr);
        worksheet_write_number(sheet, 4, 1, -42, nullptr);
        // Row index 5 is skipped and this row starts at its fourth column, so the gap must come
        // back as one blank row and three empty cells.
        worksheet_write_string(sheet, 6, 3, "隔行", nullptr);
        lxw_worksheet* second = workbook_add_worksheet(workbook, "第二页");
        worksheet_write_string(second, 0, 0, "S2", nullptr);
    });
    XlsxReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    EXPECT_EQ(reader.SheetNames(), (std::vector<std::string>{"名单", "第二页"}));
    Rows rows;
    ASSERT_EQ(Read(path, 0, &rows), "");
    EXPECT_EQ(rows, (Rows{{"工号", "姓名", "部门"},
                          {"1001", "张三", "销售部"},
                          {"1.5", "3", "AB"},
                          {"110101199001011234", "12345678901234", "TRUE"},
                          {"0.3", "-42"},
                          {},
                          {"", "", "", "隔行"}}));
    ASSERT_EQ(Read(path, 1, &rows), "");
    EXPECT_EQ(rows, (Rows{{"S2"}}));
    // Sheets are counted from 0 in the call and from 1 in the message, so index 2 is reported as
    // the third sheet.
    EXPECT_EQ(Read(path, 2, nullptr), "没有第3个工作表（共2个）。");
}

TEST_F(XlsxTest, ReadsInlineAndRichStringsAndCellsWithoutReferences) {
    // String 1 is made of two runs, which are joined with the leading space kept, while the
    // phonetic text in rPh is left out. String 2 checks that XML escapes are resolved.
    const std::string shared =
        "<sst " + kMain +
        "><si><t>普通</t></si><si><r><t>富</t></r><r><t xml:space=\"preserve\"> 文本</t></r>"
        "<rPh sb=\"0\" eb=\"1\"><t>フ</t></rPh></si><si><t>&lt;a&amp;b&gt;</t></si></sst>";
    // A cell without a reference follows the one before it, so the third cell lands in C1, and a
    // row without a number follows row 1 as row 2. Jumping to row 5 leaves rows 3 and 4 blank. D5
    // has a formula but no stored result and reads as empty.
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c "
        "t=\"s\"><v>2</v></c></row>"
        "<row><c t=\"inlineStr\"><is><t>内联</t></is></c><c r=\"C2\" t=\"e\"><v>#N/A</v></c></row>"
        "<row r=\"5\"><c r=\"B5\"><v>7.0</v></c><c r=\"C5\" t=\"str\"><f>A1</f><v>缓存</v></c>"
        "<c r=\"D5\"><f>A1</f></c></row>";
    Rows read;
    ASSERT_EQ(Read(MakeZip("rich.xlsx", WorkbookParts(rows, shared)), 0, &read), "");
    // An error value reads as an empty cell.
    EXPECT_EQ(read, (Rows{{"普通", "富 文本", "<a&b>"}, {"内联"}, {}, {}, {"", "7", "缓存"}}));
}

TEST_F(XlsxTest, BigSheetsAndLongCells) {
    // This is the longest text a cell may hold, so it has to pass; one character more is refused
    // in WhatASheetBuildsIsBounded.
    const std::string longText(32767, 'x');
    const std::string rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + longText +
                             "</t></is></c></row><row r=\"1048576\"><c r=\"XFD1048576\"><v>9</v></c></row>";
    XlsxReader reader;
    ASSERT_TRUE(reader.Open(MakeZip("big.xlsx", WorkbookParts(rows)))) << reader.Error();
    ListTable table;
    ASSERT_TRUE(reader.ReadSheet(0, table)) << reader.Error();
    EXPECT_EQ(table.RowCount(), 1048576u);
    EXPECT_EQ(table.Cell(0, 0), longText);
    // XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last column, which is index 16383. RowsOf would
    // cut this cell off, so the table is asked directly.
    EXPECT_EQ(table.Cell(1048575, 16383), "9");
}

TEST_F(XlsxTest, BadWorkbooksAreRefusedWithAReason) {
    const std::string notWorkbook =
        "这不是一个有效的Excel工作簿（."
        "xlsx）：文件不是zip格式，或者已经损坏、不完整。设置了打开密码的文件请先在Excel里取消密码。";
    const std::string dtd = "文件里含有DTD或实体声明，正常的Excel文件不会有这些内容，为安全起见拒绝读取。";
    const std::filesystem::path good =
        MakeZip("good.xlsx", WorkbookParts("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
    // The index of a zip stands at its end, so a file cut to half its bytes can no longer be
    // opened as an archive.
    const std::string goodBytes = ReadWholeFile(good).value();
    const auto file = [this](const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(WriteFileAtomic(m_dir / PathFromText(name), bytes));
        return m_dir / PathFromText(name);
    };
    // Fully expanded, b is only 6 * 10 = 60 letters, so the refusal comes from the declaration
    // itself and not from the size of the text.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
        "<sst " +
        kMain + "><si><t>&b;</t></si></sst>";
    // The files are all made while this table is built, so each case needs a file name of its own.
    // The limits are tested one step past the end: row 1048577 after 1048576, column XFE after
    // XFD, and a cell without a reference that follows XFD. An empty error means that only the
    // start of the message is compared.
    const struct {
        const char* name;
        std::filesystem::path path;
        std::string error;
    } cases[] = {
        {"not a zip", file("text.xlsx", "工号,姓名\n1001,张三\n"), notWorkbook},
        {"empty file", file("empty.xlsx", ""), notWorkbook},
        {"truncated", file("cut.xlsx", goodBytes.substr(0, goodBytes.size() / 2)), notWorkbook},
        {"a zip that is no workbook", MakeZip("other.xlsx", {{"readme.txt", "hello"}}), notWorkbook},
        {"entities in the shared strings",
         MakeZip("laughs.xlsx", WorkbookParts("<row><c t=\"s\"><v>0</v></c></row>", laughs)), dtd},
        {"a DTD in the sheet",
         MakeZip(
             "dtd.xlsx",
             {{"xl/workbook.xml", kWorkbook},
              {"xl/_rels/workbook.xml.rels", kRels},
              {"xl/worksheets/sheet1.xml",
               "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><worksheet " +
                   kMain + "><sheetData><row><c t=\"str\"><v>&x;</v></c></row></sheetData></worksheet>"}}),
         dtd},
        {"no shared strings for a shared-string cell",
         MakeZip("noshared.xlsx", WorkbookParts("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")),
         "Excel文件缺少共享字符串表（sharedStrings.xml），无法读出文字。"},
        {"no sheet part",
         MakeZip("nosheet.xlsx", {{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRels}}),
         "Excel文件里缺少工作表xl/worksheets/sheet1.xml，文件不完整或已经损坏。"},
        {"a row past the last one",
         MakeZip("rows.xlsx", WorkbookParts("<row r=\"1048577\"><c><v>1</v></c></row>")),
         "工作表的行号1048577不正确（行号必须递增，且不超过1048576）。"},
        {"rows going back", MakeZip("back.xlsx", WorkbookParts("<row r=\"3\"></row><row r=\"2\"></row>")),
         "工作表的行号2不正确（行号必须递增，且不超过1048576）。"},
        {"a cell past the last column",
         MakeZip("cols.xlsx", WorkbookParts("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")),
         "工作表第1行：单元格XFE1超出了表格的最后一列（XFD列，第16384列），文件已经损坏。"},
        {"a cell past the last column without a reference",
         MakeZip("many.xlsx", WorkbookParts("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>")),
         "工作表第1行：单元格超出了表格的最后一列（XFD列，第16384列），文件已经损坏。"},
        {"broken XML", MakeZip("xml.xlsx", WorkbookParts("<row><c><v>1</c></row>")), ""},
    };
    for (const auto& c : cases) {
        // Opening and reading are tried as one, so a case does not say which of the two refuses
        // the file.
        const std::string error = Read(c.path, 0, nullptr);
        if (c.error.empty()) {
            EXPECT_TRUE(error.starts_with("Excel工作表已经损坏：")) << c.name << ": " << error;
        } else {
            EXPECT_EQ(error, c.error) << c.name;
        }
    }
}

TEST_F(XlsxTest, UnzippingStopsAtTheLimit) {
    const std::string tooBig = "Excel文件解压后超过512MB，可能是恶意构造的压缩炸弹，拒绝读取。";
    // Two megabytes of rows compress to a few kilobytes; the limit is lowered to one megabyte.
    std::string many;
    while (many.size() < 2 * 1024 * 1024) many += "<row><c><v>0</v></c></row>";
    const std::filesystem::path bomb = MakeZip("bomb.xlsx", WorkbookParts(many));
    EXPECT_LT(std::filesystem::file_size(bomb), 64u * 1024);
    XlsxReader::SetUnzippedLimitForTesting(1024 * 1024);
    // The wording is fixed and names 512MB even while the limit is lowered.
    EXPECT_EQ(Read(bomb, 0, nullptr), tooBig);
    // The same file now fits, so it was the unzipped size that got it refused and not how strongly
    // it is compressed.
    XlsxReader::SetUnzippedLimitForTesting(4 * 1024 * 1024);
    Rows rows;
    EXPECT_EQ(Read(bomb, 0, &rows), "");
}

TEST_F(XlsxTest, ListFilesOfEveryKind) {
    const std::filesystem::path xls = m_dir / "old.xls";
    ASSERT_TRUE(WriteFileAtomic(xls, "\xD0\xCF\x11\xE0"));
    ListFile file;
    EXPECT_FALSE(file.Open(xls));
    EXPECT_EQ(file.Error(), "不支持旧的Excel格式（.xls）。请在Excel里另存为.xlsx或.csv后再导入。");
    EXPECT_FALSE(file.Open(m_dir / "missing.csv"));

    // The UTF-16 text contains zero bytes, so its length is given: 2 for the mark and 4 * 2 for
    // the characters, 10 in all. Its literal is split after the mark because the hex escape would
    // otherwise take in the letter A. One case has its extension in capitals, which must make no
    // difference.
    const struct {
        const char* name;
        std::string bytes;
        std::string encoding;
        Rows rows;
    } cases[] = {
        {"list.csv",
         "\xEF\xBB\xBF工号,姓名\r\n1001,\"张,三\"\r\n",
         "UTF-8（带BOM）",
         {{"工号", "姓名"}, {"1001", "张,三"}}},
        {"list.CSV", Gbk("1001,张三\r\n"), "GBK", {{"1001", "张三"}}},
        {"list.tsv", "1001\t张三\n", "UTF-8", {{"1001", "张三"}}},
        {"list.txt",
         std::string("\xFF\xFE"
                     "A\0,\0B\0\n\0",
                     10),
         "UTF-16 LE（带BOM）",
         {{"A,B"}}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteFileAtomic(m_dir / PathFromText(c.name), c.bytes));
        ListTable table;
        // One ListFile serves every case, after two failed openings as well, so Open has to
        // replace the text, the encoding and the error of the file before.
        ASSERT_TRUE(file.Open(m_dir / PathFromText(c.name))) << c.name << file.Error();
        ASSERT_TRUE(file.Read(0, table)) << c.name << file.Error();
        EXPECT_EQ(file.EncodingName(), c.encoding) << c.name;
        EXPECT_EQ(RowsOf(table), c.rows) << c.name;
    }
}

// The s attribute of a cell counts the xf entries from 0: s="1" leads to format 164 with its six
// zeros, s="3" to the Chinese date 165 and s="5" to the currency 166. Formats 14, 9 and 22 are
// built in, so they have no numFmt entry here.
const std::string kStyles =
    "<styleSheet " + kMain +
    "><numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"000000\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
    "<numFmt numFmtId=\"166\" formatCode=\"&quot;¥&quot;#,##0.00\"/></numFmts><cellXfs count=\"7\">"
    "<xf numFmtId=\"0\"/><xf numFmtId=\"164\" applyNumberFormat=\"1\"/><xf numFmtId=\"14\"/>"
    "<xf numFmtId=\"165\"/><xf numFmtId=\"9\"/><xf numFmtId=\"166\"/><xf numFmtId=\"22\"/></cellXfs>"
    "</styleSheet>";

TEST_F(XlsxTest, CellsReadAsTheSheetShowsThem) {
    // An escape of the form _xHHHH_ stands for one character. In the third string _x005F_ gives an
    // underscore, and the _x0041_ that results must not be decoded a second time.
    const std::string shared =
        "<sst " + kMain + "><si><t>张三</t></si><si><t>李_x56DB_</t></si><si><t>_x005F_x0041_</t></si></sst>";
    // A date is a count of days with the time as a fraction: 43525 is 1 March 2019, and the
    // .3958333333 in 42875.3958333333 is 9.5 hours, shown as 9:30. Spaces around a shared-string
    // index are accepted, and a missing index reads as an empty cell.
    const struct {
        const char* name;
        std::string cell;
        std::string shown;
    } cases[] = {
        {"leading zeros", "<c s=\"1\"><v>123</v></c>", "000123"},
        {"a built-in date", "<c s=\"2\"><v>43525</v></c>", "2019/3/1"},
        {"a Chinese date", "<c s=\"3\"><v>44027</v></c>", "2020年7月15日"},
        {"percent", "<c s=\"4\"><v>0.15</v></c>", "15%"},
        {"currency", "<c s=\"5\"><v>1234.5</v></c>", "¥1,234.50"},
        {"date and time", "<c s=\"6\"><v>42875.3958333333</v></c>", "2017/5/20 9:30"},
        {"General", "<c><v>0.30000000000000004</v></c>", "0.3"},
        {"an ISO date cell", "<c t=\"d\"><v>2019-03-01T00:00:00</v></c>", "2019-03-01"},
        {"an ISO date cell with a format", "<c t=\"d\" s=\"3\"><v>2019-03-01</v></c>", "2019年3月1日"},
        {"an error value", "<c t=\"e\"><v>#DIV/0!</v></c>", ""},
        {"a self-closing shared cell", "<c t=\"s\"/>", ""},
        {"an empty shared index", "<c t=\"s\"><v/></c>", ""},
        {"a padded shared index", "<c t=\"s\"><v> 0\n</v></c>", "张三"},
        {"an escaped character", "<c t=\"s\"><v>1</v></c>", "李四"},
        {"an escaped underscore", "<c t=\"s\"><v>2</v></c>", "_x0041_"},
        {"an escape in an inline string", "<c t=\"inlineStr\"><is><t>王_x4E94_</t></is></c>", "王五"},
    };
    for (const auto& c : cases) {
        Parts parts = WorkbookParts("<row r=\"1\">" + c.cell + "</row>", shared);
        parts.push_back({"xl/styles.xml", kStyles});
        XlsxReader reader;
        ListTable table;
        ASSERT_TRUE(reader.Open(MakeZip("cells.xlsx", parts))) << c.name;
        ASSERT_TRUE(reader.ReadSheet(0, table)) << c.name << ": " << reader.Error();
        EXPECT_EQ(table.Cell(0, 0), c.shown) << c.name;
        // Several cases show nothing, but only the error value may be counted, so the expected
        // count looks at the cell type as well.
        EXPECT_EQ(table.Notes().errorCells,
                  c.shown.empty() && c.cell.find("t=\"e\"") != std::string::npos ? 1u : 0u)
            << c.name;
    }
    // A shared-string index is a whole number and nothing else.
    EXPECT_EQ(
        Read(MakeZip("strict.xlsx", WorkbookParts("<row r=\"2\"><c t=\"s\"><v>1.0</v></c></row>", shared)), 0,
             nullptr),
        "工作表第2行：共享字符串编号1.0不存在。");
    // The 1904 date system.
    Parts parts = WorkbookParts("<row><c s=\"2\"><v>0</v></c></row>");
    // The 8 is the length of "<sheets>", which is put back behind the new element. Only the copy
    // in parts changes, not kWorkbook. With this setting day 0 is 1 January 1904.
    parts[0].second.replace(parts[0].second.find("<sheets>"), 8, "<workbookPr date1904=\"1\"/><sheets>");
    parts.push_back({"xl/styles.xml", kStyles});
    Rows rows;
    ASSERT_EQ(Read(MakeZip("1904.xlsx", parts), 0, &rows), "");
    EXPECT_EQ(rows, (Rows{{"1904/1/1"}}));
}

TEST_F(XlsxTest, FormatsWrittenByASpreadsheetProgramShowAsItShowsThem) {
    const std::filesystem::path path = MakeWorkbook([](lxw_workbook* workbook) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "员工");
        // The codes and values belong together by position, and the loop below runs over exactly
        // six, so a new pair also needs a higher bound.
        const char* codes[] = {"000000", "yyyy-mm-dd", "yyyy\"年\"m\"月\"d\"日\"",
                               "0%",     "¥#,##0.00",  "yyyy-mm-dd hh:mm"};
        const double values[] = {123, 43525, 44027, 0.15, 1234.5, 42875.3958333333};
        for (lxw_col_t c = 0; c < 6; ++c) {
            lxw_format* format = workbook_add_format(workbook);
            format_set_num_format(format, codes[c]);
            worksheet_write_number(sheet, 0, c, values[c], format);
        }
        lxw_format* date = workbook_add_format(workbook);
        // Built-in format 14 shows the date as 2019/3/1, without the zeros that the code
        // yyyy-mm-dd gives to the same day in the row above.
        format_set_num_format_index(date, 14);
        lxw_datetime when = {2019, 3, 1, 0, 0, 0};
        worksheet_write_datetime(sheet, 1, 0, &when, date);
        // The range covers A3:B4 but holds its text in A3 only, and the expected rows end there:
        // the empty rest of the range adds no row.
        worksheet_merge_range(sheet, 2, 0, 3, 1, "合并", nullptr);
    });
    Rows rows;
    ASSERT_EQ(Read(path, 0, &rows), "");
    EXPECT_EQ(rows, (Rows{{"000123", "2019-03-01", "2020年7月15日", "15%", "¥1,234.50", "2017-05-20 09:30"},
                          {"2019/3/1"},
                          {"合并"}}));
}

TEST_F(XlsxTest, HiddenRowsAreMarkedAndMergedValuesDropped) {
    const std::string rows =
        "<row r=\"1\"><c t=\"inlineStr\"><is><t>姓名</t></is></c></row>"
        "<row r=\"2\"><c t=\"inlineStr\"><is><t>在职甲</t></is></c></row>"
        "<row r=\"3\" hidden=\"1\"><c t=\"inlineStr\"><is><t>离职乙</t></is></c></row>"
        "<row r=\"4\" hidden=\"true\"><c t=\"inlineStr\"><is><t>隐藏丙</t></is></c></row>"
        "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t>合并</t></is></c>"
        "<c r=\"B5\" t=\"inlineStr\"><is><t>遮住</t></is></c></row>"
        "<row r=\"6\"><c r=\"B6\" t=\"inlineStr\"><is><t>也遮住</t></is></c>"
        "<c r=\"C6\" t=\"inlineStr\"><is><t>旁边</t></is></c></row>";
    Parts parts = WorkbookParts(rows);
    // The sheet part gets both elements behind its rows, where the format puts them, so a row is
    // met before it is known to be filtered or merged. The 12 is the length of "</worksheet>".
    parts[2].second.replace(parts[2].second.find("</worksheet>"), 12,
                            "<autoFilter ref=\"A1:A3\"/><mergeCells count=\"1\"><mergeCell ref=\"A5:B6\"/>"
                            "</mergeCells></worksheet>");
    XlsxReader reader;
    ListTable table;
    ASSERT_TRUE(reader.Open(MakeZip("hidden.xlsx", parts)));
    ASSERT_TRUE(reader.ReadSheet(0, table)) << reader.Error();
    EXPECT_EQ(table.MarkOf(1), RowMark::Shown);
    // Rows 3 and 4 are both hidden, once as "1" and once as "true". Row 3 lies inside the filter
    // range A1:A3 and counts as filtered; row 4 lies outside and counts as hidden.
    EXPECT_EQ(table.MarkOf(2), RowMark::Filtered);
    EXPECT_EQ(table.MarkOf(3), RowMark::Hidden);
    EXPECT_EQ(table.FilteredRowCount(), 1u);
    EXPECT_EQ(table.HiddenRowCount(), 1u);
    EXPECT_EQ(table.Cell(4, 0), "合并");
    EXPECT_EQ(table.Cell(4, 1), "");
    EXPECT_EQ(table.Cell(5, 1), "");
    EXPECT_EQ(table.Cell(5, 2), "旁边");
    // Of the merged range A5:B6 only A5 keeps its value. B5 and B6 are dropped and counted, which
    // leaves column B unused, while C6 lies outside the range and stays.
    EXPECT_EQ(table.Notes().mergedValues, 2u);
    EXPECT_FALSE(table.ColumnUsed(1));
    EXPECT_TRUE(table.ColumnUsed(2));

    ImportChoice choice{{0}, " ", true, false};
    ImportedList list = BuildImportedList(table, choice);
    // The two entries are 在职甲 and 合并. The first row is not taken as an entry, rows 3 and 4 are
    // left out, and row 6 has nothing in the chosen column A.
    EXPECT_EQ(list.entryCount, 2u);
    EXPECT_EQ(list.filteredLeftOut, 1u);
    EXPECT_EQ(list.hiddenLeftOut, 1u);
    EXPECT_EQ(ReadingNotes(table, list),
              (std::vector<std::string>{"未导入隐藏的行 1 行", "未导入被筛选隐藏的行 1 行",
                                        "合并单元格里被遮住的值 2 个未读取"}));
    choice.includeHidden = true;
    list = BuildImportedList(table, choice);
    // Including hidden rows brings back the filtered one as well: 2 + 1 + 1 = 4.
    EXPECT_EQ(list.entryCount, 4u);
    EXPECT_EQ(list.hiddenLeftOut + list.filteredLeftOut, 0u);
}

TEST_F(XlsxTest, PackagesAreOpenedThroughTheirRelationships) {
    // The target starts with a slash, so it counts from the root of the package, and the workbook
    // need not be in the folder xl.
    const std::string packageRels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"r1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"/Book/Main.xml\"/></Relationships>";
    // The hidden sheet comes first but uses rId2, so sheet 0 must read as 2 and sheet 1 as 1: the
    // order of the sheets counts, not that of the ids.
    const std::string workbook =
        "<workbook " + kMain +
        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"隐藏页\" sheetId=\"1\" state=\"hidden\" r:id=\"rId2\"/>"
        "<sheet name=\"名单\" sheetId=\"2\" r:id=\"rId1\"/></sheets></workbook>";
    std::string rels = kRels;
    rels.replace(
        rels.find("</Relationships>"), 16,
        "<Relationship Id=\"rId2\" Type=\"x/worksheet\" Target=\"Sheets/Other.xml\"/></Relationships>");
    // The entries differ from their targets in upper and lower case, so parts have to be found
    // without regard to case. Sheet targets are relative to the folder of the workbook, here Book.
    const std::filesystem::path path =
        MakeZip("moved.xlsx", {{"_RELS/.rels", packageRels},
                               {"book/main.xml", workbook},
                               {"BOOK/_rels/Main.xml.rels", rels},
                               {"Book/Worksheets/SHEET1.xml", Sheet("<row><c><v>1</v></c></row>")},
                               {"book/sheets/other.xml", Sheet("<row><c><v>2</v></c></row>")}});
    ListFile file;
    ASSERT_TRUE(file.Open(path)) << file.Error();
    EXPECT_TRUE(file.SheetHidden(0));
    EXPECT_FALSE(file.SheetHidden(1));
    EXPECT_EQ(file.VisibleSheet(1), std::optional<size_t>(1));
    EXPECT_EQ(file.VisibleSheet(2), std::nullopt);
    Rows rows;
    ASSERT_EQ(Read(path, 1, &rows), "");
    EXPECT_EQ(rows, (Rows{{"1"}}));
    ASSERT_EQ(Read(path, 0, &rows), "");
    EXPECT_EQ(rows, (Rows{{"2"}}));

    // A workbook named .xls is read as one.
    std::filesystem::copy_file(path, m_dir / "renamed.xls");
    // The extension .xls alone does not lead to a refusal; a zip inside is still opened as a
    // workbook.
    ASSERT_TRUE(file.Open(m_dir / "renamed.xls")) << file.Error();
    EXPECT_EQ(file.SheetNames().size(), 2u);
    // An old .xls (or a workbook with an opening password) named .xlsx is told as such.
    ASSERT_TRUE(
        WriteFileAtomic(m_dir / "old.xlsx", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "rest"));
    EXPECT_TRUE(Read(m_dir / "old.xlsx", 0, nullptr).starts_with("这是旧版Excel格式（.xls）的文件"));
}

TEST_F(XlsxTest, WhatASheetBuildsIsBounded) {
    // One character past the limit is the smallest text that has to be refused.
    const std::string huge(XlsxReader::kCellCharLimit + 1, 'x');
    const std::string shared = "<sst " + kMain + "><si><t>" + huge + "</t></si><si><t>短</t></si></sst>";
    // A string past a cell's limit is harmless until a cell uses it; then its row is named.
    Rows rows;
    ASSERT_EQ(
        Read(MakeZip("unused.xlsx", WorkbookParts("<row><c t=\"s\"><v>1</v></c></row>", shared)), 0, &rows),
        "");
    EXPECT_EQ(rows, (Rows{{"短"}}));
    EXPECT_EQ(Read(MakeZip("used.xlsx",
                           WorkbookParts("<row r=\"7\"><c r=\"B7\" t=\"s\"><v>0</v></c></row>", shared)),
                   0, nullptr),
              "工作表第7行B列的文字超过32767个字符（Excel单元格的上限），文件可能是恶意构造的，拒绝读取。");
    // This cell has no reference, yet the message names column A, so the column comes from its
    // counted position.
    EXPECT_EQ(Read(MakeZip("inline.xlsx", WorkbookParts("<row r=\"3\"><c t=\"inlineStr\"><is><t>" + huge +
                                                        "</t></is></c></row>")),
                   0, nullptr),
              "工作表第3行A列的文字超过32767个字符（Excel单元格的上限），文件可能是恶意构造的，拒绝读取。");
    // A string used by many cells is kept once.
    std::string many;
    for (int i = 0; i < 2000; ++i) many += "<row><c t=\"s\"><v>0</v></c></row>";
    const std::string long1 = "<sst " + kMain + "><si><t>" + std::string(30000, 'y') + "</t></si></sst>";
    XlsxReader reader;
    ListTable table;
    ASSERT_TRUE(reader.Open(MakeZip("shared.xlsx", WorkbookParts(many, long1))));
    ASSERT_TRUE(reader.ReadSheet(0, table));
    EXPECT_EQ(table.Cell(1999, 0).size(), 30000u);
    // Copied into each cell, the text would take 2000 * 30000 = 60 million bytes, so the bound of
    // 200,000 holds only if the cells share one string.
    EXPECT_LT(table.MemoryBytes(), 200'000u);
}

// Returns the unpacked bytes of one part, or an empty string when the archive or the part cannot
// be opened. The searches below then find nothing, so a missing part fails the test.
std::string ZipPart(const std::filesystem::path& file, const char* name) {
    int error = 0;
    zip_t* archive = zip_open(PathText(file).c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) return {};
    std::string bytes;
    if (zip_file_t* part = zip_fopen(archive, name, 0)) {
        char buffer[4096];
        zip_int64_t got;
        // One call may give fewer bytes than asked for, so the loop adds up what it gets; 0 marks
        // the end and a negative value an error, and both stop it.
        while ((got = zip_fread(part, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, static_cast<size_t>(got));
        zip_fclose(part);
    }
    // The archive was only read, so it is dropped without writing; the part has to be closed
    // before that.
    zip_discard(archive);
    return bytes;
}

TEST_F(XlsxTest, ExportedWinnersReadBackWithTimesAndForfeits) {
    // The log supplies the rows and the audit record supplies the times. The third line marks a
    // winner who gave up the prize.
    const std::string log =
        Gbk("1001 张三  ------  一等奖\r\n1002 李四  ------  一等奖\r\n"
            "（1001 张三---放弃领奖）\r\n1003 王五  ------  二等奖\r\n");
    // The line that is not JSON must be passed over without losing the draw after it. The last
    // winner has only "?" as its text and is matched through the gbk field.
    const std::string audit =
        "{\"type\":\"session\",\"time\":\"2026-12-16T13:00:00.000+08:00\",\"prev\":\"0\"}\n"
        "{\"type\":\"draw\",\"time\":\"2026-12-16T14:03:05.123+08:00\",\"tier\":1,\"winners\":"
        "[{\"text\":\"1001 张三\",\"designated\":false},{\"text\":\"1002 李四\",\"designated\":false}]}\n"
        "not json\n"
        "{\"type\":\"draw\",\"time\":\"2026-12-16T14:10:00.000+08:00\",\"tier\":2,\"winners\":"
        "[{\"text\":\"?\",\"gbk\":\"" +
        std::string("3130303320") + "cdf5cee5" + "\",\"designated\":false}]}\n";
    ASSERT_TRUE(WriteFileAtomic(m_dir / u8"抽奖审计记录.jsonl", audit));
    const std::filesystem::path out = m_dir / u8"中奖结果.xlsx";
    std::string error;
    // Three winners are counted; the forfeit line gets a row but is not part of the count.
    EXPECT_EQ(ExportResultsWorkbook(m_dir, log, out, &error), std::optional<size_t>(3)) << error;
    Rows rows;
    ASSERT_EQ(Read(out, 0, &rows), "");
    // 时间 is a date-time value: it reads back through its format as the time of the line.
    ASSERT_EQ(rows.size(), 5u);
    // The milliseconds are dropped, so 14:03:05.123 reads as 14:03:05. Row 3 is missing here
    // because the forfeit has no time of its own.
    const struct {
        size_t row;
        const char* shown;
    } times[] = {{1, "2026-12-16 14:03:05"}, {2, "2026-12-16 14:03:05"}, {4, "2026-12-16 14:10:00"}};
    for (const auto& t : times) {
        // RowsOf drops trailing empty cells, so a row without a time may have fewer than four; the
        // index below needs this check first.
        ASSERT_GE(rows[t.row].size(), 4u);
        EXPECT_EQ(rows[t.row][3], t.shown);
        // Once checked, the time is replaced by a fixed word, so the comparison below covers the
        // remaining columns.
        rows[t.row][3] = "time";
    }
    // The forfeit row carries the tier of the winner it marks.
    EXPECT_EQ(rows, (Rows{{"序号", "奖项", "中奖人", "时间", "备注"},
                          {"1", "一等奖", "1001 张三", "time", "已放弃领奖"},
                          {"2", "一等奖", "1002 李四", "time"},
                          {"", "一等奖", "1001 张三", "", "放弃领奖"},
                          {"3", "二等奖", "1003 王五", "time"}}));
    // The header is bold and stays in view.
    EXPECT_NE(ZipPart(out, "xl/worksheets/sheet1.xml").find("ySplit=\"1\""), std::string::npos);
    EXPECT_NE(ZipPart(out, "xl/styles.xml").find("<b/>"), std::string::npos);
    // 序号 is a number, so the column sorts as one; the names stay text.
    EXPECT_NE(ZipPart(out, "xl/worksheets/sheet1.xml").find("<c r=\"A2\"><v>1</v></c>"), std::string::npos);

    // Without an audit record the times are empty; a folder that cannot be written is reported.
    std::filesystem::remove(m_dir / u8"抽奖审计记录.jsonl");
    // The second export goes to the same path and has to replace the workbook that is already
    // there.
    EXPECT_EQ(ExportResultsWorkbook(m_dir, log, out, &error), std::optional<size_t>(3));
    ASSERT_EQ(Read(out, 0, &rows), "");
    // Time and note are both empty now, so RowsOf leaves three cells.
    EXPECT_EQ(rows[2], (std::vector<std::string>{"2", "一等奖", "1002 李四"}));
    EXPECT_EQ(ExportResultsWorkbook(m_dir, log, m_dir / "no" / "such" / "x.xlsx", &error), std::nullopt);
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace korvani
