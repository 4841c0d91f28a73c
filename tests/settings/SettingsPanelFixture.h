#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/IniFile.h"
#include "config/SettingsModel.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"
#include "platform/FileChooser.h"
#include "settings/SettingsPanel.h"

namespace korvani::testing {

// A settings panel on a bare stage, over a fresh application folder, with scripted dialogs and
// hooks that record what the panel asked of the stage.
class SettingsPanelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() / ("korvani_settings_" + std::to_string(::getpid()) +
                                                          "_" + info->test_suite_name() + "_" + info->name());
        // A folder left behind by a killed run with the same process id would otherwise hand this
        // test old settings.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_config = std::make_unique<IniFile>(m_dir / "peizhi.a");
        m_stage = std::make_unique<QWidget>();
        // The drag limits are worked out from this size, for example 1000 - 40 and 760 - 20.
        m_stage->resize(1000, 760);

        // saveSettings stays unset here, so the panel writes through m_config itself.
        SettingsPanelHooks hooks;
        hooks.refillTierChooser = [this] { Record("refill"); };
        hooks.setTierHint = [this](const QString& text) { Record("hint:" + text.toStdString()); };
        hooks.resetPrizePicture = [this](int width, int height) {
            Record("picture:" + std::to_string(width) + "x" + std::to_string(height));
        };
        hooks.setButtonHeights = [this](int height) { Record("buttons:" + std::to_string(height)); };
        hooks.closeEffects = [this] { Record("effects"); };
        hooks.isWindowed = [this] { return m_windowed; };
        hooks.windowSize = [this] { return m_windowSize; };
        m_panel = new SettingsPanel(m_model, *m_config, m_dir, m_messages, m_files, std::move(hooks),
                                    m_stage.get());
    }
    void TearDown() override {
        m_stage.reset();
        std::filesystem::remove_all(m_dir);
    }

    // Each hook call, with the configuration file as it stood at that moment.
    struct HookCall {
        std::string what;
        std::string configBytes;
    };
    void Record(std::string what) { m_hookCalls.push_back({std::move(what), ConfigBytes()}); }
    std::vector<std::string> HookNames() const {
        std::vector<std::string> names;
        for (const HookCall& call : m_hookCalls) names.push_back(call.what);
        return names;
    }

    template <typename T = QWidget>
    T* Control(const std::string& utf8Name) {
        // findChild searches the whole tree and also matches the type, so a control of another
        // class gives null too. The failure is not fatal; callers must check the result before
        // using it.
        T* control = m_stage->findChild<T*>(QString::fromStdString(utf8Name));
        EXPECT_NE(control, nullptr) << utf8Name;
        return control;
    }

    // What the operator types over the whole field (textEdited fires as for real typing).
    void Type(const std::string& field, const QString& text) {
        QLineEdit* edit = Control<QLineEdit>(field);
        ASSERT_NE(edit, nullptr);
        // insert replaces the selection, so an empty text clears the field. setText would not do
        // here, as it does not emit textEdited.
        edit->selectAll();
        edit->insert(text);
    }
    void Type(const std::string& field, const char* utf8) { Type(field, QString::fromUtf8(utf8)); }

    void Click(const std::string& name) {
        QAbstractButton* button = Control<QAbstractButton>(name);
        ASSERT_NE(button, nullptr);
        // click() does nothing on a disabled button, so the save button needs OpenSettingsPanel
        // first.
        button->click();
    }

    static void SendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button,
                          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons,
                          modifiers);
        QCoreApplication::sendEvent(target, &event);
    }

    // The marker tells a file that was not written from one that is empty.
    std::string ConfigBytes() const { return ReadWholeFile(m_dir / "peizhi.a").value_or("<missing>"); }
    // GBK text of UTF-8 lines, each ended by CR LF.
    static std::string Lines(std::initializer_list<std::string_view> lines) {
        std::string text;
        for (std::string_view line : lines) text += Gbk(line) + "\r\n";
        return text;
    }

    std::filesystem::path m_dir;
    SettingsModel m_model;
    std::unique_ptr<IniFile> m_config;
    ScriptedMessageBox m_messages;
    ScriptedFileChooser m_files;
    std::vector<HookCall> m_hookCalls;
    bool m_windowed = false;
    QSize m_windowSize{800, 600};
    std::unique_ptr<QWidget> m_stage;
    SettingsPanel* m_panel = nullptr;  // owned by the stage
};

}  // namespace korvani::testing
