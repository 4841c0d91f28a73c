#include <algorithm>

#include <QComboBox>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTimer>

#include "app/StartUpFixture.h"
#include "draw/DrawCycle.h"
#include "platform/FileIo.h"

namespace korvani::testing {
namespace {

class DrawWindowTest : public StartUpFixture {
protected:
    // Twenty participants, one tier "特等奖" with quota 10 and 3 per draw, effects off.
    MainWindow& StartEvent(const std::string& extraSettings = "") {
        std::string list;
        for (int i = 1; i <= 20; ++i) list += "P" + std::to_string(100 + i) + "\r\n";
        WriteGbk("抽奖号码库.txt", list);
        WriteGbk("peizhi.a",
                 "[zbt]\r\n特等奖=特等奖\r\n特等奖人数=10\r\n特等奖一次抽取人数=3\r\n禁用特效=真\r\n" +
                     extraSettings);
        return Start();
    }
    void ChooseTier(int index) {
        auto* chooser = Control<QComboBox>("组合框1");
        chooser->setCurrentIndex(index);
        m_window->SelectTier();
    }
    // Start, one rolling frame, Stop and the final selection, without waiting for timers.
    void RunDraw() {
        m_window->StartDraw();
        m_window->StopDraw();
        m_window->NextFrame();
    }
    void PressSpace(QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
    std::string File(const char* name) { return ReadWholeFile(m_dir / PathFromText(name)).value_or("<missing>"); }
};

TEST_F(DrawWindowTest, AWholeDrawShowsBooksAndWritesItsWinners) {
    MainWindow& window = StartEvent();
    ChooseTier(0);
    window.StartDraw();
    EXPECT_TRUE(Control("超级按钮_开始")->isHidden());
    EXPECT_FALSE(Control("超级按钮_停止")->isHidden());
    EXPECT_FALSE(Control("组合框1")->isEnabled());
    EXPECT_FALSE(LabelText("透明标签_中奖人").isEmpty());
    EXPECT_EQ(m_sound.events, std::vector<std::string>{"loop bjyy.mp3"});

    window.StopDraw();
    window.NextFrame();
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Idle);
    EXPECT_FALSE(Control("超级按钮_开始")->isHidden());
    EXPECT_TRUE(Control("组合框1")->isEnabled());
    EXPECT_EQ(window.Pool().Count(), 17u);
    EXPECT_EQ(LabelText("透明标签_恭喜"), QStringLiteral("恭喜：特等奖"));
    EXPECT_EQ(LabelText("透明标签_抽取进度"), QStringLiteral("特等奖 已抽取3名"));
    // As wide as the draw asks (11 pixels a byte), or as the text needs where the font is wider.
    QWidget* progressLine = Control("透明标签_抽取进度");
    EXPECT_EQ(progressLine->width(), std::max(static_cast<int>(GbkBytes("特等奖 已抽取3名").size()) * 11,
                                              progressLine->sizeHint().width()));
    EXPECT_EQ(m_sound.events, (std::vector<std::string>{"loop bjyy.mp3", "stop", "once 结束.mp3"}));

    // The three winners are the three lines of both files, and the counts are saved.
    const QStringList shown = LabelText("透明标签_中奖人").split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(shown.size(), 3);
    std::string results, progress;
    for (const QString& winner : shown) {
        results += winner.toStdString() + "  ------  " + GbkBytes("特等奖") + "\r\n";
        progress += winner.toStdString() + "\r\n";
    }
    EXPECT_EQ(File("抽奖结果.txt"), results);
    EXPECT_EQ(File("进度.a"), progress);
    EXPECT_NE(ConfigBytes().find(GbkBytes("[jindu]\r\n计数1=3\r\n计数2=0\r\n")), std::string::npos);
}

TEST_F(DrawWindowTest, TheSpaceBarStartsAndStopsButNeverTwice) {
    MainWindow& window = StartEvent();
    ChooseTier(0);
    PressSpace(Control("超级按钮_开始"));
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Rolling);
    // The Stop button has the focus now; space there is Stop, not a second draw.
    PressSpace(Control("超级按钮_停止"));
    window.NextFrame();
    EXPECT_EQ(window.Pool().Count(), 17u);
    EXPECT_EQ(window.Records().NewWinners().size(), 3u * 6u);
    // Space in the chooser starts the next draw; an auto-repeat does nothing.
    PressSpace(Control("组合框1"));
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Rolling);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(Control("超级按钮_停止"), &repeat);
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Rolling);
}

TEST_F(DrawWindowTest, SpaceDoesNothingWhileTheSettingsPanelShows) {
    MainWindow& window = StartEvent();
    ChooseTier(0);
    Control("外形框1")->show();
    PressSpace(&window);
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Idle);
}

TEST_F(DrawWindowTest, RefusedStartsSayWhy) {
    MainWindow& window = StartEvent("自动停止=5\r\n");
    window.StartDraw();
    ASSERT_EQ(m_messages.calls.size(), 1u);
    EXPECT_EQ(m_messages.calls[0].text, QStringLiteral("您没有选择任何奖项，请选择！"));
    EXPECT_EQ(m_messages.calls[0].caption, QStringLiteral("信息提示"));
    // The auto-stop timer is armed even by a refused Start.
    auto* timer = window.findChild<QTimer*>(QStringLiteral("时钟_定时停止"));
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 5000);
}

TEST_F(DrawWindowTest, QuotaTenWithThreePerDrawEndsTheTier) {
    MainWindow& window = StartEvent();
    ChooseTier(0);
    for (int i = 0; i < 4; ++i) RunDraw();
    EXPECT_EQ(window.Pool().Count(), 10u);
    EXPECT_EQ(LabelText("透明标签_抽取进度"), QStringLiteral("特等奖 已抽取10名"));
    window.StartDraw();
    ASSERT_FALSE(m_messages.calls.empty());
    EXPECT_EQ(m_messages.calls.back().text, QStringLiteral("本奖项抽取完毕"));
    ChooseTier(0);
    EXPECT_EQ(m_messages.calls.back().text, QStringLiteral("没有本奖项或本奖项已经抽取完毕！"));
}

TEST_F(DrawWindowTest, AFileThatCannotBeWrittenIsNamedAndTheWinnersStayInMemory) {
    MainWindow& window = StartEvent();
    std::filesystem::create_directories(m_dir / u8"抽奖结果.txt" / "blocked");
    ChooseTier(0);
    RunDraw();
    ASSERT_EQ(m_messages.calls.size(), 1u);
    EXPECT_TRUE(m_messages.calls[0].text.contains(QStringLiteral("抽奖结果.txt")));
    EXPECT_EQ(window.Pool().Count(), 17u);
    // Once the file can be written again, the next draw brings every winner to disk.
    std::filesystem::remove_all(m_dir / u8"抽奖结果.txt");
    RunDraw();
    const std::string results = File("抽奖结果.txt");
    EXPECT_EQ(std::count(results.begin(), results.end(), '\n'), 6);
}

// The stage tells its watchers (the event lines of end-to-end runs) what the draw did, and only
// what it did.
TEST_F(DrawWindowTest, TheStageTellsTheTierTheRollAndTheBookedWinners) {
    MainWindow& window = StartEvent();
    QSignalSpy chosen(&window, &MainWindow::TierChosen);
    QSignalSpy rolling(&window, &MainWindow::DrawRolling);
    QSignalSpy booked(&window, &MainWindow::DrawBooked);
    window.StartDraw();
    EXPECT_EQ(rolling.count(), 0);
    ChooseTier(0);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toString(), QStringLiteral("特等奖"));

    window.StartDraw();
    EXPECT_EQ(rolling.count(), 1);
    window.NextFrame();
    EXPECT_EQ(booked.count(), 0);
    window.StopDraw();
    window.NextFrame();
    ASSERT_EQ(booked.count(), 1);
    EXPECT_EQ(booked[0][0].toInt(), 3);
    EXPECT_TRUE(booked[0][1].toBool());

    // Winners the results file will not take are booked, not saved; the next draw saves them all.
    std::filesystem::remove(m_dir / u8"抽奖结果.txt");
    std::filesystem::create_directories(m_dir / u8"抽奖结果.txt" / "blocked");
    RunDraw();
    std::filesystem::remove_all(m_dir / u8"抽奖结果.txt");
    RunDraw();
    RunDraw();
    ASSERT_EQ(booked.count(), 4);
    EXPECT_FALSE(booked[1][1].toBool());
    EXPECT_TRUE(booked[2][1].toBool());
    // The tier's last place: one winner. A tier that is done neither starts nor is taken again.
    EXPECT_EQ(booked[3][0].toInt(), 1);
    window.StartDraw();
    ChooseTier(0);
    EXPECT_EQ(m_messages.calls.back().text, QStringLiteral("没有本奖项或本奖项已经抽取完毕！"));
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(rolling.count(), 4);
}

TEST_F(DrawWindowTest, TheEndOfTheFireworksIsToldOnce) {
    WriteGbk("抽奖号码库.txt", "A\nB\nC\nD\n");
    WriteGbk("peizhi.a", "[zbt]\r\n特等奖=特等奖\r\n特等奖人数=4\r\n");
    MainWindow& window = Start();
    QSignalSpy over(&window, &MainWindow::CelebrationOver);
    ChooseTier(0);
    RunDraw();
    ASSERT_EQ(window.Cycle().Phase(), DrawPhase::Celebrating);
    EXPECT_EQ(over.count(), 0);
    window.FinishCelebration();
    EXPECT_EQ(over.count(), 1);
    // Nothing plays any more: a second end is no celebration ending.
    window.FinishCelebration();
    EXPECT_EQ(over.count(), 1);
}

TEST_F(DrawWindowTest, ResumeWithYesTakesTheWinnersOutAndNoKeepsEverything) {
    StartEvent();
    ChooseTier(0);
    RunDraw();
    const std::string firstResults = File("抽奖结果.txt");
    m_window.reset();

    // Yes is the default button: a reflexive Enter continues the event.
    MainWindow& resumed = Start();
    ASSERT_FALSE(m_messages.calls.empty());
    EXPECT_EQ(m_messages.calls.back().caption, QStringLiteral("提示"));
    EXPECT_EQ(m_messages.calls.back().defaultButton, MessageBox::Answer::Yes);
    EXPECT_EQ(resumed.Pool().Count(), 17u);
    EXPECT_EQ(resumed.Records().ResultsText(), firstResults);
    EXPECT_EQ(resumed.Draw().drawnCount[0], 3);
    ChooseTier(0);
    EXPECT_EQ(LabelText("透明标签_抽取进度"), QStringLiteral("特等奖 已抽取3名"));
    m_window.reset();

    m_messages.PushAnswer(MessageBox::Answer::No);
    MainWindow& fresh = Start();
    EXPECT_EQ(fresh.Pool().Count(), 20u);
    EXPECT_TRUE(fresh.Records().ResultsText().empty());
    EXPECT_EQ(fresh.Draw().drawnCount[0], 0);
    // The old files stay until the first draw of the new run.
    EXPECT_EQ(File("抽奖结果.txt"), firstResults);
}

TEST_F(DrawWindowTest, APoolOfThreeGivesThreeWinnersAndSaysItIsEmpty) {
    WriteGbk("抽奖号码库.txt", "A\nB\nC\n");
    WriteGbk("peizhi.a",
             "[zbt]\r\n特等奖=特等奖\r\n特等奖人数=10\r\n特等奖一次抽取人数=5\r\n禁用特效=真\r\n");
    MainWindow& window = Start();
    ChooseTier(0);
    RunDraw();
    EXPECT_EQ(window.Pool().Count(), 0u);
    // The Start said first that five were asked of three; the end of the pool is still told.
    ASSERT_EQ(m_messages.calls.size(), 2u);
    EXPECT_TRUE(m_messages.calls[0].text.contains(QStringLiteral("本次要抽取5名")));
    EXPECT_EQ(m_messages.calls[1].text, QStringLiteral("参与抽奖名单已经抽取完毕！"));
    EXPECT_EQ(File("进度.a").size(), 9u);
    // The next Start finds the pool empty: the Stop button stays until Stop.
    window.StartDraw();
    EXPECT_EQ(m_messages.calls.back().text, QStringLiteral("没有抽奖数据 或 抽奖名单已经抽完！"));
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Armed);
    EXPECT_FALSE(Control("超级按钮_停止")->isHidden());
    window.StopDraw();
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Idle);
    EXPECT_TRUE(Control("超级按钮_停止")->isHidden());
}

// A Start that asks for more winners than the pool holds says so with the numbers before anything
// rolls, then draws the ones that are left.
TEST_F(DrawWindowTest, AStartAskingMoreThanThePoolHoldsSaysSoThenDrawsTheRest) {
    WriteGbk("抽奖号码库.txt", "A\nB\nC\nD\n");
    WriteGbk("peizhi.a",
             "[zbt]\r\n特等奖=特等奖\r\n特等奖人数=10\r\n特等奖一次抽取人数=3\r\n禁用特效=真\r\n");
    MainWindow& window = Start();
    ChooseTier(0);
    // Three of four: enough, nothing said.
    RunDraw();
    EXPECT_TRUE(m_messages.calls.empty()) << m_messages.calls.front().text.toStdString();
    ASSERT_EQ(window.Pool().Count(), 1u);

    window.StartDraw();
    ASSERT_EQ(m_messages.calls.size(), 1u);
    EXPECT_EQ(m_messages.calls[0].text,
              QStringLiteral(
                  "本次要抽取3名，但抽奖名单里只剩1人，本次只能抽出1名。\n\n点“确定”后照常抽取剩下的人。"));
    EXPECT_EQ(m_messages.calls[0].caption, QStringLiteral("信息："));
    EXPECT_EQ(m_messages.calls[0].buttons, MessageBox::Buttons::Ok);
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Rolling);
    window.StopDraw();
    window.NextFrame();
    EXPECT_EQ(window.Pool().Count(), 0u);
    EXPECT_EQ(LabelText("透明标签_抽取进度"), QStringLiteral("特等奖 已抽取4名"));
    EXPECT_EQ(m_messages.calls.back().text, QStringLiteral("参与抽奖名单已经抽取完毕！"));
}

}  // namespace
}  // namespace korvani::testing
