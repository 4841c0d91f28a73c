/*
 * Checks two things the program sets up for itself, its icon and Qt's Chinese texts, by rendering
 * the one and looking up translations through the other.
 */
#include "app/ProgramResources.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTranslator>

namespace korvani {
namespace {

TEST(ProgramResourcesTest, TheProgramHasItsOwnIcon) {
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(64, 64).toImage();
    ASSERT_FALSE(image.isNull());
    // Drawn, not blank: the red stage and the golden ball are both there.
    bool red = false;
    bool gold = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Skips faint pixels, such as blended edges, so a colour has to be really painted to
            // count.
            if (c.alpha() < 200) continue;
            if (c.red() > 150 && c.green() < 60 && c.blue() < 60) red = true;
            // A pixel cannot count for both: red needs green below 60, gold needs it above 150.
            // For example (230, 180, 60) is gold and (200, 30, 30) is red.
            if (c.red() > 200 && c.green() > 150 && c.blue() < 100) gold = true;
        }
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(gold);
}

TEST(ProgramResourcesTest, QtsOwnDialogsSpeakChinese) {
    QTranslator* translator = InstallChineseQtTexts(*qApp);
    ASSERT_NE(translator, nullptr) << "Qt's Chinese texts are missing (qt6-translations-l10n)";
    // The standard buttons and the font dialog's own captions.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    EXPECT_NE(QCoreApplication::translate("QFontDialog", "Select Font"), QStringLiteral("Select Font"));
    // removeTranslator() does not delete the object, so the test does. The last check shows that
    // English is back for whatever runs next in this process.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

}  // namespace
}  // namespace korvani
