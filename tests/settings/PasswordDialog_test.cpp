/*
 * Drives the password window through its entry and buttons and checks the messages, the stored
 * value and whether the panel callback ran. Each press reads the stored value from the
 * configuration file, compares the typed text with it and then either opens the panel or asks for
 * a new password. Message and input boxes are scripted: an answer must be queued before the press
 * that uses it, because the click runs its handler before returning. The last test connects the
 * window to the real settings panel.
 */
#include "settings/PasswordDialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <filesystem>
#include <memory>

#include "config/IniFile.h"
#include "config/SettingsKeys.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"
#include "platform/GbkText.h"
#include "settings/PasswordForms.h"
#include "settings/SettingsPanelFixture.h"

namespace korvani::testing {
namespace {

const QString kWrongPassword = QStringLiteral("密码不正确！请重新输入。");
const QString kTypeCurrentFirst = QStringLiteral("请在密码框输入原始密码后再修改！");
const QString kPasswordSet = QStringLiteral("设置成功！请牢记您的密码！");
const QString kNoPassword = QStringLiteral("您没有设置任何密码！");

// One password window over a fresh configuration file; the window is never shown, the handlers
// are called as the buttons would.
class PasswordDialogTest : public ::testing::Test {
protected:
    // The folder name holds the process id and the test name, so tests running at the same time do
    // not share a file. Leftovers from an earlier run are removed first, since a stored password
    // would change what the empty entry does.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                ("korvani_password_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_config = std::make_unique<IniFile>(m_dir / "peizhi.a");
        NewWindow();
    }
    void TearDown() override {
        // The window goes before its folder, so nothing can use the configuration file after it is
        // deleted.
        m_dialog.reset();
        std::filesystem::remove_all(m_dir);
    }

    // Replaces the window but keeps the configuration, the recorded messages and the panel
    // counter, as reopening it from the menu would. The new spy starts at zero, so Closed() speaks
    // only of the current window.
    void NewWindow() {
        m_dialog =
            std::make_unique<PasswordDialog>(*m_config, m_messages, m_inputs, [this] { ++m_panelOpened; });
        m_finished = std::make_unique<QSignalSpy>(m_dialog.get(), &QDialog::finished);
    }
    void Type(const QString& text) { m_dialog->Entry()->setText(text); }
    // The button is found by its object name; click() does nothing on a disabled button, so a
    // press also needs the button to be enabled.
    void Press(const char* button) { m_dialog->findChild<QPushButton*>(QString::fromUtf8(button))->click(); }
    // Reads from the configuration rather than from the window, so it shows what was really saved.
    std::string Stored() const { return m_config->ReadSetting(kSectionZbt, kPasswordKey); }
    // Writes the value past the window, for stored forms the window itself would not produce.
    void Store(const std::string& value) {
        ASSERT_TRUE(m_config->WriteSetting(kSectionZbt, kPasswordKey, value));
    }
    // Empty when no box was shown, so a test can also tell that nothing was said. Earlier messages
    // remain until a test clears them.
    QString LastMessage() const {
        return m_messages.calls.empty() ? QString() : m_messages.calls.back().text;
    }
    bool Closed() const { return m_finished->count() > 0; }

    // Sets a password through the window, as the operator would, and opens a fresh window.
    void ChangeTo(const QString& current, const QString& next) {
        Type(current);
        m_inputs.PushAnswer(next);
        Press("按钮_修改密码");
        NewWindow();
    }

    // The configuration and the scripted boxes are declared before the window that uses them, so
    // they are destroyed after it.
    std::filesystem::path m_dir;
    std::unique_ptr<IniFile> m_config;
    ScriptedMessageBox m_messages;
    ScriptedInputBox m_inputs;
    int m_panelOpened = 0;
    std::unique_ptr<PasswordDialog> m_dialog;
    std::unique_ptr<QSignalSpy> m_finished;
};

TEST_F(PasswordDialogTest, HasItsWrittenControlsAndMasksWithStars) {
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("密码设置！"));
    EXPECT_EQ(m_dialog->size(), QSize(380, 180));
    const struct {
        const char* name;
        QRect place;
        const char* text;
    } rows[] = {
        {"标签1", {8, 24, 144, 32}, "输入密码(初始密码为空)："},
        {"编辑框1", {160, 24, 192, 32}, ""},
        {"按钮_登陆", {85, 80, 80, 32}, "进入设置"},
        {"按钮_修改密码", {209, 80, 80, 32}, "修改密码"},
    };
    for (const auto& row : rows) {
        QWidget* control = m_dialog->findChild<QWidget*>(QString::fromUtf8(row.name));
        ASSERT_NE(control, nullptr) << row.name;
        EXPECT_EQ(control->geometry(), row.place) << row.name;
        // Exactly one of the three casts succeeds for a listed control; a control of another type
        // would leave the text empty.
        QString text;
        if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(control)) text = edit->text();
        if (auto* button = qobject_cast<QPushButton*>(control)) text = button->text();
        EXPECT_EQ(text, QString::fromUtf8(row.text)) << row.name;
    }
    QLineEdit* entry = m_dialog->Entry();
    EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
    // The mask character comes from the style, not from the entry, so it is asked of the style
    // with the entry as the widget.
    EXPECT_EQ(entry->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, entry), int('*'));
    EXPECT_EQ(entry->displayText(), QString());
    Type(QStringLiteral("ab奖"));
    // Three characters give three stars, although the last one takes two bytes in GBK.
    EXPECT_EQ(entry->displayText(), QStringLiteral("***"));
}

TEST_F(PasswordDialogTest, AFreshInstallationOpensWithTheEmptyEntryOnly) {
    Type(QStringLiteral("x"));
    Press("按钮_登陆");
    EXPECT_EQ(LastMessage(), kWrongPassword);
    EXPECT_EQ(m_messages.calls.back().caption, QStringLiteral("信息："));
    EXPECT_EQ(m_panelOpened, 0);
    EXPECT_FALSE(Closed());
    EXPECT_EQ(m_dialog->Entry()->text(), QStringLiteral("x"));  // kept for another try

    // With no password stored only the empty entry matches; a second refusal would have added
    // another message, hence the count of one below.
    Type(QString());
    Press("按钮_登陆");
    EXPECT_EQ(m_panelOpened, 1);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(m_messages.calls.size(), 1u);
}

TEST_F(PasswordDialogTest, AChangeStoresASaltedHashThatOnlyThePasswordOpens) {
    Type(QString());
    // An answer is queued in advance because the input box is asked for in the middle of the
    // press.
    m_inputs.PushAnswer(QStringLiteral("xyz"));
    Press("按钮_修改密码");
    ASSERT_EQ(m_inputs.calls.size(), 1u);
    EXPECT_EQ(m_inputs.calls[0].prompt, QStringLiteral("请输入密码"));
    EXPECT_EQ(m_inputs.calls[0].caption, QStringLiteral("请输入密码"));
    EXPECT_EQ(m_inputs.calls[0].initial, QString());
    EXPECT_TRUE(m_inputs.calls[0].masked);
    EXPECT_EQ(LastMessage(), kPasswordSet);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(m_panelOpened, 0);  // the panel stays hidden until the menu is used again

    const std::string first = Stored();
    // The stored text has an odd length and the legacy reader returns nothing for it, so a value
    // in the new form is not taken for a scrambled one.
    EXPECT_EQ(first.size() % 2, 1u) << first;
    EXPECT_EQ(first.find_first_not_of(PasswordAlphabet), std::string::npos) << first;
    EXPECT_EQ(first.find("xyz"), std::string::npos);
    EXPECT_EQ(UnscramblePassword(first), std::nullopt);

    NewWindow();
    // The wrong entries cover nothing typed, one character too few, one too many and the wrong
    // case, so neither a prefix match nor ignoring case would pass.
    for (const QString& wrong :
         {QString(), QStringLiteral("xy"), QStringLiteral("xyzz"), QStringLiteral("XYZ")}) {
        Type(wrong);
        Press("按钮_登陆");
        EXPECT_EQ(LastMessage(), kWrongPassword) << wrong.toStdString();
    }
    EXPECT_EQ(m_panelOpened, 0);
    Type(QStringLiteral("xyz"));
    Press("按钮_登陆");
    EXPECT_EQ(m_panelOpened, 1);

    // The same password once more: a new salt, another stored text, and both open.
    NewWindow();
    ChangeTo(QStringLiteral("xyz"), QStringLiteral("xyz"));
    const std::string second = Stored();
    // Equal passwords must not give equal stored texts, so comparing the texts is no way to check
    // a password; PasswordMatches has to be used.
    EXPECT_NE(second, first);
    EXPECT_TRUE(PasswordMatches(first, "xyz"));
    EXPECT_TRUE(PasswordMatches(second, "xyz"));
}

TEST_F(PasswordDialogTest, ChangingNeedsTheCurrentPasswordTyped) {
    ChangeTo(QString(), QStringLiteral("old"));
    const std::string stored = Stored();
    // The setup's own prompt and message are cleared, so the checks below see only what the
    // refused press did.
    m_messages.calls.clear();
    m_inputs.calls.clear();

    Type(QStringLiteral("wrong"));
    Press("按钮_修改密码");
    EXPECT_EQ(LastMessage(), kTypeCurrentFirst);
    // The current password is checked before the new one is asked for; a wrong entry never reaches
    // the input box.
    EXPECT_TRUE(m_inputs.calls.empty());
    EXPECT_EQ(Stored(), stored);
    EXPECT_FALSE(Closed());
}

TEST_F(PasswordDialogTest, CancelStoresTheCurrentPasswordAnew) {
    ChangeTo(QString(), QStringLiteral("keep"));
    const std::string before = Stored();
    Type(QStringLiteral("keep"));
    // No value stands for Cancel and an empty string for an empty password; the two lead to
    // different results.
    m_inputs.PushAnswer(std::nullopt);
    Press("按钮_修改密码");
    EXPECT_EQ(LastMessage(), kPasswordSet);
    EXPECT_TRUE(Closed());
    // The password is the same but it is stored again, so the text differs while the match below
    // still holds.
    EXPECT_NE(Stored(), before);
    EXPECT_TRUE(PasswordMatches(Stored(), "keep"));

    // With no password, Cancel stores the empty value again and says so.
    NewWindow();
    ChangeTo(QStringLiteral("keep"), QString());
    Type(QString());
    m_inputs.PushAnswer(std::nullopt);
    Press("按钮_修改密码");
    EXPECT_EQ(LastMessage(), kNoPassword);
    EXPECT_EQ(Stored(), "");
}

TEST_F(PasswordDialogTest, AnEmptyNewPasswordRemovesItAndKeepsTheWindowOpen) {
    ChangeTo(QString(), QStringLiteral("secret"));
    Type(QStringLiteral("secret"));
    // An empty answer, unlike Cancel, replaces the password with nothing.
    m_inputs.PushAnswer(QString());
    Press("按钮_修改密码");
    EXPECT_EQ(LastMessage(), kNoPassword);
    EXPECT_FALSE(Closed());
    // The file is read raw: the key stays with an empty value instead of being removed.
    EXPECT_NE(ReadWholeFile(m_dir / "peizhi.a").value_or("").find("password=\r\n"), std::string::npos);

    // The window is still open, so the same one must accept the empty entry at once.
    Type(QString());
    Press("按钮_登陆");
    EXPECT_EQ(m_panelOpened, 1);
}

TEST_F(PasswordDialogTest, ATwoByteCharacterWorks) {
    ChangeTo(QString(), QStringLiteral("奖"));
    // The match is made on the GBK bytes, so the expected password is converted the same way.
    EXPECT_TRUE(PasswordMatches(Stored(), Gbk("奖")));
    Type(QStringLiteral("?"));  // what an unencodable character would turn into
    Press("按钮_登陆");
    EXPECT_EQ(m_panelOpened, 0);
    Type(QStringLiteral("奖"));
    Press("按钮_登陆");
    EXPECT_EQ(m_panelOpened, 1);
}

TEST_F(PasswordDialogTest, ALegacyScrambledValueOpensAndIsReplacedAtTheNextChange) {
    Store(ScramblePassword(Gbk("奖ab")));
    // Lacks only the last byte of the stored password, so a comparison that stopped early would
    // let it in.
    Type(QStringLiteral("奖a"));
    Press("按钮_登陆");
    EXPECT_EQ(LastMessage(), kWrongPassword);
    Type(QStringLiteral("奖ab"));
    Press("按钮_登陆");
    EXPECT_EQ(m_panelOpened, 1);

    NewWindow();
    Type(QStringLiteral("奖ab"));
    m_inputs.PushAnswer(std::nullopt);  // the same password, stored in the new form
    Press("按钮_修改密码");
    EXPECT_EQ(LastMessage(), kPasswordSet);
    // The change must leave the legacy form behind: odd length, unreadable for the old routine,
    // yet matching the same password.
    EXPECT_EQ(Stored().size() % 2, 1u);
    EXPECT_EQ(UnscramblePassword(Stored()), std::nullopt);
    EXPECT_TRUE(PasswordMatches(Stored(), Gbk("奖ab")));
}

TEST_F(PasswordDialogTest, AGarbageValueRefusesEveryPassword) {
    // The values differ in length and in the characters they use. The empty entry is among those
    // typed, so an unreadable value must not be treated as if no password were set.
    for (const std::string& garbage : {std::string("abc"), std::string("ab#$"), std::string("zzzz"),
                                       "1" + std::string(96, 'g'), std::string(5000, '\xFF')}) {
        Store(garbage);
        for (const QString& typed : {QString(), QStringLiteral("abc"), QStringLiteral("zz")}) {
            // Cleared for each entry, so a message left from the previous round cannot satisfy the
            // check.
            m_messages.calls.clear();
            Type(typed);
            Press("按钮_登陆");
            EXPECT_EQ(LastMessage(), kWrongPassword) << garbage.substr(0, 8);
            Press("按钮_修改密码");
            EXPECT_EQ(LastMessage(), kTypeCurrentFirst) << garbage.substr(0, 8);
        }
        EXPECT_EQ(Stored(), garbage);  // refused changes store nothing
    }
    EXPECT_EQ(m_panelOpened, 0);
    EXPECT_TRUE(m_inputs.calls.empty());
}

TEST_F(PasswordDialogTest, TheStoredValueIsReadAgainAtEveryPress) {
    Type(QString());
    // The entry stays empty throughout; only the stored value changes between the two presses,
    // first to a password and then back to none.
    Store(MakeStoredPassword("late").value());  // changed by hand while the window is open
    Press("按钮_登陆");
    EXPECT_EQ(LastMessage(), kWrongPassword);
    Store("");
    Press("按钮_登陆");
    EXPECT_EQ(m_panelOpened, 1);
}

TEST_F(PasswordDialogTest, APasswordThatCannotBeStoredIsNotReportedAsSet) {
    std::filesystem::create_directories(m_dir / "peizhi.a");  // reads as empty, cannot be written
    // The configuration reads as empty, so the empty entry passes the check and the press gets as
    // far as the failing write.
    Type(QString());
    m_inputs.PushAnswer(QStringLiteral("new"));
    Press("按钮_修改密码");
    EXPECT_EQ(LastMessage(), QStringLiteral("密码未能保存！原密码仍然有效。"));
    // The window stays open, so the operator can try again.
    EXPECT_FALSE(Closed());
}

// The right password opens the real panel and its picture folder.
class PasswordOpensPanelTest : public SettingsPanelFixture {};

TEST_F(PasswordOpensPanelTest, TheRightPasswordShowsThePanel) {
    ScriptedInputBox inputs;
    PasswordDialog dialog(*m_config, m_messages, inputs, [this] { m_panel->OpenSettingsPanel(); });
    // Nothing is typed and nothing is stored, so the empty entry matches and the callback opens
    // the panel during this call.
    dialog.EnterSettings();
    EXPECT_FALSE(m_panel->isHidden());
    EXPECT_TRUE(Control<QPushButton>("按钮_保存")->isEnabled());
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / u8"奖品图片"));
}

}  // namespace
}  // namespace korvani::testing
