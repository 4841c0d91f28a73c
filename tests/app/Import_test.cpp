/*
 * Runs the import of name lists from workbooks and text files, and the export of winners that
 * follows a draw. Many tests go through the window's menu: the answers for the file dialog and the
 * import dialog are set up first, then the command is run, and the outcome is read from the list
 * files, the pool and the last message. Others build the import dialog over an opened file and
 * work its controls directly. Both routes read through the progress window, which a test can take
 * over with m_onReading in order to cancel.
 */
#include <xlsxwriter.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <map>

#include "app/ImportDialog.h"
#include "app/OutcomeCommands.h"
#include "app/StartUpFixture.h"
#include "draw/ListColumns.h"
#include "draw/ListImport.h"
#include "platform/GbkText.h"
#include "platform/ListFile.h"
#include "platform/XlsxReader.h"
#include "platform/FileIo.h"

namespace korvani::testing {
namespace {

class ImportTest : public StartUpFixture {
protected:
    // The files must be in place before Start, which loads them. Three entries and a tier drawing
    // two at a time mean that one draw leaves a single entry in the pool.
    MainWindow& StartEvent() {
        WriteGbk("抽奖号码库.txt", "OLD1\r\nOLD2\r\nOLD3\r\n");
        WriteGbk("peizhi.a",
                 "[zbt]\r\n特等奖=特等奖\r\n特等奖人数=10\r\n特等奖一次抽取人数=2\r\n禁用特效=真\r\n");
        return Start();
    }

    // HR's sheet: 工号, 姓名, 部门, with one person listed twice.
    std::filesystem::path StaffWorkbook() {
        const std::filesystem::path path = m_dir / "cwd" / u8"员工.xlsx";
        lxw_workbook* workbook = workbook_new(PathText(path).c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "员工");
        const char* rows[][3] = {{"工号", "姓名", "部门"},
                                 {"1001", "张三", "销售部"},
                                 {"1002", "李四", "研发部"},
                                 {"1003", "王五", "行政部"},
                                 {"1002", "李四", "研发部"}};
        for (lxw_row_t r = 0; r < 5; ++r) {
            for (lxw_col_t c = 0; c < 3; ++c) {
                // The numbers under 工号 are written as numeric cells and the header as text. The
                // import must therefore show 1001 without decimals, and has a text row above
                // numbers to recognise as the header.
                if (r > 0 && c == 0) {
                    worksheet_write_number(sheet, r, c, std::stod(rows[r][c]), nullptr);
                } else {
                    worksheet_write_string(sheet, r, c, rows[r][c], nullptr);
                }
            }
        }
        // libxlsxwriter writes the file when the workbook is closed, so the path is of use only
        // from here on. Closing also frees the workbook and its sheets.
        EXPECT_EQ(workbook_close(workbook), LXW_NO_ERROR);
        return path;
    }

    // The bytes go to disk unchanged, so the caller decides the encoding: a plain literal is
    // UTF-8, one passed through Gbk is GBK.
    std::filesystem::path TextFile(const char* name, const std::string& bytes) {
        const std::filesystem::path path = m_dir / "cwd" / PathFromText(name);
        EXPECT_TRUE(WriteFileAtomic(path, bytes));
        return path;
    }

    void ChooseFile(const std::filesystem::path& path) {
        m_files.PushAnswer(QString::fromStdString(PathText(path)));
    }

    // Answers the import dialog: `choose` sets its controls, then it is accepted or cancelled.
    void AnswerImport(std::function<void(ImportDialog&)> choose, bool accept) {
        // The handler runs later, inside the menu command, so it holds copies of both arguments.
        // It stays in place for later dialogs until it is replaced. A dialog of another type makes
        // the dynamic_cast throw, which fails the test.
        m_onDialog = [this, choose, accept](QDialog& dialog) {
            auto& import = dynamic_cast<ImportDialog&>(dialog);
            m_dialogSeen = true;
            if (choose) choose(import);
            if (accept) {
                import.accept();
            } else {
                import.reject();
            }
        };
    }

    // The row is the position in the list widget, which is no longer the file's column once a
    // column has been moved up.
    static void CheckColumn(ImportDialog& dialog, int row, bool checked) {
        auto* columns = dialog.findChild<QListWidget*>(QStringLiteral("导入_列"));
        columns->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    template <typename T>
    static T* Part(ImportDialog& dialog, const char* name) {
        // The name is the widget's object name. A widget of another type under that name is not
        // found, and the result is then null.
        return dialog.findChild<T*>(QString::fromUtf8(name));
    }

    // A missing file gives a text no list contains, so it cannot be taken for an empty file.
    std::string File(const char* name) { return ReadWholeFile(m_dir / PathFromText(name)).value_or("<missing>"); }
    QString LastMessage() const {
        return m_messages.calls.empty() ? QString() : m_messages.calls.back().text;
    }

    // Goes through one whole draw by hand: the first tier is chosen, the draw started and stopped,
    // and one frame advanced. Callers read the results file and the pool only after that last
    // step.
    void DrawOnce() {
        auto* chooser = Control<QComboBox>("组合框1");
        chooser->setCurrentIndex(0);
        m_window->SelectTier();
        m_window->StartDraw();
        m_window->StopDraw();
        m_window->NextFrame();
    }

    // Reads as the window's import does, through the progress window.
    ImportDialog::Reader Reader() {
        // Anything but a finished reading becomes false, which the dialog treats as nothing read.
        // The function holds the fixture's this, so it must not be used after the test.
        return [this](QWidget* parent, const QString& status,
                      const std::function<void(const ReadProgress&)>& work) {
            return RunReading(m_context, parent, status, QStringLiteral("导入名单"), work) ==
                   ReadingOutcome::Done;
        };
    }

    // Raised by the handler from AnswerImport and never lowered by itself; a test that checks
    // twice has to reset it in between.
    bool m_dialogSeen = false;
};

TEST_F(ImportTest, AWorkbookThroughTheMenuBecomesTheListAndThePoolAtOnce) {
    MainWindow& window = StartEvent();
    ASSERT_EQ(window.Pool().Count(), 3u);
    ChooseFile(StaffWorkbook());
    // Set up before the menu command, which does not return until the dialog has been answered.
    AnswerImport(
        [](ImportDialog& dialog) {
            // The header row is recognised above the numbers, and every column is offered.
            EXPECT_TRUE(Part<QCheckBox>(dialog, "导入_标题行")->isChecked());
            auto* columns = Part<QListWidget>(dialog, "导入_列");
            ASSERT_EQ(columns->count(), 3);
            EXPECT_EQ(columns->item(1)->text(), QStringLiteral("B（姓名）"));
            auto* preview = Part<QTableWidget>(dialog, "导入_预览");
            // The preview counts the header row too: one header and four people.
            EXPECT_EQ(preview->rowCount(), 5);
            EXPECT_EQ(preview->item(1, 0)->text(), QStringLiteral("1001"));
            // Without 部门 the entries become 工号 and 姓名 joined by a space, such as "1001 张三".
            CheckColumn(dialog, 2, false);
            Part<QCheckBox>(dialog, "导入_去重")->setChecked(true);
        },
        true);
    // The spy records only signals sent after it is connected, so it has to come before the
    // command.
    QSignalSpy imported(&window, &MainWindow::ListImported);
    window.RunMenuCommand(QStringLiteral("导入名单…"));
    ASSERT_TRUE(m_dialogSeen);
    ASSERT_EQ(imported.count(), 1);
    // The signal carries the number of entries imported: four people less the repeated 1002.
    EXPECT_EQ(imported[0][0].value<qsizetype>(), 3);
    EXPECT_EQ(m_files.filters.back(), QStringLiteral("名单文件 (*.xlsx *.csv *.tsv *.txt);;所有文件 (*)"));
    EXPECT_EQ(File("抽奖号码库.txt"), GbkBytes("1001 张三\r\n1002 李四\r\n1003 王五\r\n"));
    // The old list is kept byte for byte under the _bak name.
    EXPECT_EQ(File("抽奖号码库_bak.txt"), "OLD1\r\nOLD2\r\nOLD3\r\n");
    // The stage names the new list by its code at once.
    const std::string listSha = Sha256Hex(File("抽奖号码库.txt"));
    // The label shows the first 12 hex digits of the SHA-256 of the list file as it now stands on
    // disk.
    EXPECT_EQ(LabelText("透明标签_校验码").toStdString(),
              "名单校验码 " + listSha.substr(0, 4) + " " + listSha.substr(4, 4) + " " + listSha.substr(8, 4));
    ASSERT_EQ(window.Pool().Count(), 3u);
    EXPECT_EQ(window.Pool().EntryAt(1), GbkBytes("1002 李四"));
    EXPECT_EQ(
        LastMessage(),
        QStringLiteral(
            "已导入3条名单。去掉重复1条。新名单已经载入，可以开始抽奖。原名单保存为抽奖号码库_bak.txt。"));

    // The next draw takes its winners from the new list.
    DrawOnce();
    const std::string results = File("抽奖结果.txt");
    // Which names win is random, so the test counts how many of the three new entries are in the
    // log with their tier. One draw takes two.
    size_t joined = 0;
    for (const char* name : {"1001 张三", "1002 李四", "1003 王五"}) {
        if (results.find(GbkBytes(std::string(name) + "  ------  特等奖\r\n")) != std::string::npos) ++joined;
    }
    EXPECT_EQ(joined, 2u) << GbkToUtf8(results);
}

TEST_F(ImportTest, TheNewPoolAdmitsEntriesAsStartUpDoes) {
    MainWindow& window = StartEvent();
    // A designated winner never stands in the pool while repeats are off.
    window.Settings().tiers[0].designated[0] = GbkBytes("1002 李四");
    ChooseFile(TextFile("名单.txt", "1001 张三\n1002 李四\n1003 王五\n"));
    // No function to set the controls: the dialog is accepted as it opens.
    AnswerImport(nullptr, true);
    window.RunMenuCommand(QStringLiteral("导入名单…"));
    EXPECT_EQ(File("抽奖号码库.txt"), GbkBytes("1001 张三\r\n1002 李四\r\n1003 王五\r\n"));
    // The file keeps all three entries, but the designated one is left out of the pool. Index 1 is
    // therefore 王五 and no longer 李四.
    ASSERT_EQ(window.Pool().Count(), 2u);
    EXPECT_EQ(window.Pool().EntryAt(1), GbkBytes("1003 王五"));
}

TEST_F(ImportTest, RefusedOnceTheEventHasBegun) {
    MainWindow& window = StartEvent();
    DrawOnce();
    ASSERT_EQ(window.Pool().Count(), 1u);
    // The length is passed along with the pointer, so the conversion does not depend on a
    // terminating zero.
    const QString refusal = QString::fromUtf8(kImportRefusedAfterDraw.data(), kImportRefusedAfterDraw.size());
    for (const bool progressOnDisk : {true, false}) {
        // The winners in memory refuse the import even when 进度.a is gone.
        if (!progressOnDisk) std::filesystem::remove(m_dir / u8"进度.a");
        // Both answers are made ready although neither should be used: if the refusal failed, the
        // import would run through and the checks below would show it.
        ChooseFile(StaffWorkbook());
        AnswerImport(nullptr, true);
        window.RunMenuCommand(QStringLiteral("导入名单…"));
        EXPECT_EQ(LastMessage(), refusal);
        EXPECT_TRUE(LastMessage().contains(QStringLiteral("软件初始化")));
        EXPECT_FALSE(m_dialogSeen);
        // No filter was recorded, so the refusal comes before the file dialog is even opened.
        EXPECT_TRUE(m_files.filters.empty());
        EXPECT_EQ(File("抽奖号码库.txt"), "OLD1\r\nOLD2\r\nOLD3\r\n");
        EXPECT_EQ(window.Pool().Count(), 1u);
    }
}

TEST_F(ImportTest, ALeftOverProgressFileRefusesTheImport) {
    // Written before the start, because the question about continuing is asked while the window
    // starts.
    WriteGbk("进度.a", "OLD2\r\n");
    m_messages.PushAnswer(MessageBox::Answer::No);  // do not continue the earlier event
    MainWindow& window = StartEvent();
    ChooseFile(StaffWorkbook());
    window.RunMenuCommand(QStringLiteral("导入名单…"));
    // Answering No leaves the file where it is, and the file alone is enough to refuse the import.
    EXPECT_EQ(LastMessage(),
              QString::fromUtf8(kImportRefusedAfterDraw.data(), kImportRefusedAfterDraw.size()));
    // The backup is made when a list is replaced, so its absence shows that the import did not get
    // that far.
    EXPECT_FALSE(PathExists(m_dir / u8"抽奖号码库_bak.txt"));
}

TEST_F(ImportTest, RowsGbkCannotHoldAreShownAndTheOperatorSkipsOrCancels) {
    MainWindow& window = StartEvent();
    // U+1F600 and U+20BB7 have no GBK code, so of four rows the second and third cannot be saved.
    const std::filesystem::path csv = TextFile("名单.csv", "1001,张三\n1002,王😀\n1003,吉𠮷\n1004,李四\n");
    // The cancelled round comes first, while the old list is still there to be compared; the
    // accepted round then replaces it.
    for (const bool accept : {false, true}) {
        ChooseFile(csv);
        AnswerImport(
            [](ImportDialog& dialog) {
                EXPECT_EQ(Part<QLabel>(dialog, "导入_编码")->text(), QStringLiteral("UTF-8"));
                auto* problems = Part<QPlainTextEdit>(dialog, "导入_无法保存");
                EXPECT_FALSE(problems->isHidden());
                EXPECT_EQ(problems->toPlainText(), QStringLiteral("第2行：1002 王😀 —— 😀 (U+1F600)\n"
                                                                  "第3行：1003 吉𠮷 —— 𠮷 (U+20BB7)"));
                EXPECT_EQ(Part<QPushButton>(dialog, "导入_确定")->text(), QStringLiteral("跳过这些行并导入"));
                EXPECT_EQ(Part<QLabel>(dialog, "导入_结果")->text(),
                          QStringLiteral("将导入 2 条名单（跳过无法保存的 2 行）"));
            },
            accept);
        window.RunMenuCommand(QStringLiteral("导入名单…"));
        if (!accept) {
            EXPECT_EQ(File("抽奖号码库.txt"), "OLD1\r\nOLD2\r\nOLD3\r\n");
            EXPECT_EQ(window.Pool().Count(), 3u);
        }
    }
    EXPECT_EQ(File("抽奖号码库.txt"), GbkBytes("1001 张三\r\n1004 李四\r\n"));
    EXPECT_EQ(window.Pool().Count(), 2u);
}

TEST_F(ImportTest, TheDialogJoinsColumnsInTheChosenOrder) {
    StartEvent();
    // The bytes are GBK, so the encoding label must say so. The last row ends in a tab, which
    // makes its 部门 empty.
    const std::filesystem::path tsv =
        TextFile("名单.tsv", Gbk("工号\t姓名\t部门\r\n1001\t张三\t销售部\r\n1002\t李四\t\r\n"));
    ListFile file;
    ASSERT_TRUE(file.Open(tsv));
    // The dialog is never executed here: its controls are changed directly and its result is read
    // between the steps.
    ImportDialog dialog(file, QStringLiteral("名单.tsv"), Reader());
    ASSERT_TRUE(dialog.Load());
    EXPECT_EQ(Part<QLabel>(dialog, "导入_编码")->text(), QStringLiteral("GBK"));
    EXPECT_EQ(Part<QLabel>(dialog, "导入_结果")->text(), QStringLiteral("将导入 2 条名单"));
    // 姓名 first, then 工号, joined by "/"; the empty 部门 adds no joiner.
    auto* columns = Part<QListWidget>(dialog, "导入_列");
    // Moving row 1 up swaps it with row 0, which puts file column 1 before column 0 and gives the
    // order 1, 0, 2 checked below.
    columns->setCurrentRow(1);
    Part<QPushButton>(dialog, "导入_上移")->click();
    Part<QLineEdit>(dialog, "导入_连接符")->setText(QStringLiteral("/"));
    // Builds the list from the controls as they now stand, so that the result read next holds the
    // new order as well as the new joiner.
    dialog.Recompute();
    EXPECT_EQ(dialog.Choice().columns, (std::vector<uint32_t>{1, 0, 2}));
    EXPECT_EQ(dialog.Result().fileBytes, GbkBytes("张三/1001/销售部\r\n李四/1002\r\n"));
    EXPECT_EQ(Part<QLabel>(dialog, "导入_示例")->text(), QStringLiteral("张三/1001/销售部"));
    // Taking the header row as an entry adds it.
    Part<QCheckBox>(dialog, "导入_标题行")->setChecked(false);
    dialog.Recompute();
    // The header row now counts as an entry beside the two people.
    EXPECT_EQ(dialog.Result().entryCount, 3u);
    EXPECT_EQ(Part<QLabel>(dialog, "导入_结果")->text(), QStringLiteral("将导入 3 条名单"));
    // No column chosen: nothing to import, and the import button says so by being off.
    for (int i = 0; i < 3; ++i) CheckColumn(dialog, i, false);
    dialog.Recompute();
    EXPECT_FALSE(Part<QPushButton>(dialog, "导入_确定")->isEnabled());
    // Accepting directly goes past the disabled button; the dialog must refuse by itself and not
    // end as accepted.
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(ImportTest, TheChosenSheetIsTheOnePreviewedAndImported) {
    StartEvent();
    const std::filesystem::path path = m_dir / "cwd" / u8"两页.xlsx";
    lxw_workbook* workbook = workbook_new(PathText(path).c_str());
    worksheet_write_string(workbook_add_worksheet(workbook, "一部"), 0, 0, "甲", nullptr);
    lxw_worksheet* second = workbook_add_worksheet(workbook, "二部");
    worksheet_write_string(second, 0, 0, "乙", nullptr);
    worksheet_write_string(second, 1, 0, "丙", nullptr);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    ListFile file;
    ASSERT_TRUE(file.Open(path));
    ImportDialog dialog(file, QStringLiteral("两页.xlsx"), Reader());
    ASSERT_TRUE(dialog.Load());
    auto* sheets = Part<QComboBox>(dialog, "导入_工作表");
    ASSERT_EQ(sheets->count(), 2);
    EXPECT_EQ(sheets->itemText(1), QStringLiteral("二部"));
    EXPECT_EQ(dialog.Result().fileBytes, GbkBytes("甲\r\n"));
    // Choosing a sheet reads it and rebuilds the list before the call returns, so neither Load nor
    // Recompute is needed before the checks.
    sheets->setCurrentIndex(1);
    EXPECT_EQ(Part<QTableWidget>(dialog, "导入_预览")->rowCount(), 2);
    EXPECT_EQ(dialog.Result().fileBytes, GbkBytes("乙\r\n丙\r\n"));
}

TEST_F(ImportTest, HiddenRowsAreLeftOutUnlessChosenAndHiddenSheetsAreMarked) {
    StartEvent();
    const std::filesystem::path path = m_dir / "cwd" / u8"筛选.xlsx";
    lxw_workbook* workbook = workbook_new(PathText(path).c_str());
    lxw_worksheet* old = workbook_add_worksheet(workbook, "旧表");
    worksheet_write_string(old, 0, 0, "旧", nullptr);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "员工");
    const char* rows[][2] = {
        {"姓名", "状态"}, {"张三", "在职"}, {"李四", "离职"}, {"王五", "在职"}, {"赵六", "在职"}};
    for (lxw_row_t r = 0; r < 5; ++r) {
        worksheet_write_string(sheet, r, 0, rows[r][0], nullptr);
        worksheet_write_string(sheet, r, 1, rows[r][1], nullptr);
    }
    // 离职 filtered away, 赵六 hidden by hand below the filter.
    worksheet_autofilter(sheet, 0, 0, 3, 1);
    // The members are hidden, level and collapsed; only the first is set.
    lxw_row_col_options hide = {1, 0, 0};
    // Rows count from 0, so this is 李四. The library does not hide filtered rows itself, so that is
    // done here. Row 2 lies inside the filter's range of rows 0 to 3 and counts as filtered, while
    // row 4 lies outside and counts as hidden by hand.
    worksheet_set_row_opt(sheet, 2, LXW_DEF_ROW_HEIGHT, nullptr, &hide);
    worksheet_set_row_opt(sheet, 4, LXW_DEF_ROW_HEIGHT, nullptr, &hide);
    // The first sheet is active unless another is chosen, and an active sheet cannot be hidden, so
    // 员工 is activated before 旧表 is hidden.
    worksheet_activate(sheet);
    worksheet_hide(old);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);

    ListFile file;
    ASSERT_TRUE(file.Open(path)) << file.Error();
    ImportDialog dialog(file, QStringLiteral("筛选.xlsx"), Reader());
    ASSERT_TRUE(dialog.Load());
    auto* sheets = Part<QComboBox>(dialog, "导入_工作表");
    EXPECT_EQ(sheets->itemText(0), QStringLiteral("旧表（隐藏）"));
    // The dialog opens on the workbook's active sheet, not on the first one, which is hidden.
    EXPECT_EQ(sheets->currentIndex(), 1);
    CheckColumn(dialog, 1, false);
    // These cells are text throughout, with no numbers below the header to tell it by, so the box
    // is set here and not left to recognition.
    Part<QCheckBox>(dialog, "导入_标题行")->setChecked(true);
    dialog.Recompute();
    auto* hidden = Part<QCheckBox>(dialog, "导入_隐藏行");
    EXPECT_FALSE(hidden->isHidden());
    // Two rows are hidden in total, and the one taken out by the filter is counted within the two.
    EXPECT_EQ(hidden->text(), QStringLiteral("也导入隐藏的行（2行，含被筛选隐藏的1行）"));
    EXPECT_EQ(dialog.Result().fileBytes, GbkBytes("张三\r\n王五\r\n"));
    EXPECT_EQ(Part<QLabel>(dialog, "导入_结果")->text(),
              QStringLiteral("将导入 2 条名单（未导入隐藏的行 1 行，未导入被筛选隐藏的行 1 行）"));
    // Brings back both kinds of hidden rows, in the order of the sheet.
    hidden->setChecked(true);
    dialog.Recompute();
    EXPECT_EQ(dialog.Result().fileBytes, GbkBytes("张三\r\n李四\r\n王五\r\n赵六\r\n"));
    EXPECT_EQ(Part<QLabel>(dialog, "导入_结果")->text(), QStringLiteral("将导入 4 条名单"));
}

TEST_F(ImportTest, BadFilesAreReportedAndTheListStays) {
    MainWindow& window = StartEvent();
    // One spy covers the three attempts below, so a signal from any of them shows up in the count
    // at the end.
    QSignalSpy imported(&window, &MainWindow::ListImported);
    // Not a workbook: told before any dialog.
    ChooseFile(TextFile("坏.xlsx", "just text"));
    // The dialog's answer is ready although none should open; m_dialogSeen would give it away.
    AnswerImport(nullptr, true);
    window.RunMenuCommand(QStringLiteral("导入名单…"));
    EXPECT_FALSE(m_dialogSeen);
    EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("这不是一个有效的Excel工作簿")));
    // A quote never closed: the dialog shows why and cannot import.
    ChooseFile(TextFile("坏.csv", "1001,\"张三\n1002,李四\n"));
    AnswerImport(
        [](ImportDialog& dialog) {
            EXPECT_EQ(Part<QLabel>(dialog, "导入_结果")->text(),
                      QStringLiteral("第1行的引号没有闭合，文件不完整或格式有误。"));
            EXPECT_FALSE(Part<QPushButton>(dialog, "导入_确定")->isEnabled());
        },
        true);
    window.RunMenuCommand(QStringLiteral("导入名单…"));
    EXPECT_TRUE(m_dialogSeen);
    // An empty file gives no entries.
    m_dialogSeen = false;
    ChooseFile(TextFile("空.txt", ""));
    // The handler still calls accept although the button is off, so the dialog's own refusal is
    // tested as well.
    AnswerImport(
        [](ImportDialog& dialog) { EXPECT_FALSE(Part<QPushButton>(dialog, "导入_确定")->isEnabled()); },
        true);
    window.RunMenuCommand(QStringLiteral("导入名单…"));
    EXPECT_TRUE(m_dialogSeen);
    EXPECT_EQ(File("抽奖号码库.txt"), "OLD1\r\nOLD2\r\nOLD3\r\n");
    EXPECT_FALSE(PathExists(m_dir / u8"抽奖号码库_bak.txt"));
    EXPECT_EQ(window.Pool().Count(), 3u);
    EXPECT_EQ(imported.count(), 0);
}

TEST_F(ImportTest, TheWinnersExportToAWorkbookFromTheMenu) {
    MainWindow& window = StartEvent();
    DrawOnce();
    // The name is given without an extension; the export must add .xlsx, as the path checked next
    // shows.
    m_files.PushAnswer(QString::fromStdString(PathText(m_dir / "cwd" / u8"结果")));
    window.RunMenuCommand(QStringLiteral("导出为Excel…"));
    const std::filesystem::path out = m_dir / "cwd" / u8"结果.xlsx";
    EXPECT_EQ(LastMessage(), QStringLiteral("已导出2名中奖人到\n") + QString::fromStdString(PathText(out)));
    XlsxReader reader;
    ListTable table;
    ASSERT_TRUE(reader.Open(out)) << reader.Error();
    ASSERT_TRUE(reader.ReadSheet(0, table));
    ASSERT_EQ(table.RowCount(), 3u);
    const std::string progress = File("进度.a");
    // Row 0 is the header, so the row's index equals the running number in its first cell.
    for (size_t row = 1; row < 3; ++row) {
        EXPECT_EQ(table.Cell(row, 0), std::to_string(row));
        EXPECT_EQ(table.Cell(row, 1), "特等奖");
        // The winners are random, so they are looked up in the progress file. The entries are
        // plain ASCII and read the same in GBK and UTF-8; the line end keeps an entry from
        // matching just the start of a longer one.
        EXPECT_NE(progress.find(std::string(table.Cell(row, 2)) + "\r\n"), std::string::npos);
    }
    // Cancelling the file dialog writes nothing.
    const size_t messages = m_messages.calls.size();
    // No answer is waiting for the file dialog, which then behaves as cancelled: not even a
    // message follows.
    window.RunMenuCommand(QStringLiteral("导出为Excel…"));
    EXPECT_EQ(m_messages.calls.size(), messages);
}

TEST_F(ImportTest, AnImportedSheetsColumnsComeBackInTheExportWithTheForfeitMarked) {
    MainWindow& window = StartEvent();
    OutcomeCommands outcome(window, OutcomeServices{});
    ChooseFile(StaffWorkbook());
    // The three columns stay checked, so each entry has three parts and can be split again at
    // export.
    AnswerImport([](ImportDialog& dialog) { Part<QCheckBox>(dialog, "导入_去重")->setChecked(true); }, true);
    window.RunMenuCommand(QStringLiteral("导入名单…"));
    ASSERT_EQ(File("抽奖号码库.txt"),
              GbkBytes("1001 张三 销售部\r\n1002 李四 研发部\r\n1003 王五 行政部\r\n"));
    // Checked first, because the next line dereferences the result. The names are stored in GBK.
    ASSERT_TRUE(ReadListColumns(m_dir));
    EXPECT_EQ(ReadListColumns(m_dir)->names,
              (std::vector<std::string>{GbkBytes("工号"), GbkBytes("姓名"), GbkBytes("部门")}));

    DrawOnce();
    // The first winner forfeits by name only; the confirmation names the whole entry.
    const std::string results = File("抽奖结果.txt");
    // The first log line up to the separator is the whole entry of the first winner, whoever it
    // is.
    const std::string first = results.substr(0, results.find(GbkBytes("  ------  ")));
    // The second field between spaces: "1002 李四 研发部" gives 李四.
    const QString name = FromGbk(first).section(QLatin1Char(' '), 1, 1);
    m_inputs.PushAnswer(name);
    window.RunMenuCommand(QStringLiteral("当前某中奖人放弃"));
    ASSERT_FALSE(m_messages.calls.empty());
    EXPECT_TRUE(m_messages.calls.back().text.contains(FromGbk(first)));
    // The earlier lines stay as they were and one line is added, which holds the full entry
    // although just the name was typed.
    EXPECT_EQ(File("抽奖结果.txt"), results + GbkBytes("（") + first + GbkBytes("---放弃领奖）\r\n"));

    m_files.PushAnswer(QString::fromStdString(PathText(m_dir / "cwd" / u8"结果.xlsx")));
    window.RunMenuCommand(QStringLiteral("导出为Excel…"));
    XlsxReader reader;
    ListTable table;
    ASSERT_TRUE(reader.Open(m_dir / "cwd" / u8"结果.xlsx")) << reader.Error();
    ASSERT_TRUE(reader.ReadSheet(0, table));
    // The header, two winners and the forfeit.
    ASSERT_EQ(table.RowCount(), 4u);
    const std::vector<std::string> header{"序号", "奖项", "工号", "姓名", "部门", "时间", "备注"};
    for (uint32_t c = 0; c < header.size(); ++c) EXPECT_EQ(table.Cell(0, c), header[c]);
    // The winner's row follows the log's order, so the first winner, who forfeited, is row 1.
    EXPECT_EQ(std::string(table.Cell(1, 3)), name.toStdString());
    EXPECT_EQ(table.Cell(1, 6), "已放弃领奖");
    EXPECT_EQ(table.Cell(2, 6), "");
    EXPECT_EQ(table.Cell(3, 1), "特等奖");
    EXPECT_EQ(std::string(table.Cell(3, 3)), name.toStdString());
    EXPECT_EQ(table.Cell(3, 6), "放弃领奖");
    // The time reads back as its date-time format shows it.
    const std::string time(table.Cell(1, 5));
    // The draw ran at the current time, so only the shape can be checked: "YYYY-MM-DD HH:MM:SS"
    // has 19 characters, with a dash at index 4 and a colon at index 13.
    ASSERT_EQ(time.size(), 19u) << time;
    EXPECT_EQ(time[4], '-') << time;
    EXPECT_EQ(time[13], ':') << time;
}

// Every file of the folder and what it holds.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
    // Maps paths to contents, so comparing two snapshots shows a file added, removed or changed.
    // Folders themselves are not recorded.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file())
            files[PathText(entry.path())] = ReadWholeFile(entry.path()).value_or("<unreadable>");
    }
    return files;
}

TEST_F(ImportTest, CancellingAReadingLeavesTheListAndEveryFileAsTheyWere) {
    MainWindow& window = StartEvent();
    const std::filesystem::path workbook = StaffWorkbook();
    // The file's opening, then the reading of its first sheet.
    for (const int cancelled : {1, 2}) {
        SCOPED_TRACE(cancelled);
        // Taken after the workbook was written, so that file belongs to the state that must not
        // change.
        const std::map<std::string, std::string> before = Snapshot(m_dir);
        int readings = 0;
        // Cancelling before exec makes the outcome independent of how fast the reading is. The
        // first round stops the opening; the second lets it finish and stops the sheet.
        m_onReading = [&readings, cancelled](ReadingProgressDialog& dialog) {
            if (++readings == cancelled) dialog.Cancel();
            dialog.exec();
        };
        m_dialogSeen = false;
        AnswerImport(nullptr, true);
        ChooseFile(workbook);
        QSignalSpy imported(&window, &MainWindow::ListImported);
        const size_t messages = m_messages.calls.size();
        window.RunMenuCommand(QStringLiteral("导入名单…"));
        // No further reading was begun after the cancelled one.
        EXPECT_EQ(readings, cancelled);
        EXPECT_FALSE(m_dialogSeen);
        EXPECT_EQ(imported.count(), 0);
        EXPECT_EQ(m_messages.calls.size(), messages);
        EXPECT_EQ(Snapshot(m_dir), before);
        EXPECT_EQ(window.Pool().Count(), 3u);
    }
    // Not cancelled, the same file imports.
    m_onReading = nullptr;
    // The accepting handler from the last round is still in place, so only the file has to be
    // chosen again.
    ChooseFile(workbook);
    window.RunMenuCommand(QStringLiteral("导入名单…"));
    EXPECT_TRUE(m_dialogSeen);
    // Repeats are dropped only on request, so 1002 李四 is there twice.
    EXPECT_EQ(File("抽奖号码库.txt"),
              GbkBytes("1001 张三 销售部\r\n1002 李四 研发部\r\n1003 王五 行政部\r\n1002 李四 研发部\r\n"));
}

TEST_F(ImportTest, ACancelledSheetKeepsTheSheetShownAndACancelledListIsBuiltAgainBeforeItIsTaken) {
    StartEvent();
    const std::filesystem::path path = m_dir / "cwd" / u8"两页.xlsx";
    lxw_workbook* workbook = workbook_new(PathText(path).c_str());
    worksheet_write_string(workbook_add_worksheet(workbook, "一部"), 0, 0, "甲", nullptr);
    lxw_worksheet* second = workbook_add_worksheet(workbook, "二部");
    worksheet_write_string(second, 0, 0, "乙", nullptr);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    ListFile file;
    ASSERT_TRUE(file.Open(path));
    ImportDialog dialog(file, QStringLiteral("两页.xlsx"), Reader());
    ASSERT_TRUE(dialog.Load());
    int readings = 0;
    // Installed after Load, so the first sheet is already shown. From here on each reading is
    // counted and cancelled.
    m_onReading = [&readings](ReadingProgressDialog& reading) {
        ++readings;
        reading.Cancel();
        reading.exec();
    };
    auto* sheets = Part<QComboBox>(dialog, "导入_工作表");
    // Starts reading the second sheet, which is cancelled, and the box goes back to the first. The
    // count of 1 shows that going back does not start another reading.
    sheets->setCurrentIndex(1);
    EXPECT_EQ(readings, 1);
    EXPECT_EQ(sheets->currentIndex(), 0);
    EXPECT_EQ(Part<QTableWidget>(dialog, "导入_预览")->item(0, 0)->text(), QStringLiteral("甲"));
    EXPECT_EQ(dialog.Result().fileBytes, GbkBytes("甲\r\n"));

    // A cancelled building says so; taking the list then builds it first, and a second cancel keeps
    // the dialog open.
    Part<QLineEdit>(dialog, "导入_连接符")->setText(QStringLiteral("/"));
    // The second reading. False means the list was not built, and the result label has to say so.
    EXPECT_FALSE(dialog.Recompute());
    EXPECT_EQ(Part<QLabel>(dialog, "导入_结果")->text(),
              QStringLiteral("已取消生成名单。按“导入”或更改选项时重新生成。"));
    // The list is out of date, so accepting builds it first. That is the third reading, cancelled
    // too, and the dialog does not end as accepted.
    dialog.accept();
    EXPECT_EQ(readings, 3);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    m_onReading = nullptr;
    // Changed after the hook was removed, so the building that follows can finish and must take
    // this choice in.
    Part<QCheckBox>(dialog, "导入_去重")->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.Choice().dropRepeats);
    // With one entry of one column, neither the joiner nor dropping repeats alters the bytes; what
    // counts is that the list is complete again.
    EXPECT_EQ(dialog.Result().fileBytes, GbkBytes("甲\r\n"));
    EXPECT_EQ(Part<QLabel>(dialog, "导入_结果")->text(), QStringLiteral("将导入 1 条名单"));
}

}  // namespace
}  // namespace korvani::testing
