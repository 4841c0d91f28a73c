/*
 * Opens the results viewer over a settings file in a temporary directory and checks what it shows,
 * how it scrolls and closes, and what its menu commands store and print. Open writes the settings,
 * builds the settings reader and passes it to the viewer together with scripted dialogs. A test
 * pushes the answers first, then triggers a menu item, then reads the widgets and the stored keys.
 * Printouts go to PDF files in the same directory and are read back with the pdfinfo and pdftotext
 * tools; tests that need these are skipped, wholly or from that point on, where the tools cannot
 * be started.
 */
#include "stage/ResultsViewer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/IniFile.h"
#include "platform/ColourPicker.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/FontDialog.h"
#include "platform/GbkLiteral.h"
#include "platform/PrintDialog.h"
#include "stage/ResultsText.h"
#include "stage/StageStyle.h"

namespace korvani {
namespace {

class ResultsViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's directory. What an earlier run with the same name left behind is removed before
        // the directory is made.
        m_dir = std::filesystem::temp_directory_path() /
                ("korvani_viewer_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        // The viewer was given a plain pointer to the settings object, so it has to go first, and
        // the directory goes after both.
        m_viewer.reset();
        m_ini.reset();
        std::filesystem::remove_all(m_dir);
    }

    // Replaces the viewer, so a reference or widget pointer from an earlier call is dead
    // afterwards. The settings come as UTF-8 and are written as GBK, while the results must be GBK
    // bytes already. Empty settings mean that there is no settings file at all, since the old one
    // is removed first.
    ResultsViewer& Open(const std::string& settingsUtf8, const std::string& resultsGbk,
                        QRect geometry = QRect(30, 40, 1000, 760), const QString& auditLine = QString()) {
        m_viewer.reset();
        m_ini.reset();
        std::filesystem::remove(m_dir / "peizhi.a");
        if (!settingsUtf8.empty()) {
            EXPECT_TRUE(WriteFileAtomic(m_dir / "peizhi.a", Gbk(settingsUtf8)));
        }
        m_ini = std::make_unique<IniFile>(m_dir / "peizhi.a");
        // The viewer gets plain pointers to the fixture's members, so a test can push answers and
        // read the recorded calls while it is open.
        ResultsViewerServices services{m_ini.get(), &m_fonts, &m_colours, &m_inputs, &m_print};
        m_viewer = std::make_unique<ResultsViewer>(services, QStringLiteral("年会"), resultsGbk, geometry,
                                                   nullptr, auditLine);
        m_viewer->show();
        return *m_viewer;
    }
    QLabel* Title() const { return m_viewer->findChild<QLabel*>(QStringLiteral("透明标签_中奖结果")); }
    ResultsText* Text() const { return m_viewer->findChild<ResultsText*>(QStringLiteral("编辑框1")); }
    // The mask drops vertical flags, so the result can be compared with a single horizontal one.
    Qt::Alignment TextAlignment() const { return Text()->Alignment() & Qt::AlignHorizontal_Mask; }
    // The key is converted to GBK to match the file. The value comes back as stored bytes, so
    // Chinese text must be compared with its GBK form.
    std::string Setting(const char* section, const char* key) {
        return m_ini->ReadSetting(section, Gbk(key));
    }
    // trigger runs the command before it returns, so the dialog's answer has to be pushed
    // beforehand.
    void Choose(const char* item) { m_viewer->MenuItem(QString::fromUtf8(item))->trigger(); }
    // Numbers the lines from 1 and ends each with CR LF, the last one too.
    static std::string Lines(int count) {
        std::string text;
        for (int i = 1; i <= count; ++i)
            text += "L" + std::to_string(i) + "  ------  " + Gbk("一等奖") + "\r\n";
        return text;
    }
    // The text of a PDF file, page by page when `page` is set.
    static QString PdfText(const QString& pdf, int page = 0) {
        QStringList args;
        // Page 0 leaves out the range and reads the whole file; page 2 gives "-f 2 -l 2". The
        // final "-" sends the text to standard output. If the tool fails to start, the result is
        // an empty string.
        if (page > 0)
            args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                 << QString::number(page);
        args << pdf << QStringLiteral("-");
        QProcess process;
        process.start(QStringLiteral("pdftotext"), args);
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    // Whether poppler's tools that read the printed PDF back can be started (a Windows build
    // running under Wine cannot start them).
    static bool PdfToolsRun() {
        QProcess process;
        process.start(QStringLiteral("pdfinfo"), {QStringLiteral("-v")});
        // UnknownError is the value QProcess holds when no error has been reported. The exit code
        // is not looked at; the tool has to start and end normally. Only pdfinfo is tried, and
        // pdftotext is taken to be there with it.
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
               process.error() == QProcess::UnknownError;
    }
    static int PdfPages(const QString& pdf) {
        QProcess process;
        process.start(QStringLiteral("pdfinfo"), {pdf});
        process.waitForFinished(30000);
        for (const QString& line :
             QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            // "Pages:" has 6 characters, so the rest of the line is the number after its padding.
            if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
        }
        // No real page count is -1, so output without a page line fails the comparison in the
        // test.
        return -1;
    }
    static QStringList NonEmptyLines(const QString& text) {
        QStringList lines;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            // pdftotext ends a page with a form feed, which would otherwise stick to the next
            // page's first line or make an empty line look filled.
            const QString trimmed = line.trimmed().remove(QLatin1Char('\f'));
            if (!trimmed.isEmpty()) lines << trimmed;
        }
        return lines;
    }
    QString Pdf(const char* name) const {
        // The file lies in the test's own directory, so TearDown removes it too.
        return QString::fromStdString(PathText(m_dir / PathFromText(name)));
    }

    std::filesystem::path m_dir;
    std::unique_ptr<IniFile> m_ini;
    // The scripted dialogs stand in for the real ones. The tests push an answer for a confirmed
    // dialog; when none is waiting, the dialog counts as cancelled.
    ScriptedFontDialog m_fonts;
    ScriptedColourPicker m_colours;
    ScriptedInputBox m_inputs;
    ScriptedPrintDialog m_print;
    // Declared last, so it would be destroyed before the settings and dialogs it points to even
    // without TearDown.
    std::unique_ptr<ResultsViewer> m_viewer;
};

TEST_F(ResultsViewerTest, OpeningAppliesEachStoredSetting) {
    struct Case {
        const char* name;
        const char* settings;
        QString title;
        Qt::Alignment alignment;
        const char* ticked;
        QColor text, titleColour, background;
        int textPoints;  // 0: the design size is kept
        QString textFamily;
    };
    const QColor yellow(255, 255, 0), red(255, 0, 0);
    // Colours are stored as 0x00BBGGRR in decimal: 65280 is 0x00FF00, green, and 16711680 is
    // 0xFF0000, which is blue here and not red. An alignment of 0 is left and 2 is right, while
    // the unknown 5 falls back to centred, as does a missing key. A stored cjjgbt replaces the
    // whole title instead of being joined to the show's name.
    const std::vector<Case> cases = {
        {"none", "", QStringLiteral("年会抽奖结果"), Qt::AlignHCenter, "居中", yellow, yellow, red, 0, {}},
        {"alignment 2",
         "[zbt]\r\n查看对齐方式=2\r\n",
         QStringLiteral("年会抽奖结果"),
         Qt::AlignRight,
         "右对齐",
         yellow,
         yellow,
         red,
         0,
         {}},
        {"alignment 5",
         "[zbt]\r\n查看对齐方式=5\r\n",
         QStringLiteral("年会抽奖结果"),
         Qt::AlignHCenter,
         "居中",
         yellow,
         yellow,
         red,
         0,
         {}},
        {"fonts and colours",
         "[yanse]\r\n结果字体=Serif\r\n结果字体大小=30\r\n结果字体颜色=65280\r\n结果标题字体颜色=16711680\r\n"
         "结果背景颜色=0\r\n",
         QStringLiteral("年会抽奖结果"), Qt::AlignHCenter, "居中", QColor(0, 255, 0), QColor(0, 0, 255),
         QColor(0, 0, 0), 30, QStringLiteral("Serif")},
        {"cjjgbt",
         "[zbt]\r\ncjjgbt=获奖名单\r\n查看对齐方式=0\r\n",
         QStringLiteral("获奖名单"),
         Qt::AlignLeft,
         "左对齐",
         yellow,
         yellow,
         red,
         0,
         {}},
    };
    for (const Case& c : cases) {
        ResultsViewer& viewer = Open(c.settings, Lines(3));
        EXPECT_EQ(Title()->text(), c.title) << c.name;
        EXPECT_EQ(TextAlignment(), c.alignment) << c.name;
        for (const char* item : {"左对齐", "居中", "右对齐"}) {
            // Checks the items that must not be ticked as well, so two ticks at once would fail.
            EXPECT_EQ(viewer.IsTicked(QString::fromUtf8(item)), std::string(item) == c.ticked)
                << c.name << item;
        }
        EXPECT_EQ(Text()->TextColour(), c.text) << c.name;
        EXPECT_EQ(TextColour(Title()), c.titleColour) << c.name;
        EXPECT_EQ(viewer.palette().color(QPalette::Window), c.background) << c.name;
        EXPECT_EQ(Text()->Background(), c.background) << c.name;
        if (c.textPoints > 0) {
            EXPECT_EQ(Text()->font().pointSize(), c.textPoints) << c.name;
            EXPECT_EQ(Text()->font().families().value(0), c.textFamily) << c.name;
        }
        // The three CR LF pairs become two line breaks: the one after the last line does not add
        // an empty line.
        EXPECT_EQ(Text()->Text(),
                  QStringLiteral("L1  ------  一等奖\nL2  ------  一等奖\nL3  ------  一等奖"))
            << c.name;
    }
}

TEST_F(ResultsViewerTest, CoversTheMainWindowWithTheDesignPlacesScaledToItsHeight) {
    const ResultsViewer& viewer = Open("", "");
    EXPECT_EQ(viewer.geometry(), QRect(30, 40, 1000, 760));
    EXPECT_EQ(Title()->geometry(), QRect(0, 5, 1000, 128));
    // The text starts 5 below the title, 5 + 128 + 5 = 138, and ends at 138 + 620 = 758, 2 above
    // the lower edge. The separator sits in the gap at 133.
    EXPECT_EQ(Text()->geometry(), QRect(5, 138, 990, 620));
    EXPECT_EQ(viewer.findChild<QLabel*>(QStringLiteral("标签1"))->geometry(), QRect(0, 133, 1000, 2));
    EXPECT_EQ(Title()->font().pixelSize(), 53);
    EXPECT_EQ(Text()->font().pixelSize(), 35);
    EXPECT_TRUE(Title()->font().bold());
    EXPECT_EQ(Title()->toolTip(), QStringLiteral("双击本窗口任意位置关闭本页面！"));
    EXPECT_EQ(Text()->LineCount(), 0);
    // With no lines there is nothing to scroll to, so an empty log counts as fully shown.
    EXPECT_TRUE(viewer.LastLineVisible());

    // On a screen twice as high the design fonts and the title are twice as large.
    Open("", "", QRect(0, 0, 2000, 1520));
    EXPECT_EQ(Title()->font().pixelSize(), 106);
    EXPECT_EQ(Text()->font().pixelSize(), 70);
    EXPECT_EQ(Title()->height(), 256);
    // The title's height doubles but the gaps do not: 5 + 256 + 5 = 266, not 2 * 138 = 276.
    EXPECT_EQ(Text()->y(), 266);
}

TEST_F(ResultsViewerTest, ScrollsOneLineEveryTickUntilTheLastLineShows) {
    ResultsViewer& viewer = Open("", Lines(200));
    const QTimer* timer = viewer.findChild<QTimer*>(QStringLiteral("时钟1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    // Only the timer's settings are checked. The test then calls ScrollOneLine itself, so it does
    // not wait half a second for each line.
    EXPECT_EQ(timer->interval(), 500);
    EXPECT_EQ(Text()->FirstLine(), 0);
    EXPECT_FALSE(viewer.LastLineVisible());
    viewer.ScrollOneLine();
    EXPECT_EQ(Text()->FirstLine(), 1);
    int ticks = 1;
    // The limit on ticks ends the loop if the last line never shows; the count checked below would
    // then fail.
    while (!viewer.LastLineVisible() && ticks < 1000) {
        viewer.ScrollOneLine();
        ++ticks;
    }
    // The area holds a whole number of lines: the rolling stops with the last line at the bottom.
    const int shownLines = Text()->height() / QFontMetrics(Text()->font()).height();
    EXPECT_NEAR(ticks, 200 - shownLines, 1);
    const int stopped = Text()->FirstLine();
    viewer.ScrollOneLine();
    viewer.ScrollOneLine();
    // Further ticks after the end must change nothing, because the last line would otherwise move
    // up and leave empty space.
    EXPECT_EQ(Text()->FirstLine(), stopped);
    EXPECT_TRUE(viewer.LastLineVisible());
}

TEST_F(ResultsViewerTest, ALongLineWrapsAndScrollsOnePartAtATime) {
    // A 10,000-byte line wraps over many shown lines; each tick moves one of them.
    const std::string longLine(10000, 'W');
    // Bytes that are not GBK show as replacement characters; the lines stay.
    ResultsViewer& viewer = Open("", "A\r\n" + longLine + "\r\nZ\xFF\r\n");
    EXPECT_EQ(Text()->LineCount(), 3);
    // The byte 0xFF is no GBK character and shows as the single character U+F8F5; the Z before it
    // and the line itself are kept.
    EXPECT_TRUE(Text()->Text().endsWith(QStringLiteral("\nZ") + QChar(0xF8F5)));
    viewer.ScrollOneLine();
    viewer.ScrollOneLine();
    viewer.ScrollOneLine();
    EXPECT_EQ(Text()->FirstLine(), 1);
    EXPECT_EQ(Text()->FirstPart(), 2);
    int ticks = 3;
    while (!viewer.LastLineVisible() && ticks < 5000) {
        viewer.ScrollOneLine();
        ++ticks;
    }
    EXPECT_LT(ticks, 5000);
    // The rolling ends while the long line is still at the top, now at a later part, because its
    // last parts and the Z line fill the area together.
    EXPECT_EQ(Text()->FirstLine(), 1);
    EXPECT_GT(Text()->FirstPart(), 2);
}

TEST_F(ResultsViewerTest, ADoubleClickAnywhereOrCloseEndsIt) {
    const std::vector<std::string> targets = {"title", "text", "window", "separator", "menu", "escape"};
    for (const std::string& target : targets) {
        ResultsViewer& viewer = Open("", Lines(5));
        if (target == "title") QTest::mouseDClick(Title(), Qt::LeftButton);
        if (target == "text") QTest::mouseDClick(Text(), Qt::LeftButton);
        // QTest sends the event to the widget it is given, so the window itself gets the double
        // click although this point lies over the text area.
        if (target == "window") QTest::mouseDClick(&viewer, Qt::LeftButton, {}, QPoint(500, 750));
        if (target == "separator") {
            QTest::mouseDClick(viewer.findChild<QLabel*>(QStringLiteral("标签1")), Qt::LeftButton);
        }
        if (target == "menu") Choose("关闭");
        if (target == "escape") QTest::keyClick(&viewer, Qt::Key_Escape);
        // Closing hides the viewer and stops its timer but does not delete it; the fixture still
        // owns it, so it can be asked here.
        EXPECT_TRUE(viewer.IsClosed()) << target;
        EXPECT_FALSE(viewer.isVisible()) << target;
        EXPECT_FALSE(viewer.findChild<QTimer*>(QStringLiteral("时钟1"))->isActive()) << target;
    }
}

TEST_F(ResultsViewerTest, TheMenuHasEveryItemInItsPlace) {
    ResultsViewer& viewer = Open("", "");
    QStringList outline;
    // A std::function, because a lambda has no name by which it could call itself. Each entry is
    // the depth and the text, such as "2:居中", so an item moved into another submenu or out of
    // order is noticed.
    const std::function<void(const QMenu*, int)> walk = [&](const QMenu* menu, int level) {
        for (QAction* action : menu->actions()) {
            outline << QString::number(level) + QLatin1Char(':') + action->text();
            if (action->menu() != nullptr) walk(action->menu(), level + 1);
        }
    };
    walk(viewer.Menu(), 1);
    EXPECT_EQ(viewer.Menu()->title(), QStringLiteral("打印"));
    QStringList expected;
    for (const char* item : {"1:打印抽奖结果", "1:抽奖结果字体颜色", "1:背景颜色", "1:标题", "2:抽奖结果标题",
                             "2:标题字体颜色", "1:对齐方式", "2:左对齐", "2:居中", "2:右对齐", "1:关闭"}) {
        expected << QString::fromUtf8(item);
    }
    EXPECT_EQ(outline, expected);

    // A right press on the title or on the text opens it.
    for (QWidget* pressed : {static_cast<QWidget*>(Title()), static_cast<QWidget*>(Text())}) {
        // Hidden first, so the second press has to open the menu anew and cannot pass on what the
        // first one did.
        viewer.Menu()->hide();
        QTest::mousePress(pressed, Qt::RightButton);
        // The test goes on right after the press, so the menu must open without waiting for a
        // choice.
        EXPECT_TRUE(viewer.Menu()->isVisible()) << pressed->objectName().toStdString();
    }
    viewer.Menu()->hide();
    QTest::mousePress(Title(), Qt::LeftButton);
    EXPECT_FALSE(viewer.Menu()->isVisible());
}

TEST_F(ResultsViewerTest, FontCommandsStartFromWhatShowsAndStoreEvenWhenCancelled) {
    Open("[yanse]\r\n结果字体=Serif\r\n结果字体大小=20\r\n结果字体颜色=255\r\n", Lines(2));
    // Cancelled: the dialog was preset with the shown font and colour, and they are written.
    Choose("抽奖结果字体颜色");
    // No answer was pushed, so this is the cancelled case. The preset holds the stored values,
    // with 255 read as 0x0000FF, red.
    ASSERT_EQ(m_fonts.presets.size(), 1u);
    EXPECT_EQ(m_fonts.presets[0].family, QStringLiteral("Serif"));
    EXPECT_EQ(m_fonts.presets[0].pointSize, 20);
    EXPECT_EQ(m_fonts.presets[0].colour, QColor(255, 0, 0));
    EXPECT_EQ(Setting("yanse", "结果字体"), "Serif");
    EXPECT_EQ(Setting("yanse", "结果字体大小"), "20");
    EXPECT_EQ(Setting("yanse", "结果字体颜色"), "255");

    // Confirmed for the title: shown at once, stored as name, points and 0x00BBGGRR.
    FontChoice choice;
    choice.family = QStringLiteral("Sans");
    choice.pointSize = 44;
    choice.italic = true;
    choice.colour = QColor(0, 128, 255);
    m_fonts.PushAnswer(choice);
    CrashAtDurableStepForTesting(0);
    Choose("标题字体颜色");
    // The count takes in the whole command, so storing the three values one after another would
    // give more than 3.
    EXPECT_EQ(DurableStepsForTesting(), 3u);  // name, points and colour in one replace
    EXPECT_EQ(Title()->font().families().value(0), QStringLiteral("Sans"));
    EXPECT_EQ(Title()->font().pointSize(), 44);
    EXPECT_TRUE(Title()->font().italic());
    EXPECT_EQ(TextColour(Title()), QColor(0, 128, 255));
    EXPECT_EQ(Setting("yanse", "结果标题字体"), "Sans");
    EXPECT_EQ(Setting("yanse", "结果标题字体大小"), "44");
    // Red 0, green 128 and blue 255 give 0xFF8000, with blue in the highest byte.
    EXPECT_EQ(Setting("yanse", "结果标题字体颜色"), std::to_string(0xFF8000));
    // The design title font was preset in points.
    EXPECT_GT(m_fonts.presets[1].pointSize, 20);
    EXPECT_TRUE(m_fonts.presets[1].bold);
}

TEST_F(ResultsViewerTest, BackgroundTitleAndAlignmentCommandsShowAndStore) {
    ResultsViewer& viewer = Open("[zbt]\r\ncjjgbt=旧标题\r\n", Lines(2));
    // A picked colour colours the window and the text's background.
    m_colours.PushAnswer(QColor(0, 0, 128));
    Choose("背景颜色");
    EXPECT_EQ(viewer.palette().color(QPalette::Window), QColor(0, 0, 128));
    EXPECT_EQ(Text()->Background(), QColor(0, 0, 128));
    // Blue is the high byte, so 128 is stored as 128 << 16 = 8388608.
    EXPECT_EQ(Setting("yanse", "结果背景颜色"), std::to_string(128 << 16));
    // No colour picked: nothing changes.
    Choose("背景颜色");
    EXPECT_EQ(Setting("yanse", "结果背景颜色"), std::to_string(128 << 16));

    // The title: cancel keeps it, OK stores the first line of the entry, an empty entry is stored empty.
    m_inputs.PushAnswer(std::nullopt);
    Choose("抽奖结果标题");
    ASSERT_EQ(m_inputs.calls.size(), 1u);
    EXPECT_EQ(m_inputs.calls[0].prompt, QStringLiteral("请输入抽奖结果显示标题"));
    EXPECT_EQ(m_inputs.calls[0].caption, QStringLiteral("请输入抽奖结果显示标题"));
    // The input box starts with the title now shown, so confirming it unchanged keeps it.
    EXPECT_EQ(m_inputs.calls[0].initial, QStringLiteral("旧标题"));
    EXPECT_EQ(Title()->text(), QStringLiteral("旧标题"));
    // The entry has two lines; the stored title ends at the first line break, since a setting
    // takes up one line of the file.
    m_inputs.PushAnswer(QStringLiteral("新标题\r\n第二行"));
    Choose("抽奖结果标题");
    EXPECT_EQ(Title()->text(), QStringLiteral("新标题"));
    EXPECT_EQ(Setting("zbt", "cjjgbt"), Gbk("新标题"));
    // An empty string is OK with nothing entered, unlike nullopt above, which is Cancel. The title
    // then shows empty and does not go back to the one made from the show's name.
    m_inputs.PushAnswer(QString());
    Choose("抽奖结果标题");
    EXPECT_EQ(Setting("zbt", "cjjgbt"), "");
    EXPECT_EQ(Title()->text(), QString());

    // Alignment: one tick, the text aligned, the key written.
    const struct {
        const char* item;
        Qt::Alignment alignment;
        const char* stored;
    } alignments[] = {
        {"右对齐", Qt::AlignRight, "2"}, {"左对齐", Qt::AlignLeft, "0"}, {"居中", Qt::AlignHCenter, "1"}};
    // The viewer starts centred, so with right, left and centre in this order each choice is a
    // real change.
    for (const auto& a : alignments) {
        Choose(a.item);
        EXPECT_EQ(TextAlignment(), a.alignment) << a.item;
        EXPECT_EQ(Setting("zbt", "查看对齐方式"), a.stored) << a.item;
        for (const char* item : {"左对齐", "居中", "右对齐"}) {
            EXPECT_EQ(viewer.IsTicked(QString::fromUtf8(item)), std::string(item) == a.item) << a.item;
        }
    }
}

TEST_F(ResultsViewerTest, PrintingAnEmptyLogPrintsTheTitleAlone) {
    if (!PdfToolsRun()) GTEST_SKIP() << "no PDF reader to check the printout with";
    Open("", "");
    m_print.PushAnswer(Pdf("empty.pdf"));
    Choose("打印抽奖结果");
    EXPECT_EQ(m_print.calls, 1);
    // An empty log still takes one page, for the title.
    EXPECT_EQ(PdfPages(Pdf("empty.pdf")), 1);
    EXPECT_EQ(NonEmptyLines(PdfText(Pdf("empty.pdf"))), QStringList{QStringLiteral("年会抽奖结果")});
}

TEST_F(ResultsViewerTest, ACancelledPrintDialogPrintsNothing) {
    Open("", Lines(3));
    Choose("打印抽奖结果");
    EXPECT_EQ(m_print.calls, 1);
    // The directory was empty to begin with, as Open writes no file for empty settings, so a
    // printout or a changed setting would show up here.
    EXPECT_TRUE(std::filesystem::is_empty(m_dir));
}

TEST_F(ResultsViewerTest, ALongLogFillsPagesInOrderWithoutLosingALine) {
    if (!PdfToolsRun()) GTEST_SKIP() << "no PDF reader to check the printout with";
    // The printout ignores the viewer's own fonts and alignment.
    Open("[zbt]\r\n查看对齐方式=2\r\n[yanse]\r\n结果字体大小=72\r\n", Lines(120));
    m_print.PushAnswer(Pdf("long.pdf"));
    Choose("打印抽奖结果");
    const QString pdf = Pdf("long.pdf");
    ASSERT_EQ(PdfPages(pdf), 3);

    QStringList expected{QStringLiteral("年会抽奖结果")};
    // One blank on each side of the dashes, because simplified below turns the two blanks in the
    // log into one.
    for (int i = 1; i <= 120; ++i) expected << QStringLiteral("L%1 ------ 一等奖").arg(i);
    QStringList printed;
    std::vector<qsizetype> perPage;
    for (int page = 1; page <= 3; ++page) {
        QStringList lines = NonEmptyLines(PdfText(pdf, page));
        for (QString& line : lines) line = line.simplified();
        // The empty line under the title is dropped by NonEmptyLines and so does not count for the
        // first page.
        perPage.push_back(lines.size());
        printed << lines;
    }
    EXPECT_EQ(printed, expected);
    // Full pages hold the same number of lines (the first page also holds the title and its empty
    // line); the last page holds the rest.
    EXPECT_EQ(perPage[0] + 1, perPage[1]);
    EXPECT_LT(perPage[2], perPage[1]);
    EXPECT_GT(perPage[2], 0);
}

// The audit code stands on a line of its own below the rolling text, never over it, and the
// printout names it under the title; without a code the text keeps the whole height.
TEST_F(ResultsViewerTest, TheAuditCodeStandsBelowTheTextAndUnderThePrintedTitle) {
    const QString line = QStringLiteral("审计校验码：3fa2 91c0 7be1");
    for (const int height : {1080, 2160}) {
        SCOPED_TRACE(height);
        ResultsViewer& viewer = Open("", Lines(40), QRect(0, 0, height * 16 / 9, height), line);
        auto* audit = viewer.findChild<QLabel*>(QStringLiteral("标签_审计校验码"));
        ASSERT_NE(audit, nullptr);
        EXPECT_TRUE(audit->isVisible());
        EXPECT_EQ(audit->text(), line);
        EXPECT_TRUE(viewer.rect().contains(audit->geometry()));
        EXPECT_FALSE(audit->geometry().intersects(Text()->geometry()));
        EXPECT_FALSE(audit->geometry().intersects(Title()->geometry()));
        const int pixels = audit->font().pixelSize();
        // Integer division gives 16 to 21 pixels for a height of 1080 and 32 to 43 for 2160, so
        // the code has to grow with the screen.
        EXPECT_GE(pixels, height * 15 / 1000);
        EXPECT_LE(pixels, height * 20 / 1000);
    }

    Open("", Lines(40));
    // The label exists without a code too, but hidden, so findChild does not give null here.
    EXPECT_FALSE(m_viewer->findChild<QLabel*>(QStringLiteral("标签_审计校验码"))->isVisible());
    // 760 - 128 - 12 = 620, the height the text has in the plain layout, so the hidden label takes
    // no room.
    EXPECT_EQ(Text()->height(), 760 - Title()->height() - 12);

    // Placed after the checks on the screen, so those still run where the PDF tools are missing.
    if (!PdfToolsRun()) GTEST_SKIP() << "no PDF reader to check the printout with";
    Open("", Lines(3), QRect(30, 40, 1000, 760), line);
    m_print.PushAnswer(Pdf("code.pdf"));
    Choose("打印抽奖结果");
    QStringList printed = NonEmptyLines(PdfText(Pdf("code.pdf")));
    for (QString& text : printed) text = text.simplified();
    // The code comes second, between the title and the first result, and appears once in the
    // printout.
    EXPECT_EQ(printed,
              (QStringList{QStringLiteral("年会抽奖结果"), QStringLiteral("审计校验码：3fa2 91c0 7be1"),
                           QStringLiteral("L1 ------ 一等奖"), QStringLiteral("L2 ------ 一等奖"),
                           QStringLiteral("L3 ------ 一等奖")}));
}

}  // namespace
}  // namespace korvani
