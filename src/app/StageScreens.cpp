/*
 * Matches the connected screens with the saved choice and moves the stage and the console to fit.
 * Screen notifications and the operator's own choice both end in FollowScreens, which chooses the
 * screens, places the stage and then shows or hides the console. The choice has to come first,
 * since the later steps read the stage's screen through StageScreen() and the console's from
 * m_consoleScreen. SetStageForAudience switches the menu, the settings panel and the pointers
 * between the two arrangements.
 */
#include "app/StageScreens.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <string>

#include "app/AppearanceCommands.h"
#include "app/LayoutEditor.h"
#include "app/StageControls.h"
#include "config/ScreenChoice.h"
#include "config/SettingsKeys.h"
#include "draw/Event.h"
#include "platform/DialogOwner.h"
#include "platform/GbkText.h"
#include "platform/Screen.h"
#include "settings/SettingsPanel.h"
#include "stage/PictureButton.h"
#include "stage/StageMenu.h"
#include "stage/TransparentLabel.h"

namespace korvani {

namespace {

ScreenFacts FactsOf(const QScreen* screen) {
    return {screen->name().toStdString(), screen->size().width(), screen->size().height(),
            screen == QGuiApplication::primaryScreen()};
}

}  // namespace

StageScreens::StageScreens(Event& event, const StageControls& controls, AppearanceCommands& appearance,
                           LayoutEditor& layout)
    : m_event(event), m_controls(controls), m_appearance(appearance), m_layout(layout) {}

// The members outlive this body, so the console still exists while the settings panel is moved off
// it; as its child, the panel would be deleted with it.
StageScreens::~StageScreens() {
    // The stage's own controls never go down with the console.
    if (m_console != nullptr) SetStageForAudience(false);
    if (DialogOwner() == m_console.get()) SetDialogOwner(nullptr);
}

std::vector<QScreen*> StageScreens::Screens() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    return {screens.begin(), screens.end()};
}

QWidget* StageScreens::Console() const {
    // A console that was made and later hidden counts as closed.
    return m_console != nullptr && m_console->isVisible() ? m_console.get() : nullptr;
}

void StageScreens::ChooseStageScreen() {
    const std::vector<QScreen*> screens = Screens();
    std::vector<ScreenFacts> facts;
    // The facts keep the order of the screens, so the plan's indexes fit both lists: a plan.stage
    // of 1 means facts[1] and screens[1].
    for (const QScreen* screen : screens) facts.push_back(FactsOf(screen));
    const std::string saved =
        FromGbk(m_event.Config().ReadSetting(kSectionWeizhi, StageScreenKey())).toStdString();
    const ScreenPlan plan = PlanScreens(facts, saved);
    SetStageScreen(plan.console ? screens[plan.stage] : nullptr);
    m_consoleScreen = plan.console ? screens[*plan.console] : nullptr;
}

void StageScreens::Start(ConsoleFactory makeConsole) {
    m_makeConsole = std::move(makeConsole);
    // A second call only replaces the factory; the connections below are made once.
    if (m_started) return;
    m_started = true;
    // Screens come and go through the window system; the windows move once it has settled, on the
    // next turn of the event loop, never inside its notification.
    const auto follow = [this] {
        // One plugged-in projector can raise several notifications in a row. The first queues a
        // pass and the others return here until FollowScreens clears the flag.
        if (m_followPending) return;
        m_followPending = true;
        QTimer::singleShot(0, this, &StageScreens::FollowScreens);
    };
    const auto watch = [this, follow](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, follow);
    };
    for (QScreen* screen : Screens()) watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [watch, follow](QScreen* screen) {
        watch(screen);
        follow();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, follow);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, follow);
    FollowScreens();
}

void StageScreens::PutStageOn(QScreen* screen) {
    if (screen == nullptr) return;
    // The choice is written before the pass, because ChooseStageScreen reads it back from the
    // configuration; nothing else carries the screen over.
    m_event.Config().WriteSetting(kSectionWeizhi, StageScreenKey(),
                                  ToGbk(QString::fromStdString(ScreenChoiceText(FactsOf(screen)))));
    FollowScreens();
}

void StageScreens::FollowScreens() {
    // Cleared before the windows move, so a change that arrives meanwhile queues another pass.
    m_followPending = false;
    ChooseStageScreen();
    PlaceStage();
    if (m_consoleScreen != nullptr) {
        ShowConsole(m_consoleScreen);
    } else {
        HideConsole();
    }
}

void StageScreens::PlaceStage() {
    QWidget* stage = m_controls.window;
    // Taken before ApplyWindowMode may resize the stage. Going from 1920x1080 to 1280x720 gives a
    // new layout, while another 1920x1080 screen keeps the present one.
    const QSize before = stage->size();
    const bool shown = stage->isVisible();
    m_appearance.ApplyWindowMode();
    // A new border re-creates the window, which hides it.
    if (shown && !stage->isVisible()) stage->show();
    // A screen of another size lays the stage out anew, as a start on it would; a draw in progress
    // keeps its layout to the end, so no frame of it changes under the audience.
    if (stage->size() != before && !m_event.DrawRunning()) {
        m_layout.ApplyDefaultLayout();
        m_layout.RestoreLayout();
    }
    const QScreen* screen = StageScreen();
    Q_EMIT StagePlaced(screen != nullptr ? screen->name() : QString(), stage->geometry());
}

void StageScreens::ShowConsole(QScreen* screen) {
    if (m_console == nullptr) {
        // Without a factory, or when it returns null, the stage stays as it is and a later pass
        // tries again. A console once made is kept through hiding and used again.
        if (!m_makeConsole) return;
        m_console = m_makeConsole();
        if (m_console == nullptr) return;
    }
    QWidget* console = m_console.get();
    // Laptop-sized, filling the operator's screen.
    if (console->screen() != screen) console->setScreen(screen);
    // Placed on the target screen first, so that it is maximized there.
    console->setGeometry(screen->availableGeometry());
    console->showMaximized();
    console->raise();
    console->activateWindow();
    SetDialogOwner(console);
    SetStageForAudience(true);
    Q_EMIT ConsoleShown(screen->name());
}

void StageScreens::HideConsole() {
    if (m_console == nullptr || m_console->isHidden()) return;
    // Must come before hide(): a child of a hidden window is not visible, so an open settings
    // panel would be taken for closed and not be shown again on the stage.
    SetStageForAudience(false);
    SetDialogOwner(nullptr);
    m_console->hide();
    m_controls.window->activateWindow();
    Q_EMIT ConsoleHidden();
}

void StageScreens::SetStageForAudience(bool audienceOnly) {
    m_controls.menu->SetPopupsBlocked(audienceOnly);
    if (m_controls.menu->Root()->isVisible()) m_controls.menu->Root()->close();

    // The settings panel lies on the window the operator looks at.
    SettingsPanel* panel = m_controls.settingsPanel;
    QWidget* panelHome = audienceOnly ? m_console.get() : m_controls.window;
    if (panel->parentWidget() != panelHome) {
        // Read before setParent, which hides the widget.
        const bool open = panel->isVisible();
        panel->setParent(panelHome);
        if (open) {
            panel->show();
            panel->raise();
        }
    }

    // No pointer over the hall's picture.
    if (audienceOnly && m_cursors.empty()) {
        for (QWidget* widget :
             {m_controls.window, static_cast<QWidget*>(m_controls.buttonHandle),
              static_cast<QWidget*>(m_controls.startButton), static_cast<QWidget*>(m_controls.stopButton)}) {
            m_cursors.emplace_back(widget, widget->cursor());
            widget->setCursor(Qt::BlankCursor);
        }
    } else if (!audienceOnly) {
        for (const auto& [widget, cursor] : m_cursors) {
            // The QPointer is null once its widget has been deleted.
            if (widget != nullptr) widget->setCursor(cursor);
        }
        m_cursors.clear();
    }
}

}  // namespace korvani
