#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QWidget;

namespace korvani {

// The stage's only menu: a tree under the hidden root item "更换", opened as a pop-up where the
// operator presses the right mouse button. Items are known by their texts, which are unique.
class StageMenu final : public QObject {
    Q_OBJECT
public:
    explicit StageMenu(QWidget* owner);
    ~StageMenu() override;

    // The root's pop-up, opened at a point of the screen; it does not wait for a choice.
    void Popup(const QPoint& globalPos);
    QMenu* Root() const { return m_root; }

    // The item with this text, or nullptr.
    QAction* Item(const QString& text) const;
    // "level:text" of every item in display order, the root first ("0:更换", "1:更换主标题", ...).
    QStringList Outline() const;

    bool IsTicked(const QString& text) const;
    void SetTicked(const QString& text, bool ticked);
    // Ticks `chosen` and unticks the others of its group.
    void TickOne(const QStringList& group, const QString& chosen);
    void SetHidden(const QString& text, bool hidden);
    void SetDisabled(const QString& text, bool disabled);

Q_SIGNALS:
    void ItemChosen(const QString& text);

private:
    QMenu* m_root = nullptr;
    QHash<QString, QAction*> m_items;
};

}  // namespace korvani
