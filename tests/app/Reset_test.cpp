/*
 * Runs the 软件初始化 menu command on a started stage window and checks what it leaves on disk, in the
 * message boxes and at the restart. StartEvent builds an event under way in the test folder and
 * puts a counting callback in place of the program's restart. The tests then queue message-box
 * answers, run the command, and compare the files, the configuration bytes, m_exitCode and
 * m_starts. An answer has to be queued before the call that asks for it, because the scripted box
 * replies while that call is still running. Some tests start the window again afterwards, to see
 * how the configuration is read back.
 */
#include "app/Reset.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/StageFixture.h"
#include "draw/DrawCycle.h"

namespace korvani::testing {
namespace {

class ResetTest : public StageFixture {
protected:
    // An event under way: a saved layout, fonts, a password, counts and a progress file.
    MainWindow& StartEvent() {
        // The three sources agree on one winner: one line here, one line in the results file and
        // 计数1=1 in the configuration.
        WriteGbk("进度.a", "P101\r\n");
        WriteGbk("抽奖结果.txt", "P101  ------  特等奖\r\n");
        WriteGbk("底图.jpg", "PICTURE");
        WriteGbk("底图_bak.jpg", "OLDER PICTURE");
        // Queued before StartStage because the start itself asks whether to resume as soon as it
        // finds 进度.a.
        m_messages.PushAnswer(MessageBox::Answer::No);  // no resume: a fresh run of the old event
        MainWindow& window = StartStage(
            "[zbt]\r\n特等奖=特等奖\r\n特等奖人数=3\r\n特等奖一次抽取人数=1\r\n滚动速度=45\r\n"
            "password=secret\r\n烟花时间=9\r\n禁用特效=真\r\n中奖提示=好运：\r\n"
            "[yanse]\r\n界面背景颜色=255\r\n[zweizhi]\r\n标签1左边=5\r\n标签1顶边=6\r\n[jindu]\r\n计数1="
            "1\r\n");
        // The callback samples the hot key's id at the moment of the restart, so a test can tell
        // whether the key was released before the new copy starts or only later.
        InstallResetToDefaults(window, [this] {
            ++m_starts;
            m_hotKeyAtStart = m_window->HotKeyId();
            return true;
        });
        // Drops the resume question asked during the start, so that calls[0] in a test is the
        // first box of the reset.
        m_messages.calls.clear();
        return window;
    }
    // Qt emits textEdited for a user's typing but not for setText, so the signal is sent by hand.
    // Without it, code that listens for edits would not hear of the new text.
    void Type(const char* field, const char* text) {
        auto* edit = Control<QLineEdit>(field);
        edit->setText(QString::fromUtf8(text));
        Q_EMIT edit->textEdited(edit->text());
    }
    // Gives the texts of the boxes in the order they were shown, as UTF-8, so that one comparison
    // checks wording, order and number.
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& call : m_messages.calls) texts.push_back(call.text.toStdString());
        return texts;
    }

    int m_starts = 0;
    // Begins at 0 and not at -1, so a check for -1 cannot pass when the callback never ran.
    int m_hotKeyAtStart = 0;
};

const char* const kQuestion =
    "初始化以后界面布局及背景图将需要重新设置(同时抽奖进度被清除，将重新开始抽奖)！";
const char* const kDone = "初始化完毕，抽奖系统将重新启动！";

TEST_F(ResetTest, CancelChangesNothing) {
    MainWindow& window = StartEvent();
    // The whole file is compared, so even one key rewritten by a cancelled reset would show.
    const std::string config = ConfigBytes();
    m_messages.PushAnswer(MessageBox::Answer::Cancel);
    window.RunMenuCommand(QStringLiteral("软件初始化"));
    ASSERT_EQ(m_messages.calls.size(), 1u);
    EXPECT_EQ(m_messages.calls[0].caption, QStringLiteral("确定初始化？"));
    EXPECT_EQ(m_messages.calls[0].buttons, MessageBox::Buttons::OkCancel);
    EXPECT_EQ(ConfigBytes(), config);
    EXPECT_TRUE(IsRegularFile(m_dir / u8"进度.a"));
    EXPECT_TRUE(IsRegularFile(m_dir / u8"底图.jpg"));
    EXPECT_FALSE(m_exitCode);
    EXPECT_EQ(m_starts, 0);
}

// The confirmation's default button is Cancel: Enter on it, as the scripted box answers an empty
// queue, leaves the event as it was.
TEST_F(ResetTest, EnterOnTheConfirmationCancels) {
    MainWindow& window = StartEvent();
    const std::string config = ConfigBytes();
    const std::optional<std::string> progress = ReadWholeFile(m_dir / u8"进度.a");
    // Two missing files would compare equal further down, so the progress must be shown to exist
    // first.
    ASSERT_TRUE(progress.has_value());
    window.RunMenuCommand(QStringLiteral("软件初始化"));
    ASSERT_EQ(m_messages.calls.size(), 1u);
    EXPECT_EQ(m_messages.calls[0].text.toStdString(), kQuestion);
    EXPECT_EQ(m_messages.calls[0].buttons, MessageBox::Buttons::OkCancel);
    EXPECT_EQ(m_messages.calls[0].defaultButton, MessageBox::Answer::Cancel);
    EXPECT_EQ(ConfigBytes(), config);
    EXPECT_EQ(ReadWholeFile(m_dir / u8"进度.a"), progress);
    EXPECT_TRUE(IsRegularFile(m_dir / u8"抽奖结果.txt"));
    EXPECT_TRUE(IsRegularFile(m_dir / u8"底图.jpg"));
    EXPECT_FALSE(m_exitCode);
    EXPECT_EQ(m_starts, 0);
    EXPECT_NE(window.HotKeyId(), -1);
}

TEST_F(ResetTest, TheResetKeepsThePrizeSetupAndRestartsTheProgram) {
    MainWindow& window = StartEvent();
    // If the hot key had never been registered, the later check for -1 would pass without the
    // reset releasing anything.
    ASSERT_NE(window.HotKeyId(), -1);
    // Typed in the panel and never saved: the reset keeps what is typed.
    Type("编辑框_奖项人数1", "7");
    Type("编辑框_一次抽1", "2");
    Type("编辑框_滚动速度", "20");
    // The second tier gets a name but no quota, which is why 一等奖人数= is expected below with nothing
    // after the sign.
    Type("编辑框_奖项2", "一等奖");
    m_messages.PushAnswer(MessageBox::Answer::Ok);
    window.RunMenuCommand(QStringLiteral("软件初始化"));

    EXPECT_EQ(Texts(), (std::vector<std::string>{kQuestion, kDone}));
    EXPECT_EQ(m_messages.calls[1].caption, QStringLiteral("信息："));
    EXPECT_EQ(m_starts, 1);
    EXPECT_EQ(m_hotKeyAtStart, -1) << "F1 must be free before the new copy starts";
    EXPECT_EQ(m_exitCode, 0);

    const std::string config = ConfigBytes();
    // Searching with rfind from position 0 can match only at the very start, so this is a "begins
    // with" check. It shows the typed quota 7 in place of the saved 3.
    EXPECT_EQ(config.rfind(GbkBytes("[zbt]\r\n特等奖人数=7\r\n一等奖人数=\r\n"), 0), 0u) << GbkToUtf8(config);
    EXPECT_NE(config.find(GbkBytes("\r\n一等奖=一等奖\r\n")), std::string::npos);
    EXPECT_NE(config.find(GbkBytes("\r\n特等奖一次抽取人数=2\r\n")), std::string::npos);
    // The saved configuration named no titles, so these come from the stage. The delay is the
    // typed 20, not the saved 45.
    EXPECT_NE(
        config.find(GbkBytes("\r\nzbt=某某公司现场抽奖仪式\r\nfbt=某某公司现场抽奖仪式\r\n滚动速度=20\r\n")),
        std::string::npos);
    // StartEvent wrote each of these into the configuration, so their absence is the work of the
    // reset.
    for (const char* gone :
         {"password", "[yanse]", "[zweizhi]", "[jindu]", "烟花时间", "禁用特效", "中奖提示"})
        EXPECT_EQ(config.find(GbkBytes(gone)), std::string::npos) << gone;
    EXPECT_FALSE(PathExists(m_dir / u8"进度.a"));
    EXPECT_FALSE(PathExists(m_dir / u8"抽奖结果.txt"));
    EXPECT_FALSE(PathExists(m_dir / u8"底图.jpg"));
    // The picture becomes the backup and replaces the one already there: PICTURE is kept and OLDER
    // PICTURE is gone.
    EXPECT_EQ(ReadWholeFile(m_dir / u8"底图_bak.jpg"), "PICTURE");
    // The results are moved to the history folder with their bytes unchanged, under a name that
    // carries the time down to the second.
    EXPECT_EQ(ReadWholeFile(m_dir / u8"历史抽奖记录" / u8"2024年3月5日14时7分9秒抽奖结果.txt"),
              GbkBytes("P101  ------  特等奖\r\n"));
    EXPECT_TRUE(IsRegularFile(m_dir / u8"抽奖号码库.txt"));

    // The new copy: no resume question, the design layout and colours, no password, the prize
    // setup as it was typed.
    const QPoint designTitle = [&] {
        // Finds the title's design place by a start with the configuration set aside. The window
        // is closed before each rename, and the rename back replaces any peizhi.a that this start
        // may have left.
        m_window.reset();
        std::filesystem::rename(m_dir / "peizhi.a", m_dir / "peizhi.keep");
        Start();
        const QPoint place = Control("透明标签_主标题")->pos();
        m_window.reset();
        std::filesystem::rename(m_dir / "peizhi.keep", m_dir / "peizhi.a");
        return place;
    }();
    // Forgets the boxes of the reset and of the reference start, so that only the coming start is
    // judged.
    m_messages.calls.clear();
    MainWindow& next = Start();
    EXPECT_TRUE(m_started);
    // The streamed text is evaluated only when the check fails, that is when there is a call to
    // show, so front() is not reached on an empty list.
    EXPECT_TRUE(m_messages.calls.empty()) << m_messages.calls.front().text.toStdString();
    EXPECT_EQ(Control("透明标签_主标题")->pos(), designTitle);
    // (5, 6) is the place the old event had saved in [zweizhi].
    EXPECT_NE(Control("透明标签_主标题")->pos(), QPoint(5, 6));
    EXPECT_EQ(Setting("zbt", "password"), "");
    EXPECT_EQ(next.Settings().tiers[0].quota, "7");
    EXPECT_EQ(next.Settings().rollDelay, 20);
    // The saved 9 is gone with its key, so the start falls back to 4; likewise 禁用特效=真 no longer
    // holds.
    EXPECT_EQ(next.Settings().fireworksSeconds, "4");
    EXPECT_FALSE(next.Settings().noEffects);
    // One tier comes from the saved event and the other was only typed in the panel before the
    // reset.
    EXPECT_EQ(Control<QComboBox>("组合框1")->count(), 2);
}

TEST_F(ResetTest, TitlesGoInAsTheStageShowsThem) {
    struct Case {
        const char* what;
        const char* titleFile;   // cjini.txt in the working folder, or none
        const char* shownTitle;  // set on the stage after start, or none
        const char* expectedLine;
    };
    // In the second case the value runs over two lines of the file, so fbt= follows only after
    // 第二行.
    const Case cases[] = {
        {"the title file's title", "来自文件的标题", nullptr, "\r\nzbt=来自文件的标题\r\n"},
        {"a title with a line break", nullptr, "第一行\r\n第二行", "\r\nzbt=第一行\r\n第二行\r\nfbt="},
    };
    for (const Case& c : cases) {
        // Written before the window starts, so that the title is already on the stage when the
        // reset reads it.
        if (c.titleFile) {
            ASSERT_TRUE(WriteFileAtomic(m_dir / "cwd" / "cjini.txt", GbkBytes(c.titleFile)));
        }
        MainWindow& window = StartEvent();
        if (c.shownTitle) Control<QLabel>("透明标签_主标题")->setText(QString::fromUtf8(c.shownTitle));
        m_messages.PushAnswer(MessageBox::Answer::Ok);
        window.RunMenuCommand(QStringLiteral("软件初始化"));
        EXPECT_NE(ConfigBytes().find(GbkBytes(c.expectedLine)), std::string::npos) << c.what;
        m_window.reset();
        // The cases share one folder, so the title file must go or it would supply the next case's
        // title.
        std::filesystem::remove(m_dir / "cwd" / "cjini.txt");
        // Read back at the next start, a broken title ends at its break.
        if (c.shownTitle) {
            StartStage();
            EXPECT_EQ(LabelText("透明标签_主标题"), QStringLiteral("第一行")) << c.what;
            m_window.reset();
        }
    }
}

TEST_F(ResetTest, ARollingDrawRefusesTheReset) {
    MainWindow& window = StartEvent();
    Control<QComboBox>("组合框1")->setCurrentIndex(0);
    window.SelectTier();
    window.StartDraw();
    ASSERT_EQ(window.Cycle().Phase(), DrawPhase::Rolling);
    const std::string config = ConfigBytes();
    // Held while entries roll: no question covers the stage, and nothing changes.
    window.RunMenuCommand(QStringLiteral("软件初始化"));
    EXPECT_TRUE(m_messages.calls.empty());
    EXPECT_EQ(ConfigBytes(), config);
    EXPECT_TRUE(IsRegularFile(m_dir / u8"进度.a"));
    EXPECT_FALSE(m_exitCode);
    // Once stopped, the reset goes ahead.
    window.StopDraw();
    // StopDraw and NextFrame end the draw by hand, without waiting for a timer. The event has
    // 禁用特效=真, so no celebration is expected to hold up the reset that follows.
    window.NextFrame();
    m_messages.PushAnswer(MessageBox::Answer::Ok);
    window.RunMenuCommand(QStringLiteral("软件初始化"));
    EXPECT_EQ(m_exitCode, 0);
}

TEST_F(ResetTest, AFolderNamedLikeTheConfigurationStopsTheResetWithAMessage) {
    MainWindow& window = StartEvent();
    std::filesystem::remove(m_dir / "peizhi.a");
    // A folder stands where the file should go, so the new configuration cannot be written. The
    // inner folder keeps it from being removed as an empty directory.
    std::filesystem::create_directories(m_dir / "peizhi.a" / "inside");
    m_messages.PushAnswer(MessageBox::Answer::Ok);
    window.RunMenuCommand(QStringLiteral("软件初始化"));
    ASSERT_EQ(m_messages.calls.size(), 2u);
    EXPECT_NE(m_messages.calls[1].text.indexOf(QStringLiteral("没有进行初始化")), -1);
    // When the configuration cannot be written, nothing else may have been touched: progress and
    // picture remain, the program neither exits nor restarts, and the hot key is still held.
    EXPECT_TRUE(IsRegularFile(m_dir / u8"进度.a"));
    EXPECT_TRUE(IsRegularFile(m_dir / u8"底图.jpg"));
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "peizhi.a" / "inside"));
    EXPECT_FALSE(m_exitCode);
    EXPECT_EQ(m_starts, 0);
    EXPECT_NE(window.HotKeyId(), -1);
}

}  // namespace
}  // namespace korvani::testing
