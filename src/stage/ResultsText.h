#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>
#include <memory>

class QTextLayout;

namespace korvani {

// The results viewer's text area: read-only, borderless, without scroll bars, every line aligned
// left, centred or right and wrapped at the area's width. It can be moved down by one shown line at
// a time. Only the lines in sight are ever laid out, so a log of any length opens at once.
class ResultsText : public QWidget {
    Q_OBJECT
public:
    explicit ResultsText(QWidget* parent);

    // CR LF, a lone CR and a lone LF each end a line; a line end at the very end starts no line.
    void SetText(const QString& text);
    QString Text() const { return m_lines.join(QLatin1Char('\n')); }
    int LineCount() const { return static_cast<int>(m_lines.size()); }

    void SetAlignment(Qt::Alignment alignment);
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetTextColour(const QColor& colour);
    QColor TextColour() const;
    void SetBackground(const QColor& colour);
    QColor Background() const;

    // Moves the text up by one shown line, unless its last line is already in sight.
    void ScrollOneLine();
    // True when the end of the last line is in sight (also for an empty text).
    bool LastLineVisible() const;
    // The line (counted from 0) shown at the top, and which of its wrapped parts is the top one.
    int FirstLine() const { return m_firstLine; }
    int FirstPart() const { return m_firstPart; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Line i laid out at the current width, font and alignment. The lines in sight are kept laid
    // out, so a long wrapped line is not laid out again at every tick.
    const QTextLayout& Layout(int line) const;
    void ForgetLayouts();

    QStringList m_lines;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    int m_firstLine = 0;
    int m_firstPart = 0;
    mutable QHash<int, std::shared_ptr<QTextLayout>> m_layouts;
};

}  // namespace korvani
