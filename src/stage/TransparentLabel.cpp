#include "stage/TransparentLabel.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "stage/LargeTextCache.h"

namespace korvani {

TransparentLabel::TransparentLabel(const QString& objectName, QWidget* parent) : QLabel(parent) {
    setObjectName(objectName);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void TransparentLabel::mousePressEvent(QMouseEvent* event) {
    Q_EMIT Pressed(event);
    QLabel::mousePressEvent(event);
}

TransparentLabel::Look TransparentLabel::CurrentLook() const {
    return {text(),   size(),     alignment(),       indent(),
            margin(), wordWrap(), contentsMargins(), devicePixelRatioF()};
}

void TransparentLabel::changeEvent(QEvent* event) {
    // Font, colours, style, enabled state, direction: any of them may change the picture.
    m_picture = QImage();
    QLabel::changeEvent(event);
}

bool TransparentLabel::Pictured() const {
    return !text().isEmpty() && width() > 0 && height() > 0 && LargeTextCache::Worthwhile(font());
}

bool TransparentLabel::PaintsFromPicture() const {
    return Pictured() && !m_picture.isNull() && CurrentLook() == m_pictureLook;
}

void TransparentLabel::MakePicture() {
    m_pictureDue = false;
    if (!Pictured()) return;
    const Look look = CurrentLook();
    QImage picture((QSizeF(size()) * look.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(look.ratio);
    picture.fill(Qt::transparent);
    // The label paints itself into the picture just as it would onto the stage.
    m_makingPicture = true;
    render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
    m_makingPicture = false;
    m_picture = std::move(picture);
    m_pictureLook = look;
}

void TransparentLabel::paintEvent(QPaintEvent* event) {
    if (m_makingPicture || !Pictured()) {
        QLabel::paintEvent(event);
        return;
    }
    if (PaintsFromPicture()) {
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), m_picture);
        return;
    }
    QLabel::paintEvent(event);
    // A widget cannot paint itself elsewhere while it paints; the picture is made just after,
    // and only for a label that stays the same (not one that changes every frame).
    const Look look = CurrentLook();
    if (look == m_lastPainted && !m_pictureDue) {
        m_pictureDue = true;
        QTimer::singleShot(0, this, &TransparentLabel::MakePicture);
    }
    m_lastPainted = look;
}

}  // namespace korvani
