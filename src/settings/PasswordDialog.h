#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace korvani {

class IniFile;
class InputBox;
class MessageBox;

// The settings password window "密码设置！": opens the settings panel for the right password and
// lets the operator change it. The stored value (zbt/password) is read again at every press, so an
// edit of the file by hand counts at once.
//
// Tests build it without showing it, fill 编辑框1 and call the two handlers; the program runs it
// modally from the menu item "奖项设置".
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    PasswordDialog(IniFile& config, MessageBox& messageBox, InputBox& inputBox,
                   std::function<void()> openSettingsPanel, QWidget* parent = nullptr);

    // 进入设置: the typed password opens the panel and closes the window.
    void EnterSettings();
    // 修改密码: with the current password typed, asks for a new one and stores it.
    void ChangePassword();

    QLineEdit* Entry() const { return m_entry; }

private:
    IniFile& m_config;
    MessageBox& m_messageBox;
    InputBox& m_inputBox;
    std::function<void()> m_openSettingsPanel;
    QLineEdit* m_entry = nullptr;
};

}  // namespace korvani
