#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/MainWindow.h"
#include "app/ReadingProgress.h"
#include "platform/Clock.h"
#include "platform/ColourPicker.h"
#include "platform/Dialogs.h"
#include "platform/FileChooser.h"
#include "platform/FileIo.h"
#include "platform/FontDialog.h"
#include "platform/GbkLiteral.h"
#include "platform/SoundPlayer.h"

namespace korvani::testing {

// A fresh application folder with scripted dialogs, a manual clock and an exit that records.
class StartUpFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() / ("korvani_app_" + std::to_string(::getpid()) + "_" +
                                                          info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "cwd");
    }
    void TearDown() override {
        m_window.reset();
        UnblockAllForTesting();
        std::filesystem::remove_all(m_dir);
    }

    // Writes a file of the application folder; UTF-8 text is stored as GBK.
    void WriteGbk(const std::string& name, const std::string& utf8) {
        ASSERT_TRUE(WriteFileAtomic(m_dir / PathFromText(name), GbkBytes(utf8)));
    }
    static std::string GbkBytes(const std::string& utf8) { return Gbk(utf8); }

    MainWindow& Start() {
        AppContext context;
        context.appDir = m_dir;
        context.workingDir = m_dir / "cwd";
        context.messageBox = m_messageBoxOverride != nullptr ? m_messageBoxOverride : &m_messages;
        context.inputBox = &m_inputs;
        context.clock = &m_clock;
        context.sound = &m_sound;
        context.fontDialog = &m_fonts;
        context.fileChooser = &m_files;
        context.colourPicker = &m_colours;
        context.localTime = [this] { return m_now; };
        context.exitProgram = [this](int code) { m_exitCode = code; };
        // A modal window is handed to the test instead of blocking; by default it is left unanswered.
        context.runDialog = [this](QDialog& dialog) {
            // A reading's progress window runs until the reading ends, unless the test takes it.
            if (auto* reading = qobject_cast<ReadingProgressDialog*>(&dialog)) {
                if (m_onReading) {
                    m_onReading(*reading);
                } else {
                    reading->exec();
                }
                return;
            }
            if (m_onDialog) m_onDialog(dialog);
        };
        m_context = context;
        m_window = std::make_unique<MainWindow>(context);
        m_started = m_window->RunStartUp();
        return *m_window;
    }

    template <typename T = QWidget>
    T* Control(const char* name) {
        return m_window->findChild<T*>(QString::fromUtf8(name));
    }
    QString LabelText(const char* name) { return Control<QLabel>(name)->text(); }
    std::string ConfigBytes() { return ReadWholeFile(m_dir / "peizhi.a").value_or("<missing>"); }

    std::filesystem::path m_dir;
    ScriptedMessageBox m_messages;
    MessageBox* m_messageBoxOverride = nullptr;  // a box of the test's own making, when set
    ScriptedInputBox m_inputs;
    ManualClock m_clock;
    RecordingSoundPlayer m_sound;
    ScriptedFontDialog m_fonts;
    ScriptedFileChooser m_files;
    ScriptedColourPicker m_colours;
    LocalDateTime m_now{2024, 3, 5, 14, 7, 9};
    std::optional<int> m_exitCode;
    bool m_started = false;
    std::function<void(QDialog&)> m_onDialog;
    std::function<void(ReadingProgressDialog&)> m_onReading;
    AppContext m_context;  // as the window was given it
    std::unique_ptr<MainWindow> m_window;
};

}  // namespace korvani::testing
