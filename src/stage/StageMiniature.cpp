#include "stage/StageMiniature.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

namespace korvani {

StageMiniature::StageMiniature(QWidget& stage, QWidget* parent) : QWidget(parent), m_stage(stage) {
    setObjectName(QStringLiteral("控制台_舞台预览"));
    setMinimumSize(240, 135);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // It paints every pixel itself: nothing behind it is painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_frameTimer = new QTimer(this);
    m_frameTimer->setSingleShot(true);
    m_frameTimer->setInterval(0);
    connect(m_frameTimer, &QTimer::timeout, this, &StageMiniature::Draw);
    m_changeTimer = new QTimer(this);
    m_changeTimer->setSingleShot(true);
    m_changeTimer->setInterval(kChangeDelayMs);
    connect(m_changeTimer, &QTimer::timeout, this, &StageMiniature::ChangeDue);
    // Every repaint the stage asks for passes here, whatever control asked for it.
    m_stage.installEventFilter(this);
}

bool StageMiniature::CanBeSeen() const {
    return isVisible() && !window()->isMinimized() && m_stage.width() > 0 && m_stage.height() > 0;
}

QRect StageMiniature::PictureRect() const {
    const QRect room = contentsRect();
    if (m_stage.width() <= 0 || m_stage.height() <= 0) return {};
    QSize size = m_stage.size().scaled(room.size(), Qt::KeepAspectRatio);
    size = size.boundedTo(room.size()).expandedTo(QSize(1, 1));
    return {room.left() + (room.width() - size.width()) / 2, room.top() + (room.height() - size.height()) / 2,
            size.width(), size.height()};
}

QSize StageMiniature::sizeHint() const {
    return {480, 270};
}

void StageMiniature::StageFrame() {
    m_sinceFrame.start();
    if (!CanBeSeen() || !m_throttle.Frame()) return;
    m_frameTimer->start();
}

void StageMiniature::StageChanged() {
    if (!CanBeSeen() || m_changeTimer->isActive()) return;
    m_changeTimer->start();
}

void StageMiniature::ChangeDue() {
    // While frames roll they bring the changes with them, at the throttle's pace; a change waits
    // for the frames to stop, so that it never adds a drawing of its own to theirs.
    if (m_sinceFrame.isValid() && m_sinceFrame.elapsed() < kChangeDelayMs) {
        m_changeTimer->start();
        return;
    }
    Draw();
}

void StageMiniature::Refresh() {
    Draw();
}

void StageMiniature::Draw() {
    if (!CanBeSeen()) return;
    const QRect target = PictureRect();
    if (target.isEmpty()) return;
    QElapsedTimer cost;
    cost.start();
    if (m_picture.size() != target.size()) m_picture = QImage(target.size(), QImage::Format_RGB32);
    m_picture.fill(Qt::black);
    {
        QPainter painter(&m_picture);
        painter.scale(static_cast<double>(target.width()) / m_stage.width(),
                      static_cast<double>(target.height()) / m_stage.height());
        m_stage.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    // Showing the picture is part of what a drawing costs.
    m_throttle.Drawn(cost.nsecsElapsed() + m_showCostNs);
    ++m_drawings;
    update(target);
    Q_EMIT Drawn();
}

void StageMiniature::paintEvent(QPaintEvent* event) {
    QElapsedTimer cost;
    cost.start();
    QPainter painter(this);
    const QRect picture = m_picture.isNull() ? QRect() : QRect(PictureRect().topLeft(), m_picture.size());
    for (const QRect& part : (QRegion(event->rect()) - picture)) painter.fillRect(part, QColor(32, 32, 32));
    if (!picture.isNull()) painter.drawImage(picture.topLeft(), m_picture);
    painter.end();
    m_showCostNs = cost.nsecsElapsed();
}

void StageMiniature::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Nothing was drawn while it was hidden.
    m_frameTimer->start();
}

void StageMiniature::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    StageChanged();
}

bool StageMiniature::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_stage) {
        switch (event->type()) {
            case QEvent::UpdateRequest:
            case QEvent::Resize:
            case QEvent::Show:
                StageChanged();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace korvani
