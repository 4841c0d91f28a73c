/*
 * Shows lines of text from a movable top position, given as a line and one of its wrapped parts.
 * Painting and the end-of-text test both walk down from there, asking for each line's layout,
 * which is made on first use and cached. A change of text, width, font or alignment drops the
 * cache.
 */
#include "stage/ResultsText.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace korvani {

ResultsText::ResultsText(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
    // Qt then leaves the old pixels alone, so paintEvent must fill the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ResultsText::SetText(const QString& text) {
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (normal.endsWith(QLatin1Char('\n'))) normal.chop(1);
    // A text of a single line end becomes one empty line; only an empty text has no lines.
    m_lines = normal.isEmpty() && text.isEmpty() ? QStringList() : normal.split(QLatin1Char('\n'));
    m_firstLine = 0;
    m_firstPart = 0;
    ForgetLayouts();
    update();
}

void ResultsText::SetAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    // The alignment is part of each layout. Colours are not, so changing them keeps the cache.
    ForgetLayouts();
    update();
}

void ResultsText::SetTextColour(const QColor& colour) {
    QPalette shown = palette();
    shown.setColor(QPalette::Text, colour);
    setPalette(shown);
}

QColor ResultsText::TextColour() const {
    return palette().color(QPalette::Text);
}

void ResultsText::SetBackground(const QColor& colour) {
    QPalette shown = palette();
    shown.setColor(QPalette::Base, colour);
    setPalette(shown);
}

QColor ResultsText::Background() const {
    return palette().color(QPalette::Base);
}

void ResultsText::ForgetLayouts() {
    m_layouts.clear();
}

void ResultsText::resizeEvent(QResizeEvent* event) {
    ForgetLayouts();
    QWidget::resizeEvent(event);
}

void ResultsText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) ForgetLayouts();
    QWidget::changeEvent(event);
}

// The reference may die at the next call, which can drop the cache; callers finish with one line
// before asking for another.
const QTextLayout& ResultsText::Layout(int line) const {
    if (const auto known = m_layouts.constFind(line); known != m_layouts.cend()) return **known;
    // Only lines near the top are asked for; an old set is dropped rather than grown without end.
    if (m_layouts.size() > 512) m_layouts.clear();
    auto made = std::make_shared<QTextLayout>();
    QTextLayout& layout = *made;
    layout.setText(m_lines[line]);
    layout.setFont(font());
    QTextOption option(m_alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine part = layout.createLine();
        if (!part.isValid()) break;
        part.setLineWidth(std::max(1, width()));
    }
    layout.endLayout();
    m_layouts.insert(line, made);
    return layout;
}

void ResultsText::ScrollOneLine() {
    // This also guards the index below: with no lines left from the top position on, the end
    // counts as visible.
    if (LastLineVisible()) return;
    const QTextLayout& layout = Layout(m_firstLine);
    if (m_firstPart + 1 < layout.lineCount()) {
        ++m_firstPart;
    } else {
        ++m_firstLine;
        m_firstPart = 0;
    }
    update();
}

bool ResultsText::LastLineVisible() const {
    qreal y = 0;
    for (int line = m_firstLine; line < m_lines.size(); ++line) {
        const QTextLayout& layout = Layout(line);
        for (int part = line == m_firstLine ? m_firstPart : 0; part < layout.lineCount(); ++part) {
            y += layout.lineAt(part).height();
            // Stops at the first part that does not fit, so a long text costs one screenful. At
            // height 100 with parts 30 high, the fourth ends at 120.
            if (y > height()) return false;
        }
    }
    return true;
}

void ResultsText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Background());
    painter.setPen(TextColour());
    qreal y = 0;
    for (int line = m_firstLine; line < m_lines.size() && y < height(); ++line) {
        const QTextLayout& layout = Layout(line);
        const int first = line == m_firstLine ? m_firstPart : 0;
        for (int part = first; part < layout.lineCount() && y < height(); ++part) {
            const QTextLine shown = layout.lineAt(part);
            // draw() adds the part's own position in its layout; taking it off lets y alone place
            // it.
            shown.draw(&painter, QPointF(0, y - shown.y()));
            y += shown.height();
        }
    }
}

}  // namespace korvani
