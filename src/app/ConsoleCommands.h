#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace korvani {

class MainWindow;

// The stage's pop-up menu on the operator's console, as a menu bar: every item of the stage's
// menu, under the same text, runs through the stage's menu table, so the stage's own rules (the
// commands held while entries roll) apply wherever the operator chose it. Ticks mirror the stage's.
class ConsoleCommands final : public QObject {
    Q_OBJECT
public:
    ConsoleCommands(MainWindow& stage, QWidget* console);

    QMenuBar* MenuBar() const { return m_bar; }
    // The console's item with the stage item's text, or nullptr.
    QAction* Action(const QString& item) const { return m_actions.value(item, nullptr); }
    // Every item of the stage's menu that the console offers, in the stage's order.
    QStringList Items() const { return m_order; }
    // Disables the held items while entries roll, enables them after.
    void ShowHeld();

Q_SIGNALS:
    // A command chosen on the console has run (or was held).
    void CommandRun(const QString& item);

private:
    void Mirror(QMenu* into, const QMenu* stageMenu, const QStringList& only, bool leaveOut);
    QAction* AddItem(QMenu* into, QAction* stageItem);

    MainWindow& m_stage;
    QMenuBar* m_bar = nullptr;
    QHash<QString, QAction*> m_actions;
    QStringList m_order;
};

}  // namespace korvani
