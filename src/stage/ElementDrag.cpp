/*
 * Moves a target widget while its handle is dragged with Ctrl and the left button. The event
 * filter on the handle starts a move at the press, Follow places the target for each pointer
 * position, and Finish ends the move and emits Dropped. The press point and the target's starting
 * place are recorded once per move, and events of a running move are mostly kept from the handle.
 */
#include "stage/ElementDrag.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cmath>

#include "config/LayoutScaling.h"

namespace korvani {

namespace {

// Windowless platforms (tests) have no pointer to grab and say so on every try.
bool CanGrabPointer() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

ElementDrag::ElementDrag(QWidget* handle, QWidget* target)
    : QObject(handle), m_handle(handle), m_target(target) {
    handle->installEventFilter(this);
}

bool ElementDrag::IsMoveModifier(Qt::KeyboardModifiers modifiers) {
    // The other two modifiers are masked in so that they must be up: Ctrl+Shift is no move, while
    // a keypad flag makes no difference.
    return (modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
}

bool ElementDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_handle) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A further press during a move is swallowed, so it cannot reset the starting point.
            if (m_moving) return true;
            if (mouse->button() != Qt::LeftButton) return false;
            const bool moving = IsMoveModifier(mouse->modifiers());
            Q_EMIT LeftPressed(moving);
            if (!moving) return false;
            m_moving = true;
            // Global coordinates stay valid even if the handle travels with the target.
            m_pressGlobal = mouse->globalPosition();
            m_startPlace = m_target->pos();
            if (m_handle->isVisible() && CanGrabPointer()) m_handle->grabMouse();
            return true;
        }
        case QEvent::MouseMove: {
            if (!m_moving) return false;
            auto* mouse = static_cast<QMouseEvent*>(event);
            Follow(mouse->globalPosition());
            // A release that never arrived (taken by another window) ends the move here.
            if (!mouse->buttons().testFlag(Qt::LeftButton)) Finish();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (!m_moving) return false;
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return true;
            Follow(mouse->globalPosition());
            Finish();
            return true;
        }
        case QEvent::Hide:
        case QEvent::UngrabMouse:
            if (m_moving) Finish();
            return false;
        default:
            return false;
    }
}

void ElementDrag::Follow(const QPointF& globalPos) {
    const QPointF delta = globalPos - m_pressGlobal;
    // Counting from the starting place keeps rounding from adding up: start x 100 and delta 10.6
    // give 111, however many moves came between.
    QPoint place = m_startPlace +
                   QPoint(static_cast<int>(std::lround(delta.x())), static_cast<int>(std::lround(delta.y())));
    if (const QWidget* stage = m_target->parentWidget()) {
        place.setX(KeepReachable(place.x(), m_target->width(), stage->width()));
        place.setY(KeepReachable(place.y(), m_target->height(), stage->height()));
    }
    if (place != m_target->pos()) m_target->move(place);
}

void ElementDrag::Finish() {
    // Cleared before the release, so an ungrab event it causes cannot emit Dropped twice.
    m_moving = false;
    if (QWidget::mouseGrabber() == m_handle) m_handle->releaseMouse();
    Q_EMIT Dropped();
}

}  // namespace korvani
