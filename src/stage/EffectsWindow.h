#pragma once

#include <QHash>
#include <QImage>
#include <QLineF>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "stage/FireworksSimulation.h"

class QTimer;

namespace korvani {

class Clock;

// The celebration over the stage: a layer that covers its parent exactly and follows its size,
// paints only the sparks (everything else shows the stage beneath, so the winners stay
// readable), lets every mouse press through to the stage and never takes the keyboard focus.
// The style is picked from the seed; the show ends by itself after `durationMs`, and the owner
// deletes the layer when the celebration is over.
class EffectsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 16;  // about 60 frames a second

    EffectsWindow(uint32_t seed, int32_t durationMs, const Clock& clock, QWidget* stage);

    const FireworksSimulation& Simulation() const { return m_show; }
    int FramesShown() const { return m_frames; }

    // One frame: moves the show on to the clock's time and asks for the part of the stage that
    // changed to be painted again. The frame timer calls it; tests and benchmarks may too.
    void Tick();
    // Paints the sparks as they are now; paintEvent uses it, the benchmark paints into an image.
    void PaintSparks(QPainter& painter, const QRect& clip);

    // The rectangle of the stage that sparks, their glows and trails cover now: only this, and
    // that of the frame before, is painted again.
    QRect SparkRect() const;

Q_SIGNALS:
    void FrameShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A soft dot of the colour at one of kGlowLevels brightness steps; drawing ready-made steps
    // costs far less than blending every dot with its own opacity.
    static constexpr int kGlowLevels = 8;
    const QImage& Glow(uint32_t colour, int level);
    int GlowSize() const;  // follows the stage's size
    // Trails fade in kTrailLevels steps; the segments of one colour and step are drawn at once.
    static constexpr int kTrailLevels = 16;
    std::vector<QLineF>& TrailLines(uint32_t colour, int fade);

    struct TrailBatch {
        uint32_t colour = 0;
        int fade = 0;
        std::vector<QLineF> lines;
    };
    struct Head {
        QPoint topLeft;
        const QImage* glow = nullptr;
    };

    const Clock& m_clock;
    FireworksSimulation m_show;
    QTimer* m_timer = nullptr;
    uint32_t m_lastMs = 0;
    QRect m_lastDirty;
    int m_frames = 0;
    int m_glowSize = 0;
    // By colour and level, made once per size; a node map, so a glow stays where it is while
    // others are added during a frame.
    std::unordered_map<uint32_t, QImage> m_glows;
    // Kept from frame to frame so that painting allocates nothing once the show runs.
    std::vector<TrailBatch> m_trailBatches;
    QHash<uint32_t, int> m_trailBatchIndex;  // by colour and fading step
    std::vector<Head> m_heads;
};

}  // namespace korvani
