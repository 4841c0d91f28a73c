#include "stage/StageStyle.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <QWidget>
#include <algorithm>

namespace korvani {

namespace {

// CJK faces that come with a drawn bold weight. A face without one gets a bold that the renderer
// thickens itself, and only for glyphs small enough for its glyph cache: a large title or winner
// line would come out regular.
const QStringList& BoldCjkFamilies() {
    static const QStringList families{QStringLiteral("Noto Sans CJK SC"),
                                      QStringLiteral("Source Han Sans SC")};
    return families;
}

}  // namespace

bool HasDrawnBold(const QString& family) {
    if (family.isEmpty() || !QFontDatabase::hasFamily(family)) return false;
    const QStringList styles = QFontDatabase::styles(family);
    return std::any_of(styles.cbegin(), styles.cend(), [&family](const QString& style) {
        return QFontDatabase::weight(family, style) >= QFont::Bold;
    });
}

QFont WithDrawnBold(QFont font) {
    if (!font.bold() || HasDrawnBold(QFontInfo(font).family())) return font;
    for (const QString& candidate : BoldCjkFamilies()) {
        if (!HasDrawnBold(candidate)) continue;
        QStringList families = font.families();
        if (families.isEmpty() && !font.family().isEmpty()) families << font.family();
        families.removeAll(candidate);
        families.prepend(candidate);
        font.setFamilies(families);
        break;
    }
    return font;
}

QString ChosenFace(const QFont& font) {
    const QStringList families = font.families();
    if (font.bold() && families.size() > 1 && BoldCjkFamilies().contains(families[0]) &&
        !BoldCjkFamilies().contains(families[1]))
        return families[1];
    return font.family();
}

QStringList CjkFallbackFamilies(bool bold) {
    QStringList families;
    // Bold text reaches a face with a drawn bold before the ones without.
    if (bold) families << BoldCjkFamilies();
    families << QStringLiteral("SimSun") << QStringLiteral("WenQuanYi Micro Hei")
             << QStringLiteral("Noto Sans CJK SC");
    families.removeDuplicates();
    return families;
}

QFont StageFont(const QString& face, int pointSize, bool bold) {
    QFont font;
    QStringList families;
    if (!face.isEmpty()) families << face;
    families << CjkFallbackFamilies(bold);
    families.removeDuplicates();
    font.setFamilies(families);
    // A size of 0 or less (a damaged setting) would make Qt warn and pick its own; keep it visible.
    font.setPointSize(pointSize > 0 ? pointSize : 1);
    font.setBold(bold);
    return WithDrawnBold(font);
}

void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

QColor TextColour(const QWidget* widget) {
    return widget->palette().color(QPalette::WindowText);
}

}  // namespace korvani
