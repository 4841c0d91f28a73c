#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include "stage/MiniatureThrottle.h"

class QTimer;

namespace korvani {

// What the hall sees, small: the stage drawn into a picture of the miniature's size through a
// scaled painter (never grabbed at full size and shrunk), in the stage's proportions. It follows
// the stage's rolling frames within a budget of drawing time per frame, and its other changes a
// few times a second; it draws nothing while it cannot be seen.
class StageMiniature final : public QWidget {
    Q_OBJECT
public:
    // Drawing time one stage frame may cost on average.
    static constexpr int64_t kBudgetNs = 2'000'000;
    // How soon a change outside the rolling frames shows.
    static constexpr int kChangeDelayMs = 100;

    StageMiniature(QWidget& stage, QWidget* parent);

    // A rolling frame is on the stage: drawn next, unless the throttle skips it.
    void StageFrame();
    // Something else on the stage may have changed.
    void StageChanged();
    // Draws at once, when the miniature can be seen.
    void Refresh();

    const QImage& Picture() const { return m_picture; }
    // Where the picture stands in the widget.
    QRect PictureRect() const;
    int Drawings() const { return m_drawings; }
    const MiniatureThrottle& Throttle() const { return m_throttle; }
    bool CanBeSeen() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void Drawn();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Draw();
    void ChangeDue();

    QWidget& m_stage;
    QImage m_picture;
    MiniatureThrottle m_throttle{kBudgetNs};
    QTimer* m_frameTimer = nullptr;   // a frame's drawing, just after the stage's own work
    QTimer* m_changeTimer = nullptr;  // a change's drawing, a little later
    QElapsedTimer m_sinceFrame;
    int64_t m_showCostNs = 0;  // the last paint of the picture onto the console
    int m_drawings = 0;
};

}  // namespace korvani
