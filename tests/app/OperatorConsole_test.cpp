/*
 * Runs the operator's console against a real stage window and checks that the two stay one
 * program: what is chosen, started or stopped on either shows on the other, and a draw leaves the
 * same files whichever window ran it. A test calls StartEvent, which writes the list and settings
 * and starts the stage, then OpenConsole, which builds the console on that stage. Draws move by
 * hand through NextFrame on the fixture's clock, and a stopped draw is booked only by a frame
 * after the stop. Dialog answers are queued before the command that asks for them.
 */
#include "app/OperatorConsole.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <regex>

#include "app/ConsoleCommands.h"
#include "app/ConsoleOutcome.h"
#include "app/ConsoleStatus.h"
#include "app/OutcomeCommands.h"
#include "app/StartUpFixture.h"
#include "draw/AuditLog.h"
#include "draw/DrawCycle.h"
#include "draw/EventVerifier.h"
#include "platform/DesktopOpener.h"
#include "platform/GbkText.h"
#include "platform/PrintDialog.h"
#include "platform/SaveAsDialog.h"
#include "stage/StageMenu.h"
#include "stage/StageMiniature.h"

namespace korvani::testing {
namespace {

class OperatorConsoleTest : public StartUpFixture {
protected:
    // The console and the outcome commands were both built on the stage window, so they go before
    // the base class takes down its part, in the reverse of the order in which they were made.
    void TearDown() override {
        m_console.reset();
        m_outcome.reset();
        StartUpFixture::TearDown();
    }

    // Twenty participants P101..P120; 特等奖 with quota 10 and 3 per draw, 一等奖 with quota 5 and 2
    // per draw, 二等奖 without a quota; effects off. The stage shows, with the outcome commands wired as the
    // program wires them.
    MainWindow& StartEvent(const std::string& extraSettings = "") {
        // Both files have to be in place before Start, which reads them. The numbers run from 100
        // + 1 to 100 + 20, so every entry begins with P1 and has the same length; the search test
        // relies on that.
        std::string list;
        for (int i = 1; i <= 20; ++i) list += "P" + std::to_string(100 + i) + "\r\n";
        WriteGbk("抽奖号码库.txt", list);
        // The extra settings are appended after the last line of [zbt] and so belong to that
        // section. Each one has to be a full line with its own line end, such as "自动停止=5\r\n".
        WriteGbk("peizhi.a",
                 "[zbt]\r\n特等奖=特等奖\r\n特等奖人数=10\r\n特等奖一次抽取人数=3\r\n"
                 "一等奖=一等奖\r\n一等奖人数=5\r\n一等奖一次抽取人数=2\r\n二等奖=二等奖\r\n禁用特效=真\r\n" +
                     extraSettings);
        MainWindow& window = Start();
        m_outcome = std::make_unique<OutcomeCommands>(
            window, OutcomeServices{&m_print, &m_opener, &m_saveAs, &m_choices});
        window.show();
        return window;
    }
    // Needs a stage, so StartEvent comes first. The reference is good until m_console is reset or
    // another console is opened.
    OperatorConsole& OpenConsole() {
        m_console = std::make_unique<OperatorConsole>(*m_window);
        m_console->show();
        return *m_console;
    }

    // Looks a part up by object name and type. A function that returns a value cannot use ASSERT,
    // so a missing part is recorded as a failure and null is returned; a caller that goes on to
    // use the pointer would then crash.
    template <typename T = QWidget>
    T* Part(const char* name) {
        T* part = m_console->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(part, nullptr) << name;
        return part;
    }
    QComboBox* ConsoleTiers() { return Part<QComboBox>("控制台_奖项"); }
    QPushButton* StartStop() { return Part<QPushButton>("控制台_开始停止"); }
    QAction* Command(const char* item) { return m_console->Commands().Action(QString::fromUtf8(item)); }

    // Sends the press and release straight to the widget, so neither focus nor an active window is
    // needed. Building the events by hand is what lets a test set the auto-repeat flag, as a bar
    // held down would.
    static void PressSpace(QWidget* target, bool autoRepeat = false) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), autoRepeat);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), autoRepeat);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
    // The frame timer's next tick, without waiting for it.
    void NextFrame() {
        // The clock moves first, so that the frame already runs at the new time.
        m_clock.Advance(30);
        m_window->NextFrame();
    }
    // A file that is absent reads as "<missing>", which keeps it apart from one that is there but
    // empty.
    std::string File(const char* name) {
        return ReadWholeFile(m_dir / PathFromText(name)).value_or("<missing>");
    }
    // The winners of the results file (UTF-8), in draw order.
    QStringList WinnersOnDisk() {
        QStringList winners;
        for (const QString& line :
             FromGbk(File("抽奖结果.txt")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            // In "P105  ------  特等奖" the mark is found at 4 and the first 4 characters are the
            // winner. A forfeit line has no such mark, gives -1 and is left out, as is a line with
            // nothing before the mark.
            const qsizetype mark = line.indexOf(QStringLiteral("  ------  "));
            if (mark > 0) winners << line.left(mark);
        }
        return winners;
    }
    // With visibleOnly set, the rows hidden by the search are left out; without it the whole list
    // comes back, whatever the filter.
    static QStringList Texts(const QListWidget* list, bool visibleOnly = false) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) {
            if (!visibleOnly || !list->item(i)->isHidden()) texts << list->item(i)->text();
        }
        return texts;
    }
    // The progress table's row of a tier: its three cells.
    QStringList ProgressRow(const char* tier) {
        // Expects every row to have its three cells filled, since an empty cell has no item to
        // read. A tier that is not in the table gives an empty list, which fails the caller's
        // comparison.
        const QTableWidget* table = Part<QTableWidget>("控制台_进度表");
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 0)->text() == QString::fromUtf8(tier))
                return {table->item(row, 0)->text(), table->item(row, 1)->text(),
                        table->item(row, 2)->text()};
        }
        return {};
    }

    // The outcome commands are given the addresses of these four, so they are declared ahead of
    // m_outcome and destroyed after it.
    ScriptedPrintDialog m_print;
    RecordingDesktopOpener m_opener;
    ScriptedSaveAsDialog m_saveAs;
    ScriptedChoiceBox m_choices;
    std::unique_ptr<OutcomeCommands> m_outcome;
    std::unique_ptr<OperatorConsole> m_console;
};

// The files a run leaves behind, with the record's times and chain taken out (they follow the
// wall clock, not the draw).
struct EventFiles {
    std::string results;
    std::string progress;
    std::string config;
    std::string record;
};

TEST_F(OperatorConsoleTest, ADrawRunFromTheConsoleWritesWhatTheStageButtonsWrite) {
    // The same three draws, with the same clock, once from the stage's controls and once from the
    // console's.
    const auto run = [this](bool fromConsole) {
        // Without this the second run would start later than the first: three draws move the clock
        // by 3 * (3 * 30 + 1234) = 3972, and the comparison of the two runs rests on equal times.
        m_clock.Set(5000);
        MainWindow& window = StartEvent();
        QWidget* start = Control("超级按钮_开始");
        QWidget* stop = Control("超级按钮_停止");
        if (fromConsole) {
            OpenConsole();
            // Nothing is chosen at first, so one Down takes the first entry, 特等奖. The stage's
            // chooser is moved the same way below.
            QTest::keyClick(ConsoleTiers(), Qt::Key_Down);
            // The console has a single button for both: the first click starts the draw and the
            // next one stops it.
            start = StartStop();
            stop = StartStop();
        } else {
            QTest::keyClick(Control("组合框1"), Qt::Key_Down);
        }
        EXPECT_EQ(window.ChooserText(), QStringLiteral("特等奖"));
        for (int draw = 0; draw < 3; ++draw) {
            QTest::mouseClick(start, Qt::LeftButton);
            EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Rolling);
            NextFrame();
            NextFrame();
            QTest::mouseClick(stop, Qt::LeftButton);
            // The stop click does not finish the draw; this frame does, and only then is the phase
            // back to Idle.
            NextFrame();
            EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Idle);
            m_clock.Advance(1234);
        }
        EventFiles files{File("抽奖结果.txt"), File("进度.a"), ConfigBytes(),
                         ReadWholeFile(AuditLog::RecordPath(m_dir)).value_or("<missing>")};
        // Empties the values and keeps the keys, so "time":"abc" becomes "time":"" and everything
        // else in the record still has to match.
        files.record =
            std::regex_replace(files.record, std::regex(R"re("(time|prev)":"[^"]*")re"), "\"$1\":\"\"");
        // The verifier reads the files in m_dir, so it has to run before the folder is removed
        // below.
        const EventVerdict verdict = VerifyEvent(m_dir);
        EXPECT_TRUE(verdict.ok);
        EXPECT_EQ(verdict.drawsOk, 3u);
        // The second run must find no results, progress or record of the first. The objects built
        // on the window go before the window, and the window goes before its folder is emptied.
        m_console.reset();
        m_outcome.reset();
        m_window.reset();
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "cwd");
        return files;
    };
    const EventFiles fromStage = run(false);
    const EventFiles fromConsole = run(true);
    // Three draws of three winners with one line each make 9, which still fits the quota of 10.
    EXPECT_EQ(std::count(fromStage.results.begin(), fromStage.results.end(), '\n'), 9);
    EXPECT_EQ(fromConsole.results, fromStage.results);
    EXPECT_EQ(fromConsole.progress, fromStage.progress);
    EXPECT_EQ(fromConsole.config, fromStage.config);
    // Two absent records would both read "<missing>" and compare equal, so this first makes sure
    // that a draw was really recorded.
    EXPECT_NE(fromStage.record.find("\"type\":\"draw\""), std::string::npos);
    EXPECT_EQ(fromConsole.record, fromStage.record);
}

TEST_F(OperatorConsoleTest, TheTierChosenOnEitherWindowIsTheStagesChoice) {
    MainWindow& window = StartEvent();
    OpenConsole();
    QComboBox* tiers = ConsoleTiers();
    QComboBox* stageTiers = Control<QComboBox>("组合框1");
    ASSERT_EQ(tiers->count(), stageTiers->count());
    for (int i = 0; i < tiers->count(); ++i) EXPECT_EQ(tiers->itemText(i), stageTiers->itemText(i));
    EXPECT_EQ(tiers->currentIndex(), -1);

    // Two steps down go from -1 to 0 and then to 1, which is 一等奖. The stage reports each step
    // once, although the pick came from the console: an echo between the two choosers would raise
    // the count above 2.
    QSignalSpy chosen(&window, &MainWindow::TierChosen);
    QTest::keyClick(tiers, Qt::Key_Down);
    QTest::keyClick(tiers, Qt::Key_Down);
    EXPECT_EQ(stageTiers->currentIndex(), 1);
    EXPECT_EQ(window.ChooserText(), QStringLiteral("一等奖"));
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.back()[0].toString(), QStringLiteral("一等奖"));
    EXPECT_EQ(LabelText("透明标签_奖品名称"), QStringLiteral("一等奖"));
    EXPECT_EQ(Part<QLabel>("控制台_每次人数")->text(), QStringLiteral("每次抽取 2 人"));

    // A pick on the stage shows on the console.
    QTest::keyClick(stageTiers, Qt::Key_Up);
    EXPECT_EQ(window.ChooserText(), QStringLiteral("特等奖"));
    EXPECT_EQ(tiers->currentIndex(), 0);
    EXPECT_EQ(Part<QLabel>("控制台_每次人数")->text(), QStringLiteral("每次抽取 3 人"));

    // While a draw holds its tier, neither chooser takes another.
    StartStop()->click();
    EXPECT_FALSE(tiers->isEnabled());
    // Calls the stage directly, past the disabled chooser, to show that the stage itself refuses a
    // change of tier during a draw.
    window.ChooseTier(1);
    EXPECT_EQ(window.ChooserText(), QStringLiteral("特等奖"));
    StartStop()->click();
    NextFrame();
    EXPECT_TRUE(tiers->isEnabled());

    // A tier whose quota is empty is refused as on the stage, and both choosers show the same.
    QTest::keyClick(tiers, Qt::Key_End);
    // End jumps to the last entry, which has no quota in these settings. Whichever entry is shown
    // after the refusal, the test only asks that both windows agree on it.
    ASSERT_FALSE(m_messages.calls.empty());
    EXPECT_EQ(m_messages.calls.back().text, QStringLiteral("没有本奖项或本奖项已经抽取完毕！"));
    EXPECT_EQ(tiers->currentIndex(), stageTiers->currentIndex());
    EXPECT_EQ(tiers->currentText(), window.ChooserText());
}

TEST_F(OperatorConsoleTest, ProgressPoolAndLastWinnersFollowDrawsAndForfeits) {
    MainWindow& window = StartEvent();
    OpenConsole();
    EXPECT_EQ(Part<QLabel>("控制台_剩余")->text(), QStringLiteral("剩余 20 人"));
    // The cells are the tier, the winners drawn against the quota, and the forfeits.
    EXPECT_EQ(ProgressRow("特等奖"),
              (QStringList{QStringLiteral("特等奖"), QStringLiteral("0 / 10"), QStringLiteral("0")}));
    EXPECT_EQ(ProgressRow("一等奖"),
              (QStringList{QStringLiteral("一等奖"), QStringLiteral("0 / 5"), QStringLiteral("0")}));
    // 二等奖 has no quota and still gets a row.
    EXPECT_EQ(Part<QTableWidget>("控制台_进度表")->rowCount(), 3);

    QTest::keyClick(ConsoleTiers(), Qt::Key_Down);
    StartStop()->click();
    NextFrame();
    StartStop()->click();
    NextFrame();
    const QStringList winners = WinnersOnDisk();
    ASSERT_EQ(winners.size(), 3);
    EXPECT_EQ(Texts(Part<QListWidget>("控制台_本轮中奖")), winners);
    EXPECT_EQ(ProgressRow("特等奖"),
              (QStringList{QStringLiteral("特等奖"), QStringLiteral("3 / 10"), QStringLiteral("0")}));
    EXPECT_EQ(Part<QLabel>("控制台_剩余")->text(), QStringLiteral("剩余 17 人"));

    // The second winner gives the prize back, through the stage's own command.
    m_inputs.PushAnswer(winners[1]);
    m_messages.PushAnswer(MessageBox::Answer::Ok);
    Command("当前某中奖人放弃")->trigger();
    // One forfeit moves a winner from one count to the other: 3 drawn become 2, and 0 forfeits
    // become 1.
    EXPECT_EQ(ProgressRow("特等奖"),
              (QStringList{QStringLiteral("特等奖"), QStringLiteral("2 / 10"), QStringLiteral("1")}));
    // The forfeiting winner does not return to the pool.
    EXPECT_EQ(Part<QLabel>("控制台_剩余")->text(), QStringLiteral("剩余 17 人"));
    // The list of the last round marks the forfeiting winner in place, while the results log below
    // keeps its three winner lines and gains a fourth for the forfeit.
    EXPECT_EQ(Texts(Part<QListWidget>("控制台_本轮中奖")),
              (QStringList{winners[0], winners[1] + QStringLiteral("（已放弃）"), winners[2]}));
    const QStringList log = Texts(Part<QListWidget>("控制台_结果"));
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log.back(), QStringLiteral("（%1---放弃领奖）").arg(winners[1]));
    EXPECT_EQ(window.GetEvent().State().drawnCount[0], 2);

    // A forfeit booked from the stage's menu shows too.
    m_inputs.PushAnswer(winners[0]);
    m_messages.PushAnswer(MessageBox::Answer::Ok);
    window.Menu().Item(QStringLiteral("当前某中奖人放弃"))->trigger();
    // The second forfeit counts on from the first: 2 drawn become 1, and 1 forfeit becomes 2.
    EXPECT_EQ(ProgressRow("特等奖"),
              (QStringList{QStringLiteral("特等奖"), QStringLiteral("1 / 10"), QStringLiteral("2")}));
}

TEST_F(OperatorConsoleTest, TheSearchLineFiltersTheResultsLog) {
    StartEvent();
    OpenConsole();
    QTest::keyClick(ConsoleTiers(), Qt::Key_Down);
    for (int draw = 0; draw < 2; ++draw) {
        PressSpace(StartStop());
        NextFrame();
        PressSpace(StartStop());
        NextFrame();
    }
    const QStringList winners = WinnersOnDisk();
    ASSERT_EQ(winners.size(), 6);
    auto* search = Part<QLineEdit>("控制台_搜索");
    auto* results = Part<QListWidget>("控制台_结果");
    ASSERT_EQ(results->count(), 6);
    struct Case {
        QString typed;
        QStringList shown;
    };
    const QString line = QStringLiteral("%1  ------  特等奖");
    // An empty search shows everything, and spaces around the text are ignored. A full number such
    // as P105 can match only one line, because all the numbers differ and are equally long; "特等"
    // matches on the tier part that every line here shares, and "p1" on the start of every number.
    const Case cases[] = {
        {QString(), Texts(results)},
        {winners[4], {line.arg(winners[4])}},
        {QStringLiteral("  ") + winners[0] + QStringLiteral(" "), {line.arg(winners[0])}},
        {QStringLiteral("特等"), Texts(results)},
        {QStringLiteral("p1"), Texts(results)},  // letters match either case
        {QStringLiteral("没有这个人"), {}},
    };
    for (const Case& c : cases) {
        search->setText(c.typed);
        EXPECT_EQ(Texts(results, true), c.shown) << c.typed.toStdString();
    }
    // A new booking keeps the filter.
    search->setText(winners[0]);
    PressSpace(StartStop());
    NextFrame();
    PressSpace(StartStop());
    NextFrame();
    EXPECT_EQ(results->count(), 9);
    // The third draw brings the log to 9 lines, but nobody wins twice, so the filter on the first
    // winner still leaves one line.
    EXPECT_EQ(Texts(results, true), QStringList{line.arg(winners[0])});
}

TEST_F(OperatorConsoleTest, TheStagesMenuIsOnTheConsoleAndItsHeldItemsWaitForTheDraw) {
    MainWindow& window = StartEvent();
    OperatorConsole& console = OpenConsole();
    // Every command of the stage's menu, under its own text.
    QStringList stageItems;
    // An outline entry is a level, a colon and the text. Items that open a submenu are not
    // commands and are left out, and so is 更换.
    for (const QString& entry : window.Menu().Outline()) {
        const QString text = entry.section(QLatin1Char(':'), 1);
        const QAction* item = window.Menu().Item(text);
        if (item->menu() == nullptr && text != QStringLiteral("更换")) stageItems << text;
    }
    QStringList consoleItems = console.Commands().Items();
    // Both lists are sorted because only the set of commands has to agree, not their order.
    std::sort(stageItems.begin(), stageItems.end());
    std::sort(consoleItems.begin(), consoleItems.end());
    EXPECT_EQ(consoleItems, stageItems);

    // A command chosen on the console runs the stage's handler for the item.
    int ran = 0;
    // The hook takes the place of the item's handler, so choosing the item only counts and does
    // not open the results.
    window.SetMenuHook(QStringLiteral("查看中奖结果"), [&ran] { ++ran; });
    Command("查看中奖结果")->trigger();
    EXPECT_EQ(ran, 1);

    const auto enabled = [this](const QString& item) {
        return m_console->Commands().Action(item)->isEnabled();
    };
    for (const QString& item : StageMenu::HeldDuringDraw()) EXPECT_TRUE(enabled(item)) << item.toStdString();
    QTest::keyClick(ConsoleTiers(), Qt::Key_Down);
    StartStop()->click();
    ASSERT_TRUE(window.DrawRunning());
    for (const QString& item : StageMenu::HeldDuringDraw()) EXPECT_FALSE(enabled(item)) << item.toStdString();
    EXPECT_FALSE(Part<QToolButton>("控制台按钮_查看中奖结果")->isEnabled());
    EXPECT_TRUE(enabled(QStringLiteral("更换主标题")));
    EXPECT_TRUE(enabled(QStringLiteral("退出")));
    // Even run past the disabled item, the stage's table holds it.
    window.RunMenuCommand(QStringLiteral("查看中奖结果"));
    EXPECT_EQ(ran, 1);

    // Stopped, but not drawn yet: still held. Drawn: free again.
    StartStop()->click();
    EXPECT_FALSE(enabled(QStringLiteral("奖项设置")));
    NextFrame();
    for (const QString& item : StageMenu::HeldDuringDraw()) EXPECT_TRUE(enabled(item)) << item.toStdString();
    // The console's button for the item leads to the same handler, so the count goes from 1 to 2.
    Part<QToolButton>("控制台按钮_查看中奖结果")->click();
    EXPECT_EQ(ran, 2);
}

TEST_F(OperatorConsoleTest, TicksOfTheStagesMenuShowOnTheConsole) {
    MainWindow& window = StartEvent();
    OpenConsole();
    struct Case {
        const char* chosen;
        QStringList group;
    };
    const QStringList alignment{QStringLiteral("居中"), QStringLiteral("左对齐"), QStringLiteral("右对齐")};
    const QStringList music{QStringLiteral("启用背景音乐"), QStringLiteral("禁用背景音乐")};
    // 右对齐 is chosen twice in a row on purpose: choosing the ticked item again must leave it ticked
    // and not switch it off. After each choice the other items of its group must be unticked on
    // both windows.
    const Case cases[] = {{"左对齐", alignment}, {"右对齐", alignment},   {"右对齐", alignment},
                          {"居中", alignment},   {"启用背景音乐", music}, {"禁用背景音乐", music}};
    for (const Case& c : cases) {
        Command(c.chosen)->trigger();
        for (const QString& item : c.group) {
            const bool ticked = item == QString::fromUtf8(c.chosen);
            EXPECT_EQ(window.Menu().IsTicked(item), ticked) << c.chosen << " " << item.toStdString();
            EXPECT_EQ(m_console->Commands().Action(item)->isChecked(), ticked)
                << c.chosen << " " << item.toStdString();
        }
    }
    // A tick set on the stage's menu shows on the console.
    window.Menu().Item(QStringLiteral("左对齐"))->trigger();
    EXPECT_TRUE(Command("左对齐")->isChecked());
    EXPECT_FALSE(Command("居中")->isChecked());
}

TEST_F(OperatorConsoleTest, TheSpaceBarStartsAndStopsFromTheConsoleButTypesInTheSearchLine) {
    MainWindow& window = StartEvent("自动停止=5\r\n");
    OpenConsole();
    QTest::keyClick(ConsoleTiers(), Qt::Key_Down);
    EXPECT_EQ(StartStop()->text(), QStringLiteral("开 始"));
    EXPECT_EQ(Part<QLabel>("控制台_自动停止")->text(), QStringLiteral("自动停止：—"));

    // The press goes to the tier chooser, and still it starts the draw instead of acting on the
    // chooser.
    PressSpace(ConsoleTiers());
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Rolling);
    EXPECT_EQ(StartStop()->text(), QStringLiteral("停 止"));
    const QString countdown = Part<QLabel>("控制台_自动停止")->text();
    // Any whole second from 1 to 5 is accepted, so the test does not depend on how the remaining
    // time is rounded.
    EXPECT_TRUE(countdown.contains(QRegularExpression(QStringLiteral("^自动停止：[1-5] 秒$"))))
        << countdown.toStdString();
    // Holding the bar down starts nothing more; a press on the console's button or in its
    // progress table stops the draw.
    PressSpace(StartStop(), true);
    EXPECT_TRUE(window.GetEvent().State().rolling);
    // Rolling ends with the press itself, and the button and the countdown go back at once. The
    // pool drops from 20 to 17 only with the next frame, which books the three winners.
    PressSpace(Part("控制台_进度表"));
    EXPECT_FALSE(window.GetEvent().State().rolling);
    EXPECT_EQ(StartStop()->text(), QStringLiteral("开 始"));
    EXPECT_EQ(Part<QLabel>("控制台_自动停止")->text(), QStringLiteral("自动停止：—"));
    NextFrame();
    EXPECT_EQ(window.Pool().Count(), 17u);

    // The search line keeps the bar for typing.
    auto* search = Part<QLineEdit>("控制台_搜索");
    QTest::keyClicks(search, QStringLiteral("P1 "));
    EXPECT_EQ(search->text(), QStringLiteral("P1 "));
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Idle);

    // As on the stage, the bar does nothing while the settings panel is open.
    Control("外形框1")->show();
    // Showing the frame is how the test opens the settings panel. The tier is still chosen and the
    // stage is idle, so only the open panel can keep this press from starting a draw.
    PressSpace(StartStop());
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Idle);
}

// How many pixels of the miniature's picture show the winner line's yellow, within the winner
// line's place (other controls, such as the start button, may hold yellowish pixels of their own).
int YellowPixels(const StageMiniature& miniature, const QWidget& stage, const QWidget& winnerLine) {
    const QImage& picture = miniature.Picture();
    // Carries the line's place over to the picture. With a stage 1000 wide and a picture 250 wide
    // the scale is 0.25, so a line at x 101 and 399 wide becomes x 25 and width 99 + 1 = 100. The
    // 1 makes up for the cut-off fraction, and the intersection keeps pixelColor inside the
    // picture. The geometry is relative to the line's parent, so the line has to be a direct child
    // of the stage.
    const double scale = static_cast<double>(picture.width()) / stage.width();
    const QRect line = winnerLine.geometry();
    const QRect area =
        QRect(static_cast<int>(line.x() * scale), static_cast<int>(line.y() * scale),
              static_cast<int>(line.width() * scale) + 1, static_cast<int>(line.height() * scale) + 1)
            .intersected(picture.rect());
    int yellow = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            // A range rather than one exact colour, because scaling blends the text with what is
            // behind it: (200, 160, 90) counts, (200, 160, 120) does not.
            if (pixel.red() > 180 && pixel.green() > 150 && pixel.blue() < 100) ++yellow;
        }
    }
    return yellow;
}

TEST_F(OperatorConsoleTest, TheMiniatureShowsTheStageAndFollowsItsFrames) {
    MainWindow& window = StartEvent();
    OperatorConsole& console = OpenConsole();
    StageMiniature& miniature = console.Miniature();
    miniature.Refresh();
    ASSERT_FALSE(miniature.Picture().isNull());
    // Drawn small, never at the stage's size, and in the stage's proportions.
    EXPECT_LT(miniature.Picture().width(), window.width());
    // The picture's sides are whole pixels, so its proportions can only come close to the stage's.
    EXPECT_NEAR(static_cast<double>(miniature.Picture().width()) / miniature.Picture().height(),
                static_cast<double>(window.width()) / window.height(), 0.02);
    // Compares a point near the top left corner of both pictures, where the plain background
    // shows.
    const QColor background = window.grab().toImage().pixelColor(4, 4);
    EXPECT_EQ(miniature.Picture().pixelColor(1, 1), background);
    // If the stage already had this colour, the wait below would succeed without any change having
    // reached the miniature.
    ASSERT_NE(background, QColor(0, 128, 255));

    // A new background colour, chosen on the console, shows in the miniature once the stage changed.
    m_colours.PushAnswer(QColor(0, 128, 255));
    Command("选择纯色背景")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(miniature.Picture().pixelColor(1, 1), QColor(0, 128, 255), 20000);

    // The rolling entries show in the winner line's yellow.
    const QWidget& winnerLine = *Control("透明标签_中奖人");
    // The count before the draw is the baseline, since the line's place may already hold some
    // yellow. The rolling entries have to add more than 10 pixels to it.
    const int idle = YellowPixels(miniature, window, winnerLine);
    QTest::keyClick(ConsoleTiers(), Qt::Key_Down);
    StartStop()->click();
    const int before = miniature.Drawings();
    // The throttle may skip frames; it never skips more than a few in a row.
    for (int frame = 0; frame < 10 && miniature.Drawings() == before; ++frame) {
        NextFrame();
        QCoreApplication::processEvents();
    }
    EXPECT_GT(miniature.Drawings(), before);
    EXPECT_GT(YellowPixels(miniature, window, winnerLine), idle + 10);

    // Nothing is drawn while the console is hidden or minimised.
    for (const auto& away : {std::function<void()>([&] { console.hide(); }),
                             std::function<void()>([&] { console.showMinimized(); })}) {
        away();
        QCoreApplication::processEvents();
        // Taken after the events have been processed, so that a drawing still pending when the
        // console went away is not counted against the 20 frames that follow.
        const int drawings = miniature.Drawings();
        for (int frame = 0; frame < 20; ++frame) {
            NextFrame();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(miniature.Drawings(), drawings);
        console.showNormal();
        // Coming back has to bring a new drawing without any further frame, or the operator would
        // see an old picture until the stage next changed.
        QTRY_VERIFY_WITH_TIMEOUT(miniature.Drawings() > drawings, 20000);
    }
}

TEST_F(OperatorConsoleTest, TheRecordsCodesAndAProblemOfTheDiskShowUntilSaved) {
    MainWindow& window = StartEvent();
    OperatorConsole& console = OpenConsole();
    ConsoleStatus& status = console.Status();
    // The list's code, once its fingerprint is known.
    QTRY_VERIFY_WITH_TIMEOUT(!window.GetEvent().ListCheckCode().empty(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(
        status.ListCode()->text(),
        QStringLiteral("名单校验码：") + QString::fromStdString(window.GetEvent().ListCheckCode()), 20000);
    EXPECT_FALSE(status.ShowsProblem());
    EXPECT_TRUE(status.RecordCode()->text().contains(QStringLiteral("尚未记录")));

    // A folder under the name of the results file keeps the file from being written, and the entry
    // inside it keeps the folder from being removed as an empty one.
    std::filesystem::create_directories(m_dir / u8"抽奖结果.txt" / "blocked");
    QTest::keyClick(ConsoleTiers(), Qt::Key_Down);
    StartStop()->click();
    // Start and stop follow each other without a frame between them, and the draw still gives its
    // three winners, who then wait in memory.
    StartStop()->click();
    NextFrame();
    EXPECT_TRUE(status.ShowsProblem());
    EXPECT_TRUE(status.SaveState()->text().contains(QStringLiteral("3位中奖人尚未保存到磁盘")));
    EXPECT_TRUE(status.SaveState()->text().contains(QStringLiteral("抽奖结果.txt")));
    EXPECT_TRUE(status.SaveState()->styleSheet().contains(QStringLiteral("#d00000")));

    std::filesystem::remove_all(m_dir / u8"抽奖结果.txt");
    // The stage's retry brings the winners to disk; the console follows the stage's mark.
    window.findChild<QTimer*>(QStringLiteral("RetrySaveTimer"))->start(0);
    QTRY_VERIFY_WITH_TIMEOUT(!window.GetEvent().HasUnsaved(), 20000);
    EXPECT_FALSE(status.ShowsProblem());
    EXPECT_FALSE(status.SaveState()->styleSheet().contains(QStringLiteral("#d00000")));
    EXPECT_EQ(status.RecordCode()->text(), QStringLiteral("记录末行校验码：") +
                                               QString::fromStdString(window.GetEvent().HeadCheckCode()) +
                                               QStringLiteral("　本次运行已记录抽奖结果"));
}

TEST_F(OperatorConsoleTest, TheConsolesCloseBoxAsksToEndTheProgram) {
    StartEvent();
    OperatorConsole& console = OpenConsole();
    // Cancel has to refuse the close: close() returns false, the console stays open and no exit
    // code is set. The count of one shows that the operator is asked a single time.
    m_messages.PushAnswer(MessageBox::Answer::Cancel);
    EXPECT_FALSE(console.close());
    EXPECT_TRUE(console.isVisible());
    EXPECT_FALSE(m_exitCode.has_value());
    ASSERT_EQ(m_messages.calls.size(), 1u);

    m_messages.PushAnswer(MessageBox::Answer::Ok);
    EXPECT_TRUE(console.close());
    // The fixture keeps the exit code instead of letting the program end, so the test can read it
    // here.
    EXPECT_EQ(m_exitCode, 0);
}

}  // namespace
}  // namespace korvani::testing
