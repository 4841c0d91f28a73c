/*
 * Checks a typed password against the stored one before it opens the settings panel or replaces
 * the password. Both handlers turn the entry's text into GBK bytes, read the setting anew and let
 * PasswordMatches decide; a refusal shows a message and leaves the window open. A change then
 * passes through the input box and MakeStoredPassword before it is written, so the file receives a
 * stored form, not the typed text.
 */
#include "settings/PasswordDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <string>
#include <utility>

#include "config/IniFile.h"
#include "config/SettingsKeys.h"
#include "platform/Dialogs.h"
#include "platform/GbkText.h"
#include "settings/PasswordForms.h"

namespace korvani {

PasswordDialog::PasswordDialog(IniFile& config, MessageBox& messageBox, InputBox& inputBox,
                               std::function<void()> openSettingsPanel, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_config(config),
      m_messageBox(messageBox),
      m_inputBox(inputBox),
      m_openSettingsPanel(std::move(openSettingsPanel)) {
    setObjectName(QStringLiteral("密码设置"));
    setWindowTitle(QStringLiteral("密码设置！"));
    setFixedSize(380, 180);

    auto* prompt = new QLabel(QStringLiteral("输入密码(初始密码为空)："), this);
    prompt->setObjectName(QStringLiteral("标签1"));
    prompt->setGeometry(8, 24, 144, 32);

    m_entry = new QLineEdit(this);
    m_entry->setObjectName(QStringLiteral("编辑框1"));
    m_entry->setGeometry(160, 24, 192, 32);
    ShowTypedCharactersAsStars(m_entry);

    auto* enter = new QPushButton(QStringLiteral("进入设置"), this);
    enter->setObjectName(QStringLiteral("按钮_登陆"));
    enter->setGeometry(85, 80, 80, 32);
    // Return in the entry presses this button, so a typed password can be confirmed without the
    // mouse.
    enter->setDefault(true);
    auto* change = new QPushButton(QStringLiteral("修改密码"), this);
    change->setObjectName(QStringLiteral("按钮_修改密码"));
    change->setGeometry(209, 80, 80, 32);

    connect(enter, &QPushButton::clicked, this, &PasswordDialog::EnterSettings);
    connect(change, &QPushButton::clicked, this, &PasswordDialog::ChangePassword);
    m_entry->setFocus();
}

namespace {

void Inform(MessageBox& messageBox, const QString& text) {
    messageBox.Show(text, QStringLiteral("信息："), MessageBox::Buttons::Ok, MessageBox::Icon::None,
                    MessageBox::Answer::Ok);
}

}  // namespace

void PasswordDialog::EnterSettings() {
    const std::string stored = m_config.ReadSetting(kSectionZbt, kPasswordKey);
    if (!PasswordMatches(stored, ToGbk(m_entry->text()))) {
        Inform(m_messageBox, QStringLiteral("密码不正确！请重新输入。"));
        return;
    }
    // An empty function is allowed: the right password then only closes the window.
    if (m_openSettingsPanel) m_openSettingsPanel();
    accept();
}

void PasswordDialog::ChangePassword() {
    // Taken before the input box opens, since it serves both as proof and as the value kept on
    // cancel.
    const std::string current = ToGbk(m_entry->text());
    if (!PasswordMatches(m_config.ReadSetting(kSectionZbt, kPasswordKey), current)) {
        Inform(m_messageBox, QStringLiteral("请在密码框输入原始密码后再修改！"));
        return;
    }
    const std::optional<QString> answer =
        m_inputBox.Ask(QStringLiteral("请输入密码"), QStringLiteral("请输入密码"), QString(), true);
    // Cancel keeps the current password: the one just typed and verified, stored anew.
    const std::string newPassword = answer ? ToGbk(*answer) : current;
    // An accepted but empty answer gives an empty stored value, which removes the password. A
    // cancel still writes: a scrambled value for "abc" is replaced by a hashed one for the same
    // "abc".
    const std::optional<std::string> stored = MakeStoredPassword(newPassword);
    // A password that did not reach the file is not reported as set: the old one stays in force.
    if (!stored || !m_config.WriteSetting(kSectionZbt, kPasswordKey, *stored)) {
        Inform(m_messageBox, QStringLiteral("密码未能保存！原密码仍然有效。"));
        return;
    }
    // The window stays open after the password was removed, unlike after a real one was set.
    if (stored->empty()) {
        Inform(m_messageBox, QStringLiteral("您没有设置任何密码！"));
        return;
    }
    Inform(m_messageBox, QStringLiteral("设置成功！请牢记您的密码！"));
    accept();
}

}  // namespace korvani
