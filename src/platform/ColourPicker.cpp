/*
 * Gets a colour from Qt's dialog or from a prepared queue; in both, no choice comes back as
 * nullopt.
 */
#include "platform/ColourPicker.h"

#include <QColorDialog>

#include "platform/DialogOwner.h"

namespace korvani {

std::optional<QColor> QtColourPicker::Pick(const QColor& current) {
    const QColor picked = QColorDialog::getColor(current, DialogOwner(), QStringLiteral("颜色"));
    // getColor() reports a cancelled dialog as an invalid colour.
    if (!picked.isValid()) return std::nullopt;
    return picked;
}

std::optional<QColor> ScriptedColourPicker::Pick(const QColor&) {
    ++calls;
    if (m_answers.empty()) return std::nullopt;
    std::optional<QColor> answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

}  // namespace korvani
