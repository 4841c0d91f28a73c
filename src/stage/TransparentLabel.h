#pragma once

#include <QLabel>

namespace korvani {

// A label that draws only its text over the stage behind it. Mouse presses are reported so the
// stage can offer dragging and its pop-up menu on it.
class TransparentLabel : public QLabel {
    Q_OBJECT
public:
    explicit TransparentLabel(const QString& objectName, QWidget* parent);

Q_SIGNALS:
    void Pressed(QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace korvani
