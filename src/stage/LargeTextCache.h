#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>

class QPainter;

namespace korvani {

// Draws text of large sizes from images of its characters made once. Qt keeps no glyph images
// above about 64 pixels and draws such glyphs as outlines every time, which costs a rolling
// frame on a big screen several milliseconds; from images a frame costs little at any size.
// Characters are placed by their advances and the kerning of each pair, as the font shapes them
// (Latin letters of a CJK face such as Noto are kerned).
class LargeTextCache {
public:
    // Whether text of this font is drawn through the cache rather than directly.
    static bool Worthwhile(const QFont& font);

    // Draws `text` with its baseline's left end at `origin`, in the painter's current transform.
    void Draw(QPainter& painter, const QPointF& origin, const QString& text, const QFont& font,
              const QColor& colour);

    qsizetype CachedCharacters() const { return m_images.size(); }

private:
    struct Character {
        QImage image;
        QPointF offset;  // from the pen position on the baseline to the image's top left
        qreal advance = 0;
    };
    const Character& CharacterFor(const QString& character, const QFont& font, const QColor& colour);
    qreal KerningOf(const QString& previous, const QString& character, const QFont& font);

    QString m_fontKey;
    QRgb m_colour = 0;
    QHash<QString, Character> m_images;
    QHash<QString, qreal> m_kerning;  // by the pair of characters
};

}  // namespace korvani
