/*
 * Rebuilds the stage's pop-up menu as a menu bar of three menus on the console. Mirror walks the
 * stage's items and AddItem makes a linked copy of each command: changes on the stage item flow to
 * the copy, and a click on the copy goes back to the stage as the item's text. Whether held items
 * are enabled is not part of that link; ShowHeld sets it and has to be called when a draw starts
 * or ends.
 */
#include "app/ConsoleCommands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/MainWindow.h"
#include "stage/StageMenu.h"

namespace korvani {

namespace {

// The stage's top-level items that act on the event rather than its look.
const QStringList& EventItems() {
    // Compared with the stage's item texts character by character; an item whose text differs from
    // its entry here lands under 外观 instead.
    static const QStringList items{QStringLiteral("奖项设置"), QStringLiteral("导入名单…"),
                                   QStringLiteral("当前某中奖人放弃"), QStringLiteral("软件初始化"),
                                   QStringLiteral("退出")};
    return items;
}

const QString& ResultsMenu() {
    static const QString text = QStringLiteral("抽奖结果");
    return text;
}

}  // namespace

ConsoleCommands::ConsoleCommands(MainWindow& stage, QWidget* console) : QObject(console), m_stage(stage) {
    m_bar = new QMenuBar(console);
    m_bar->setObjectName(QStringLiteral("控制台_菜单"));
    const QMenu* root = m_stage.Menu().Root();

    QMenu* event = m_bar->addMenu(QStringLiteral("活动"));
    event->setObjectName(QStringLiteral("控制台_活动"));
    Mirror(event, root, EventItems(), false);

    QMenu* results = m_bar->addMenu(ResultsMenu());
    results->setObjectName(QStringLiteral("控制台_") + ResultsMenu());
    for (const QAction* item : root->actions()) {
        if (item->menu() != nullptr && item->text() == ResultsMenu()) Mirror(results, item->menu(), {}, true);
    }

    QMenu* looks = m_bar->addMenu(QStringLiteral("外观"));
    looks->setObjectName(QStringLiteral("控制台_外观"));
    // Takes whatever the two menus before it did not, so a new top-level stage item appears here
    // without a change to this code.
    Mirror(looks, root, EventItems() + QStringList{ResultsMenu()}, true);
    ShowHeld();
}

// Copies the items of a stage menu, in its order: with `leaveOut` all but those of `only`, else
// just those.
void ConsoleCommands::Mirror(QMenu* into, const QMenu* stageMenu, const QStringList& only, bool leaveOut) {
    for (QAction* item : stageMenu->actions()) {
        if (item->isSeparator()) {
            if (!into->actions().isEmpty()) into->addSeparator();
            continue;
        }
        // An empty `only` with `leaveOut` set copies everything, which is how submenus are taken
        // whole.
        if (only.contains(item->text()) == leaveOut) continue;
        if (const QMenu* submenu = item->menu()) {
            QMenu* copy = into->addMenu(item->text());
            copy->setObjectName(QStringLiteral("控制台_") + item->text());
            Mirror(copy, submenu, {}, true);
            continue;
        }
        AddItem(into, item);
    }
}

QAction* ConsoleCommands::AddItem(QMenu* into, QAction* stageItem) {
    const QString text = stageItem->text();
    QAction* action = into->addAction(text);
    action->setObjectName(text);
    const auto mirror = [action, stageItem] {
        // Setting the tick does not emit triggered, so mirroring never runs the command.
        action->setCheckable(stageItem->isCheckable());
        action->setChecked(stageItem->isChecked());
        action->setVisible(stageItem->isVisible());
    };
    mirror();
    // With `action` as context, the connection ends when the copy is destroyed.
    connect(stageItem, &QAction::changed, action, mirror);
    connect(action, &QAction::triggered, this, [this, text, mirror] {
        m_stage.RunMenuCommand(text);
        // A tick the command did not take back is the stage's, not the click's.
        mirror();
        Q_EMIT CommandRun(text);
    });
    m_actions.insert(text, action);
    m_order << text;
    return action;
}

void ConsoleCommands::ShowHeld() {
    const bool holding = m_stage.DrawRunning();
    for (const QString& item : StageMenu::HeldDuringDraw()) {
        // Held items that the console does not offer give nullptr and are passed over.
        if (QAction* action = Action(item)) action->setEnabled(!holding);
    }
}

}  // namespace korvani
