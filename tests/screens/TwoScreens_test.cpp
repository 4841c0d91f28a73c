/*
 * Runs the stage window on simulated screens and checks where the stage, the operator's console
 * and the dialogs end up. SetScreens replaces the offscreen platform's screen list while the
 * application lives, and the window's Screens() object is expected to move the stage, create or
 * hide the console and signal each change. StartOnScreens supplies a plain widget as console and
 * counts how often one is made; one test uses the real OperatorConsole instead. The screens belong
 * to the application and outlive a test, so the fixture puts the usual pair back before and after
 * each one.
 */
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qwindowsysteminterface.h>

#include <QComboBox>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "app/ConsoleCommands.h"
#include "app/OperatorConsole.h"
#include "app/StageFixture.h"
#include "app/StageScreens.h"
#include "draw/DrawCycle.h"
#include "platform/DialogOwner.h"
#include "platform/FileIo.h"
#include "platform/Screen.h"
#include "settings/SettingsPanel.h"

// Failures name the screens in words.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << text.toStdString();
}

namespace korvani::testing {
namespace {

// The three rectangles stand side by side without a gap: the projector starts at x 1366, where the
// laptop ends, and the second one at 1366 + 1920 = 3286. No point belongs to two screens.
const QRect kLaptop(0, 0, 1366, 768);
const QRect kProjector(1366, 0, 1920, 1080);
const QRect kSecondProjector(3286, 0, 1280, 720);

// The keys are the ones the offscreen platform reads from its configuration, the same as in a
// configuration file.
QJsonObject Screen(const char* name, const QRect& place) {
    return {{QStringLiteral("name"), QString::fromUtf8(name)},
            {QStringLiteral("x"), place.x()},
            {QStringLiteral("y"), place.y()},
            {QStringLiteral("width"), place.width()},
            {QStringLiteral("height"), place.height()}};
}

// Plugs and unplugs screens of the offscreen platform while the program runs. The first screen of
// the list is the primary one, the laptop's (the platform itself picks its primary at random).
void SetScreens(const QJsonArray& screens) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    using SetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    // The platform hands its setter out by name as an untyped pointer, so the signature in the
    // cast must match the platform's own exactly; the compiler cannot check it.
    auto set = reinterpret_cast<SetConfiguration>(native->nativeResourceForIntegration("setConfiguration"));
    // A failed ASSERT leaves only this function; the calling test goes on with its failure
    // recorded.
    ASSERT_NE(set, nullptr);
    set({{QStringLiteral("synchronousWindowSystemEvents"), true},
         {QStringLiteral("windowFrameMargins"), false},
         {QStringLiteral("screens"), screens}},
        native);
    // The list must not be empty, since its first entry names the primary screen.
    const QString primary = screens.first()[QStringLiteral("name")].toString();
    for (QScreen* screen : QGuiApplication::screens()) {
        // The platform is told of the primary screen by handle, after the new list is in place;
        // before that the named screen might not exist.
        if (screen->name() == primary) QWindowSystemInterface::handlePrimaryScreenChanged(screen->handle());
    }
    ASSERT_EQ(QGuiApplication::primaryScreen()->name(), primary);
}

QJsonArray LaptopAndProjector() {
    return {Screen("eDP-1", kLaptop), Screen("HDMI-1", kProjector)};
}

// Lets the event loop run until `done` holds; fails after ten seconds.
template <typename Done>
bool ProcessUntil(Done done) {
    // The limit is only checked between rounds, and a condition that already holds returns true
    // without running any event.
    QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

class TwoScreensTest : public StageFixture {
protected:
    // The base fixture is set up first; the screens are then reset because an earlier test may
    // have left another layout.
    void SetUp() override {
        StageFixture::SetUp();
        SetScreens(LaptopAndProjector());
    }
    // The base teardown comes before the screens are restored, so restoring them is not part of
    // what the test exercises.
    void TearDown() override {
        StageFixture::TearDown();
        SetScreens(LaptopAndProjector());
    }

    // A stage as main() starts it, with a plain window for the console.
    MainWindow& StartOnScreens(const std::string& settings = "") {
        MainWindow& window = StartStage(settings);
        // The factory is kept by the caller's Screens() and may run later, or not at all when
        // there is no second screen; it captures the fixture to count its calls.
        window.Screens().Start([this] {
            ++m_consolesMade;
            auto console = std::make_unique<QWidget>();
            // The object name is the only thing this plain widget shares with the real console.
            console->setObjectName(QStringLiteral("OperatorConsole"));
            return console;
        });
        return window;
    }
    // Null while no console is up, which the tests use to tell that the operator has no screen of
    // their own.
    QWidget* Console() { return m_window->Screens().Console(); }
    static QString ScreenOf(const QWidget* widget) {
        return widget->screen() != nullptr ? widget->screen()->name() : QString();
    }
    // Tries to open the menu at the middle of the stage, notes whether its root became visible and
    // closes it again, so that no open popup is left for the next step.
    bool MenuOpensOnTheStage() {
        m_window->Menu().Popup(m_window->geometry().center());
        const bool open = m_window->Menu().Root()->isVisible();
        m_window->Menu().Root()->close();
        return open;
    }

    // Stays at 1 when a hidden console is brought back and rises only when the factory is called.
    int m_consolesMade = 0;
};

TEST_F(TwoScreensTest, TheStageTakesTheProjectorAndTheOperatorTheLaptop) {
    MainWindow& window = StartOnScreens();
    EXPECT_EQ(window.geometry(), kProjector);
    EXPECT_EQ(ScreenOf(&window), QStringLiteral("HDMI-1"));
    // The stage is laid out for the projector, not for the laptop it was started from.
    EXPECT_EQ(StageScreenSize(), kProjector.size());
    // A control this far right could only be placed by a layout wider than half the laptop; x must
    // exceed 1366 / 2 = 683.
    EXPECT_GT(Control("超级按钮_开始")->x(), kLaptop.width() / 2);

    ASSERT_NE(Console(), nullptr);
    EXPECT_EQ(ScreenOf(Console()), QStringLiteral("eDP-1"));
    EXPECT_TRUE(kLaptop.contains(Console()->geometry()));
    EXPECT_EQ(DialogOwner(), Console());

    // Nothing of the operator's shows on the stage: no menu, no pointer.
    EXPECT_FALSE(MenuOpensOnTheStage());
    EXPECT_EQ(window.cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(Control("超级按钮_开始")->cursor().shape(), Qt::BlankCursor);
}

TEST_F(TwoScreensTest, ACommandsDialogOpensOnTheConsolesScreen) {
    MainWindow& window = StartOnScreens();
    QString dialogScreen;
    const QWidget* dialogParent = nullptr;
    // The hook stands in for the operator: it shows the dialog because its screen is to be read,
    // then closes it so that the command can return.
    m_onDialog = [&](QDialog& dialog) {
        dialogParent = dialog.parentWidget();
        dialog.show();
        dialogScreen = ScreenOf(&dialog);
        dialog.close();
    };
    window.RunMenuCommand(QStringLiteral("奖项设置"));
    EXPECT_EQ(dialogParent, Console());
    EXPECT_EQ(dialogScreen, QStringLiteral("eDP-1"));
    // The settings panel opens on the console too.
    auto* panel = Control<SettingsPanel>("外形框1");
    EXPECT_EQ(panel, nullptr) << "the panel belongs to the console while it is open";
    // While the console is up the panel is its descendant, so it is looked up there and not under
    // the stage.
    panel = Console()->findChild<SettingsPanel*>(QStringLiteral("外形框1"));
    ASSERT_NE(panel, nullptr);
    panel->OpenSettingsPanel();
    EXPECT_EQ(ScreenOf(panel->window()), QStringLiteral("eDP-1"));
}

TEST_F(TwoScreensTest, AProjectorPulledAndPluggedBackCarriesTheDrawAlong) {
    // The tier has 3 winners drawn 2 at a time, so a single draw must leave 2 result lines and not
    // 3.
    MainWindow& window =
        StartOnScreens("[zbt]\r\n特等奖=特等奖\r\n特等奖人数=3\r\n特等奖一次抽取人数=2\r\n禁用特效=真\r\n");
    Control<QComboBox>("组合框1")->setCurrentIndex(0);
    window.SelectTier();
    window.StartDraw();
    ASSERT_EQ(window.Cycle().Phase(), DrawPhase::Rolling);
    // Both spies are attached before the first change of screens, so neither signal can be missed.
    QSignalSpy hidden(&window.Screens(), &StageScreens::ConsoleHidden);
    QSignalSpy shown(&window.Screens(), &StageScreens::ConsoleShown);

    SetScreens({Screen("eDP-1", kLaptop)});
    // The change may be handled from the event loop, so nothing about the new layout is checked
    // until the signal has arrived, exactly once.
    ASSERT_TRUE(ProcessUntil([&] { return hidden.count() == 1; }));
    EXPECT_EQ(window.geometry(), kLaptop);
    EXPECT_EQ(Console(), nullptr);
    EXPECT_EQ(DialogOwner(), nullptr);
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
    // With the console gone the panel must hang on the stage again, or it would be out of reach.
    EXPECT_EQ(Control<SettingsPanel>("外形框1")->parentWidget(), &window);
    // The draw rolls on through the change.
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Rolling);
    // Frames are stepped by hand, so this shows that the draw can still advance, not only that its
    // phase was left alone.
    window.NextFrame();
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Rolling);

    SetScreens(LaptopAndProjector());
    ASSERT_TRUE(ProcessUntil([&] { return shown.count() == 1; }));
    EXPECT_EQ(window.geometry(), kProjector);
    EXPECT_EQ(m_consolesMade, 1) << "the console comes back as it was";
    ASSERT_NE(Console(), nullptr);
    EXPECT_EQ(ScreenOf(Console()), QStringLiteral("eDP-1"));

    window.StopDraw();
    // The phase is read after one more frame has followed the stop.
    window.NextFrame();
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Idle);
    const std::string results = ReadWholeFile(m_dir / PathFromText("抽奖结果.txt")).value_or("");
    // Each winner takes one line, so two line ends stand for one draw of two.
    EXPECT_EQ(std::count(results.begin(), results.end(), '\n'), 2) << results;
}

TEST_F(TwoScreensTest, TheOperatorsChoiceOfScreenOutlivesARestart) {
    SetScreens({Screen("eDP-1", kLaptop), Screen("HDMI-1", kProjector), Screen("DP-2", kSecondProjector)});
    MainWindow& window = StartOnScreens();
    EXPECT_EQ(window.geometry(), kProjector) << "the first screen beside the laptop, unless chosen";

    const std::vector<QScreen*> screens = StageScreens::Screens();
    ASSERT_EQ(screens.size(), 3U);
    // The stage moves at once, without a restart; index 2 is expected to be DP-2, the third screen
    // configured above.
    window.Screens().PutStageOn(screens[2]);
    EXPECT_EQ(window.geometry(), kSecondProjector);
    // The choice is stored as the screen's name and size, here name DP-2 and 1280x720.
    EXPECT_EQ(Setting(kSectionWeizhi, "舞台屏幕"), "DP-2 1280x720");

    // The first window is destroyed before the second starts, so the second can know the choice
    // only from the saved settings.
    m_window.reset();
    MainWindow& again = StartOnScreens();
    EXPECT_EQ(again.geometry(), kSecondProjector);
    EXPECT_EQ(ScreenOf(Console()), QStringLiteral("eDP-1"));
}

TEST_F(TwoScreensTest, TheOperatorsConsoleDrawsOnTheStageAndAsksOnItsOwnScreen) {
    MainWindow& window =
        StartStage("[zbt]\r\n特等奖=特等奖\r\n特等奖人数=4\r\n特等奖一次抽取人数=2\r\n禁用特效=真\r\n");
    // The real console takes the window by reference, so the window must be alive whenever the
    // factory runs. This factory does not touch m_consolesMade.
    window.Screens().Start([&window] { return std::make_unique<OperatorConsole>(window); });
    auto* console = qobject_cast<OperatorConsole*>(Console());
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(ScreenOf(console), QStringLiteral("eDP-1"));

    // The operator's keyboard on the console: the tier, then space to start and space to stop.
    auto* tiers = console->findChild<QComboBox*>(QStringLiteral("控制台_奖项"));
    ASSERT_NE(tiers, nullptr);
    // One step down selects the tier, and the stage's own chooser has to follow the console's.
    QTest::keyClick(tiers, Qt::Key_Down);
    EXPECT_EQ(window.ChooserText(), QStringLiteral("特等奖"));
    // A plain combo box opens its list on space, so the console has to take the key before the box
    // does.
    QTest::keyClick(tiers, Qt::Key_Space);
    ASSERT_EQ(window.Cycle().Phase(), DrawPhase::Rolling);
    QTest::keyClick(tiers, Qt::Key_Space);
    window.NextFrame();
    ASSERT_EQ(window.Cycle().Phase(), DrawPhase::Idle);

    // The hall sees the winners the files hold.
    const std::string results = ReadWholeFile(m_dir / PathFromText("抽奖结果.txt")).value_or("");
    // The label holds one winner per line; the empty part after a trailing line break is skipped
    // so that the count is the number of winners.
    const QStringList shown = LabelText("透明标签_中奖人").split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(shown.size(), 2);
    for (const QString& winner : shown) {
        // The separator is searched together with the name, so a winner that is merely the start
        // of a longer entry does not match.
        EXPECT_NE(results.find(winner.toStdString() + "  ------  "), std::string::npos) << results;
    }
    // One draw of 2 out of 4 leaves the first tier's stored count at 2.
    EXPECT_EQ(Setting(kSectionJindu, "计数1"), "2");

    // A command from the console's menu asks on the console's screen.
    const QWidget* dialogParent = nullptr;
    QString dialogScreen;
    m_onDialog = [&](QDialog& dialog) {
        dialogParent = dialog.parentWidget();
        dialog.show();
        dialogScreen = ScreenOf(&dialog);
        dialog.close();
    };
    QAction* settings = console->Commands().Action(QStringLiteral("奖项设置"));
    ASSERT_NE(settings, nullptr);
    // The action runs its command before trigger() returns, so the hook has already filled both
    // variables when they are compared.
    settings->trigger();
    EXPECT_EQ(dialogParent, console);
    EXPECT_EQ(dialogScreen, QStringLiteral("eDP-1"));
}

TEST_F(TwoScreensTest, WithOneScreenTheStageIsAloneAsEver) {
    SetScreens({Screen("eDP-1", kLaptop)});
    MainWindow& window = StartOnScreens();
    EXPECT_EQ(window.geometry(), kLaptop);
    // With nowhere to put a console the factory is not called at all, rather than called and its
    // widget hidden.
    EXPECT_EQ(m_consolesMade, 0);
    EXPECT_EQ(DialogOwner(), nullptr);
    EXPECT_TRUE(MenuOpensOnTheStage());
}

}  // namespace
}  // namespace korvani::testing
