#include "stage/TransparentLabel.h"

#include <QMouseEvent>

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

}  // namespace korvani
