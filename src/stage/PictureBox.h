#pragma once

#include <QImage>
#include <QWidget>
#include <string>
#include <string_view>

namespace korvani {

// A box that shows its picture scaled to the box's own size.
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
