#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>

class QWidget;

namespace korvani {

// Lets the operator move a control of the stage with the mouse: a left press with Ctrl alone
// (no Shift, no Alt) on `handle` takes the mouse, `target` follows the pointer until the button
// is released, and the press never reaches the control. Other presses reach the control as usual.
// The target stays at least partly inside its parent, so it can always be grabbed again.
class ElementDrag final : public QObject {
    Q_OBJECT
public:
    // Watches `handle` (it becomes this object's parent); `target` may be the handle itself.
    ElementDrag(QWidget* handle, QWidget* target);

    static bool IsMoveModifier(Qt::KeyboardModifiers modifiers);
    bool Moving() const { return m_moving; }

Q_SIGNALS:
    // Every left press on the handle, before the control sees it; `moving` tells whether it
    // starts a move.
    void LeftPressed(bool moving);
    // A move ended: the target is at its new place.
    void Dropped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Follow(const QPointF& globalPos);
    void Finish();

    QWidget* m_handle;
    QWidget* m_target;
    bool m_moving = false;
    QPointF m_pressGlobal;
    QPoint m_startPlace;
};

}  // namespace korvani
