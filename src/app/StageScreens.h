#pragma once

#include <QCursor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <vector>

class QScreen;
class QWidget;

namespace korvani {

class AppearanceCommands;
class Event;
class LayoutEditor;
struct StageControls;

// Which screen the audience watches and which the operator works on. With one screen the stage is
// the only window, as ever. With two or more the stage goes to the projector and the operator's
// console opens on the other screen; every box and dialog then belongs to the console, and the
// stage shows no menu and no pointer. Screens plugged in or pulled out during the event move the
// stage and the console at once; the draw goes on untouched.
class StageScreens final : public QObject {
    Q_OBJECT
public:
    using ConsoleFactory = std::function<std::unique_ptr<QWidget>()>;

    StageScreens(Event& event, const StageControls& controls, AppearanceCommands& appearance,
                 LayoutEditor& layout);
    ~StageScreens() override;

    // Before the stage is first laid out: which screen it is laid out for.
    void ChooseStageScreen();
    // Once the stage shows: opens the console where there is a screen for it, and from now on
    // follows the screens as they come and go.
    void Start(ConsoleFactory makeConsole);
    // The operator puts the stage on `screen`; the choice is kept for the next start.
    void PutStageOn(QScreen* screen);

    // The console while it is open, else nullptr.
    QWidget* Console() const;
    // The screens the stage may take, in the system's order.
    static std::vector<QScreen*> Screens();

Q_SIGNALS:
    // The stage is on the screen named `screen`, at `geometry`.
    void StagePlaced(const QString& screen, const QRect& geometry);
    // The console is up on the screen named `screen`.
    void ConsoleShown(const QString& screen);
    // One screen is left: the console has gone and the stage is the operator's again.
    void ConsoleHidden();

private:
    void FollowScreens();
    void PlaceStage();
    void ShowConsole(QScreen* screen);
    void HideConsole();
    void SetStageForAudience(bool audienceOnly);

    Event& m_event;
    const StageControls& m_controls;
    AppearanceCommands& m_appearance;
    LayoutEditor& m_layout;
    ConsoleFactory m_makeConsole;
    std::unique_ptr<QWidget> m_console;
    QPointer<QScreen> m_consoleScreen;
    bool m_started = false;
    bool m_followPending = false;
    // The pointers the stage's controls showed before the console took the operator.
    std::vector<std::pair<QPointer<QWidget>, QCursor>> m_cursors;
};

}  // namespace korvani
