/*
 * Checks the --import and --export-xlsx commands by their exit code, their printed text and the
 * files they leave behind. Most tests run the built program as a separate process through Run,
 * which puts its output into m_out and m_err; the last one calls RunCommandLine directly so that
 * it can name the program's folder itself. SetUp gives each test a folder with an old list in it,
 * which tells a replaced list from an untouched one. Workbooks to import are made with
 * libxlsxwriter, and exported ones are read back with XlsxReader.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QProcess>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "draw/DrawMessage.h"
#include "draw/ListColumns.h"
#include "draw/ListImport.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"
#include "platform/XlsxReader.h"

namespace korvani {
namespace {

// The program's --import and --export-xlsx, run as an operator runs them.
class SpreadsheetCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test runs going on at the same time apart. A
        // folder left by an earlier run is removed before use.
        m_dir = std::filesystem::temp_directory_path() /
                ("korvani_cli_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        Put("抽奖号码库.txt", "OLD\r\n");
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    void Put(const char* name, const std::string& bytes) {
        ASSERT_TRUE(WriteFileAtomic(m_dir / PathFromText(name), bytes));
    }
    std::string File(const char* name) { return ReadWholeFile(m_dir / PathFromText(name)).value_or("<missing>"); }
    QString Path(const char* name) { return QString::fromStdString(PathText(m_dir / PathFromText(name))); }

    // Each call overwrites m_out and m_err, so a test has to read them before the next Run. The
    // wait ends after 120000 ms, two minutes, which leaves room for the import of over three
    // million lines.
    int Run(const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral(KORVANI_EXE), arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        m_out = QString::fromUtf8(process.readAllStandardOutput());
        m_err = QString::fromUtf8(process.readAllStandardError());
#ifdef _WIN32
        // Text written to a Windows console stream ends its lines with CR LF.
        m_out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_err.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
        return process.exitCode();
    }

    std::filesystem::path m_dir;
    QString m_out;
    QString m_err;
};

TEST_F(SpreadsheetCommandsTest, ImportCountsTheSheetsAPersonSeesAndLeavesHiddenRowsOut) {
    const std::filesystem::path book = m_dir / "book.xlsx";
    lxw_workbook* workbook = workbook_new(PathText(book).c_str());
    // Added first, so by position in the file it would be sheet 1. That --sheet 1 reaches 在职 shows
    // that hidden sheets are not counted.
    lxw_worksheet* hidden = workbook_add_worksheet(workbook, "旧名单");
    worksheet_write_string(hidden, 0, 0, "旧", nullptr);
    lxw_worksheet* staff = workbook_add_worksheet(workbook, "在职");
    lxw_format* id = workbook_add_format(workbook);
    // The cells hold the numbers 101 to 103 and only the format shows them as 000101 and so on.
    // The import is expected to keep what is shown.
    format_set_num_format(id, "000000");
    for (lxw_row_t row = 0; row < 3; ++row) worksheet_write_number(staff, row, 0, 101 + row, id);
    // The first member marks the row as hidden. Rows count from 0, so row 1 is the second one,
    // with 102.
    lxw_row_col_options hide = {1, 0, 0};
    worksheet_set_row_opt(staff, 1, LXW_DEF_ROW_HEIGHT, nullptr, &hide);
    // The first sheet is the active one by default and an active sheet cannot be hidden, so
    // another has to be activated.
    worksheet_activate(staff);
    worksheet_hide(hidden);
    // libxlsxwriter writes the file only on this call, which also frees the workbook, so it must
    // come before the import.
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);

    const QString dir = QString::fromStdString(PathText(m_dir));
    EXPECT_EQ(Run({QStringLiteral("--import"), Path("book.xlsx"), dir, QStringLiteral("--sheet"),
                   QStringLiteral("1")}),
              0)
        << m_err.toStdString();
    EXPECT_EQ(File("抽奖号码库.txt"), "000101\r\n000103\r\n");
    EXPECT_TRUE(m_out.contains(QStringLiteral("说明：未导入隐藏的行 1 行。"))) << m_out.toStdString();
    // --hidden brings row 102 back. No sheet is named here, and the one visible sheet is taken.
    EXPECT_EQ(Run({QStringLiteral("--import"), Path("book.xlsx"), dir, QStringLiteral("--hidden")}), 0);
    EXPECT_EQ(File("抽奖号码库.txt"), "000101\r\n000102\r\n000103\r\n");
    // The workbook has two sheets but only one can be seen, so 2 is out of range.
    EXPECT_EQ(Run({QStringLiteral("--import"), Path("book.xlsx"), dir, QStringLiteral("--sheet"),
                   QStringLiteral("2")}),
              1);
    EXPECT_EQ(m_err, QStringLiteral("没有第2个工作表（能看到的工作表共1个，隐藏的不算）。\n"));
}

TEST_F(SpreadsheetCommandsTest, ImportTakesTheDialogsChoicesAsOptions) {
    // Begins with a UTF-8 byte order mark, which the report names below. The last row repeats the
    // first person, to give --unique something to drop.
    Put("hr.csv",
        "\xEF\xBB\xBF工号,姓名,部门\r\n1001,张三,销售部\r\n1002,李四,研发部\r\n1001,张三,销售部\r\n");
    // The order of the letters is the order of the output: C,B puts the department before the
    // name. --header keeps the heading row out of the list.
    EXPECT_EQ(Run({QStringLiteral("--import"), Path("hr.csv"), QString::fromStdString(PathText(m_dir)),
                   QStringLiteral("--columns"), QStringLiteral("C,B"), QStringLiteral("--joiner"),
                   QStringLiteral("："), QStringLiteral("--header"), QStringLiteral("--unique")}),
              0)
        << m_err.toStdString();
    EXPECT_EQ(File("抽奖号码库.txt"), Gbk("销售部：张三\r\n研发部：李四\r\n"));
    EXPECT_EQ(File("抽奖号码库_bak.txt"), "OLD\r\n");
    // The joined columns are kept beside the list, in their order, for the export.
    EXPECT_EQ(ReadListColumns(m_dir), (ListColumns{Gbk("："), {Gbk("部门"), Gbk("姓名")}}));
    // Three rows under the heading less one repeat leave 2.
    EXPECT_EQ(m_out, QStringLiteral("文件编码：UTF-8（带BOM）\n已导入2条名单。去掉重复1条。\n"));
}

TEST_F(SpreadsheetCommandsTest, ImportRefusesWhatWouldLoseOrBreakTheList) {
    // One line more than the 3'276'000 that the last check of this test accepts.
    std::string tooMany;
    tooMany.reserve(3'276'001 * 2);
    for (size_t i = 0; i < 3'276'001; ++i) tooMany += "1\n";
    Put("many.txt", tooMany);
    // GBK has no code for the emoji, so the second row cannot be stored in the list.
    Put("emoji.csv", "1001,张三\n1002,王😀\n");
    // Begins with the ZIP signature that a real workbook has, so its first bytes alone do not give
    // it away.
    Put("bad.xlsx", "PK\x03\x04 not really");
    const std::string refusal(kImportRefusedAfterDraw);
    // A null `progress` means no draw has begun. Code 1 is an import that was refused or failed, 2
    // an option that was not understood. The case with progress uses emoji.csv, which would be
    // refused for its character as well, so its message shows that the begun draw is checked
    // first.
    const struct {
        const char* name;
        QStringList extra;
        const char* progress;
        int code;
        std::string message;
    } cases[] = {
        {"many.txt", {}, nullptr, 1, std::string(kPoolTooLargeMessage.text)},
        {"emoji.csv", {}, nullptr, 1, "有1行含有GBK无法保存的字符："},
        {"bad.xlsx", {}, nullptr, 1, "这不是一个有效的Excel工作簿"},
        {"missing.csv", {}, nullptr, 1, "找不到文件"},
        {"emoji.csv", {}, "1001 张三\r\n", 1, refusal},
        {"emoji.csv",
         {QStringLiteral("--sheet"), QStringLiteral("0")},
         nullptr,
         2,
         "--sheet 需要一个从1开始的工作表序号。"},
        {"emoji.csv",
         {QStringLiteral("--columns"), QStringLiteral("A;B")},
         nullptr,
         2,
         "--columns 需要用逗号分开的列字母"},
        {"emoji.csv", {QStringLiteral("--shuffle")}, nullptr, 2, "不认识的选项：--shuffle"},
    };
    for (const auto& c : cases) {
        // Removed for each case, so that progress written for one does not cause the refusal of
        // the next.
        std::filesystem::remove(m_dir / u8"进度.a");
        if (c.progress != nullptr) Put("进度.a", c.progress);
        QStringList arguments{QStringLiteral("--import"), Path(c.name),
                              QString::fromStdString(PathText(m_dir))};
        EXPECT_EQ(Run(arguments + c.extra), c.code) << c.name;
        // Only the beginning is compared, as a message may go on with details such as the rows
        // concerned.
        EXPECT_TRUE(m_err.startsWith(QString::fromStdString(c.message)))
            << c.name << ": " << m_err.toStdString();
        EXPECT_EQ(File("抽奖号码库.txt"), "OLD\r\n") << c.name;
        // No backup either: a refused import must not have begun to replace the list.
        EXPECT_FALSE(PathExists(m_dir / u8"抽奖号码库_bak.txt")) << c.name;
    }
    // A folder nothing can be written into: a file stands where it should be.
    std::filesystem::remove(m_dir / u8"进度.a");
    // bad.xlsx is given as the target folder. --skip-unencodable gets the import past the emoji,
    // so that it is the writing that fails.
    EXPECT_EQ(Run({QStringLiteral("--import"), Path("emoji.csv"), Path("bad.xlsx"),
                   QStringLiteral("--skip-unencodable")}),
              1);
    EXPECT_TRUE(m_err.contains(QStringLiteral("无法写入抽奖号码库.txt，原名单没有改变。")))
        << m_err.toStdString();
    std::filesystem::remove(m_dir / u8"进度.a");
    EXPECT_EQ(Run({QStringLiteral("--import"), Path("emoji.csv"), QString::fromStdString(PathText(m_dir)),
                   QStringLiteral("--skip-unencodable")}),
              0);
    // The whole row with the emoji is left out, not just the character, and the comma between the
    // columns becomes a space.
    EXPECT_EQ(File("抽奖号码库.txt"), Gbk("1001 张三\r\n"));
    // Exactly the limit is still a list the draw accepts.
    tooMany.resize(tooMany.size() - 2);
    // Two bytes fewer is one line fewer, which leaves exactly 3'276'000.
    Put("many.txt", tooMany);
    EXPECT_EQ(Run({QStringLiteral("--import"), Path("many.txt"), QString::fromStdString(PathText(m_dir))}), 0)
        << m_err.toStdString();
    // Each name is written as "1" with CR LF, 3 bytes, although the source ended its lines with LF
    // alone: 3'276'000 x 3 = 9'828'000.
    EXPECT_EQ(std::filesystem::file_size(m_dir / u8"抽奖号码库.txt"), 3'276'000u * 3);
}

TEST_F(SpreadsheetCommandsTest, ExportWritesTheResultsLogAsAWorkbook) {
    Put("抽奖结果.txt", Gbk("1001 张三  ------  一等奖\r\n（1001 张三---放弃领奖）\r\n"));
    EXPECT_EQ(
        Run({QStringLiteral("--export-xlsx"), Path("out.xlsx"), QString::fromStdString(PathText(m_dir))}), 0);
    // The log has two lines but one winner, because the second line only records that the prize
    // was given up.
    EXPECT_EQ(m_out, QStringLiteral("已导出1名中奖人到 ") + Path("out.xlsx") + QLatin1Char('\n'));
    XlsxReader reader;
    ListTable table;
    ASSERT_TRUE(reader.Open(m_dir / "out.xlsx"));
    ASSERT_TRUE(reader.ReadSheet(0, table));
    // Both lines of the log keep a row: the winner's row is marked 已放弃领奖, and the next row is the
    // giving up itself.
    EXPECT_EQ(table.Cell(1, 2), "1001 张三");
    EXPECT_EQ(table.Cell(1, 4), "已放弃领奖");
    EXPECT_EQ(table.Cell(2, 4), "放弃领奖");
    // A file stands where the workbook's folder should be.
    Put("taken", "");
    // A path below a plain file cannot be created, whatever rights the user running the test has.
    const QString unwritable = Path("taken") + QStringLiteral("/x.xlsx");
    EXPECT_EQ(Run({QStringLiteral("--export-xlsx"), unwritable, QString::fromStdString(PathText(m_dir))}), 1);
    EXPECT_TRUE(m_err.contains(QStringLiteral("无法写入文件："))) << m_err.toStdString();
    EXPECT_TRUE(m_err.contains(QStringLiteral("x.xlsx"))) << m_err.toStdString();
}

TEST_F(SpreadsheetCommandsTest, WithoutADirBothCommandsUseTheProgramsFolder) {
    Put("list.txt", "甲\r\n乙\r\n");
    Put("抽奖结果.txt", Gbk("甲  ------  一等奖\r\n"));
    const std::string list = PathText(m_dir / "list.txt");
    const std::string workbook = PathText(m_dir / "out.xlsx");
    // Neither command names a folder, so both have to use the last argument of RunCommandLine. The
    // pointers stay valid because `list` and `workbook` outlive the loop.
    for (const std::vector<const char*>& args :
         {std::vector<const char*>{"korvani", "--import", list.c_str()},
          std::vector<const char*>{"korvani", "--export-xlsx", workbook.c_str()}}) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunCommandLine(static_cast<int>(args.size()), args.data(), out, err, m_dir), 0)
            << args[1] << ": " << err.str();
        // A successful command must leave the error stream empty, not just return 0.
        EXPECT_EQ(err.str(), "") << args[1];
    }
    // The source was UTF-8 and the list is stored as GBK; OLD has moved to the backup.
    EXPECT_EQ(File("抽奖号码库.txt"), Gbk("甲\r\n乙\r\n"));
    EXPECT_EQ(File("抽奖号码库_bak.txt"), "OLD\r\n");
    XlsxReader reader;
    ListTable table;
    ASSERT_TRUE(reader.Open(m_dir / "out.xlsx"));
    ASSERT_TRUE(reader.ReadSheet(0, table));
    EXPECT_EQ(table.Cell(1, 2), "甲");
}

}  // namespace
}  // namespace korvani
