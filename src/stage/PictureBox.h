#pragma once

#include <QImage>
#include <QWidget>
#include <string>
#include <string_view>

namespace korvani {

// A box that shows its picture as large as the box allows, in its own proportions, centred.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    PictureBox(const QString& objectName, QWidget* parent);

    // Takes the bytes of a picture file; returns whether they decode as an image. The picture is
    // decoded no larger than the box needs, and again when the box grows past it.
    bool SetPictureBytes(std::string_view bytes);
    void ClearPicture();
    bool HasPicture() const { return !m_image.isNull(); }
    // The size the picture was decoded to (empty without one).
    QSize PictureSize() const { return m_image.size(); }
    // Where a picture of the given size stands in a box of the given size: fitted whole, its
    // proportions kept, centred.
    static QRect FittedRect(QSize picture, QSize box);

Q_SIGNALS:
    void Pressed(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_image;
    std::string m_bytes;
};

}  // namespace korvani
