/*
 * Opens the prize settings panel from the stage's menu and checks that what is entered there
 * reaches the stage, the configuration file and the next draw. Each test writes a list and a
 * configuration, starts the window and installs a callback that answers the password window before
 * it runs 奖项设置. The callback stays in place, so later openings of the panel in the same test get
 * the same answer until it is replaced. Values are changed through the panel's own widgets, and
 * the outcome is read from the stage's widgets, the recorded message boxes and the bytes of the
 * configuration.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "app/StartUpFixture.h"
#include "draw/DrawCycle.h"
#include "platform/Screen.h"
#include "settings/PasswordDialog.h"
#include "settings/PasswordForms.h"

namespace korvani::testing {
namespace {

class SettingsFromStageTest : public StartUpFixture {
protected:
    // Both files have to be in place before Start reads them. The list holds four names, the
    // number behind the pool and shortage figures in the tests.
    MainWindow& StartStage(const std::string& settings) {
        WriteGbk("抽奖号码库.txt", "A\nB\nC\nD\n");
        WriteGbk("peizhi.a", settings);
        return Start();
    }
    // Answers the password window with `typed` and "进入设置".
    void AnswerPasswordWith(const QString& typed) {
        // Runs when the window opens a dialog, long after this method has returned, so `typed` is
        // captured by copy. The cast to a reference throws if another kind of dialog turns up,
        // which fails the test instead of answering the wrong window.
        m_onDialog = [this, typed](QDialog& dialog) {
            auto& password = dynamic_cast<PasswordDialog&>(dialog);
            m_passwordWindowTitle = password.windowTitle();
            password.Entry()->setText(typed);
            password.EnterSettings();
        };
    }
    // Sends textEdited by hand because setText does not emit it. The ASSERT leaves only this
    // helper, so after a missing field the test itself goes on.
    void SetField(const char* name, const QString& text) {
        auto* field = Control<QLineEdit>(name);
        ASSERT_NE(field, nullptr) << name;
        field->setText(text);
        Q_EMIT field->textEdited(text);
    }
    QString m_passwordWindowTitle;
};

TEST_F(SettingsFromStageTest, TheMenuOpensThePanelBehindThePasswordAndSaveReachesTheStage) {
    MainWindow& window = StartStage("[zbt]\r\n特等奖=特等奖\r\n");
    // The configuration holds no password, and an empty entry is then accepted.
    AnswerPasswordWith(QString());
    window.RunMenuCommand(QStringLiteral("奖项设置"));
    // The title is filled in only by the dialog callback, so this also proves that the password
    // window appeared although no password is set.
    EXPECT_EQ(m_passwordWindowTitle, QStringLiteral("密码设置！"));
    ASSERT_FALSE(Control("外形框1")->isHidden());
    EXPECT_TRUE(Control<QPushButton>("按钮_保存")->isEnabled());

    // What is typed counts at once; Save stores it and refreshes the chooser.
    SetField("编辑框_奖项2", QStringLiteral("一等奖"));
    SetField("编辑框_奖项人数2", QStringLiteral("2"));
    SetField("编辑框_抽奖等级提示", QStringLiteral("请选奖项："));
    // Field names count tiers from 1 and the settings count from 0, so 编辑框_奖项人数2 is tiers[1]. This
    // is checked before Save is pressed.
    EXPECT_EQ(window.Settings().tiers[1].quota, "2");
    Control<QPushButton>("按钮_保存")->click();
    EXPECT_TRUE(Control("外形框1")->isHidden());
    // Calling back() on an empty list is undefined, so the test must stop here if no box was
    // shown.
    ASSERT_FALSE(m_messages.calls.empty());
    EXPECT_EQ(m_messages.calls.back().text, QStringLiteral("设置完毕！抽奖过程中，请不要再修改奖项设置！"));
    EXPECT_NE(ConfigBytes().find(GbkBytes("一等奖人数=2\r\n")), std::string::npos);
    auto* chooser = Control<QComboBox>("组合框1");
    // The started configuration named one tier; the second appears in the chooser because Save
    // rebuilt it. The ASSERT also guards itemText(1) below.
    ASSERT_EQ(chooser->count(), 2);
    EXPECT_EQ(chooser->itemText(1), QStringLiteral("一等奖"));
    EXPECT_EQ(LabelText("透明标签_奖项等级"), QStringLiteral("请选奖项："));

    // The new tier draws with the saved quota.
    chooser->setCurrentIndex(1);
    window.SelectTier();
    window.StartDraw();
    window.StopDraw();
    window.NextFrame();
    // One name is drawn, as no number per draw was entered for this tier: 4 - 1 = 3 remain.
    EXPECT_EQ(window.Pool().Count(), 3u);
    EXPECT_EQ(LabelText("透明标签_抽取进度"), QStringLiteral("一等奖 已抽取1名"));
}

// The picture size is typed in pixels of the screen the places were saved on: a save on a 4K stage
// gives the box the size the next start gives it, whether the numbers stay or change.
TEST_F(SettingsFromStageTest, SavingThePanelSizesThePictureBoxAsAStartDoes) {
    // Puts the real screen size back even when an ASSERT leaves the test early; otherwise later
    // tests in this process would run on the pretended 4K screen.
    struct ScreenGuard {
        ~ScreenGuard() { SetStageScreenSizeForTesting(std::nullopt); }
    } guard;
    SetStageScreenSizeForTesting(QSize(3840, 2160));
    struct Case {
        const char* what;
        std::string savedScreen;
        // `typed` is in pixels of the screen the places were saved on, while the other two are the
        // box's real size on the present stage.
        QSize atStart, typed, afterSave;
    };
    // The scale is the present screen divided by the saved one. In the first case 3840 / 1920 = 2,
    // so 270 x 220 shows as 540 x 440 and a typed 300 x 200 as 600 x 400. With the same screen, or
    // none saved, the scale is 1 and the numbers stand.
    const Case cases[] = {
        {"saved on a full-HD screen", "[weizhi]\r\n屏幕宽度=1920\r\n屏幕高度=1080\r\n", QSize(540, 440),
         QSize(300, 200), QSize(600, 400)},
        {"saved on this screen", "[weizhi]\r\n屏幕宽度=3840\r\n屏幕高度=2160\r\n", QSize(270, 220),
         QSize(300, 200), QSize(300, 200)},
        {"no screen saved yet", "", QSize(270, 220), QSize(300, 200), QSize(300, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindow& window =
            StartStage("[zbt]\r\n特等奖=特等奖\r\n奖品图片宽=270\r\n奖品图片高=220\r\n" + c.savedScreen);
        QWidget* picture = Control("动画框_奖品图片");
        ASSERT_EQ(picture->size(), c.atStart);

        AnswerPasswordWith(QString());
        window.RunMenuCommand(QStringLiteral("奖项设置"));
        Control<QPushButton>("按钮_保存")->click();
        EXPECT_EQ(picture->size(), c.atStart) << "unchanged numbers keep the box";
        // The stored number stays in the saved screen's pixels. If the shown 540 were written
        // back, the box would grow again at each save.
        EXPECT_NE(ConfigBytes().find(GbkBytes("奖品图片宽=270\r\n")), std::string::npos);

        window.RunMenuCommand(QStringLiteral("奖项设置"));
        SetField("编辑框_奖品图片宽", QString::number(c.typed.width()));
        SetField("编辑框_奖品图片高", QString::number(c.typed.height()));
        Control<QPushButton>("按钮_保存")->click();
        EXPECT_EQ(picture->size(), c.afterSave);

        // The next start shows the box the save showed.
        m_window.reset();
        // Uses Start and not StartStage, which would overwrite the configuration that the save has
        // just written.
        Start();
        EXPECT_EQ(Control("动画框_奖品图片")->size(), c.afterSave);
        m_window.reset();
    }
}

// Saving quotas that promise more winners than the list still holds is saved, and then says so
// with the numbers, tier by tier.
TEST_F(SettingsFromStageTest, SavingMorePlacesThanThePoolHoldsSaysSoAndSaves) {
    MainWindow& window = StartStage("[zbt]\r\n特等奖=特等奖\r\n一等奖=一等奖\r\n");
    AnswerPasswordWith(QString());
    window.RunMenuCommand(QStringLiteral("奖项设置"));
    SetField("编辑框_奖项人数1", QStringLiteral("1"));
    SetField("编辑框_奖项人数2", QStringLiteral("5"));
    m_messages.calls.clear();
    Control<QPushButton>("按钮_保存")->click();

    // Two boxes in this order: the save is confirmed, then the shortage is told. The tiers ask for
    // 1 + 5 = 6 names with none drawn yet, against 4 in the list, so 2 are short.
    ASSERT_EQ(m_messages.calls.size(), 2u);
    EXPECT_EQ(m_messages.calls[0].text, QStringLiteral("设置完毕！抽奖过程中，请不要再修改奖项设置！"));
    EXPECT_EQ(m_messages.calls[1].caption, QStringLiteral("名额多于抽奖名单人数"));
    EXPECT_EQ(m_messages.calls[1].icon, MessageBox::Icon::Warning);
    EXPECT_EQ(m_messages.calls[1].text,
              QStringLiteral("各奖项还要从抽奖名单中抽出6名，但名单里只剩4人，少2人。\n\n"
                             "特等奖：名额1，已抽0，还要抽1名\n"
                             "一等奖：名额5，已抽0，还要抽5名\n"
                             "\n设置已保存。名单抽完后，后面的奖项将抽不出中奖人，请核对各奖项的名额。"));
    // The warning does not undo anything: the quota of 5 is in the file and the panel has closed.
    EXPECT_NE(ConfigBytes().find(GbkBytes("一等奖人数=5\r\n")), std::string::npos);
    EXPECT_TRUE(Control("外形框1")->isHidden());

    // Once enough places are drawn or the quotas fit, the save says nothing more.
    window.RunMenuCommand(QStringLiteral("奖项设置"));
    // Now 1 + 3 = 4, exactly what the list holds, and an exact fit gives no warning.
    SetField("编辑框_奖项人数2", QStringLiteral("3"));
    m_messages.calls.clear();
    Control<QPushButton>("按钮_保存")->click();
    ASSERT_EQ(m_messages.calls.size(), 1u);
    EXPECT_EQ(m_messages.calls[0].text, QStringLiteral("设置完毕！抽奖过程中，请不要再修改奖项设置！"));
}

TEST_F(SettingsFromStageTest, AWrongPasswordKeepsThePanelClosed) {
    // The configuration holds the form made by MakeStoredPassword, not the password as typed. The
    // result is optional, so it is checked before it is dereferenced.
    const std::optional<std::string> stored = MakeStoredPassword("secret");
    ASSERT_TRUE(stored.has_value());
    MainWindow& window = StartStage("[zbt]\r\npassword=" + *stored + "\r\n");
    // Connected before the first attempt, so that it counts every showing of the panel from here
    // on.
    QSignalSpy panelShown(&window, &MainWindow::SettingsPanelShown);
    AnswerPasswordWith(QStringLiteral("guess"));
    window.RunMenuCommand(QStringLiteral("奖项设置"));
    EXPECT_TRUE(Control("外形框1")->isHidden());
    EXPECT_EQ(panelShown.count(), 0);
    // Replaces the earlier callback. One wrong attempt does not bar the next, and the signal count
    // goes from 0 to 1.
    AnswerPasswordWith(QStringLiteral("secret"));
    window.RunMenuCommand(QStringLiteral("奖项设置"));
    EXPECT_FALSE(Control("外形框1")->isHidden());
    EXPECT_EQ(panelShown.count(), 1);
}

TEST_F(SettingsFromStageTest, HiddenButtonsAndNoEffectsActOnTheStageAtOnce) {
    MainWindow& window = StartStage("[zbt]\r\n特等奖=特等奖\r\n特等奖人数=3\r\n");
    AnswerPasswordWith(QString());
    window.RunMenuCommand(QStringLiteral("奖项设置"));
    Control<QAbstractButton>("选择框_不显示按钮")->click();
    // The buttons are put out of sight by a height of 0, so it is the height that is checked. No
    // press of Save is needed for that or for the line in the configuration.
    EXPECT_EQ(Control("超级按钮_开始")->height(), 0);
    EXPECT_EQ(Control("超级按钮_停止")->height(), 0);
    EXPECT_NE(ConfigBytes().find(GbkBytes("不显示按钮=真")), std::string::npos);

    // A draw with effects on celebrates; ticking "禁用特效" ends the celebration at once.
    auto* chooser = Control<QComboBox>("组合框1");
    chooser->setCurrentIndex(0);
    window.SelectTier();
    window.StartDraw();
    window.StopDraw();
    // With StopDraw before it, this ends the draw without a timer; as effects are on, the cycle
    // goes on to celebrate instead of becoming idle.
    window.NextFrame();
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Celebrating);
    Control<QAbstractButton>("选择框_禁用特效")->click();
    EXPECT_NE(ConfigBytes().find(GbkBytes("禁用特效=真")), std::string::npos);
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Idle);
    // The chooser being enabled shows that the celebration ended in full and the next tier can be
    // picked.
    EXPECT_TRUE(Control("组合框1")->isEnabled());
}

}  // namespace
}  // namespace korvani::testing
