#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>

namespace korvani {

// Colours are stored as 0x00BBGGRR, red in the lowest byte.
inline QColor ColourFromRef(uint32_t ref) {
    return QColor(static_cast<int>(ref & 0xFFu), static_cast<int>((ref >> 8) & 0xFFu),
                  static_cast<int>((ref >> 16) & 0xFFu));
}
inline uint32_t RefFromColour(const QColor& colour) {
    return static_cast<uint32_t>(colour.red()) | (static_cast<uint32_t>(colour.green()) << 8) |
           (static_cast<uint32_t>(colour.blue()) << 16);
}

// A font of the stage: the named face first, then CJK faces that render Chinese on any machine.
QFont StageFont(const QString& face, int pointSize, bool bold);

// Text colour of a label.
void SetTextColour(QWidget* widget, const QColor& colour);
QColor TextColour(const QWidget* widget);

}  // namespace korvani
