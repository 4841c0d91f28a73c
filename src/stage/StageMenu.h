#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace korvani {

// The stage's only menu: a tree under the hidden root item "更换", opened as a pop-up where the
// operator presses the right mouse button. Items are known by their texts, which are unique.
//
// One table holds every item: its text, its level, whether it waits while a draw runs, and the
// handler that runs when it is chosen. The windows register the handlers before the menu is used;
// an item without one does nothing.
class StageMenu final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    explicit StageMenu(QWidget* owner);
    ~StageMenu() override;

    // The items that would cover the stage or change the event: they wait while a draw runs.
    static const QStringList& HeldDuringDraw();

    // Sets the handler of the leaf item `text`; false (and nothing set) for any other text.
    bool SetHandler(const QString& text, Handler handler);
    bool HasHandler(const QString& text) const;
    // The leaf items that have no handler yet, in display order.
    QStringList ItemsWithoutHandler() const;
    // Whether a draw runs: while it returns true, the held items are disabled in the pop-up and do
    // not run.
    void SetDrawRunning(std::function<bool()> drawRunning);
    // Runs the handler of `text`, unless the item is held.
    void Run(const QString& text);

    // The root's pop-up, opened at a point of the screen; it does not wait for a choice.
    void Popup(const QPoint& globalPos);
    // While the operator works from a console of their own, the stage opens no pop-up: the hall
    // sees nothing but the stage. Run still runs the commands.
    void SetPopupsBlocked(bool blocked) { m_popupsBlocked = blocked; }
    bool PopupsBlocked() const { return m_popupsBlocked; }
    QMenu* Root() const { return m_root; }

    // The item with this text, or nullptr.
    QAction* Item(const QString& text) const;
    // "level:text" of every item in display order, the root first ("0:更换", "1:更换主标题", ...);
    // the separating lines are not items.
    QStringList Outline() const;

    bool IsTicked(const QString& text) const;
    void SetTicked(const QString& text, bool ticked);
    // Ticks `chosen` and unticks the others of its group.
    void TickOne(const QStringList& group, const QString& chosen);
    void SetHidden(const QString& text, bool hidden);
    void SetDisabled(const QString& text, bool disabled);

Q_SIGNALS:
    void ItemChosen(const QString& text);
    // The pop-up is open and takes the keyboard.
    void Shown();

private:
    struct Row {
        QString text;
        bool leaf = true;
        bool held = false;
        Handler handler;
    };
    Row* FindRow(const QString& text);
    const Row* FindRow(const QString& text) const;
    bool Holding() const { return m_drawRunning && m_drawRunning(); }

    QMenu* m_root = nullptr;
    QHash<QString, QAction*> m_items;
    std::vector<Row> m_rows;  // display order
    std::function<bool()> m_drawRunning;
    bool m_popupsBlocked = false;
};

}  // namespace korvani
