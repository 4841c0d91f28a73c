/*
 * Drives message, input and choice boxes, both scripted ones and real Qt dialogs. A scripted box
 * answers from a queue, falls back to the default or initial value it was given, and records its
 * calls. A real one blocks inside Show, Ask or Choose, so a test queues a callback beforehand or
 * sets a shown hook, and that code presses the keys while the dialog's event loop runs. What it
 * reads goes into locals of the test, which are compared after the call returns. The callbacks
 * look for the active modal window of the QApplication, so one has to exist.
 */
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace korvani {
namespace {

// Names each row of a case table after its `name` field.
template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& row) {
    // gtest puts this into the test's name, so a row's name must be unique in its suite and made
    // of ASCII letters and digits.
    return row.param.name;
}

using Answer = MessageBox::Answer;
using Buttons = MessageBox::Buttons;
using Icon = MessageBox::Icon;

// Runs `act` on the modal window once the exec() that shows it is running, so a test drives a
// real dialog without blocking.
void WhenModalOpens(std::function<void(QWidget*)> act, int triesLeft = 100) {
    // Must be queued before the call that blocks: the zero timer fires from the event loop which
    // that call starts. With no modal window active yet, the lambda queues itself again with one
    // try less, so 100 tries make at most 101 looks. It is mutable so that act can be moved on to
    // the next try.
    QTimer::singleShot(0, qApp, [act = std::move(act), triesLeft]() mutable {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            act(modal);
            // act has to end the dialog itself. A failed ASSERT inside it leaves only the lambda,
            // not the test, so the window is closed here; otherwise exec() would not return.
            if (modal->isVisible()) {
                ADD_FAILURE() << "the modal window was left open";
                modal->close();
            }
        } else if (triesLeft > 0) {
            WhenModalOpens(std::move(act), triesLeft - 1);
        } else {
            ADD_FAILURE() << "no modal window opened";
        }
    });
}

// Closes a modal window still open after a long while and fails the test: a hook that never comes
// fails instead of hanging the run.
class ModalGuard {
public:
    // Counts 30 seconds from construction, so it has to stand before the call that shows the box.
    // The dialog's event loop delivers the timeout, which acts on whatever modal window is active
    // then.
    ModalGuard() {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "the modal window was never answered";
                modal->close();
            }
        });
        m_timer.start(30000);
    }

private:
    // A member, so that leaving the test stops the timer and a later test's dialog is not closed
    // by it.
    QTimer m_timer;
};

TEST(ScriptedMessageBox, AnswersFromTheQueueThenWithTheDefaultButton) {
    ScriptedMessageBox box;
    box.PushAnswer(Answer::No);
    EXPECT_EQ(box.Show(QStringLiteral("继续?"), QStringLiteral("提示"), Buttons::YesNo, Icon::Question,
                       Answer::Yes),
              Answer::No);
    EXPECT_EQ(box.Show(QStringLiteral("再次?"), QStringLiteral("提示"), Buttons::OkCancel, Icon::Warning,
                       Answer::Cancel),
              Answer::Cancel);

    ASSERT_EQ(box.calls.size(), 2u);
    EXPECT_EQ(box.calls[0].text, QStringLiteral("继续?"));
    EXPECT_EQ(box.calls[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(box.calls[0].buttons, Buttons::YesNo);
    EXPECT_EQ(box.calls[0].icon, Icon::Question);
    EXPECT_EQ(box.calls[0].defaultButton, Answer::Yes);
    EXPECT_EQ(box.calls[1].text, QStringLiteral("再次?"));
    EXPECT_EQ(box.calls[1].buttons, Buttons::OkCancel);
    EXPECT_EQ(box.calls[1].icon, Icon::Warning);
}

TEST(ScriptedInputBox, AnswersFromTheQueueThenWithTheInitialText) {
    ScriptedInputBox box;
    box.PushAnswer(QStringLiteral("1234"));
    // An empty optional in the queue stands for a cancelled box. It differs from an empty queue,
    // after which the initial text is the answer.
    box.PushAnswer(std::nullopt);
    EXPECT_EQ(box.Ask(QStringLiteral("密码"), QStringLiteral("设置"), QString(), true),
              QStringLiteral("1234"));
    EXPECT_EQ(box.Ask(QStringLiteral("标题"), QStringLiteral("主标题"), QStringLiteral("旧"), false),
              std::nullopt);
    EXPECT_EQ(box.Ask(QStringLiteral("标题"), QStringLiteral("副标题"), QStringLiteral("旧"), false),
              QStringLiteral("旧"));

    ASSERT_EQ(box.calls.size(), 3u);
    EXPECT_EQ(box.calls[0].prompt, QStringLiteral("密码"));
    EXPECT_EQ(box.calls[0].caption, QStringLiteral("设置"));
    EXPECT_TRUE(box.calls[0].masked);
    EXPECT_EQ(box.calls[1].initial, QStringLiteral("旧"));
    EXPECT_FALSE(box.calls[1].masked);
    EXPECT_EQ(box.calls[2].caption, QStringLiteral("副标题"));
}

struct DefaultCase {
    const char* name;
    Buttons buttons;
    Answer defaultButton;
};

class QtMessageBoxDefault : public ::testing::TestWithParam<DefaultCase> {};

// Enter on the box answers its default button.
TEST_P(QtMessageBoxDefault, EnterAnswersTheDefaultButton) {
    const DefaultCase& c = GetParam();
    QString title;
    WhenModalOpens([&title](QWidget* modal) {
        title = modal->windowTitle();
        QTest::keyClick(modal, Qt::Key_Return);
    });
    QtMessageBox box;
    EXPECT_EQ(
        box.Show(QStringLiteral("问题"), QStringLiteral("提示"), c.buttons, Icon::Question, c.defaultButton),
        c.defaultButton);
    EXPECT_EQ(title, QStringLiteral("提示"));
}

// YesNo and OkCancel come with both of their defaults: an answer tied to the button set rather
// than to the default passed in would fail one row of a pair.
INSTANTIATE_TEST_SUITE_P(Buttons, QtMessageBoxDefault,
                         ::testing::Values(DefaultCase{"YesNoDefaultYes", Buttons::YesNo, Answer::Yes},
                                           DefaultCase{"YesNoDefaultNo", Buttons::YesNo, Answer::No},
                                           DefaultCase{"OkCancelDefaultOk", Buttons::OkCancel, Answer::Ok},
                                           DefaultCase{"OkCancelDefaultCancel", Buttons::OkCancel,
                                                       Answer::Cancel},
                                           DefaultCase{"Ok", Buttons::Ok, Answer::Ok}),
                         RowName<DefaultCase>);

TEST(QtMessageBox, ShowsAQuestionWithNamedButtonsAndPlainText) {
    // The start values differ from the expected ones, so a callback that did not run or stopped
    // early fails the checks rather than passing by chance.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttonTexts;
    bool hasParent = true;
    WhenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        icon = box->icon();
        text = box->text();
        format = box->textFormat();
        hasParent = box->parentWidget() != nullptr;
        for (QAbstractButton* button : box->buttons()) buttonTexts << button->text();
        box->button(QMessageBox::No)->click();
    });
    QtMessageBox box;
    const Answer answer = box.Show(QStringLiteral("    是否继续<b>上次</b>抽奖?\r\n\r\n    选 【是】 为继续"),
                                   QStringLiteral("提示"), Buttons::YesNo, Icon::Question, Answer::Yes);

    EXPECT_EQ(answer, Answer::No);
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(format, Qt::PlainText);
    // Each CR LF pair has become a single line feed, and the b tags stay visible as text because
    // the format is plain.
    EXPECT_EQ(text, QStringLiteral("    是否继续<b>上次</b>抽奖?\n\n    选 【是】 为继续"));
    EXPECT_FALSE(hasParent);
    // The order of the buttons depends on the platform's style, so the texts are sorted; 否
    // (U+5426) comes before 是 (U+662F).
    buttonTexts.sort();
    EXPECT_EQ(buttonTexts, (QStringList{QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}));
}

struct EscapeCase {
    const char* name;
    Buttons buttons;
    Answer defaultButton;
    // The answer expected from Escape: the refusing button where there is one, else the only
    // button.
    Answer escaped;
};

class QtMessageBoxEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(QtMessageBoxEscape, EscapeAnswersTheRefusingButton) {
    const EscapeCase& c = GetParam();
    WhenModalOpens([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    QtMessageBox box;
    EXPECT_EQ(
        box.Show(QStringLiteral("问题"), QStringLiteral("提示"), c.buttons, Icon::None, c.defaultButton),
        c.escaped);
}

// In the first two rows the default is the accepting button, so Escape taken for Enter would show;
// with Ok alone both keys give Ok.
INSTANTIATE_TEST_SUITE_P(Buttons, QtMessageBoxEscape,
                         ::testing::Values(EscapeCase{"YesNo", Buttons::YesNo, Answer::Yes, Answer::No},
                                           EscapeCase{"OkCancel", Buttons::OkCancel, Answer::Ok,
                                                      Answer::Cancel},
                                           EscapeCase{"Ok", Buttons::Ok, Answer::Ok, Answer::Ok}),
                         RowName<EscapeCase>);

// With Cancel the default, Enter cancels and only 确定 itself confirms.
TEST(QtMessageBox, WithCancelTheDefaultOnlyTheOkButtonConfirms) {
    const ModalGuard guard;
    QString defaultText;
    WhenModalOpens([&defaultText](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        if (box->defaultButton() != nullptr) defaultText = box->defaultButton()->text();
        box->button(QMessageBox::Ok)->click();
    });
    QtMessageBox box;
    EXPECT_EQ(box.Show(QStringLiteral("清除进度？"), QStringLiteral("确定初始化？"), Buttons::OkCancel,
                       Icon::None, Answer::Cancel),
              Answer::Ok);
    EXPECT_EQ(defaultText, QStringLiteral("取消"));
}

// The hook hears of a real box while the box is up and answers keys, so whoever listens may act on it.
TEST(QtMessageBox, TellsItsShownHookWhileTheBoxIsUp) {
    // No callback is queued here: if the hook did not come, this guard alone would end the box.
    const ModalGuard guard;
    QtMessageBox box;
    QStringList heard;
    // The hook gets the caption first and the text second, the reverse of Show's order.
    box.SetShownHook([&heard](const QString& caption, const QString& text) {
        QWidget* modal = QApplication::activeModalWidget();
        // The third entry is the title of the active window, or empty if none is visible, so the
        // list checks the moment of the call as well as its arguments.
        heard << caption << text
              << (modal != nullptr && modal->isVisible() ? modal->windowTitle() : QString());
        if (modal != nullptr) {
            // Escape gives Cancel although the default is Ok, so the answer shows that the key
            // sent from within the hook reached the box.
            QTest::keyClick(modal, Qt::Key_Escape);
        } else {
            // For a hook called before the box is active: the close is queued, so the call still
            // returns and the checks fail.
            WhenModalOpens([](QWidget* late) { late->close(); });
        }
    });
    EXPECT_EQ(box.Show(QStringLiteral("确定退出？"), QStringLiteral("退出"), Buttons::OkCancel, Icon::None,
                       Answer::Ok),
              Answer::Cancel);
    EXPECT_EQ(heard,
              (QStringList{QStringLiteral("退出"), QStringLiteral("确定退出？"), QStringLiteral("退出")}));
}

TEST(ScriptedChoiceBox, AnswersFromTheQueueThenWithTheInitialChoice) {
    ScriptedChoiceBox box;
    const QStringList items{QStringLiteral("甲"), QStringLiteral("乙")};
    box.PushAnswer(1);
    box.PushAnswer(std::nullopt);
    EXPECT_EQ(box.Choose(QStringLiteral("选择"), QStringLiteral("标题"), items, -1), 1);
    EXPECT_EQ(box.Choose(QStringLiteral("选择"), QStringLiteral("标题"), items, 0), std::nullopt);
    // The empty queue gives back the initial -1 as it is, while the real box below answers an
    // empty optional when nothing is chosen.
    EXPECT_EQ(box.Choose(QStringLiteral("选择"), QStringLiteral("标题"), items, -1), -1);
    ASSERT_EQ(box.calls.size(), 3u);
    EXPECT_EQ(box.calls[0].items, items);
    EXPECT_EQ(box.calls[1].initial, 0);
    EXPECT_EQ(box.calls[2].caption, QStringLiteral("标题"));
}

struct ChoiceCase {
    const char* name;
    int initial;
    std::function<void(QListWidget*)> act;  // what the operator does in the box
    std::optional<int> expected;
};

class QtChoiceBoxCase : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(QtChoiceBoxCase, ReturnsWhatTheOperatorChose) {
    const ChoiceCase& c = GetParam();
    const ModalGuard guard;
    QStringList shown;
    WhenModalOpens([&](QWidget* modal) {
        auto* list = modal->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
        shown << modal->windowTitle();
        c.act(list);
        // Escape or a double click may have closed the window by now; the other rows still need
        // Enter to confirm what act did.
        if (modal->isVisible()) QTest::keyClick(list, Qt::Key_Return);
    });
    QtChoiceBox box;
    EXPECT_EQ(box.Choose(QStringLiteral("请选择"), QStringLiteral("放弃"),
                         {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}, c.initial),
              c.expected);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"),
                                  QStringLiteral("放弃")}));
}

// Expected values are row indexes counted from 0, or empty. Enter alone with -1 gives none, so the
// focused first row is not taken for a choice; Escape gives none though row 1 was the initial
// choice.
INSTANTIATE_TEST_SUITE_P(
    Choices, QtChoiceBoxCase,
    ::testing::Values(ChoiceCase{"EnterAloneChoosesNothing", -1, [](QListWidget*) {}, std::nullopt},
                      ChoiceCase{"EnterTakesTheInitialChoice", 2, [](QListWidget*) {}, 2},
                      // The focus starts on the first row without choosing it: Space chooses it,
                      // the arrows move on from it.
                      ChoiceCase{"SpaceChoosesTheFocusedRow", -1,
                                 [](QListWidget* list) { QTest::keyClick(list, Qt::Key_Space); }, 0},
                      ChoiceCase{"ArrowDownThenEnter", -1,
                                 [](QListWidget* list) {
                                     // From the focused row 0 the first press goes to row 1 and
                                     // the second to row 2, the index expected.
                                     QTest::keyClick(list, Qt::Key_Down);
                                     QTest::keyClick(list, Qt::Key_Down);
                                 },
                                 2},
                      ChoiceCase{"DoubleClickChooses", -1,
                                 [](QListWidget* list) {
                                     // visualItemRect speaks in viewport coordinates, so the
                                     // clicks go to the viewport and not to the list.
                                     const QRect place = list->visualItemRect(list->item(1));
                                     // The item view takes a double click as one only on the row
                                     // pressed last, so a plain click comes first.
                                     QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
                                     QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place.center());
                                 },
                                 1},
                      ChoiceCase{"EscapeCancels", 1,
                                 [](QListWidget* list) { QTest::keyClick(list, Qt::Key_Escape); },
                                 std::nullopt}),
    RowName<ChoiceCase>);

TEST(QtInputBox, TellsItsShownHookWhileTheBoxIsUp) {
    const ModalGuard guard;
    QtInputBox box;
    QStringList heard;
    box.SetShownHook([&heard](const QString& caption, const QString& prompt) {
        QWidget* modal = QApplication::activeModalWidget();
        heard << caption << prompt
              << (modal != nullptr && modal->isVisible() ? modal->windowTitle() : QString());
        if (modal != nullptr) {
            // Enter goes to the untouched line, so the answer is the initial text.
            QTest::keyClick(modal->findChild<QLineEdit*>(), Qt::Key_Return);
        } else {
            WhenModalOpens([](QWidget* late) { late->close(); });
        }
    });
    EXPECT_EQ(
        box.Ask(QStringLiteral("请输入主标题"), QStringLiteral("主标题"), QStringLiteral("年会"), false),
        QStringLiteral("年会"));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("主标题"), QStringLiteral("请输入主标题"),
                                  QStringLiteral("主标题")}));
}

TEST(QtInputBox, ReturnsTheEditedLine) {
    QString title;
    QString shownInitial;
    WhenModalOpens([&](QWidget* modal) {
        title = modal->windowTitle();
        auto* edit = modal->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        shownInitial = edit->text();
        edit->setText(QStringLiteral("年终抽奖"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QtInputBox box;
    EXPECT_EQ(
        box.Ask(QStringLiteral("请输入主标题"), QStringLiteral("主标题"), QStringLiteral("旧标题"), false),
        QStringLiteral("年终抽奖"));
    EXPECT_EQ(title, QStringLiteral("主标题"));
    EXPECT_EQ(shownInitial, QStringLiteral("旧标题"));
}

TEST(QtInputBox, CancelGivesNothing) {
    WhenModalOpens([](QWidget* modal) {
        // The text is changed first, so the test shows that Escape drops an edit; the result is an
        // empty optional, not an empty string.
        modal->findChild<QLineEdit*>()->setText(QStringLiteral("不要"));
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    QtInputBox box;
    EXPECT_EQ(box.Ask(QStringLiteral("请输入"), QStringLiteral("标题"), QString(), false), std::nullopt);
}

TEST(QtInputBox, MaskedEntryShowsStars) {
    QString shown;
    WhenModalOpens([&shown](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, QStringLiteral("abc"));
        // displayText gives what is painted, not the content. A password field's mask character
        // depends on the style by default, so three stars for abc pin down the box's own choice.
        shown = edit->displayText();
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QtInputBox box;
    EXPECT_EQ(box.Ask(QStringLiteral("请输入密码"), QStringLiteral("密码"), QString(), true),
              QStringLiteral("abc"));
    EXPECT_EQ(shown, QStringLiteral("***"));
}

}  // namespace
}  // namespace korvani
