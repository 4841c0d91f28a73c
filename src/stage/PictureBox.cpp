#include "stage/PictureBox.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/ImageDecoder.h"

namespace korvani {

PictureBox::PictureBox(const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
}

bool PictureBox::SetPictureBytes(std::string_view bytes) {
    m_image = DecodeImage(bytes);
    update();
    return !m_image.isNull();
}

void PictureBox::ClearPicture() {
    m_image = QImage();
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (m_image.isNull() || width() <= 0 || height() <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_image);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    Q_EMIT Pressed(event);
    QWidget::mousePressEvent(event);
}

}  // namespace korvani
