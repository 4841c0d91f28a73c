#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>

class QWidget;

namespace korvani {

// What the bare stage shows: the background picture stretched over it, or without one its colour.
class StageBackground {
public:
    explicit StageBackground(QWidget* stage) : m_stage(stage) {}

    // A null image shows the colour.
    void SetPicture(const QImage& image);
    void SetColour(const QColor& colour);
    QColor Colour() const { return m_colour; }
    // Paints the whole stage; called from its paintEvent.
    void Paint();

private:
    QWidget* m_stage;
    QColor m_colour{255, 0, 0};
    QImage m_image;
    QPixmap m_scaled;  // the picture stretched to the current size, made once per size
};

}  // namespace korvani
