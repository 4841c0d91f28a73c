#include "stage/StageStyle.h"

#include <QPalette>
#include <QWidget>

namespace korvani {

QFont StageFont(const QString& face, int pointSize, bool bold) {
    QFont font;
    QStringList families;
    if (!face.isEmpty()) families << face;
    families << QStringLiteral("SimSun") << QStringLiteral("WenQuanYi Micro Hei")
             << QStringLiteral("Noto Sans CJK SC");
    font.setFamilies(families);
    // A size of 0 or less (a damaged setting) would make Qt warn and pick its own; keep it visible.
    font.setPointSize(pointSize > 0 ? pointSize : 1);
    font.setBold(bold);
    return font;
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
