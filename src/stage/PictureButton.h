#pragma once

#include <QAbstractButton>
#include <QFont>

namespace korvani {

// The large Start / Stop buttons of the stage: a glossy pill with its caption, drawn by the
// program itself so it needs no picture files.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    PictureButton(const QString& objectName, const QString& caption, const QColor& colour, QWidget* parent);

    // Clips the button to a rounded rectangle from (0, 0) to (width + 1, height + 1) with corner
    // ellipses of 22 x 22 pixels, for its current size. Not recomputed on later resizes.
    void ApplyRoundedRegion();
    // The caption's font for a button `height` pixels high: bold, in a face with a bold weight.
    static QFont CaptionFont(int height);

Q_SIGNALS:
    void Pressed(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor m_colour;
};

}  // namespace korvani
