#pragma once

#include <QAction>
#include <QMenu>
#include <QTest>
#include <string>

#include "app/StartUpFixture.h"
#include "config/SettingsKeys.h"
#include "stage/StageMenu.h"

namespace korvani::testing {

// A started, shown stage with a few participants, and the operator's mouse on it.
class StageFixture : public StartUpFixture {
protected:
    MainWindow& StartStage(const std::string& settings = "") {
        WriteGbk("抽奖号码库.txt", "P101\r\nP102\r\nP103\r\nP104\r\nP105\r\n");
        if (!settings.empty()) WriteGbk("peizhi.a", settings);
        MainWindow& window = Start();
        window.show();
        return window;
    }

    // A left press at the middle of `pressed`, two moves of the pointer by `delta` in all, and the
    // release, all with the given modifiers held.
    static void Drag(QWidget* pressed, QPoint delta, Qt::KeyboardModifiers modifiers) {
        const QPoint start = pressed->mapToGlobal(pressed->rect().center());
        QTest::mousePress(pressed, Qt::LeftButton, modifiers, pressed->mapFromGlobal(start));
        QTest::mouseMove(pressed, pressed->mapFromGlobal(start + delta / 2));
        QTest::mouseMove(pressed, pressed->mapFromGlobal(start + delta));
        QTest::mouseRelease(pressed, Qt::LeftButton, modifiers, pressed->mapFromGlobal(start + delta));
    }

    void Choose(const char* item) { m_window->Menu().Item(QString::fromUtf8(item))->trigger(); }
    bool Ticked(const char* item) { return m_window->Menu().IsTicked(QString::fromUtf8(item)); }

    std::string Setting(std::string_view section, const char* utf8Key) {
        return m_window->Config().ReadSetting(section, Gbk(utf8Key));
    }
    // The key lines of a section of the configuration file, in file order (UTF-8).
    std::vector<std::string> SectionLines(const std::string& section) {
        std::vector<std::string> lines;
        const std::string text = ConfigBytes();
        bool inside = false;
        size_t begin = 0;
        while (begin < text.size()) {
            size_t end = text.find("\r\n", begin);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(begin, end - begin);
            begin = end + 2;
            if (!line.empty() && line[0] == '[') {
                inside = line == "[" + section + "]";
                continue;
            }
            if (inside) lines.push_back(GbkToUtf8(line));
        }
        return lines;
    }
};

}  // namespace korvani::testing
