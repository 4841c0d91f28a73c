#pragma once

#include <QImage>
#include <QLabel>
#include <QMargins>

namespace korvani {

// A label that draws only its text over the stage behind it. Mouse presses are reported so the
// stage can offer dragging and its pop-up menu on it.
class TransparentLabel : public QLabel {
    Q_OBJECT
public:
    explicit TransparentLabel(const QString& objectName, QWidget* parent);

    // Whether the next paint shows the kept picture rather than drawing the text again.
    bool PaintsFromPicture() const;

Q_SIGNALS:
    void Pressed(QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Large text is drawn from its outlines every time, and the fireworks have the stage
    // beneath them painted every frame: a label in a large font that is painted twice the same
    // keeps a picture of itself, used until anything it shows changes.
    struct Look {
        QString text;
        QSize size;
        Qt::Alignment alignment;
        int indent = 0;
        int margin = 0;
        bool wordWrap = false;
        QMargins contents;
        qreal ratio = 1;
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;
    bool Pictured() const;  // a large font, something to show, a size
    void MakePicture();

    QImage m_picture;
    Look m_pictureLook;
    Look m_lastPainted;
    bool m_makingPicture = false;
    bool m_pictureDue = false;
};

}  // namespace korvani
