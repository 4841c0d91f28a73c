#include <QAction>
#include <QDialog>
#include <sstream>

#include "app/OutcomeCommands.h"
#include "app/Reset.h"
#include "app/StageFixture.h"
#include "platform/DesktopOpener.h"
#include "platform/PrintDialog.h"
#include "platform/SaveAsDialog.h"
#include "stage/NonWinnerWindow.h"

namespace korvani::testing {
namespace {

// The stage's menu as the program wires it: the window's own commands, the outcome commands and
// the reset.
class MenuCommandsTest : public StageFixture {
protected:
    void TearDown() override {
        m_outcome.reset();
        StageFixture::TearDown();
    }

    MainWindow& StartWired() {
        MainWindow& window = StartStage("[zbt]\r\n特等奖=特等奖\r\n特等奖人数=2\r\n禁用特效=真\r\n");
        m_outcome =
            std::make_unique<OutcomeCommands>(window, OutcomeServices{&m_print, &m_opener, &m_saveAs});
        InstallResetToDefaults(window, [this] {
            ++m_restarts;
            return true;
        });
        m_onDialog = [this](QDialog&) { ++m_dialogs; };
        return window;
    }

    // The leaf items, read back from the menus the operator gets: an item not followed by a
    // deeper one.
    QStringList Leaves() const {
        const QStringList outline = m_window->Menu().Outline();
        QStringList leaves;
        for (qsizetype i = 1; i < outline.size(); ++i) {
            const int level = outline[i].section(QLatin1Char(':'), 0, 0).toInt();
            const bool leaf =
                i + 1 == outline.size() || outline[i + 1].section(QLatin1Char(':'), 0, 0).toInt() <= level;
            if (leaf) leaves << outline[i].section(QLatin1Char(':'), 1);
        }
        return leaves;
    }

    // Everything a command may visibly do: ask something, open a window, write the settings,
    // change the window.
    std::string Trace() {
        std::ostringstream trace;
        trace << m_messages.calls.size() << ' ' << m_inputs.calls.size() << ' ' << m_files.filters.size()
              << ' ' << m_fonts.calls << ' ' << m_colours.calls << ' ' << m_dialogs << ' '
              << m_opener.opened.size() << ' ' << (m_outcome->NonWinners() != nullptr) << ' '
              << m_window->windowState().toInt() << ' ' << m_window->windowFlags().toInt() << '\n'
              << ConfigBytes();
        return trace.str();
    }

    ScriptedPrintDialog m_print;
    RecordingDesktopOpener m_opener;
    ScriptedSaveAsDialog m_saveAs;
    std::unique_ptr<OutcomeCommands> m_outcome;
    int m_restarts = 0;
    int m_dialogs = 0;
};

TEST_F(MenuCommandsTest, TheWindowWiresEveryItemButThoseItsOwnersRegister) {
    StartStage();
    EXPECT_EQ(m_window->Menu().ItemsWithoutHandler(),
              (QStringList{QStringLiteral("查看中奖结果"), QStringLiteral("导出中奖结果"),
                           QStringLiteral("查看未中奖名单"), QStringLiteral("当前某中奖人放弃"),
                           QStringLiteral("软件初始化")}));
}

TEST_F(MenuCommandsTest, WiredAsTheProgramIsEveryLeafItemHasAHandler) {
    MainWindow& window = StartWired();
    const QStringList leaves = Leaves();
    EXPECT_EQ(leaves.size(), 27);
    for (const QString& leaf : leaves) EXPECT_TRUE(window.Menu().HasHandler(leaf)) << leaf.toStdString();
    EXPECT_TRUE(window.Menu().ItemsWithoutHandler().isEmpty());
    // The submenus only open.
    for (const char* submenu :
         {"抽奖结果", "背景图控制", "背景音乐控制", "字体颜色设置", "中奖结果对齐方式", "界面大小"})
        EXPECT_FALSE(leaves.contains(QString::fromUtf8(submenu))) << submenu;
}

// Every item, chosen with every dialog answered Cancel (or No), does something the operator sees,
// and none of them ends the program, restarts it or touches the pool.
TEST_F(MenuCommandsTest, EveryItemCancelledRunsWithoutHarm) {
    MainWindow& window = StartWired();
    for (int i = 0; i < 100; ++i) {
        m_messages.PushAnswer(MessageBox::Answer::Cancel);
        m_inputs.PushAnswer(std::nullopt);
    }
    const size_t pool = window.Pool().Count();
    // Removing the background asks nothing: there is nothing to cancel.
    const QStringList skipped{QStringLiteral("取消背景图")};
    for (const QString& leaf : Leaves()) {
        if (skipped.contains(leaf)) continue;
        SCOPED_TRACE(leaf.toStdString());
        const std::string before = Trace();
        window.Menu().Item(leaf)->trigger();
        EXPECT_NE(Trace(), before);
    }
    EXPECT_FALSE(m_exitCode.has_value());
    EXPECT_EQ(m_restarts, 0);
    EXPECT_EQ(window.Pool().Count(), pool);
    EXPECT_FALSE(window.DrawRunning());
}

}  // namespace
}  // namespace korvani::testing
