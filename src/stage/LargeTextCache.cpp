/*
 * Draws a line of text by pasting one ready-made image per character. Draw cuts the text into
 * characters, takes each image from CharacterFor and moves the pen by its advance and by the
 * kerning from KerningOf. Both caches belong to one font and colour at a time, so switching
 * between two fonts rebuilds them at every switch.
 */
#include "stage/LargeTextCache.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <cmath>

namespace korvani {

namespace {

// Qt draws glyphs from its own cache up to this size; above it, from outlines.
constexpr int kLargePixels = 60;
// A bound on the characters kept; a pool of every Chinese character still fits.
constexpr qsizetype kMaxCharacters = 8192;

}  // namespace

// Asks QFontInfo because a font set in points reports no pixel size of its own.
bool LargeTextCache::Worthwhile(const QFont& font) {
    return QFontInfo(font).pixelSize() > kLargePixels;
}

// The returned reference points into the cache, so use it before the next call, which may clear or
// regrow it.
const LargeTextCache::Character& LargeTextCache::CharacterFor(const QString& character, const QFont& font,
                                                              const QColor& colour) {
    const QString fontKey = font.key();
    if (fontKey != m_fontKey || colour.rgba() != m_colour || m_images.size() > kMaxCharacters) {
        m_images.clear();
        m_kerning.clear();
        m_fontKey = fontKey;
        m_colour = colour.rgba();
    }
    const auto found = m_images.constFind(character);
    if (found != m_images.cend()) return *found;

    const QFontMetricsF metrics(font);
    Character made;
    made.advance = metrics.horizontalAdvance(character);
    // Room around the advance for strokes that reach past it (bold, italic, wide glyphs).
    const qreal pad = std::ceil(metrics.height() * 0.25);
    // With a height of 100 the pad is 25, so a character of advance 60 gets an image of 110 x 150.
    const QSize size(static_cast<int>(std::ceil(made.advance + 2 * pad)),
                     static_cast<int>(std::ceil(metrics.height() + 2 * pad)));
    made.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    made.image.fill(Qt::transparent);
    {
        QPainter painter(&made.image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QPointF(pad, pad + metrics.ascent()), character);
    }
    made.offset = QPointF(-pad, -(pad + metrics.ascent()));
    return *m_images.insert(character, std::move(made));
}

qreal LargeTextCache::KerningOf(const QString& previous, const QString& character, const QFont& font) {
    const QString pair = previous + character;
    const auto found = m_kerning.constFind(pair);
    if (found != m_kerning.cend()) return *found;
    if (m_kerning.size() > kMaxCharacters * 4) m_kerning.clear();
    const QFontMetricsF metrics(font);
    // What the pair's width differs by from its two parts: 130 - 70 - 68 = -8 pulls the second
    // character closer.
    const qreal kerning = metrics.horizontalAdvance(pair) - metrics.horizontalAdvance(previous) -
                          metrics.horizontalAdvance(character);
    return *m_kerning.insert(pair, kerning);
}

void LargeTextCache::Draw(QPainter& painter, const QPointF& origin, const QString& text, const QFont& font,
                          const QColor& colour) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    qreal pen = 0;
    QString previous;
    while (start < text.size()) {
        // Cutting at grapheme boundaries keeps surrogate pairs and combining marks in one image.
        qsizetype end = graphemes.toNextBoundary();
        if (end < 0 || end <= start) end = text.size();
        const QString current = text.mid(start, end - start);
        const Character& character = CharacterFor(current, font, colour);
        if (!previous.isEmpty()) pen += KerningOf(previous, current, font);
        // Only the drawing position is rounded to whole pixels; the pen keeps its fraction, so
        // rounding errors don't add up along the line.
        if (!character.image.isNull())
            painter.drawImage(QPointF(std::round(origin.x() + pen + character.offset.x()),
                                      std::round(origin.y() + character.offset.y())),
                              character.image);
        pen += character.advance;
        previous = current;
        start = end;
    }
}

}  // namespace korvani
