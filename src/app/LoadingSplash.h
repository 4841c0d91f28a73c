#pragma once

#include <QWidget>

namespace korvani {

class TransparentLabel;

// The small borderless window shown while the participant list loads.
class LoadingSplash : public QWidget {
    Q_OBJECT
public:
    LoadingSplash();
    void SetStatus(const QString& text);
    QString Status() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TransparentLabel* m_label;
};

}  // namespace korvani
