#include "stage/EffectsWindow.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Clock.h"

namespace korvani {

namespace {

QColor SparkColour(uint32_t colour, float alpha) {
    return QColor(static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>(colour & 0xFF), std::clamp(static_cast<int>(alpha * 255.0f), 0, 255));
}

}  // namespace

EffectsWindow::EffectsWindow(uint32_t seed, int32_t durationMs, const Clock& clock, QWidget* stage)
    : QWidget(stage),
      m_clock(clock),
      m_show(PickFireworksStyle(seed), seed, stage->width(), stage->height(), durationMs) {
    setObjectName(QStringLiteral("EffectsWindow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(stage->rect());
    stage->installEventFilter(this);
    m_lastMs = m_clock.Milliseconds();
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &EffectsWindow::Tick);
    m_timer->start(kFrameMs);
}

bool EffectsWindow::eventFilter(QObject* watched, QEvent* event) {
    // The layer keeps covering the stage through window-mode changes and resizes; a minimised
    // window may report an empty size, which the show takes in its stride.
    if (watched == parent() && event->type() == QEvent::Resize) {
        const QRect stage = parentWidget()->rect();
        setGeometry(stage);
        m_show.Resize(stage.width(), stage.height());
        m_glows.clear();
        m_lastDirty = QRect();
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void EffectsWindow::Tick() {
    const uint32_t now = m_clock.Milliseconds();
    const uint32_t elapsed = now - m_lastMs;
    m_lastMs = now;
    // A stalled event loop (a modal box over the stage) must not fast-forward a whole show.
    m_show.Advance(static_cast<int32_t>(std::min<uint32_t>(elapsed, 250)));
    ++m_frames;

    // Only the part of the stage where sparks were or are now is painted again, as one
    // rectangle: the painter clips to a rectangle on its fast paths, while a ragged region of
    // small pieces made the stage beneath cost more than painting all of it.
    const QRect covered = SparkRect();
    const QRect dirty = m_lastDirty.united(covered);
    m_lastDirty = covered;
    if (!dirty.isEmpty()) update(dirty);
    if (m_show.Finished()) m_timer->stop();
    Q_EMIT FrameShown();
}

QRect EffectsWindow::SparkRect() const {
    if (m_show.Sparks().empty() || width() <= 0 || height() <= 0) return {};
    const int margin = GlowSize() / 2 + 2;
    const FireworksSimulation::Box box = m_show.Bounds(margin);
    return QRect(box.left, box.top, box.width, box.height) & rect();
}

int EffectsWindow::GlowSize() const {
    return std::max(9, static_cast<int>(std::lround(15.0 * std::min(width(), height()) / 1080.0)));
}

const QImage& EffectsWindow::Glow(uint32_t colour, int level) {
    const int size = GlowSize();
    if (size != m_glowSize) {
        m_glows.clear();
        m_glowSize = size;
    }
    const uint32_t key = (colour << 4) | static_cast<uint32_t>(level);
    const auto found = m_glows.find(key);
    if (found != m_glows.end()) return found->second;
    const float strength = static_cast<float>(level) / static_cast<float>(kGlowLevels - 1);
    QImage glow(size, size, QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    QPainter painter(&glow);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = size / 2.0;
    QRadialGradient gradient(QPointF(radius, radius), radius);
    gradient.setColorAt(0.0, SparkColour(0xFFFFFF, strength));
    gradient.setColorAt(0.25, SparkColour(colour, strength));
    gradient.setColorAt(0.6, SparkColour(colour, 0.35f * strength));
    gradient.setColorAt(1.0, SparkColour(colour, 0.0f));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(0, 0, size, size));
    painter.end();
    return m_glows.emplace(key, std::move(glow)).first->second;
}

void EffectsWindow::PaintSparks(QPainter& painter, const QRect& clip) {
    // Trails are gathered by colour and a few fading steps, so each pen is set once a frame
    // rather than once a spark; the glows go on top, every head over every trail.
    for (TrailBatch& batch : m_trailBatches) batch.lines.clear();
    m_heads.clear();
    for (const Spark& spark : m_show.Sparks()) {
        const float brightness = m_show.Brightness(spark);
        const int level = static_cast<int>(std::lround(brightness * (kGlowLevels - 1)));
        if (level <= 0) continue;
        const QImage& glow = Glow(spark.colour, level);
        const int half = glow.width() / 2;
        const QPoint head(static_cast<int>(spark.x), static_cast<int>(spark.y));
        if (!clip.intersects(
                QRect(head.x() - half - 40, head.y() - half - 40, glow.width() + 80, glow.height() + 80)))
            continue;
        m_heads.push_back({head - QPoint(half, half), &glow});
        if (spark.trailLength <= 0) continue;
        const int fade = static_cast<int>(std::lround(brightness * (kTrailLevels - 1)));
        // A trail spans a few frames, over which even a falling spark's path is straight to
        // well under a pixel: two strokes, through its middle, draw it as the whole polyline
        // would, at a fraction of the cost per line.
        std::vector<QLineF>& lines = TrailLines(spark.colour, fade);
        const auto point = [&spark](int i) {
            return QPointF(spark.trail[static_cast<size_t>(2 * i)],
                           spark.trail[static_cast<size_t>(2 * i + 1)]);
        };
        const QPointF tail = point(spark.trailLength - 1);
        if (spark.trailLength >= 3) {
            const QPointF middle = point(spark.trailLength / 2 - 1);
            lines.emplace_back(QPointF(spark.x, spark.y), middle);
            lines.emplace_back(middle, tail);
        } else {
            lines.emplace_back(QPointF(spark.x, spark.y), tail);
        }
    }
    // A one-pixel trail takes the rasteriser's fast path; a large screen gets a wider stroke.
    const qreal scale = std::min(width(), height()) / 1080.0;
    const qreal trailWidth = scale >= 1.5 ? 2.0 * scale : 0.0;
    const Qt::PenCapStyle cap = trailWidth > 0 ? Qt::RoundCap : Qt::FlatCap;
    for (const TrailBatch& batch : m_trailBatches) {
        if (batch.lines.empty()) continue;
        const float strength = static_cast<float>(batch.fade) / static_cast<float>(kTrailLevels - 1);
        painter.setPen(QPen(SparkColour(batch.colour, strength * 0.8f), trailWidth, Qt::SolidLine, cap));
        painter.drawLines(batch.lines.data(), static_cast<int>(batch.lines.size()));
    }
    for (const Head& head : m_heads) painter.drawImage(head.topLeft, *head.glow);
}

std::vector<QLineF>& EffectsWindow::TrailLines(uint32_t colour, int fade) {
    const uint32_t key = (colour << 8) | static_cast<uint32_t>(fade);
    auto found = m_trailBatchIndex.find(key);
    if (found == m_trailBatchIndex.end()) {
        found = m_trailBatchIndex.insert(key, static_cast<int>(m_trailBatches.size()));
        m_trailBatches.push_back({colour, fade, {}});
    }
    return m_trailBatches[static_cast<size_t>(*found)].lines;
}

void EffectsWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    PaintSparks(painter, event->rect());
}

}  // namespace korvani
