/*
 * Drives the right-click menu commands that deal with a draw's outcome, recording a forfeit,
 * listing the non-winners and viewing or exporting the results, through a real main window on real
 * files. The fixture writes a GBK entry list and config, starts the window, attaches
 * OutcomeCommands with scripted dialogs, and draws winners. Tests queue the dialog answers first,
 * because a command consumes them while it runs, and then compare the results file, the config
 * bytes, the stage labels and the recorded dialog calls. An answer that is not queued falls back
 * to the dialog's default, which several tests use to stand for Enter or Cancel.
 */
#include "app/OutcomeCommands.h"

#include <QClipboard>
#include <QComboBox>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "app/StartUpFixture.h"
#include "draw/DrawCycle.h"
#include "platform/DesktopOpener.h"
#include "platform/GbkText.h"
#include "platform/PrintDialog.h"
#include "platform/SaveAsDialog.h"
#include "stage/NonWinnerWindow.h"
#include "stage/ResultsText.h"
#include "stage/ResultsViewer.h"
#include "stage/StageMenu.h"
#include "platform/FileIo.h"

namespace korvani::testing {
namespace {

class OutcomeCommandsTest : public StartUpFixture {
protected:
    // The commands were built on the window that Start() returned, so they are released before the
    // base fixture tears down what it owns.
    void TearDown() override {
        m_outcome.reset();
        StartUpFixture::TearDown();
    }

    // `entries` participants P101.., one tier "特等奖" with quota 3 and `perDraw` per draw, effects off.
    MainWindow& StartEvent(int entries = 10, int perDraw = 1) {
        std::string list;
        // Counting from 101 keeps the entries equally long for up to 899 of them, so none contains
        // another and a typed "P103" can match one winner at most.
        for (int i = 1; i <= entries; ++i) list += "P" + std::to_string(100 + i) + "\r\n";
        return StartWithList(list, perDraw);
    }
    // `list` (UTF-8, entries ended by CR LF), one tier "特等奖" with quota 3, effects off.
    MainWindow& StartWithList(const std::string& list, int perDraw) {
        // Both files must be on disk before Start(). The tier's quota stays 3 whatever `perDraw`
        // is, so perDraw 1 needs three draws to fill it and perDraw 3 needs one.
        WriteGbk("抽奖号码库.txt", list);
        WriteGbk("peizhi.a", "[zbt]\r\n特等奖=特等奖\r\n特等奖人数=3\r\n特等奖一次抽取人数=" +
                                 std::to_string(perDraw) + "\r\n禁用特效=真\r\n");
        MainWindow& window = Start();
        // The commands receive the addresses of the scripted dialogs, so a test can queue answers
        // and read recorded calls on the fixture's own members while the commands use them.
        m_outcome = std::make_unique<OutcomeCommands>(
            window, OutcomeServices{&m_print, &m_opener, &m_saveAs, &m_choices});
        return window;
    }
    // The winners of the results file (UTF-8), in draw order.
    std::vector<QString> Winners() {
        std::vector<QString> winners;
        const QString results = FromGbk(File("抽奖结果.txt"));
        for (const QString& line : results.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            // A draw line such as "P104  ------  特等奖" yields "P104". Forfeit lines like
            // "（P104---放弃领奖）" lack this spaced mark and are skipped, so a winner who gave up the
            // prize is still returned here.
            const qsizetype mark = line.indexOf(QStringLiteral("  ------  "));
            if (mark > 0) winners.push_back(line.left(mark));
        }
        return winners;
    }
    // Picks the only tier and then calls SelectTier() directly, so the selection does not depend
    // on which signal the combo box emits.
    void ChooseTier() {
        Control<QComboBox>("组合框1")->setCurrentIndex(0);
        m_window->SelectTier();
    }
    // One complete draw takes these three calls in order. The tests look at winners, labels and
    // files only after the frame that follows the stop. The number of winners per call is the
    // `perDraw` of the config.
    void RunDraw() {
        m_window->StartDraw();
        m_window->StopDraw();
        m_window->NextFrame();
    }
    // A file that does not exist reads as "<missing>", which keeps it distinct from a file that
    // exists and is empty, the case the export test checks for.
    std::string File(const char* name) { return ReadWholeFile(m_dir / PathFromText(name)).value_or("<missing>"); }
    std::vector<QString> MessageTexts() const {
        std::vector<QString> texts;
        for (const auto& call : m_messages.calls) texts.push_back(call.text);
        return texts;
    }

    // These are declared before m_outcome, so they are destroyed after it and the pointers it was
    // given stay valid for its whole life.
    ScriptedPrintDialog m_print;
    RecordingDesktopOpener m_opener;
    ScriptedSaveAsDialog m_saveAs;
    ScriptedChoiceBox m_choices;
    std::unique_ptr<OutcomeCommands> m_outcome;
};

TEST_F(OutcomeCommandsTest, AForfeitIsWrittenWithTheLoweredCountAtOnce) {
    MainWindow& window = StartEvent();
    ChooseTier();
    // One winner per draw, so three draws fill the quota of 3. The config must then hold the count
    // 3 that the forfeit lowers.
    for (int i = 0; i < 3; ++i) RunDraw();
    const std::string progressBefore = File("进度.a");
    const std::string resultsBefore = File("抽奖结果.txt");
    ASSERT_NE(ConfigBytes().find(GbkBytes("计数1=3")), std::string::npos);

    // Takes the second of three winners, so the test does not pass merely because the latest
    // winner is the one removed.
    const QString winner = Winners().at(1);
    // Only the typed name is queued. The confirmation gets no scripted answer and so falls to its
    // default button, OK.
    m_inputs.PushAnswer(winner);
    window.RunMenuCommand(QStringLiteral("当前某中奖人放弃"));
    ASSERT_EQ(m_inputs.calls.size(), 1u);
    EXPECT_EQ(m_inputs.calls[0].caption, QStringLiteral("确定当前某人放弃领奖吗？"));
    EXPECT_EQ(m_inputs.calls[0].prompt,
              QStringLiteral(
                  "当前奖项：【特等奖】\r\n\r\n"
                  "如确定某人放弃领奖，请输入此人名单(或号码),然后点【确定】\r\n\r\n否则，请点击【取消】"));
    EXPECT_EQ(m_inputs.calls[0].initial, QString());
    // The winner is named back before anything changes; Enter confirms.
    ASSERT_EQ(m_messages.calls.size(), 1u);
    EXPECT_EQ(m_messages.calls[0].text,
              QStringLiteral("确定【特等奖】的中奖人\r\n\r\n    %1\r\n\r\n放弃领奖吗？").arg(winner));
    EXPECT_EQ(m_messages.calls[0].buttons, MessageBox::Buttons::OkCancel);
    EXPECT_EQ(m_messages.calls[0].defaultButton, MessageBox::Answer::Ok);

    EXPECT_EQ(LabelText("透明标签_抽取进度"), QStringLiteral("特等奖 已抽取2名"));
    EXPECT_EQ(LabelText("透明标签_中奖人"), QString());
    EXPECT_EQ(LabelText("透明标签_恭喜"), QString());
    // The winner's draw line is left in place and the forfeit is appended after it. The file grows
    // and is not rewritten.
    EXPECT_EQ(File("抽奖结果.txt"),
              resultsBefore + ToGbk(QStringLiteral("（%1---放弃领奖）\r\n").arg(winner)));
    // The forfeited winner stays in the progress file; the count on disk is lowered now, not at
    // the next draw.
    EXPECT_EQ(File("进度.a"), progressBefore);
    EXPECT_NE(ConfigBytes().find(GbkBytes("计数1=2")), std::string::npos);
    EXPECT_EQ(m_messages.calls.size(), 1u);

    // The freed place is drawn again: exactly one more winner.
    RunDraw();
    EXPECT_EQ(LabelText("透明标签_抽取进度"), QStringLiteral("特等奖 已抽取3名"));
    // Four of the 10 entries have been drawn by now, three at first and one for the freed place,
    // so 6 remain. Had the forfeited winner gone back into the pool, this would be 7.
    EXPECT_EQ(window.Pool().Count(), 6u);
}

TEST_F(OutcomeCommandsTest, ForfeitRefusalsAndCancelChangeNothing) {
    MainWindow& window = StartEvent();
    // The first run has no tier selected and the second has a tier without winners. Each stops at
    // its own message.
    window.RunMenuCommand(QStringLiteral("当前某中奖人放弃"));
    ChooseTier();
    window.RunMenuCommand(QStringLiteral("当前某中奖人放弃"));
    EXPECT_EQ(MessageTexts(), (std::vector<QString>{QStringLiteral("没有选择抽奖等级！请选择！"),
                                                    QStringLiteral("当前奖项还没有人抽取！")}));
    RunDraw();
    RunDraw();
    // Both refusals come before the input box, so the user is not asked for a name that could not
    // be used.
    EXPECT_TRUE(m_inputs.calls.empty());

    const std::string results = File("抽奖结果.txt");
    // std::nullopt stands for a cancelled input box. It differs from an empty text that was
    // confirmed, which leads to a warning and can still be recorded.
    m_inputs.PushAnswer(std::nullopt);
    window.RunMenuCommand(QStringLiteral("当前某中奖人放弃"));
    EXPECT_EQ(m_inputs.calls.size(), 1u);
    EXPECT_EQ(File("抽奖结果.txt"), results);
    EXPECT_EQ(LabelText("透明标签_抽取进度"), QStringLiteral("特等奖 已抽取2名"));
}

TEST_F(OutcomeCommandsTest, AForfeitTextWithLineEndsGoesInAsOneLine) {
    MainWindow& window = StartEvent();
    ChooseTier();
    RunDraw();
    // The entries are P101 and so on, so this text matches no winner and brings up the warning
    // whose default is Cancel. That is why an OK has to be queued as well.
    m_inputs.PushAnswer(QStringLiteral("张三\r\n李四"));
    m_messages.PushAnswer(MessageBox::Answer::Ok);
    window.RunMenuCommand(QStringLiteral("当前某中奖人放弃"));
    const std::string results = File("抽奖结果.txt");
    // The results file holds one record per line, so the typed CR LF becomes a single space.
    // Written as it is, it would split the forfeit into two lines.
    const std::string line = GbkBytes("（张三 李四---放弃领奖）\r\n");
    // Without this check a shorter file would make the subtraction below wrap around, and substr()
    // would throw.
    ASSERT_GE(results.size(), line.size());
    EXPECT_EQ(results.substr(results.size() - line.size()), line);
}

TEST_F(OutcomeCommandsTest, AnOverlongForfeitTextIsRefusedWithAMessage) {
    MainWindow& window = StartEvent();
    ChooseTier();
    RunDraw();
    const std::string results = File("抽奖结果.txt");
    const std::string config = ConfigBytes();
    // 20 * 1024 * 1024 is 20,971,520 characters, far over the limit of 4096 bytes. The text is
    // turned down before any matching or confirmation dialog, so one message is all that appears.
    m_inputs.PushAnswer(QString(20 * 1024 * 1024, QLatin1Char('x')));
    window.RunMenuCommand(QStringLiteral("当前某中奖人放弃"));
    EXPECT_EQ(MessageTexts(), std::vector<QString>{QStringLiteral(
                                  "输入的内容过长（超过4096字节），请只输入放弃领奖者的名单或号码！")});
    EXPECT_EQ(File("抽奖结果.txt"), results);
    EXPECT_EQ(ConfigBytes(), config);
    EXPECT_EQ(LabelText("透明标签_抽取进度"), QStringLiteral("特等奖 已抽取1名"));
    // One winner has been drawn, so the next ordinal is 2. The refused forfeit must not move it.
    EXPECT_EQ(window.Draw().nextOrdinal, 2);
}

// Three staff of one tier, all drawn at once.
constexpr const char* kStaff = "20230082 江平 行政部\r\n20230107 李江 研发部\r\n20230115 王五 销售部\r\n";

TEST_F(OutcomeCommandsTest, APartOfOneWinnersEntryRecordsTheWholeEntryOnceConfirmed) {
    // Three entries, a quota of 3 and three per draw, so a single draw makes everybody a winner
    // and the order is the only thing left to chance.
    MainWindow& window = StartWithList(kStaff, 3);
    ChooseTier();
    RunDraw();
    // The draw took the whole list and said so.
    m_messages.calls.clear();
    const std::string results = File("抽奖结果.txt");

    // Cancel on the confirmation changes nothing.
    m_inputs.PushAnswer(QStringLiteral("江平"));
    m_messages.PushAnswer(MessageBox::Answer::Cancel);
    window.RunMenuCommand(QStringLiteral("当前某中奖人放弃"));
    ASSERT_EQ(m_messages.calls.size(), 1u);
    EXPECT_EQ(m_messages.calls[0].text,
              QStringLiteral("确定【特等奖】的中奖人\r\n\r\n    20230082 江平 行政部\r\n\r\n放弃领奖吗？"));
    EXPECT_EQ(File("抽奖结果.txt"), results);
    EXPECT_EQ(LabelText("透明标签_抽取进度"), QStringLiteral("特等奖 已抽取3名"));

    // No entry contains the number with a blank on both sides, so this matches only when the
    // blanks around the typed text are ignored. The confirmation has no queued answer and takes
    // its default, OK.
    m_inputs.PushAnswer(QStringLiteral(" 20230082 "));
    window.RunMenuCommand(QStringLiteral("当前某中奖人放弃"));
    EXPECT_EQ(File("抽奖结果.txt"), results + GbkBytes("（20230082 江平 行政部---放弃领奖）\r\n"));
    EXPECT_EQ(LabelText("透明标签_抽取进度"), QStringLiteral("特等奖 已抽取2名"));
    // One match goes straight to the confirmation. The choice list is for texts that several
    // winners share.
    EXPECT_TRUE(m_choices.calls.empty());

    // The same winner cannot forfeit twice: the text now names nobody of the tier.
    m_inputs.PushAnswer(QStringLiteral("江平"));
    window.RunMenuCommand(QStringLiteral("当前某中奖人放弃"));
    // The three messages are the cancelled confirmation, the accepted one and now the warning that
    // the text matches nobody. Its default is Cancel, so the count stays at 2.
    ASSERT_EQ(m_messages.calls.size(), 3u);
    EXPECT_EQ(m_messages.calls[2].defaultButton, MessageBox::Answer::Cancel);
    EXPECT_EQ(LabelText("透明标签_抽取进度"), QStringLiteral("特等奖 已抽取2名"));
}

TEST_F(OutcomeCommandsTest, ATextSeveralWinnersHoldListsThemToChooseFrom) {
    MainWindow& window = StartWithList(kStaff, 3);
    ChooseTier();
    RunDraw();
    // The draw took the whole list and said so.
    m_messages.calls.clear();
    const std::string results = File("抽奖结果.txt");
    const std::vector<QString> winners = Winners();
    // The draw order is random, so the expected rows are taken from the results file and not from
    // the order of kStaff.
    std::vector<QString> holdingJiang;
    for (const QString& w : winners) {
        if (w.contains(QStringLiteral("江"))) holdingJiang.push_back(w);
    }
    ASSERT_EQ(holdingJiang.size(), 2u);

    // Enter alone chooses nobody and records nothing.
    m_inputs.PushAnswer(QStringLiteral("江"));
    window.RunMenuCommand(QStringLiteral("当前某中奖人放弃"));
    ASSERT_EQ(m_choices.calls.size(), 1u);
    const ScriptedChoiceBox::Call& call = m_choices.calls[0];
    EXPECT_EQ(call.caption, QStringLiteral("确定当前某人放弃领奖吗？"));
    EXPECT_EQ(call.prompt,
              QStringLiteral("输入的“江”与【特等奖】的2位中奖人相符，请选择放弃领奖的是哪一位："));
    // The holders come first in draw order, followed by one extra row for recording the typed
    // text. With two holders the rows are 0 and 1, and the extra one is 2.
    EXPECT_EQ(call.items, (QStringList{holdingJiang[0], holdingJiang[1],
                                       QStringLiteral("以上都不是：按输入的文字“江”登记")}));
    // -1 means that no row is preselected, which is why pressing Enter cannot pick a winner by
    // accident.
    EXPECT_EQ(call.initial, -1);
    EXPECT_EQ(File("抽奖结果.txt"), results);
    EXPECT_TRUE(m_messages.calls.empty());

    // 李江 chosen: that winner's whole entry is recorded.
    const int lijiang = holdingJiang[0].contains(QStringLiteral("李江")) ? 0 : 1;
    m_inputs.PushAnswer(QStringLiteral("江"));
    m_choices.PushAnswer(lijiang);
    window.RunMenuCommand(QStringLiteral("当前某中奖人放弃"));
    EXPECT_EQ(File("抽奖结果.txt"), results + GbkBytes("（20230107 李江 研发部---放弃领奖）\r\n"));
    EXPECT_EQ(LabelText("透明标签_抽取进度"), QStringLiteral("特等奖 已抽取2名"));

    // Only 江平 holds "江" now: a confirmation names that winner.
    m_inputs.PushAnswer(QStringLiteral("江"));
    m_messages.PushAnswer(MessageBox::Answer::Cancel);
    window.RunMenuCommand(QStringLiteral("当前某中奖人放弃"));
    // The two calls are from the earlier runs. A winner who has forfeited no longer counts as a
    // match, so "江" now has one holder and no list opens.
    EXPECT_EQ(m_choices.calls.size(), 2u);
    ASSERT_EQ(m_messages.calls.size(), 1u);
    EXPECT_TRUE(m_messages.calls[0].text.contains(QStringLiteral("20230082 江平 行政部")));
}

TEST_F(OutcomeCommandsTest, TheTextAloneIsRecordedWhenChosenFromTheList) {
    MainWindow& window = StartWithList(kStaff, 3);
    ChooseTier();
    RunDraw();
    // The draw took the whole list and said so.
    m_messages.calls.clear();
    const std::string results = File("抽奖结果.txt");
    m_inputs.PushAnswer(QStringLiteral("江"));
    // Rows 0 and 1 are the two winners holding "江", so 2 is the row that records the text as
    // typed.
    m_choices.PushAnswer(2);
    window.RunMenuCommand(QStringLiteral("当前某中奖人放弃"));
    EXPECT_EQ(File("抽奖结果.txt"), results + GbkBytes("（江---放弃领奖）\r\n"));
    // Cancelling the list records nothing.
    m_inputs.PushAnswer(QStringLiteral("江"));
    m_choices.PushAnswer(std::nullopt);
    window.RunMenuCommand(QStringLiteral("当前某中奖人放弃"));
    EXPECT_EQ(File("抽奖结果.txt"), results + GbkBytes("（江---放弃领奖）\r\n"));
    // Two forfeits were started but one was cancelled, so the count drops from 3 to 2 and no
    // further.
    EXPECT_EQ(LabelText("透明标签_抽取进度"), QStringLiteral("特等奖 已抽取2名"));
}

TEST_F(OutcomeCommandsTest, ATextNoWinnerHoldsIsRecordedOnlyOnAnExplicitOk) {
    MainWindow& window = StartWithList(kStaff, 3);
    ChooseTier();
    RunDraw();
    // The draw took the whole list and said so.
    m_messages.calls.clear();
    const std::string results = File("抽奖结果.txt");
    const std::string config = ConfigBytes();
    // 江萍 differs from the winner 江平 in one character, so the text is real but matches nobody.
    // Blanks alone count as no input and get the same message as an empty text.
    const struct {
        QString typed;
        QString text;
    } cases[] = {
        {QStringLiteral("江萍"), QStringLiteral("输入的“江萍”不是【特等奖】任何一位中奖人的名单或号码。")},
        {QStringLiteral("   "), QStringLiteral("没有输入放弃领奖者的名单或号码。")},
        {QString(), QStringLiteral("没有输入放弃领奖者的名单或号码。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Enter answers the default button, 取消: nothing is recorded.
        m_messages.calls.clear();
        m_inputs.PushAnswer(c.typed);
        window.RunMenuCommand(QStringLiteral("当前某中奖人放弃"));
        ASSERT_EQ(m_messages.calls.size(), 1u);
        EXPECT_TRUE(m_messages.calls[0].text.startsWith(c.text)) << m_messages.calls[0].text.toStdString();
        // The warning also says that going on lowers the number drawn by one, since an OK has that
        // effect even when no winner matches.
        EXPECT_TRUE(m_messages.calls[0].text.contains(QStringLiteral("已抽取人数减少一名")));
        EXPECT_EQ(m_messages.calls[0].buttons, MessageBox::Buttons::OkCancel);
        EXPECT_EQ(m_messages.calls[0].icon, MessageBox::Icon::Warning);
        EXPECT_EQ(m_messages.calls[0].defaultButton, MessageBox::Answer::Cancel);
        EXPECT_EQ(File("抽奖结果.txt"), results);
        EXPECT_EQ(ConfigBytes(), config);
        EXPECT_EQ(LabelText("透明标签_抽取进度"), QStringLiteral("特等奖 已抽取3名"));
    }
    EXPECT_TRUE(m_choices.calls.empty());

    // An explicit OK records the text exactly as typed.
    m_inputs.PushAnswer(QStringLiteral("江萍"));
    m_messages.PushAnswer(MessageBox::Answer::Ok);
    window.RunMenuCommand(QStringLiteral("当前某中奖人放弃"));
    EXPECT_EQ(File("抽奖结果.txt"), results + GbkBytes("（江萍---放弃领奖）\r\n"));
    EXPECT_EQ(LabelText("透明标签_抽取进度"), QStringLiteral("特等奖 已抽取2名"));
}

TEST_F(OutcomeCommandsTest, TheNonWinnerListShowsThePoolInOrderAndDeletesTheOldFile) {
    // Six entries with two drawn leave the four rows checked below.
    MainWindow& window = StartEvent(6, 2);
    // Plants a list left over from before, so the command has a file to delete.
    WriteGbk("未中奖名单.txt", "old list\r\n");
    ChooseTier();
    RunDraw();
    window.RunMenuCommand(QStringLiteral("查看未中奖名单"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / u8"未中奖名单.txt"));
    NonWinnerWindow* list = m_outcome->NonWinners();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("未中奖名单"));
    // The window is not modal, so the menu command returns while it is still open and the test can
    // examine it directly.
    EXPECT_FALSE(list->isModal());
    EXPECT_TRUE(list->isVisible());
    std::string expected;
    // The expected text is read from the pool itself, because the draw decides which entries are
    // left.
    for (size_t p = 0; p < window.Pool().Count(); ++p)
        expected += std::string(window.Pool().EntryAt(p)) + "\r\n";
    EXPECT_EQ(list->List().Text(), expected);
    ASSERT_EQ(list->View()->model()->rowCount(), 4);
    EXPECT_EQ(list->View()->model()->index(0, 0).data().toString(),
              QString::fromStdString(std::string(window.Pool().EntryAt(0))));

    // Copy of a selection, in list order.
    list->View()->selectionModel()->select(list->View()->model()->index(2, 0), QItemSelectionModel::Select);
    list->View()->selectionModel()->select(list->View()->model()->index(0, 0), QItemSelectionModel::Select);
    list->CopySelection();
    // The copied entries are joined by a plain "\n" with none at the end, unlike the list text
    // above, which ends each entry with CR LF.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QString::fromStdString(std::string(window.Pool().EntryAt(0)) + "\n" +
                                     std::string(window.Pool().EntryAt(2))));
}

TEST_F(OutcomeCommandsTest, TheNonWinnerListAfterEveryEntryWasDrawnIsEmpty) {
    MainWindow& window = StartEvent(3, 3);
    ChooseTier();
    RunDraw();
    ASSERT_EQ(window.Pool().Count(), 0u);
    window.RunMenuCommand(QStringLiteral("查看未中奖名单"));
    ASSERT_NE(m_outcome->NonWinners(), nullptr);
    EXPECT_EQ(m_outcome->NonWinners()->View()->model()->rowCount(), 0);
    EXPECT_EQ(m_outcome->NonWinners()->List().Text(), "");
    // A second command replaces the window.
    QPointer<NonWinnerWindow> first = m_outcome->NonWinners();
    window.RunMenuCommand(QStringLiteral("查看未中奖名单"));
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(m_outcome->NonWinners(), nullptr);
}

// While entries roll, nothing may cover the stage or change the event: the commands are greyed in
// the menu, do nothing when run anyway, and F1 waits for the stop. The auto-stop then draws in
// front of the hall.
TEST_F(OutcomeCommandsTest, NothingCoversOrChangesARollingDraw) {
    MainWindow& window = StartEvent();
    ChooseTier();
    // One finished draw gives the commands something to act on. Otherwise a forfeit could stop at
    // its "nobody drawn" message for a reason unrelated to the rolling.
    RunDraw();
    int dialogs = 0;
    // Counts the modal dialogs that open. It stays at 0 while entries roll and must reach 1 for
    // the F1 after the stop.
    m_onDialog = [&](QDialog&) { ++dialogs; };
    const std::string results = File("抽奖结果.txt");
    const std::string config = ConfigBytes();
    window.StartDraw();
    ASSERT_TRUE(window.DrawRunning());

    QTest::mouseClick(&window, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    for (const QString& item : CommandsHeldDuringDraw()) {
        SCOPED_TRACE(item.toStdString());
        ASSERT_NE(window.Menu().Item(item), nullptr);
        EXPECT_FALSE(window.Menu().Item(item)->isEnabled());
        // Run in spite of the greyed item, so the command itself has to refuse and not just its
        // menu entry.
        window.RunMenuCommand(item);
    }
    window.Menu().Root()->close();
    window.OnHotKey(window.HotKeyId());
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_TRUE(m_inputs.calls.empty());
    EXPECT_EQ(dialogs, 0);
    // No filter was recorded, so none of the commands got as far as asking for a file.
    EXPECT_TRUE(m_files.filters.empty());
    EXPECT_EQ(m_outcome->NonWinners(), nullptr);
    EXPECT_EQ(File("抽奖结果.txt"), results);
    EXPECT_EQ(ConfigBytes(), config);
    EXPECT_TRUE(window.DrawRunning());

    // Once stopped, the same menu offers them again.
    window.StopDraw();
    window.NextFrame();
    // The menu is opened again before its items are read, because they were last greyed while the
    // draw was running.
    QTest::mouseClick(&window, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    for (const QString& item : CommandsHeldDuringDraw()) EXPECT_TRUE(window.Menu().Item(item)->isEnabled());
    window.Menu().Root()->close();
    window.OnHotKey(window.HotKeyId());
    EXPECT_EQ(dialogs, 1);
}

TEST_F(OutcomeCommandsTest, TheNonWinnerListFindsAndSavesAsGbkOrUtf8) {
    WriteGbk("抽奖号码库.txt", "甲一\r\n乙二\r\n丙三\r\n乙四\r\n");
    WriteGbk("peizhi.a", "[zbt]\r\n特等奖=特等奖\r\n特等奖人数=3\r\n");
    MainWindow& window = Start();
    // No draw is run here, so the pool still holds all four entries in file order. The choice box
    // is left out because no forfeit takes place.
    m_outcome = std::make_unique<OutcomeCommands>(window, OutcomeServices{&m_print, &m_opener, &m_saveAs});
    window.RunMenuCommand(QStringLiteral("查看未中奖名单"));
    NonWinnerWindow* list = m_outcome->NonWinners();
    ASSERT_NE(list, nullptr);

    // Rows 1 and 3 hold "乙". The search goes on from the last hit and wraps at the end, so three
    // calls give 1, 3 and 1 again.
    EXPECT_EQ(list->FindNext(QStringLiteral("乙")), std::optional<size_t>(1));
    EXPECT_EQ(list->FindNext(QStringLiteral("乙")), std::optional<size_t>(3));
    EXPECT_EQ(list->FindNext(QStringLiteral("乙")), std::optional<size_t>(1));
    EXPECT_EQ(list->View()->currentIndex().row(), 1);
    EXPECT_EQ(list->FindNext(QStringLiteral("丁")), std::nullopt);
    EXPECT_EQ(MessageTexts(), std::vector<QString>{QStringLiteral("找不到“丁”")});

    const QString gbkFile = QString::fromStdString(PathText(m_dir / "gbk.txt"));
    const QString utf8File = QString::fromStdString(PathText(m_dir / "utf8.txt"));
    // The flag picks the encoding: false writes GBK, true writes UTF-8. The answers are used in
    // the order queued.
    m_saveAs.PushAnswer(SaveAsChoice{gbkFile, false});
    m_saveAs.PushAnswer(SaveAsChoice{utf8File, true});
    EXPECT_TRUE(list->SaveAs());
    EXPECT_TRUE(list->SaveAs());
    EXPECT_FALSE(list->SaveAs());  // cancelled
    EXPECT_EQ(File("gbk.txt"), GbkBytes("甲一\r\n乙二\r\n丙三\r\n乙四\r\n"));
    EXPECT_EQ(File("utf8.txt"), "甲一\r\n乙二\r\n丙三\r\n乙四\r\n");
    // The cancelled call counts too, since the file name is suggested before the user answers.
    ASSERT_EQ(m_saveAs.suggestions.size(), 3u);
    EXPECT_TRUE(m_saveAs.suggestions[0].endsWith(QStringLiteral("未中奖名单.txt")));

    // A folder that cannot be written is named in a message.
    m_saveAs.PushAnswer(SaveAsChoice{QString::fromStdString(PathText(m_dir / "missing" / "x.txt")), false});
    EXPECT_FALSE(list->SaveAs());
    EXPECT_TRUE(m_messages.calls.back().text.startsWith(QStringLiteral("无法保存文件")));
}

TEST_F(OutcomeCommandsTest, ExportBeforeAnyDrawWritesAnEmptyLogAndOpensIt) {
    MainWindow& window = StartEvent();
    // Text from an earlier event must not be exported as this event's results, so the command
    // overwrites the file even when there is nothing to write.
    WriteGbk("抽奖结果.txt", "from an earlier event\r\n");
    window.RunMenuCommand(QStringLiteral("导出中奖结果"));
    EXPECT_EQ(File("抽奖结果.txt"), "");
    ASSERT_EQ(m_opener.opened.size(), 1u);
    EXPECT_EQ(m_opener.opened[0], m_dir / u8"抽奖结果.txt");
    EXPECT_TRUE(m_messages.calls.empty());

    // Nothing opens text files: the message names the file.
    ChooseTier();
    RunDraw();
    // Makes the scripted opener report failure. The export is still written in full, and a message
    // gives the path so the user can find the file.
    m_opener.opens = false;
    window.RunMenuCommand(QStringLiteral("导出中奖结果"));
    EXPECT_EQ(File("抽奖结果.txt"), std::string(window.Records().ResultsText()));
    ASSERT_EQ(m_messages.calls.size(), 1u);
    EXPECT_TRUE(m_messages.calls[0].text.contains(QString::fromStdString(PathText(m_dir / u8"抽奖结果.txt"))));
}

TEST_F(OutcomeCommandsTest, ViewResultsShowsTheResultsLogOverTheStage) {
    MainWindow& window = StartEvent(10, 2);
    ChooseTier();
    RunDraw();
    QString shown;
    QRect place;
    // The viewer is modal and gone once the command returns, so everything needed later is copied
    // out while this callback runs.
    m_onDialog = [&](QDialog& dialog) {
        auto* viewer = qobject_cast<ResultsViewer*>(&dialog);
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(m_outcome->Viewer(), viewer);
        shown = viewer->findChild<ResultsText*>(QStringLiteral("编辑框1"))->Text();
        place = viewer->geometry();
        EXPECT_EQ(viewer->findChild<QLabel*>(QStringLiteral("透明标签_中奖结果"))->text(),
                  LabelText("透明标签_主标题") + QStringLiteral("抽奖结果"));
    };
    window.RunMenuCommand(QStringLiteral("查看中奖结果"));
    // The viewer shows "\n" where the log has CR LF and drops the final line end. After the
    // replacement that end is a single character, so chop(1) removes exactly it.
    QString expected =
        FromGbk(window.Records().ResultsText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    expected.chop(1);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(shown.count(QStringLiteral("  ------  特等奖")), 2);
    // The viewer covers the window with its frame, so what is behind it does not show around the
    // edges.
    EXPECT_EQ(place, window.frameGeometry());
    EXPECT_EQ(m_outcome->Viewer(), nullptr);
}

// A forfeit moves the record's end: the stage shows its new code, and the viewer the same one.
TEST_F(OutcomeCommandsTest, AForfeitShowsTheRecordsNewCodeOnTheStageAndInTheViewer) {
    MainWindow& window = StartEvent(10, 2);
    ChooseTier();
    RunDraw();
    const QLabel* stage = Control<QLabel>("透明标签_校验码");
    const QString afterDraw = stage->text();
    ASSERT_TRUE(afterDraw.startsWith(QStringLiteral("校验码 "))) << afterDraw.toStdString();

    // Only the name is queued, so the confirmation takes its default OK and the forfeit is
    // recorded.
    m_inputs.PushAnswer(Winners().at(0));
    window.RunMenuCommand(QStringLiteral("当前某中奖人放弃"));
    ASSERT_NE(File("抽奖结果.txt").find(Gbk("放弃领奖")), std::string::npos);
    // The code is the first 12 characters of the head hash in groups of four: "0123456789ab..."
    // becomes "0123 4567 89ab". Without a head, substr(4, 4) would throw and the test would fail.
    const std::string head = window.GetEvent().Audit().HeadSha256().value_or("");
    const QString code =
        QString::fromStdString(head.substr(0, 4) + " " + head.substr(4, 4) + " " + head.substr(8, 4));
    EXPECT_EQ(stage->text(), QStringLiteral("校验码 ") + code);
    EXPECT_NE(stage->text(), afterDraw);

    QString inViewer;
    // Reads the label inside the callback, because the modal dialog no longer exists after the
    // command.
    m_onDialog = [&](QDialog& dialog) {
        inViewer = dialog.findChild<QLabel*>(QStringLiteral("标签_审计校验码"))->text();
    };
    window.RunMenuCommand(QStringLiteral("查看中奖结果"));
    EXPECT_EQ(inViewer, QStringLiteral("审计校验码：") + code);
}

TEST_F(OutcomeCommandsTest, F1OpensTheViewerAndASecondF1InsideClosesIt) {
    MainWindow& window = StartEvent();
    int opened = 0;
    bool closedInside = false;
    m_onDialog = [&](QDialog& dialog) {
        ++opened;
        auto* viewer = qobject_cast<ResultsViewer*>(&dialog);
        ASSERT_NE(viewer, nullptr);
        // The modal viewer keeps dispatching events: the second F1 arrives here.
        window.OnHotKey(window.HotKeyId());
        closedInside = viewer->IsClosed();
    };
    window.OnHotKey(window.HotKeyId());
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(closedInside);
    // And the next F1 opens it again.
    m_onDialog = [&](QDialog&) { ++opened; };
    window.OnHotKey(window.HotKeyId());
    EXPECT_EQ(opened, 2);
}

}  // namespace
}  // namespace korvani::testing
