/*
 * Draws a push button as a rounded, glossy shape in shades of one base colour, with its caption
 * centred on it. Colours, outline and caption size are worked out at each paint from the button's
 * state and height; only the mask is set on request.
 */
#include "stage/PictureButton.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "stage/StageStyle.h"

namespace korvani {

PictureButton::PictureButton(const QString& objectName, const QString& caption, const QColor& colour,
                             QWidget* parent)
    : QAbstractButton(parent), m_colour(colour) {
    setObjectName(objectName);
    setText(caption);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void PictureButton::ApplyRoundedRegion() {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width() + 1, height() + 1), 11, 11);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

QFont PictureButton::CaptionFont(int height) {
    // The caption is Chinese and stays bold at every screen size.
    QFont font = StageFont(QString(), 1, true);
    // Two fifths of the height, at least 8: 100 gives 40, while 15 gives 6 and so 8.
    font.setPixelSize(qMax(8, height * 2 / 5));
    return font;
}

void PictureButton::paintEvent(QPaintEvent*) {
    if (height() <= 0 || width() <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen straddles the edge, so the inset of 1 keeps a 2 pixel outline inside the widget.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    const QColor base = isDown() ? m_colour.darker(130) : m_colour;
    fill.setColorAt(0.0, base.lighter(150));
    fill.setColorAt(0.5, base);
    fill.setColorAt(1.0, base.darker(140));
    painter.setPen(QPen(QColor(255, 230, 150), hasFocus() ? 3 : 2));
    painter.setBrush(fill);
    painter.drawRoundedRect(area, 11, 11);
    painter.setFont(CaptionFont(height()));
    painter.setPen(QColor(255, 255, 220));
    painter.drawText(area, Qt::AlignCenter, text());
}

void PictureButton::mousePressEvent(QMouseEvent* event) {
    // Sent for any mouse button, before the base class handles the press.
    Q_EMIT Pressed(event);
    QAbstractButton::mousePressEvent(event);
}

}  // namespace korvani
