#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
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
// Bold text stays bold at every size: where the face drawn has no bold weight of its own, a CJK
// face with one is put in front of it.
QFont StageFont(const QString& face, int pointSize, bool bold);
// The CJK faces behind a named face, so Chinese shows on any machine; for bold text the faces with
// a bold weight of their own come first.
QStringList CjkFallbackFamilies(bool bold);
// Whether `family` is installed with a bold weight of its own.
bool HasDrawnBold(const QString& family);
// `font` as it is when it is not bold or its face has a bold weight; otherwise with a CJK face that
// has one in front.
QFont WithDrawnBold(QFont font);
// The face the operator chose for `font`, also when a face with a drawn bold stands in front of it:
// that is the face the settings keep.
QString ChosenFace(const QFont& font);

// Text colour of a label.
void SetTextColour(QWidget* widget, const QColor& colour);
QColor TextColour(const QWidget* widget);

}  // namespace korvani
