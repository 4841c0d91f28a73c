/*
 * Runs the main window's whole start sequence against a throwaway application folder and checks
 * what the operator would see and what is left on disk. The tests put their input files in place
 * before calling Start(), because the sequence reads them during that call, and then look at the
 * labels, geometry, participant pool, recorded messages and exit code. Exiting and message boxes
 * are scripted by the fixture, so a start that ends the program still returns to the test. Several
 * tests start more than once in one folder; files, queued answers and recorded calls then carry
 * over unless the test clears them.
 */
#include <sys/stat.h>
#if !defined(_WIN32)
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <vector>

#include "app/StartUpFixture.h"
#include "config/LayoutScaling.h"
#include "config/SettingsKeys.h"
#include "platform/FileIo.h"
#include "platform/JointCommit.h"

namespace korvani::testing {
namespace {

using StartUpTest = StartUpFixture;

// With no configuration file present, the defaults are shown but not stored: the window mode is
// the one key that reaches the disk.
TEST_F(StartUpTest, FirstStartWritesOnlyTheWindowModeAndShowsTheDefaults) {
    WriteGbk("抽奖号码库.txt", "13800000001\r\n13800000002\r\n");
    MainWindow& window = Start();
    ASSERT_TRUE(m_started);
    // The comparison covers the whole file, so any further key written during the start fails
    // here.
    EXPECT_EQ(ConfigBytes(), GbkBytes("[zbt]\r\n界面大小=全屏\r\n"));
    EXPECT_EQ(LabelText("透明标签_主标题"), QStringLiteral("某某公司现场抽奖仪式"));
    EXPECT_EQ(LabelText("透明标签_副标题"), QStringLiteral("某某公司现场抽奖仪式"));
    EXPECT_EQ(LabelText("透明标签_奖项等级"), QStringLiteral("选择奖项等级："));
    EXPECT_EQ(Control<QComboBox>("组合框1")->count(), 0);
    // Two lines, each ended by a line break, give two participants; the last line break does not
    // add an empty third.
    EXPECT_EQ(window.Pool().Count(), 2u);
    EXPECT_EQ(window.geometry(), QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->size()));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(m_messages.calls.empty());
    EXPECT_FALSE(m_exitCode.has_value());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("KorvaniVer5.0"));
}

TEST_F(StartUpTest, MissingParticipantListSaysSoAndEnds) {
    Start();
    EXPECT_FALSE(m_started);
    // The fixture's exit only records its code, so execution comes back here. Code 0 means the
    // missing list counts as an ordinary end, not as a failure.
    EXPECT_EQ(m_exitCode, 0);
    ASSERT_EQ(m_messages.calls.size(), 1u);
    EXPECT_EQ(m_messages.calls[0].text, QStringLiteral("抽奖号码库文件不存在！"));
    EXPECT_EQ(m_messages.calls[0].caption, QStringLiteral("抽奖号码库文件不存在"));
    // The sequence stops before the settings are loaded: nothing is written.
    EXPECT_FALSE(PathExists(m_dir / "peizhi.a"));
}

TEST_F(StartUpTest, TierChooserListsNamedTiersInOrderWithNoneChosen) {
    WriteGbk("抽奖号码库.txt", "a\n");
    // Four keys give three entries: 一等奖 is present but empty and is left out just like the tiers
    // without a key. The index in the chooser is therefore not the tier's number; 七等奖 lands at
    // index 2.
    WriteGbk("peizhi.a", "[zbt]\r\n特等奖=头奖\r\n一等奖=\r\n二等奖=二等奖\r\n七等奖=纪念奖\r\n");
    Start();
    auto* chooser = Control<QComboBox>("组合框1");
    ASSERT_EQ(chooser->count(), 3);
    EXPECT_EQ(chooser->itemText(0), QStringLiteral("头奖"));
    EXPECT_EQ(chooser->itemText(1), QStringLiteral("二等奖"));
    EXPECT_EQ(chooser->itemText(2), QStringLiteral("纪念奖"));
    // Index -1 is Qt's "nothing selected"; adding items to an empty combo box would otherwise
    // select the first one.
    EXPECT_EQ(chooser->currentIndex(), -1);
    EXPECT_TRUE(chooser->currentText().isEmpty());
}

TEST_F(StartUpTest, TitleFileInTheWorkingFolderWins) {
    WriteGbk("抽奖号码库.txt", "a\n");
    // A configured title is present as well, so the result shows which of the two sources takes
    // precedence.
    WriteGbk("peizhi.a", "[zbt]\r\nzbt=配置里的标题\r\n");
    // The length 5 is given explicitly because the literal starts with a NUL and would otherwise
    // make an empty string. The expected title ends at that NUL, so the bytes after it must not
    // reach the label.
    ASSERT_TRUE(
        WriteFileAtomic(m_dir / "cwd" / "cjini.txt", GbkBytes("星辰科技") + std::string("\0tail", 5)));
    Start();
    EXPECT_EQ(LabelText("透明标签_主标题"), QStringLiteral("星辰科技"));
    EXPECT_TRUE(m_messages.calls.empty());
}

TEST_F(StartUpTest, EmptyTitleFileAsksForTheCompanyName) {
    WriteGbk("抽奖号码库.txt", "a\n");
    // An empty title file differs from an absent one: without the file the start shows a title and
    // asks nothing, while an empty file brings up the placeholder and one message.
    ASSERT_TRUE(WriteFileAtomic(m_dir / "cwd" / "cjini.txt", ""));
    Start();
    EXPECT_EQ(LabelText("透明标签_主标题"), QStringLiteral("请在这里写入公司名称"));
    ASSERT_EQ(m_messages.calls.size(), 1u);
    EXPECT_EQ(m_messages.calls[0].text, QStringLiteral("请写入公司名称"));
    EXPECT_EQ(m_messages.calls[0].caption, QStringLiteral("信息："));
    // A title file in the application folder is not the one read.
    EXPECT_EQ(ReadWholeFile(m_dir / "cwd" / "cjini.txt"), "");
}

struct AlignmentCase {
    const char* stored;  // nullptr: key missing
    Qt::Alignment expected;
};

// Joins the start-up fixture with a parameter, so every stored value gets a folder and a window of
// its own.
class WinnerAlignmentTest : public StartUpFixture, public ::testing::WithParamInterface<AlignmentCase> {};

TEST_P(WinnerAlignmentTest, AlignsTheWinnerLine) {
    WriteGbk("抽奖号码库.txt", "a\n");
    // The nullptr case writes no configuration file at all, so it covers the missing file together
    // with the missing key.
    if (GetParam().stored)
        WriteGbk("peizhi.a", std::string("[zbt]\r\n对齐方式=") + GetParam().stored + "\r\n");
    Start();
    // The mask drops the vertical flags, which would otherwise make the comparison fail for a
    // correct horizontal alignment.
    EXPECT_EQ(Control<QLabel>("透明标签_中奖人")->alignment() & Qt::AlignHorizontal_Mask,
              GetParam().expected);
}

// The value 3 lies outside the known 0 to 2 and falls back to the centre, the same result as a
// missing key.
INSTANTIATE_TEST_SUITE_P(Values, WinnerAlignmentTest,
                         ::testing::Values(AlignmentCase{"0", Qt::AlignLeft},
                                           AlignmentCase{"1", Qt::AlignHCenter},
                                           AlignmentCase{"2", Qt::AlignRight},
                                           AlignmentCase{"3", Qt::AlignHCenter},
                                           AlignmentCase{nullptr, Qt::AlignHCenter}));

TEST_F(StartUpTest, WindowedModeWithoutSavedSizeIsTwentyPixelsSmallerThanTheScreen) {
    WriteGbk("抽奖号码库.txt", "a\n");
    WriteGbk("peizhi.a", "[zbt]\r\n界面大小=窗口\r\n");
    MainWindow& window = Start();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(window.size(), screen - QSize(20, 20));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The mode was already stored, so the start leaves the file byte for byte as it was; the
    // computed size is not saved.
    EXPECT_EQ(ConfigBytes(), GbkBytes("[zbt]\r\n界面大小=窗口\r\n"));
}

TEST_F(StartUpTest, WindowedModeTakesTheSavedSizeAndRefusesAbsurdOnes) {
    WriteGbk("抽奖号码库.txt", "a\n");
    WriteGbk("peizhi.a", "[zbt]\r\n界面大小=窗口\r\n[weizhi]\r\n窗口宽度=640\r\n窗口高度=480\r\n");
    EXPECT_EQ(Start().size(), QSize(640, 480));
    // The first window is destroyed before the next start. Start() builds the new window before
    // its assignment releases the old one, so without this both would exist at once.
    m_window.reset();
    // Each dimension is limited on its own: the huge width is cut to twice the screen's width, and
    // the negative height is raised to 1.
    WriteGbk("peizhi.a", "[zbt]\r\n界面大小=窗口\r\n[weizhi]\r\n窗口宽度=2147483647\r\n窗口高度=-5\r\n");
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(Start().size(), QSize(2 * screen.width(), 1));
}

TEST_F(StartUpTest, SavedFontsAndTitleHeights) {
    WriteGbk("抽奖号码库.txt", "a\n");
    WriteGbk("peizhi.a",
             "[yanse]\r\n主标题字体=黑体\r\n主标题字体大小=20\r\n主标题字体颜色=255\r\n"
             "副标题字体大小=25\r\n副标题字体颜色=65280\r\n中奖人字体=楷体\r\n中奖人字体大小=99\r\n");
    Start();
    auto* title = Control<QLabel>("透明标签_主标题");
    EXPECT_EQ(title->font().family(), QStringLiteral("黑体"));
    // The height follows the font size by a factor of 1.8: 20 points give 36 pixels here, and 25
    // points give 45 for the subtitle below.
    EXPECT_EQ(title->height(), 36);
    // Stored colours keep red in the lowest byte: 255 is pure red, and 65280, which is 255 * 256,
    // is pure green.
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    auto* subtitle = Control<QLabel>("透明标签_副标题");
    EXPECT_EQ(subtitle->height(), 45);
    // The subtitle's colour passes to the two hint labels.
    EXPECT_EQ(Control<QLabel>("透明标签_抽取进度")->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(Control<QLabel>("透明标签_奖项等级")->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    // Without its colour key the winner line keeps its design font.
    EXPECT_EQ(Control<QLabel>("透明标签_中奖人")->font().pointSize(),
              ScaleDesignFontPoints(28, m_window->height()));
}

TEST_F(StartUpTest, HiddenButtonsAndPictureSize) {
    WriteGbk("抽奖号码库.txt", "a\n");
    WriteGbk("peizhi.a", "[zbt]\r\n不显示按钮=真\r\n奖品图片宽=300\r\n奖品图片高=abc\r\n");
    Start();
    EXPECT_EQ(Control("超级按钮_开始")->height(), 0);
    EXPECT_EQ(Control("超级按钮_停止")->height(), 0);
    // A height that is not a number reads as 0, while the valid width beside it is still applied.
    EXPECT_EQ(Control("动画框_奖品图片")->size(), QSize(300, 0));
    // isHidden() reports the control's own state, so these checks do not depend on whether the
    // window itself has been shown.
    EXPECT_TRUE(Control("动画框_奖品图片")->isHidden());
    EXPECT_TRUE(Control("超级按钮_停止")->isHidden());
    EXPECT_TRUE(Control("外形框1")->isHidden());
}

TEST_F(StartUpTest, DefaultLayoutIsTheDesignScaledToTheWindow) {
    WriteGbk("抽奖号码库.txt", "a\n");
    MainWindow& window = Start();
    const QSize size = window.size();
    // Expected places are computed with the same scaling functions the settings code offers, so
    // the checks hold for any screen size the test runs on.
    const auto scaled = [&size](DesignRect design) {
        const DesignRect r = ScaleDesignRect(design, size.width(), size.height());
        return QRect(r.left, r.top, r.width, r.height);
    };
    // Only the top, width and height of this rectangle are used; the left edge is replaced by one
    // that centres the button in the window.
    const QRect button = scaled({465, 190, 199, 70});
    EXPECT_EQ(Control("超级按钮_开始")->geometry(),
              QRect(static_cast<int>(size.width() / 2.0 - button.width() / 2.0), button.top(), button.width(),
                    button.height()));
    EXPECT_EQ(Control("超级按钮_停止")->geometry(), Control("超级按钮_开始")->geometry());
    // QRect::right() is left + width - 1, so adding 1 puts the label on the first column after the
    // button.
    EXPECT_EQ(Control("透明标签_按钮移动")->geometry(),
              QRect(Control("超级按钮_开始")->geometry().right() + 1, button.top(),
                    scaled({671, 264, 25, 64}).width(), scaled({671, 264, 25, 64}).height()));
    const QRect winner = scaled({64, 340, 920, 70});
    // The winner line takes only its top and height from the design and spans the whole window;
    // the congratulation does the same.
    EXPECT_EQ(Control("透明标签_中奖人")->geometry(), QRect(0, winner.top(), size.width(), winner.height()));
    EXPECT_EQ(Control("透明标签_恭喜")->geometry(),
              QRect(0, scaled({8, 265, 976, 70}).top(), size.width(), scaled({8, 265, 976, 70}).height()));
    const QRect chooser = scaled({180, 704, 108, 30});
    // The bottom row hangs from the window's lower edge with margins that are not scaled: 60
    // pixels under the chooser and 55 under the hint, so the hint ends 5 pixels lower.
    EXPECT_EQ(Control("组合框1")->geometry(), QRect(chooser.left(), size.height() - chooser.height() - 60,
                                                    chooser.width(), chooser.height()));
    const QRect hint = scaled({43, 704, 125, 30});
    EXPECT_EQ(Control("透明标签_奖项等级")->geometry(),
              QRect(hint.left(), size.height() - hint.height() - 55, hint.width(), hint.height()));
    // The vertical position uses the tier hint's height, which keeps the tops of the two labels
    // level.
    EXPECT_EQ(Control("透明标签_抽取进度")->pos(),
              QPoint(scaled({312, 704, 48, 30}).left(), size.height() - hint.height() - 55));
    const QRect picture = scaled({672, 272, 248, 240});
    EXPECT_EQ(Control("动画框_奖品图片")->pos(), picture.topLeft());
    EXPECT_EQ(Control("透明标签_主标题")->width(), size.width());
    // Design fonts grow with the window's height.
    EXPECT_EQ(Control("透明标签_主标题")->font().pointSize(), ScaleDesignFontPoints(48, size.height()));
    EXPECT_EQ(Control("透明标签_中奖人")->font().pointSize(), ScaleDesignFontPoints(28, size.height()));
    EXPECT_EQ(Control("透明标签_抽取进度")->font().pointSize(), ScaleDesignFontPoints(14, size.height()));
}

// Damaged inputs start normally with defaults or an empty pool.
TEST_F(StartUpTest, BadInputsStartNormally) {
    std::string garbage(4096, '\0');
    // The bytes come from a fixed formula rather than a random source, so a failure repeats with
    // the same input.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 2654435761u) >> 13);
    ASSERT_TRUE(WriteFileAtomic(m_dir / "peizhi.a", garbage));
    // A folder stands where the list should be. The name exists, so the start does not report a
    // missing list; it goes on with an empty pool.
    std::filesystem::create_directories(m_dir / u8"抽奖号码库.txt");
    ASSERT_TRUE(WriteFileAtomic(m_dir / u8"底图.jpg", "\xFF\xD8\xFF\xE0 not really a picture"));
    MainWindow& window = Start();
    EXPECT_TRUE(m_started);
    EXPECT_EQ(window.Pool().Count(), 0u);
    EXPECT_TRUE(m_messages.calls.empty());
}

TEST_F(StartUpTest, HugeValueAndBrokenSectionLines) {
    // The explicit length 4 keeps the NUL inside the string. The expected count of 3 matches the
    // three line breaks: the blank lines count as entries.
    WriteGbk("抽奖号码库.txt", std::string("x\0y\x1a", 4) + "z\n\n\n");
    // An unclosed section header and a line without an equals sign come first; the proper section
    // after them must still be found. Its value is 20 MiB long.
    WriteGbk("peizhi.a", "[zbt\r\nnoequals\r\n[zbt]\r\nzbt=" + std::string(20 * 1024 * 1024, 'A') + "\r\n");
    MainWindow& window = Start();
    EXPECT_TRUE(m_started);
    // A value is read back cut to 10,239 bytes.
    EXPECT_EQ(LabelText("透明标签_主标题").size(), 10239);
    EXPECT_EQ(window.Pool().Count(), 3u);
}

// A commit of the draw's files cut short by a kill after its journal stood: the start finishes it
// before it reads anything, so the settings, the resume question and the files agree.
TEST_F(StartUpTest, AnInterruptedCommitIsFinishedBeforeAnythingIsRead) {
#if defined(_WIN32)
    GTEST_SKIP() << "the window tests have no child process that stops at a step; the core's kill "
                    "tests run the same commit on Windows";
#else
    WriteGbk("抽奖号码库.txt", "A\r\nB\r\nC\r\n");
    WriteGbk("peizhi.a", "[zbt]\r\nzbt=旧标题\r\n");
    const std::string newConfig = GbkBytes("[zbt]\r\nzbt=新标题\r\n[jindu]\r\n计数1=1\r\n");
    const std::string newResults = GbkBytes("B  ------  特等奖\r\n");
    // The commit is cut short in a child process so that the test survives it. The child leaves
    // through the forced stop or _exit, so it never reaches TearDown, which would delete the
    // folder the parent still needs.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Three temporaries synced, the journal written and made durable, then killed at the
        // first rename of a target.
        CrashAtDurableStepForTesting(3 + 3 + 1);
        (void)ReplaceFilesTogether(m_dir, {{m_dir / u8"抽奖结果.txt", newResults},
                                           {m_dir / u8"进度.a", "B\r\n"},
                                           {m_dir / "peizhi.a", newConfig}});
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Tells the forced stop from a commit that ran to its end, in which case the child would have
    // left through _exit(0).
    ASSERT_EQ(WEXITSTATUS(status), kCrashExitCode);
    // The progress file has not been put in place yet, so whatever the start shows from it below
    // must come from finishing the commit.
    ASSERT_FALSE(PathExists(m_dir / u8"进度.a"));

    MainWindow& window = Start();
    ASSERT_TRUE(m_started);
    EXPECT_EQ(LabelText("透明标签_主标题"), QStringLiteral("新标题"));
    // The single message is the resume question, which appears only because the finished commit
    // supplied the progress file.
    ASSERT_EQ(m_messages.calls.size(), 1u);
    EXPECT_EQ(m_messages.calls[0].caption, QStringLiteral("提示"));
    // Three participants less the drawn B leave 2, and the count of 1 for the first tier comes
    // from 计数1 in the new configuration.
    EXPECT_EQ(window.Pool().Count(), 2u);
    EXPECT_EQ(window.Records().ResultsText(), newResults);
    EXPECT_EQ(window.Draw().drawnCount[0], 1);
    // A finished commit must also clear up after itself: neither temporaries nor the journal may
    // stay in the folder.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
        const std::string name = PathText(entry.path().filename());
        EXPECT_FALSE(IsTemporaryName(name) || name == kJointCommitJournal) << name;
    }
#endif
}

// A save that a file held by another program keeps from finishing (Excel has 进度.a open): the start
// names the file and reads nothing; 取消 ends the program with the save kept; once the file is freed,
// 确定 finishes the save and the start goes on with the files agreeing.
TEST_F(StartUpTest, AFileHeldByAnotherProgramIsNamedAndTheSaveFinishedOnceFreed) {
    WriteGbk("抽奖号码库.txt", "A\r\nB\r\nC\r\n");
    // The progress file exists but is empty, so its old content can be told from the pending "B"
    // later on.
    WriteGbk("进度.a", "");
    const std::string newResults = GbkBytes("B  ------  特等奖\r\n");
    BlockFileForTesting(m_dir / u8"进度.a");
    ASSERT_EQ(
        ReplaceFilesTogether(m_dir, {{m_dir / u8"抽奖结果.txt", newResults}, {m_dir / u8"进度.a", "B\r\n"}})
            .state,
        CommitState::Pending);

    // The answer is queued before Start() because the box is shown, and answered, during that
    // call.
    m_messages.PushAnswer(MessageBox::Answer::Cancel);
    Start();
    EXPECT_FALSE(m_started);
    EXPECT_EQ(m_exitCode, 0);
    ASSERT_EQ(m_messages.calls.size(), 1u);
    EXPECT_EQ(m_messages.calls[0].caption, QStringLiteral("抽奖结果还没有全部保存"));
    EXPECT_TRUE(m_messages.calls[0].text.contains(QStringLiteral("请关闭打开了进度.a的程序")))
        << m_messages.calls[0].text.toStdString();
    // Cancelling must not discard the save: it stays pending, and the held file still has its old,
    // empty content.
    EXPECT_TRUE(JointCommitPending(m_dir));
    EXPECT_EQ(ReadWholeFile(m_dir / u8"进度.a"), std::string());

    // The operator closes the other program while the box is up, then answers 确定.
    class FreeingBox final : public MessageBox {
    public:
        explicit FreeingBox(ScriptedMessageBox& inner) : m_inner(inner) {}
        Answer Show(const QString& text, const QString& caption, Buttons buttons, Icon icon,
                    Answer defaultButton) override {
            // The file is freed before the answer goes back, so the retry that follows the answer
            // finds it writable. The call is then passed on to the scripted box, which records it
            // as usual.
            UnblockAllForTesting();
            return m_inner.Show(text, caption, buttons, icon, defaultButton);
        }

    private:
        ScriptedMessageBox& m_inner;
    };
    // The second start has to meet a held file again, or the box that frees it would never be
    // asked.
    BlockFileForTesting(m_dir / u8"进度.a");
    FreeingBox freeing(m_messages);
    m_messageBoxOverride = &freeing;
    // The calls and the exit code of the cancelled start are cleared, so the checks below speak of
    // the second start alone.
    m_messages.calls.clear();
    m_exitCode.reset();
    MainWindow& window = Start();
    ASSERT_TRUE(m_started);
    EXPECT_FALSE(m_exitCode.has_value());
    // The first message is about the held file, the second is the resume question; the latter can
    // come only after the save is finished.
    ASSERT_EQ(m_messages.calls.size(), 2u);
    EXPECT_EQ(m_messages.calls[1].caption, QStringLiteral("提示"));
    EXPECT_FALSE(JointCommitPending(m_dir));
    EXPECT_EQ(ReadWholeFile(m_dir / u8"进度.a"), std::string("B\r\n"));
    EXPECT_EQ(window.Records().ResultsText(), newResults);
    EXPECT_EQ(window.Pool().Count(), 2u);
}

// Nothing in the application folder can hold the start up: a FIFO in the place of the list, the
// configuration, the progress file, the background picture or the title file is read as no file.
TEST_F(StartUpTest, FifosInThePlaceOfFilesNeverHoldTheStartUp) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no FIFOs in the file system";
#else
    for (const std::filesystem::path& file :
         {m_dir / u8"抽奖号码库.txt", m_dir / "peizhi.a", m_dir / u8"进度.a", m_dir / u8"底图.jpg",
          m_dir / "cwd" / "cjini.txt"}) {
        // Opening a FIFO for reading normally waits until a writer appears. None ever does here,
        // so a plain open of any of these files would hang the test.
        ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0) << file;
    }
    MainWindow& window = Start();
    EXPECT_TRUE(m_started);
    // A FIFO in the list's place gives an empty pool without the message that a missing list
    // brings.
    EXPECT_EQ(window.Pool().Count(), 0u);
    EXPECT_TRUE(m_messages.calls.empty());
    EXPECT_EQ(LabelText("透明标签_主标题"), QStringLiteral("某某公司现场抽奖仪式"));
#endif
}

// One way of starting with an earlier results file present; the answer matters only when there is
// a progress file, since otherwise nothing is asked.
struct FreshStartCase {
    const char* name;
    bool progressFile;
    MessageBox::Answer answer;
    bool copied;
};

// A run that starts afresh keeps the results it did not write: they are copied into
// 历史抽奖记录 under the start's date and time before its first draw replaces them.
TEST_F(StartUpTest, AFreshStartCopiesTheEarlierResultsAside) {
    const std::vector<FreshStartCase> cases = {
        {"no progress file", false, MessageBox::Answer::Yes, true},
        {"the operator starts afresh", true, MessageBox::Answer::No, true},
        {"the operator continues", true, MessageBox::Answer::Yes, false},
    };
    // The name is built from the fixture's fixed local time, 2024-3-5 14:07:09, with no padding
    // zeros.
    const std::filesystem::path copy = m_dir / u8"历史抽奖记录" / u8"2024年3月5日14时7分9秒抽奖结果.txt";
    for (const FreshStartCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_window.reset();
        // The time is the same in every case, so a copy left by the previous one would make "not
        // copied" look like "copied".
        std::filesystem::remove_all(m_dir / u8"历史抽奖记录");
        std::filesystem::remove(m_dir / u8"进度.a");
        WriteGbk("抽奖号码库.txt", "A\r\nB\r\n");
        WriteGbk("抽奖结果.txt", "A  ------  特等奖\r\n");
        if (c.progressFile) {
            WriteGbk("进度.a", "A\r\n");
            // An answer is queued only when the question will be asked; an unused one would be
            // taken by the next case.
            m_messages.PushAnswer(c.answer);
        }
        Start();
        // A missing copy becomes the text "<missing>", so one comparison covers both outcomes.
        EXPECT_EQ(ReadWholeFile(copy).value_or("<missing>"),
                  c.copied ? GbkBytes("A  ------  特等奖\r\n") : "<missing>");
        // The results file itself stays until the first draw.
        EXPECT_EQ(ReadWholeFile(m_dir / u8"抽奖结果.txt"), GbkBytes("A  ------  特等奖\r\n"));
    }
}

}  // namespace
}  // namespace korvani::testing
