/*
 * Closes the stage window and checks what is saved before the exit question is answered and what
 * only after it is confirmed. An exit appears as m_exitCode holding 0, while a declined one leaves
 * it empty, so a test can go on and start the window again over the same folder. Answers are
 * queued before the close; with none queued the default button is taken, which for this question
 * confirms the exit. SlowExitBox replaces the scripted box where the question has to stay open
 * while time passes.
 */
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>

#include "app/StageFixture.h"
#include "draw/ArchiveName.h"
#include "draw/DrawCycle.h"
#include "platform/FileIo.h"

namespace korvani::testing {
namespace {

class ShutdownWindowTest : public StageFixture {
protected:
    // A missing file reads as "<missing>" so that it differs from an empty one, because an exit
    // before any draw leaves 进度.a present with no bytes. The name may include a subfolder.
    std::string AppFile(const std::string& name) {
        return ReadWholeFile(m_dir / PathFromText(name)).value_or("<missing>");
    }
    static QString ExitQuestion() {
        return QStringLiteral(
            "    您确定要退出软件吗？\r\n\r\n    "
            "说明：软件退出后会自动保存抽奖进度，下次启动时可以选择是否继续未完成的"
            "抽奖活动！");
    }
};

TEST_F(ShutdownWindowTest, CancelKeepsTheProgramAndWhatWasSavedBeforeTheQuestion) {
    MainWindow& window = StartStage();
    // Changed in memory only, so the file can get the mask values from nothing but the close
    // request below.
    window.Settings().maskOn = true;
    window.Settings().maskFrom = "3";
    window.Settings().maskTo = "6";
    window.Settings().maskText = "##";
    // A place changed without a drag is saved only by the close request.
    Control("透明标签_主标题")->move(-12, 33);
    m_messages.PushAnswer(MessageBox::Answer::Cancel);

    // close() returns false when the window ignores the close event, which is how a declined exit
    // looks to the caller.
    EXPECT_FALSE(window.close());

    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(m_exitCode.has_value());
    ASSERT_EQ(m_messages.calls.size(), 1u);
    EXPECT_EQ(m_messages.calls[0].text, ExitQuestion());
    EXPECT_EQ(m_messages.calls[0].caption, QStringLiteral("确定退出软件吗？"));
    EXPECT_EQ(m_messages.calls[0].buttons, MessageBox::Buttons::OkCancel);

    const QSize screen = QGuiApplication::primaryScreen()->size();
    // The screen size goes with the places, since a later start needs it to scale them to another
    // screen.
    EXPECT_EQ(SectionLines("weizhi"),
              (std::vector<std::string>{"屏幕宽度=" + std::to_string(screen.width()),
                                        "屏幕高度=" + std::to_string(screen.height())}));
    const std::vector<std::string> places = SectionLines("zweizhi");
    // Eleven widgets with a left and a top line each make 22. The loop below reads up to
    // places[21], so a shorter section has to stop the test here.
    ASSERT_EQ(places.size(), 22u);
    const auto at = [](QWidget* widget) {
        return std::vector<std::string>{std::to_string(widget->x()), std::to_string(widget->y())};
    };
    // Widget name, key of the left edge, key of the top edge, in the order of the file. The keys
    // cannot be derived from the widget names: 透明标签_中奖人 is stored under 标签_中奖人, and the two titles
    // under 标签1 and 标签2.
    const char* order[][3] = {{"透明标签_主标题", "标签1左边", "标签1顶边"},
                              {"透明标签_副标题", "标签2左边", "标签2顶边"},
                              {"超级按钮_开始", "超级按钮_开始左边", "超级按钮_开始顶边"},
                              {"超级按钮_停止", "超级按钮_停止左边", "超级按钮_停止顶边"},
                              {"透明标签_按钮移动", "透明标签_按钮移动左边", "透明标签_按钮移动顶边"},
                              {"透明标签_恭喜", "透明标签_恭喜左边", "透明标签_恭喜顶边"},
                              {"透明标签_中奖人", "标签_中奖人左边", "标签_中奖人顶边"},
                              {"动画框_奖品图片", "动画框_奖品图片左边", "动画框_奖品图片顶边"},
                              {"透明标签_奖项等级", "透明标签_奖项等级左边", "透明标签_奖项等级顶边"},
                              {"组合框1", "组合框1左边", "组合框1顶边"},
                              {"透明标签_抽取进度", "透明标签_抽取进度左边", "透明标签_抽取进度顶边"}};
    for (size_t i = 0; i < 11; ++i) {
        const std::vector<std::string> place = at(Control(order[i][0]));
        EXPECT_EQ(places[2 * i], std::string(order[i][1]) + "=" + place[0]);
        EXPECT_EQ(places[2 * i + 1], std::string(order[i][2]) + "=" + place[1]);
    }
    // A place left of the window's edge is stored with its sign and not clamped to 0.
    EXPECT_EQ(places[0], "标签1左边=-12");
    EXPECT_EQ(Setting(kSectionZbt, "屏蔽启用"), GbkBytes("真"));
    EXPECT_EQ(Setting(kSectionZbt, "屏蔽左"), "3");
    EXPECT_EQ(Setting(kSectionZbt, "屏蔽右"), "6");
    EXPECT_EQ(Setting(kSectionZbt, "屏蔽字符"), "##");
    // With no draw made, the progress file and the history folder belong to a confirmed exit, so a
    // cancel must create neither.
    EXPECT_FALSE(PathExists(m_dir / u8"进度.a"));
    EXPECT_FALSE(PathExists(m_dir / u8"历史抽奖记录"));

    // The next start restores the places saved by the declined close.
    m_window.reset();
    Start();
    EXPECT_EQ(Control("透明标签_主标题")->pos(), QPoint(-12, 33));
}

TEST_F(ShutdownWindowTest, AnExitBeforeAnyDrawWritesAnEmptyProgressAndNoCopy) {
    MainWindow& window = StartStage();
    // No answer is queued, so the question takes its default and the exit goes through.
    Choose("退出");
    EXPECT_EQ(m_exitCode, 0);
    // Present but empty: there are no winners to list, yet the file itself is what makes the next
    // start ask.
    EXPECT_EQ(AppFile("进度.a"), "");
    EXPECT_NE(ConfigBytes().find(GbkBytes("[jindu]\r\n计数1=0\r\n")), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / u8"历史抽奖记录"));
    // The folder is made even though there are no results to copy into it.
    EXPECT_TRUE(std::filesystem::is_empty(m_dir / u8"历史抽奖记录"));
    (void)window;

    // The next start asks whether to continue, because 进度.a exists.
    m_window.reset();
    m_messages.calls.clear();
    Start();
    ASSERT_EQ(m_messages.calls.size(), 1u);
    EXPECT_EQ(m_messages.calls[0].caption, QStringLiteral("提示"));
}

TEST_F(ShutdownWindowTest, AConfirmedCloseArchivesTheResultsOfTheRun) {
    MainWindow& window =
        StartStage("[zbt]\r\n特等奖=特等奖\r\n特等奖人数=9\r\n特等奖一次抽取人数=2\r\n禁用特效=真\r\n");
    Control<QComboBox>("组合框1")->setCurrentIndex(0);
    window.SelectTier();
    window.StartDraw();
    window.StopDraw();
    window.NextFrame();
    // The archive is named from this clock. With minutes and seconds at 0 the expected name stops
    // at the hour, 9时.
    m_now = {2024, 3, 5, 9, 0, 0};

    window.close();

    EXPECT_EQ(m_exitCode, 0);
    const std::string results = AppFile("抽奖结果.txt");
    EXPECT_FALSE(results.empty());
    EXPECT_EQ(AppFile("历史抽奖记录/2024年3月5日9时抽奖结果.txt"), results);
    const std::string progress = AppFile("进度.a");
    // 特等奖一次抽取人数=2 draws two winners at once, and each has a line of its own.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), '\n'), 2);
}

// The exit with winners a locked file holds back (Excel has 进度.a open): the question says how
// many and why; without a copy elsewhere the program says the save waits for the next start (not
// that the winners are lost), and the next start, the file freed, finishes it. A copy, when made,
// is a folder of its own with the whole event.
TEST_F(ShutdownWindowTest, AnExitWithALockedFileKeepsTheWinnersForTheNextStartOrCopiesTheEvent) {
    for (const bool copied : {false, true}) {
        SCOPED_TRACE(copied ? "copied" : "left for the next start");
        MainWindow& window =
            StartStage("[zbt]\r\n特等奖=特等奖\r\n特等奖人数=9\r\n特等奖一次抽取人数=2\r\n禁用特效=真\r\n");
        // Blocked after the start and before the draw, so the winners are shown and recorded but
        // cannot reach this file.
        BlockFileForTesting(m_dir / u8"进度.a");
        Control<QComboBox>("组合框1")->setCurrentIndex(0);
        window.SelectTier();
        window.StartDraw();
        window.StopDraw();
        window.NextFrame();
        // Taken before the exit, as the reference for both the copy and the next start.
        const std::string shown = window.Records().ResultsText();
        m_messages.calls.clear();
        // The test does not create this folder; choosing it has to be enough for the copy to be
        // made there.
        const std::filesystem::path copy = m_dir / "stick" / u8"抽奖结果另存";
        // With a copy, the folder goes to the file dialog's queue and the boxes take their
        // defaults. Without one, Ok answers the exit question and Yes the second box, which says
        // the save is left for the next start.
        if (copied) {
            m_files.PushAnswer(QString::fromStdString(PathText(copy)));
        } else {
            m_messages.PushAnswer(MessageBox::Answer::Ok);
            m_messages.PushAnswer(MessageBox::Answer::Yes);
        }

        window.close();

        EXPECT_EQ(m_exitCode, 0);
        // Both branches below read calls[1], so fewer than two boxes must end the test here.
        ASSERT_GE(m_messages.calls.size(), 2u);
        EXPECT_TRUE(
            m_messages.calls[0].text.contains(QStringLiteral("2位中奖人还没有保存到程序所在的文件夹")))
            << m_messages.calls[0].text.toStdString();
        EXPECT_TRUE(m_messages.calls[0].text.contains(QStringLiteral("请关闭打开了进度.a的程序")));
        if (copied) {
            EXPECT_TRUE(m_messages.calls[1].text.contains(QString::fromStdString(PathText(copy))));
            EXPECT_EQ(ReadWholeFile(copy / u8"抽奖结果.txt"), shown);
            for (const char* name : {"进度.a", "peizhi.a", "抽奖审计记录.jsonl", "抽奖号码库.txt"})
                EXPECT_TRUE(IsRegularFile(copy / PathFromText(name))) << name;
        } else {
            EXPECT_TRUE(m_messages.calls[1].text.contains(QStringLiteral("下次启动时会自动补存")))
                << m_messages.calls[1].text.toStdString();
        }
        // Freed before the next start, as a program that held the file would have been closed by
        // then. The exit code and calls are cleared so that they do not carry over from the first
        // exit.
        UnblockAllForTesting();
        m_exitCode.reset();
        m_messages.calls.clear();
        MainWindow& next = Start();
        EXPECT_EQ(next.Records().ResultsText(), shown) << "the winners the hall saw";
        const std::string progress = AppFile("进度.a");
        // Two lines for two winners: finishing the held save neither loses nor repeats one,
        // whether or not a copy was made.
        EXPECT_EQ(std::count(progress.begin(), progress.end(), '\n'), 2);
        m_window.reset();
        std::filesystem::remove_all(m_dir / "stick");
        // The second pass uses the same folder. A 进度.a left behind would make its start ask to
        // resume, and old results would mix with the new ones.
        for (const char* name : {"抽奖结果.txt", "进度.a", "抽奖审计记录.jsonl"})
            std::filesystem::remove(m_dir / PathFromText(name));
    }
}

TEST_F(ShutdownWindowTest, AResumedRunWithoutANewDrawArchivesTheResumedResults) {
    WriteGbk("进度.a", "P101\r\n");
    WriteGbk("抽奖结果.txt", "P101  ------  特等奖\r\n");
    StartStage("[jindu]\r\n计数1=1\r\n");  // the resume question is answered Yes
    Choose("退出");
    EXPECT_EQ(m_exitCode, 0);
    // Nothing was drawn in this run, so the archive can come only from the resumed results, and
    // the progress and its count of 1 stay as they were.
    EXPECT_EQ(AppFile("历史抽奖记录/" + ArchiveFileName(m_now)), GbkBytes("P101  ------  特等奖\r\n"));
    EXPECT_EQ(AppFile("进度.a"), "P101\r\n");
    EXPECT_EQ(Setting(kSectionJindu, "计数1"), "1");
}

// The exit confirmation as an operator meets it: it stays open for a while (long enough for a
// due auto-stop to fire), with window events going on, then is answered.
class SlowExitBox final : public MessageBox {
public:
    SlowExitBox(Answer answer, int openMs) : m_answer(answer), m_openMs(openMs) {}
    Answer Show(const QString&, const QString& caption, Buttons, Icon, Answer defaultButton) override {
        // Only the exit question, known by its caption, is held open; other boxes get their
        // default at once, so the start is not delayed.
        if (caption != QStringLiteral("确定退出软件吗？")) return defaultButton;
        // qWait keeps the event loop running, so timers can fire while the question is open, as
        // they would under a real modal box.
        QTest::qWait(m_openMs);
        return m_answer;
    }

private:
    Answer m_answer;
    int m_openMs;
};

TEST_F(ShutdownWindowTest, AnAutoStopDueWhileTheExitIsAskedDrawsNothing) {
    for (const MessageBox::Answer answer : {MessageBox::Answer::Ok, MessageBox::Answer::Cancel}) {
        const bool ok = answer == MessageBox::Answer::Ok;
        // 1300 ms outlasts the auto-stop set to 1 in the configuration below, so it falls due
        // before the answer is given.
        SlowExitBox box(answer, 1300);
        m_messageBoxOverride = &box;
        MainWindow& window =
            StartStage("[zbt]\r\n特等奖=特等奖\r\n特等奖人数=3\r\n自动停止=1\r\n禁用特效=真\r\n");
        Control<QComboBox>("组合框1")->setCurrentIndex(0);
        window.SelectTier();
        window.StartDraw();
        ASSERT_EQ(window.Cycle().Phase(), DrawPhase::Rolling);
        // Lives in this pass only, and the connected lambda refers to it, so the window has to be
        // gone before the pass ends.
        int frames = 0;
        QObject::connect(&window, &MainWindow::RollingFrameShown, &window, [&frames] { ++frames; });

        window.close();  // the auto-stop falls due while the question is open

        // The count is taken as soon as close() returns, so it covers the whole time the question
        // was open.
        EXPECT_EQ(frames, 0) << "frames went on behind the question";
        EXPECT_TRUE(window.Records().NewWinners().empty());
        EXPECT_EQ(AppFile("抽奖结果.txt"), "<missing>");
        if (ok) {
            EXPECT_EQ(m_exitCode, 0);
            // The rolling draw is dropped on exit: the progress is written with no winner in it.
            EXPECT_EQ(AppFile("进度.a"), "");
        } else {
            // Cancel: the draw rolls on and its auto-stop still comes.
            EXPECT_FALSE(m_exitCode.has_value());
            EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Rolling);
            // Gives the resumed draw time to show at least one frame before the count is checked.
            QTest::qWait(300);
            EXPECT_GT(frames, 0);
            // Polls for at most 40 x 50 ms = 2 s and leaves as soon as the phase changes, so a
            // draw that never stops fails the next check instead of hanging the test.
            for (int i = 0; i < 40 && window.Cycle().Phase() == DrawPhase::Rolling; ++i) QTest::qWait(50);
            EXPECT_NE(window.Cycle().Phase(), DrawPhase::Rolling);
            const std::string& winners = window.Records().NewWinners();
            // No number per draw is configured, so the delayed stop yields one winner, in one
            // line.
            EXPECT_EQ(std::count(winners.begin(), winners.end(), '\n'), 1);
        }
        // The order matters: `box` is destroyed at the end of this pass, so the window that uses
        // it goes first and the override is cleared before the pointer would dangle.
        m_window.reset();
        m_messageBoxOverride = nullptr;
        m_exitCode.reset();
        // remove() does not treat a missing file as an error, so the same list serves the pass
        // that wrote no results.
        for (const char* name : {"进度.a", "抽奖结果.txt"})
            std::filesystem::remove(m_dir / PathFromText(name));
    }
}

}  // namespace
}  // namespace korvani::testing
