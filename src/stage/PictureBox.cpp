/*
 * Holds a picture both as its encoded bytes and as an image decoded for the current box size, and
 * paints that image fitted and centred. Growing past the image decodes the kept bytes again, so a
 * small box never holds more pixels than it needs.
 */
#include "stage/PictureBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include "platform/ImageDecoder.h"

namespace korvani {

PictureBox::PictureBox(const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
}

bool PictureBox::SetPictureBytes(std::string_view bytes) {
    m_image = DecodeImage(bytes, size());
    // Bytes that do not decode are not kept, so image and bytes are both there or both empty.
    m_bytes = m_image.isNull() ? std::string() : std::string(bytes);
    update();
    return !m_image.isNull();
}

void PictureBox::ClearPicture() {
    m_image = QImage();
    m_bytes.clear();
    update();
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A picture decoded for a smaller box would show blurred; one decoded whole has nothing more.
    if (!m_image.isNull() && (width() > m_image.width() || height() > m_image.height())) {
        const QImage sharper = DecodeImage(m_bytes, size());
        // A failed decode has width 0 and leaves the present image.
        if (sharper.width() > m_image.width()) m_image = sharper;
    }
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (m_image.isNull() || width() <= 0 || height() <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(FittedRect(m_image.size(), size()), m_image);
}

QRect PictureBox::FittedRect(QSize picture, QSize box) {
    if (picture.isEmpty() || box.isEmpty()) return QRect(QPoint(0, 0), box);
    // A 400 x 200 picture in a 300 x 300 box becomes 300 x 150, standing at (0, 75).
    const QSize fitted = picture.scaled(box, Qt::KeepAspectRatio);
    return QRect(QPoint((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2), fitted);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    Q_EMIT Pressed(event);
    QWidget::mousePressEvent(event);
}

}  // namespace korvani
