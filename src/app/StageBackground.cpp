#include "app/StageBackground.h"

#include <QPainter>
#include <QWidget>

namespace korvani {

void StageBackground::SetPicture(const QImage& image) {
    m_image = image;
    m_scaled = QPixmap();
    m_stage->update();
}

void StageBackground::SetColour(const QColor& colour) {
    m_colour = colour;
    m_stage->update();
}

void StageBackground::Paint() {
    QPainter painter(m_stage);
    if (m_image.isNull()) {
        painter.fillRect(m_stage->rect(), m_colour);
        return;
    }
    // The stretched picture is made once per window size, never per frame of a draw.
    if (m_scaled.size() != m_stage->size()) {
        m_scaled = QPixmap::fromImage(
            m_image.scaled(m_stage->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    painter.drawPixmap(0, 0, m_scaled);
}

}  // namespace korvani
