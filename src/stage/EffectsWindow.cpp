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
        m_lastDirty = QRegion();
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

    // Only the part of the stage where sparks were or are now is painted again.
    const QRegion covered = SparkRegion();
    const QRegion dirty = m_lastDirty | covered;
    m_lastDirty = covered;
    if (!dirty.isEmpty()) update(dirty);
    if (m_show.Finished()) m_timer->stop();
    Q_EMIT FrameShown();
}

QRegion EffectsWindow::SparkRegion() const {
    if (m_show.Sparks().empty() || width() <= 0 || height() <= 0) return {};
    constexpr int kCell = 64;
    const int columns = (width() + kCell - 1) / kCell;
    const int rows = (height() + kCell - 1) / kCell;
    std::vector<uint8_t> covered(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
    const float margin = static_cast<float>(m_glowSize / 2 + 2);
    for (const Spark& spark : m_show.Sparks()) {
        float left = spark.x, right = spark.x, top = spark.y, bottom = spark.y;
        for (int i = 0; i < spark.trailLength; ++i) {
            left = std::min(left, spark.trail[static_cast<size_t>(2 * i)]);
            right = std::max(right, spark.trail[static_cast<size_t>(2 * i)]);
            top = std::min(top, spark.trail[static_cast<size_t>(2 * i + 1)]);
            bottom = std::max(bottom, spark.trail[static_cast<size_t>(2 * i + 1)]);
        }
        const int c0 = std::clamp(static_cast<int>(left - margin) / kCell, 0, columns - 1);
        const int c1 = std::clamp(static_cast<int>(right + margin) / kCell, 0, columns - 1);
        const int r0 = std::clamp(static_cast<int>(top - margin) / kCell, 0, rows - 1);
        const int r1 = std::clamp(static_cast<int>(bottom + margin) / kCell, 0, rows - 1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) covered[static_cast<size_t>(r * columns + c)] = 1;
        }
    }
    // Runs of covered cells, row by row: already in the banded order a region is made of. Only
    // the rows the sparks reach are looked at.
    const FireworksSimulation::Box box = m_show.Bounds(static_cast<int>(margin));
    const int firstRow = std::clamp(box.top / kCell, 0, rows - 1);
    const int lastRow = std::clamp((box.top + box.height) / kCell, 0, rows - 1);
    std::vector<QRect> rects;
    for (int r = firstRow; r <= lastRow; ++r) {
        int c = 0;
        while (c < columns) {
            if (!covered[static_cast<size_t>(r * columns + c)]) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < columns && covered[static_cast<size_t>(r * columns + c)]) ++c;
            rects.push_back(QRect(start * kCell, r * kCell, (c - start) * kCell, kCell) & rect());
        }
    }
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

const QImage& EffectsWindow::Glow(uint32_t colour, int level) {
    const int size = std::max(9, static_cast<int>(std::lround(15.0 * std::min(width(), height()) / 1080.0)));
    if (size != m_glowSize) {
        m_glows.clear();
        m_glowSize = size;
    }
    const uint32_t key = (colour << 4) | static_cast<uint32_t>(level);
    auto found = m_glows.find(key);
    if (found != m_glows.end()) return *found;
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
    return *m_glows.insert(key, glow);
}

void EffectsWindow::PaintSparks(QPainter& painter, const QRect& clip) {
    // A one-pixel trail takes the rasteriser's fast path; a large screen gets a wider stroke.
    const qreal scale = std::min(width(), height()) / 1080.0;
    const qreal trailWidth = scale >= 1.5 ? 2.0 * scale : 0.0;
    QPointF line[Spark::kTrailCapacity + 1];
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
        if (spark.trailLength > 0) {
            line[0] = QPointF(spark.x, spark.y);
            for (int i = 0; i < spark.trailLength; ++i)
                line[i + 1] = QPointF(spark.trail[static_cast<size_t>(2 * i)],
                                      spark.trail[static_cast<size_t>(2 * i + 1)]);
            painter.setPen(QPen(SparkColour(spark.colour, brightness * 0.8f), trailWidth, Qt::SolidLine,
                                Qt::FlatCap, Qt::BevelJoin));
            painter.drawPolyline(line, spark.trailLength + 1);
        }
        painter.drawImage(head.x() - half, head.y() - half, glow);
    }
}

void EffectsWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    PaintSparks(painter, event->rect());
}

}  // namespace korvani
