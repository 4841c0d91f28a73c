/*
 * Shows one line of status text in a fixed, borderless window that stays on top, over a red
 * gradient with a gold outline. The constructor settles text, size and place; later changes go
 * through SetStatus, and the label holds the only copy of the text, which Status reads back.
 */
#include "app/LoadingSplash.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "platform/DialogOwner.h"
#include "stage/TransparentLabel.h"

namespace korvani {

LoadingSplash::LoadingSplash()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_label(new TransparentLabel(QStringLiteral("透明标签1"), this)) {
    setObjectName(QStringLiteral("LoadingSplash"));
    setWindowTitle(QStringLiteral("KorvaniV4.6"));
    setFixedSize(500, 60);
    m_label->setGeometry(0, 5, 500, 48);
    m_label->setAlignment(Qt::AlignCenter);
    QFont font = m_label->font();
    font.setPointSize(14);
    font.setBold(true);
    m_label->setFont(font);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(palette);
    m_label->setText(QStringLiteral("正在载入抽奖号码库数据，请稍后..."));
    // Before the operator's eyes: on the console's screen while a console is open.
    const QWidget* owner = DialogOwner();
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    // On a 1920 by 1080 screen at the origin the centres are (959, 539) and (249, 29), so the
    // window moves to (710, 510).
    if (screen != nullptr) move(screen->geometry().center() - rect().center());
}

void LoadingSplash::SetStatus(const QString& text) {
    m_label->setText(text);
    // repaint() draws at once, so the text appears even while the caller keeps the event loop
    // waiting.
    m_label->repaint();
}

QString LoadingSplash::Status() const {
    return m_label->text();
}

void LoadingSplash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0.0, QColor(200, 30, 40));
    fill.setColorAt(1.0, QColor(120, 0, 10));
    painter.fillRect(rect(), fill);
    painter.setPen(QColor(255, 210, 120));
    // A one pixel pen draws the right and bottom edges just outside the rectangle it is given; the
    // shrink by 1 keeps them visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace korvani
